#include "zivudid/application/HShellServices.h"

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/HPeriDevHandShake.h"
#include "zivudid/application/board4d/H4DBoard.h"
#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/application/colormap/HGrayMapStore.h"
#include "zivudid/application/deliver/HDeliverPanel.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"

void CreateShellServices(HObject* screen) {
  // The multi-function board's keyboard line, when this host has one, is
  // named by the configuration (the serial ports' roles were found by the
  // peripheral side's start).
  if (const char* line = HEnvironmentConfig::Instance().GetValue("MultiFunKeyboardLine"))
    if (*line) HDeviceInterfaceTable::Instance().Add({kMultiFunBoardClass, line, "multi-function board", 0});
  H4DApp::GetInstance();
  HPeriDevHandShake::GetInstance();
  HColorSpectrumStore::Instance();
  HGrayMapStore::Instance();
  if (screen) {
    // The main view makes the manager with its application layer.
    if (!FindObjectById(DELIVER_MANAGER_ID)) new HDeliverManager(screen);
    // Below the image parameters of the left column, which start under the
    // title band.
    new HDeliverParaView(screen, 0, 300);
  }
}

void ReleaseShellServices() {
  HMultiFunDev::Instance().CloseKeyboardLine();
}
