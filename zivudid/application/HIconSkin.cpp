/*
 * Fills the shared icon library in two passes, first the start-up screen's pictures, then the
 * skin's folder and the compiled-in icons, where the second pass keeps the first one's pictures
 * unless it is told to clear.
 */
#include "zivudid/application/HIconSkin.h"

#include <cstdio>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/framework/commontool/pictures/HBmpIconFileParser.h"
#include "zivudid/framework/simulator/HBuiltInIcons.h"
#include "zivudid/framework/simulator/HIconLib.h"

const char* SkinFolderKey(int32_t skin) {
  if (skin == 0) return "CLASSIC";
  if (skin == 2) return "WINDOWS";
  return "CAPSULE";
}

bool LoadStartupPictures() {
  HIconLib& lib = HIconLib::Instance();
  lib.Clear();
  lib.SetParser(new HBmpIconFileParser);
  if (const char* folder = HEnvironmentConfig::Instance().GetValue("CONFIG_SCRIPT_FILE_DIR")) lib.ScanFolder(folder);
  bool found = true;
  // Both names are tried even when the first fails, so that each missing picture gets its own
  // message.
  for (const char* name : {"StartupProgress_BackGround", "StartupProgress_FrontGround"}) {
    if (!lib.GetIcon(name, true)) {
      std::fprintf(stderr, "Start-up picture %s is missing\n", name);
      found = false;
    }
  }
  return found;
}

void SetupIconSkin(int32_t skin, bool clearFirst) {
  HIconLib& lib = HIconLib::Instance();
  if (clearFirst) lib.Clear();
  lib.SetParser(new HBmpIconFileParser);
  // A skin without a configured folder is skipped, and the compiled-in icons are still registered.
  if (const char* folder = HEnvironmentConfig::Instance().GetValue(SkinFolderKey(skin))) lib.ScanFolder(folder);
  RegisterBuiltinIcons();
}

void StartIconLibrary(int32_t skin) {
  LoadStartupPictures();
  SetupIconSkin(skin, false);
}
