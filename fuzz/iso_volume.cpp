// The ISO 9660 reader over disc bytes: volume descriptors, the path table
// and every directory it names, as mounting and listing a disc reads them.
#include <cstddef>
#include <cstdint>

#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOFile.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallHostPeriPal();
  HIsoVolume volume;
  ParseIsoVolumeImage(data, size, volume);
  return 0;
}
