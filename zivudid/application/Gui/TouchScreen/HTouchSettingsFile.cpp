#include "zivudid/application/Gui/TouchScreen/HTouchSettingsFile.h"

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
  if (!path) return false;
  HFsObj().MakeParentFolders(path);
  return WriteFileReplacing(path, [&](HFile& file) { return file.Write(bytes, count) == count; });
}
