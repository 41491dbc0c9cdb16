/*
 * Looks up the preset root folders in the environment configuration, falls back to a fixed default
 * for each, and ends them in a backslash so that a relative path can be appended directly. The
 * temporary export path is the one value kept between calls.
 */
#include "zivudid/application/preset/HPresetPaths.h"

#include "src/kernel/HEnvironmentConfig.h"

namespace {

// The fallback must not be empty, because back() needs at least one character.
std::string Folder(const char* key, const char* fallback) {
  const char* v = HEnvironmentConfig::Instance().GetValue(key);
  std::string folder = (v && *v) ? v : fallback;
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string g_tempExport;

}  // namespace

std::string GetPresetCurrentPath() { return Folder("PRESET_CURRENT_PATH", "D:\\T7\\Preset\\Current\\"); }
std::string GetPresetCurrentFactoryPath() {
  return Folder("PRESET_CURRENT_FACTORY_PATH", "C:\\T7\\app\\Preset\\Current\\Factory\\");
}
std::string GetPresetFactoryPath() { return Folder("PRESET_FACTORY_PATH", "C:\\T7\\app\\Preset\\Factory\\"); }
std::string GetPresetFactoryBasePath() { return Folder("PRESET_FACTORY_BASE_PATH", "C:\\T7\\app\\Preset\\"); }
std::string GetPresetTempDir() { return Folder("PresetTempDir", "D:\\T7\\temporary\\"); }

const std::string& PresetTempExportPath() {
  if (g_tempExport.empty()) BuildPresetTempExportPath();
  return g_tempExport;
}

void BuildPresetTempExportPath() { g_tempExport = GetPresetTempDir() + "temp_preset_export.PSD"; }

std::string PathBelow(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return {};
  return path.substr(folder.size());
}
