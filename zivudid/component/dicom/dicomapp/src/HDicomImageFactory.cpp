/*
 * Reads a file's frame 0 into a scratch vector, then copies it into the caller's buffer and sets
 * the picture's size, depth and bits from it; the registration function ties such loaders to type
 * numbers.
 */
#include "zivudid/component/dicom/dicomapp/src/HDicomImageFactory.h"

#include <cstring>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/HDcmFile.h"

bool HDicomImageFactory::Load(const char* path, HDIB& picture, HLargeBuffer& pixels) {
  HDcmFile file;
  // The caller's picture stays until the new one is whole.
  std::vector<uint8_t> frame;
  if (!file.Read(path)) return false;
  // The size comes from the file just read, and ReadFrame is given the vector's length with it.
  frame.resize(file.GetFrameSize());
  if (!file.ReadFrame(0, frame.data(), frame.size())) return false;
  FreeBuffer(pixels);
  if (!AllocBuffer(pixels, frame.size())) return false;
  pixels.inUse = 1;
  std::memcpy(pixels.data, frame.data(), frame.size());
  picture.SetWidth(file.GetWidth());
  picture.SetHeight(file.GetHeight());
  picture.SetBitCount(file.GetBitCount());
  picture.SetBits(static_cast<uint8_t*>(pixels.data));
  return true;
}

void RegisterDicomImageFactories() {
  HImageFactoryRegistry& r = GetImageFactoryRegistry();
  r.Register(16, new HDicomImageFactory);
  r.Register(28, new HUnknownImageFactory);
}
