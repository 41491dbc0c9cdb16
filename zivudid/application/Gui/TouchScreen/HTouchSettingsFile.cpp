#include "zivudid/application/Gui/TouchScreen/HTouchSettingsFile.h"

#include <algorithm>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

const char* TouchSettingsPath(const char* key) {
  const char* path = HEnvironmentConfig::Instance().GetValue(key);
  return path && path[0] ? path : nullptr;
}

int32_t ReadTouchSettings(const char* path, uint8_t* out, int32_t count) {
  if (!path) return SETTINGS_ABSENT;
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) return HFsObj().IsFileExist(path) ? SETTINGS_UNREADABLE : SETTINGS_ABSENT;
  const int32_t got = file.Read(out, count);
  return got < 0 ? SETTINGS_UNREADABLE : got;
}

bool WriteTouchSettings(const char* path, const uint8_t* bytes, int32_t count) {
  if (!path || count < 0) return false;
  // Every start applies the stored values again and would store them again:
  // a file that already holds exactly these bytes is left alone (a write is
  // two disc flushes and a rename before the first live picture).
  std::vector<uint8_t> held(static_cast<size_t>(count) + 1);
  if (ReadTouchSettings(path, held.data(), count + 1) == count && std::equal(bytes, bytes + count, held.begin()))
    return true;
  HFsObj().MakeParentFolders(path);
  return WriteFileReplacing(path, [&](HFile& file) { return file.Write(bytes, count) == count; });
}
