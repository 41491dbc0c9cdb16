// INI files and the environment configuration from outside bytes (update
// media, copied configuration): sections, keys and values are read, and the
// configuration expands its %NAME% macros in every value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzRoot.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/framework/commontool/HIniProfile.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  FuzzWriteFile("C/envconfig.ini", data, size);
  HIniProfile profile;
  if (profile.Load("C:\\envconfig.ini")) {
    for (const std::string& section : profile.GetSections())
      for (const std::string& key : profile.GetKeys(section.c_str()))
        if (const char* value = profile.GetValue(section.c_str(), key.c_str()))
          HEnvironmentConfig::ExpandMacros(profile, value);
  }
  HEnvironmentConfig& config = HEnvironmentConfig::Instance();
  config.Reset();
  config.SetFile("C:\\envconfig.ini");
  config.Load();
  config.GetValue("LayoutInfo");
  config.Reset();
  return 0;
}
