#pragma once
// The root folders of the preset files, read from the environment
// configuration each time they are needed (a missing or empty value means the
// default), and the helpers that keep transfers inside the preset tree.
#include <string>

std::string GetPresetCurrentPath();         // working files
std::string GetPresetCurrentFactoryPath();  // fallback copies
std::string GetPresetFactoryPath();         // factory files
std::string GetPresetFactoryBasePath();     // holds the factory package
std::string GetPresetTempDir();

// The temporary export file; built when a preset manager is made.
const std::string& PresetTempExportPath();
void BuildPresetTempExportPath();

// The part of path below folder (folder ends in a backslash), or empty when
// the path does not lie in it.
std::string PathBelow(const std::string& folder, const std::string& path);
