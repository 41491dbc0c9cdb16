// What the update server sends, on any bytes: the first byte chooses an
// update packet (unpacked into a folder of its own, every name kept inside
// it, every length bounded by the packet) or a tag file (its conditions
// checked against the device's components).
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/FuzzRoot.h"
#include "zivudid/application/maintenance/HRemoteBatchUpdate.h"
#include "zivudid/component/UpdateFrame/HUpdateTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    HUpdateConditionTable::Instance().SetValue(100, "A");
    HUpdateConditionTable::Instance().SetValue(0xF01E, "1.0");
    HUpdateConditionTable::Instance().SetValue(0xF020, "V2");
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  FuzzWriteFile("C/in/input.bin", data + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::filesystem::create_directories(FuzzDriveRoot() + "/C/out");
    UnpackUpdatePacket("C:\\in\\input.bin", "C:\\out");
    std::filesystem::remove_all(FuzzDriveRoot() + "/C/out");
  } else {
    CheckUpdateTagFile("C:\\in\\input.bin");
  }
  return 0;
}
