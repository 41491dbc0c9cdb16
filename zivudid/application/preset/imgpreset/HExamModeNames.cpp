#include "zivudid/application/preset/imgpreset/HExamModeNames.h"

#include <cstring>
#include <strings.h>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {
constexpr const char* kRefused = "*+,./:;<=>?[\\]|";
}  // namespace

const char* const kExamApplications[10] = {"ABD", "OB", "GYN", "CARD", "SMP", "URO", "VAS", "PED", "Nerve", "EM"};

int32_t ExamApplicationIndex(const char* text) {
  if (!text || !*text) return -1;
  for (int32_t i = 0; i < 10; ++i)
    if (std::strcmp(text, Translate(kExamApplications[i])) == 0) return i;
  return -1;
}

bool HExamModeNameVerifier::Verify(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  return n >= 1 && n <= 30;
}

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
