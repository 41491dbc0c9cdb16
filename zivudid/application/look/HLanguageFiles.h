#pragma once
// Where the language files live and how a language code picks its file. A
// switch of language loads the file into the translation table and tells the
// font manager; a missing file leaves the current translations in place.
#include <cstdint>
#include <functional>
#include <string>

class LanguageFolder {
 public:
  // Paths are held to this many characters, the folder's and the file name's.
  static constexpr size_t kMaxPath = 255;
  // Without NLS_DIR in the configuration.
  static constexpr const char* kDefaultFolder = "C:\\T7\\app\\exe\\nls";

  // Made on first use from the configuration's NLS_DIR.
  static LanguageFolder& Instance();
  // The folder of the language files; a folder too long to take the longest
  // file name is refused, leaving the one before.
  bool SetFolder(const std::string& folder);
  const std::string& GetFolder() const { return m_folder; }
  // The file of the code in the folder; empty for a code outside 1..16 or a
  // path that would not fit.
  std::string FilePath(int32_t code, const char* manufacturer) const;

  // Run once, before the first switch away from English, while the English
  // table is loaded (the comment library keeps its English texts then).
  void SetEnglishCacheBuilder(std::function<void()> builder) { m_builder = std::move(builder); }
  bool HasEnglishCache() const { return m_cacheBuilt; }
  void ResetEnglishCache() { m_cacheBuilt = false; }

 private:
  friend bool SetLanguage(int32_t code);
  LanguageFolder();
  std::string m_folder;
  std::function<void()> m_builder;
  bool m_cacheBuilt = false;
};

// The file name of a language code, with its leading backslash; empty
// outside 1..16. Makers whose text begins with "trevalune" have their own
// English and Spanish files.
const char* LanguageFileName(int32_t code, const char* manufacturer);

// The file of a language code in a folder, joined with one backslash; empty
// for a code outside 1..16 or a path longer than the folder limit.
std::string LanguageFilePath(const std::string& folder, int32_t code, const char* manufacturer);

// Switches the user interface to the language, and the code page to the
// language's (GB18030 for Chinese); answers whether its file was
// loaded (false leaves the previous translations).
bool SetLanguage(int32_t code);
// The code last given to SetLanguage (English, 1, before any).
int32_t CurrentLanguageCode();
