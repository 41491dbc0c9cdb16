// The battery packs' upgrade: the program only finds the whole set of
// files on a USB disk; the upgrade program itself is run by the
// application monitor, outside the program.
#include <string>

#include "src/kernel/HAppMonitor.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"

bool HBatteryUpdate::FindUpdateDisk() {
  char letters[27] = {};
  int32_t count = 0;
  HDrvSymbol::Instance().GetDrivesOfKind(letters, count, DRIVE_USB);
  HFsObj fs;
  for (int32_t i = 0; i < count; ++i) {
    const std::string disk = std::string(1, letters[i]) + ":";
    if (!fs.IsDirectory((disk + "\\").c_str())) continue;
    bool whole = true;
    for (const char* file : kFiles) {
      if (!fs.IsFileExist((disk + "\\" + file).c_str())) {
        whole = false;
        break;
      }
    }
    if (!whole) continue;
    m_disk = disk;
    return true;
  }
  return false;
}

bool HBatteryUpdate::Start() {
  if (!FindUpdateDisk()) {
    ShowMessageBox(Translate("Not found complete battery update data in USB disk!"), Translate("Information"));
    return false;
  }
  // The monitor is another program of the host: it gets the host's path.
  const std::string program = m_disk + "\\" + kFiles[0];
  std::string host;
  (void)NotifyApplicationMonitor(HHostPath::ToHost(program, host) ? host.c_str() : program.c_str(), 1);
  return true;
}
