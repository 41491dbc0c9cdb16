#include "zivudid/application/preset/imgpreset/HExamModeNames.h"

#include <cstring>
#include <strings.h>

namespace {
constexpr const char* kRefused = "*+,./:;<=>?[\\]|";
}  // namespace

bool IsExamModeNameChar(char c) { return c == 0 || std::strchr(kRefused, c) == nullptr; }

std::string TrimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

HExamNameCheck CheckExamModeName(const std::string& text, const std::vector<std::string>& others) {
  const std::string name = TrimSpaces(text);
  if (name.empty()) return HExamNameCheck::kBlank;
  for (const std::string& other : others)
    if (strcasecmp(other.c_str(), name.c_str()) == 0) return HExamNameCheck::kDuplicate;
  return HExamNameCheck::kValid;
}

std::string MakePresetFileName(const std::string& name) {
  // The names come from a 32-byte field; more never reaches a file name.
  constexpr size_t kMaxName = 64;
  std::string out = name.substr(0, kMaxName);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '"' || std::strchr(kRefused, c)) c = '_';
  }
  return out.empty() ? "_" : out;
}
