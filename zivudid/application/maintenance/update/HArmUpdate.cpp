#include "zivudid/application/maintenance/update/HArmUpdate.h"

#include <string>

#include "zivudid/application/periapp/BatMonitor/HArmHexImage.h"

int32_t HArmUpdate::Finish() {
  if (!Collected()) return 68;
  const std::string text(m_image.begin(), m_image.end());
  DropImage();
  HPowerChannelArmLink link;
  HArmBoardUpdate flasher(link);
  return flasher.UpdateFromText(text) ? UPDATE_OK : 59;
}

HUpdate* CreateArmUpdate() { return new HArmUpdate; }
