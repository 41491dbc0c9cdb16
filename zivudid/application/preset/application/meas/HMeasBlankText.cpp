#include "zivudid/application/preset/application/meas/HMeasBlankText.h"

void TrimTrailingBlanks(std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
}

bool IsBlankOnly(const std::string& text) { return !text.empty() && text.find_first_not_of(' ') == std::string::npos; }
