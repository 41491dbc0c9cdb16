// An eject layer that keeps what it was asked to eject and answers as told,
// in place of the host's unmount.
#pragma once

#include <string>
#include <vector>

#include "zivudid/application/periapp/usbwatch/HUsbEject.h"

class RecordingEject : public HUsbEjectLayer {
 public:
  bool Eject(const std::string& hostFolder) override {
    folders.push_back(hostFolder);
    return answer;
  }
  std::vector<std::string> folders;
  bool answer = true;
};
