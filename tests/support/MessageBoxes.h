#pragma once
// Stands in for the program's message boxes: keeps what was shown, as
// "caption: text".
#include <string>
#include <vector>

#include "zivudid/framework/commontool/HInfoHandlerBox.h"

class MessageBoxes : public HInfoHandlerStrategy {
 public:
  void ShowMessage(const char* text, const char* caption) override {
    shown.push_back(std::string(caption) + ": " + text);
  }
  std::vector<std::string> shown;
};
