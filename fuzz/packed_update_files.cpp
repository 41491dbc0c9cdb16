// The update files' checkers on any bytes: the in-place checks, the packed
// file's scan and unpacking into the work folder (every name kept inside
// it, every length bounded by the file), and the driver package's reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/FuzzRoot.h"
#include "zivudid/application/maintenance/update/HDriverUpdate.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/component/UpdateFrame/HUpdateTables.h"
#include "zivudid/peripheral/file/HFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    AddScannerComponents();
    HCompatibilityTable::Instance().SetValue(0xF022, "1.2");
    HCompatibilityTable::Instance().SetValue(0xF01F, "");
    return true;
  }();
  (void)ready;
  FuzzWriteFile("C/in/x.IMD", data, size);
  HTmpUpdateFileChecker packed;
  packed.CheckFile("C:\\in\\x.IMD");
  HBufferUpdateFileChecker buffer;
  buffer.CheckFile("C:\\in\\x.IMD");
  HCompabilityFileChecker compat;
  compat.CheckFile("C:\\in\\x.IMD");
  // The driver package's file groups, read from the same bytes.
  HFile file;
  if (file.Open("C:\\in\\x.IMD", HFile::MODE_READ)) {
    HDriverUpdate drivers;
    drivers.ParsePackage(file);
    file.Close();
  }
  std::filesystem::remove_all(FuzzDriveRoot() + "/C/TMP_UPDATE_IMD");
  return 0;
}
