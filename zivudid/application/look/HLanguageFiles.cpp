#include "zivudid/application/look/HLanguageFiles.h"

#include <algorithm>
#include <cstring>

#include "graphics/src/HFontLibrary.h"
#include "graphics/src/HFontManager.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFileText.h"

namespace {

constexpr int32_t kEnglish = 1;
constexpr int32_t kChinese = 13;

const char* const kFiles[] = {
    "\\ustrlib_english.nls",    "\\ustrlib_french.nls",    "\\ustrlib_german.nls",  "\\ustrlib_spanish.nls",
    "\\ustrlib_italian.nls",    "\\ustrlib_portuguese.nls", "\\ustrlib_russian.nls", "\\ustrlib_polish.nls",
    "\\ustrlib_czech.nls",      "\\ustrlib_turkish.nls",   "\\ustrlib_finnish.nls", "\\ustrlib_danish.nls",
    "\\ustrlib_chinese.nls",    "\\ustrlib_icelandic.nls", "\\ustrlib_norwegian.nls", "\\ustrlib_swedish.nls"};

// The longest file name, so that every language fits behind the folder.
size_t LongestName() {
  size_t longest = std::strlen("\\trevalune_ustrlib_english.nls");
  for (const char* name : kFiles) longest = std::max(longest, std::strlen(name));
  return longest;
}

bool OwnFilesMaker(const char* manufacturer) {
  return manufacturer && std::strncmp(manufacturer, "trevalune", 9) == 0;
}

}  // namespace

LanguageFolder& LanguageFolder::Instance() {
  static LanguageFolder folder;
  return folder;
}

LanguageFolder::LanguageFolder() {
  const char* configured = HEnvironmentConfig::Instance().GetValue("NLS_DIR");
  if (!configured || !*configured || !SetFolder(configured)) m_folder = kDefaultFolder;
}

bool LanguageFolder::SetFolder(const std::string& folder) {
  if (folder.empty() || folder.size() + LongestName() > kMaxPath) return false;
  m_folder = folder;
  return true;
}

const char* LanguageFileName(int32_t code, const char* manufacturer) {
  if (code < 1 || code > 16) return "";
  if (OwnFilesMaker(manufacturer)) {
    if (code == 1) return "\\trevalune_ustrlib_english.nls";
    if (code == 4) return "\\trevalune_ustrlib_spanish.nls";
  }
  return kFiles[code - 1];
}

std::string LanguageFilePath(const std::string& folder, int32_t code, const char* manufacturer) {
  const char* name = LanguageFileName(code, manufacturer);
  if (!*name || folder.empty()) return {};
  // The path helper joins with one backslash whether or not the folder ends
  // with one; a path past the limit is never handed to the file layer.
  std::string path = JoinPath(folder, name + 1);
  if (path.size() > LanguageFolder::kMaxPath) return {};
  return path;
}

std::string LanguageFolder::FilePath(int32_t code, const char* manufacturer) const {
  return LanguageFilePath(m_folder, code, manufacturer);
}

namespace {
int32_t g_languageCode = 1;
}  // namespace

int32_t CurrentLanguageCode() { return g_languageCode; }

bool SetLanguage(int32_t code) {
  g_languageCode = code;
  // The texts of a language are in its code page: Chinese ones in GB18030,
  // whose characters take two bytes (the second may look like a backslash or
  // a dot) or four (GBK's bytes read the same); every other language's take
  // one. Names typed, shown and written
  // to discs follow from here on.
  if (*LanguageFileName(code, nullptr)) SetDoubleByteCodePage(code == kChinese);
  if (HFontManager* fonts = GetFontManager()) {
    fonts->SetLanguage(code);
    BindDefaultFont();
  }
  LanguageFolder& folder = LanguageFolder::Instance();
  const char* manufacturer = HProjectOption::GetInstance().GetString(PROJECT_OPTION_MANUFACTURER);
  if (code != kEnglish && !folder.m_cacheBuilt) {
    // The English texts are kept once, before another language replaces them.
    const std::string english = folder.FilePath(kEnglish, nullptr);
    if (!english.empty()) LoadLanguageFile(english.c_str());
    if (folder.m_builder) folder.m_builder();
    folder.m_cacheBuilt = true;
  }
  const std::string path = folder.FilePath(code, manufacturer);
  return !path.empty() && LoadLanguageFile(path.c_str());
}
