#pragma once
// The shipped English texts loaded as the translation table, so that marked
// keys ("HR#01", "PV#04") read as the screen shows them; unloaded with the
// object.
#include <fstream>
#include <string>

#include "zivudid/framework/commontool/HTranslate.h"

class EnglishTexts {
 public:
  EnglishTexts() {
    std::ifstream table(std::string(HALCYRA_SOURCE_DIR) + "/tools/language_files/english.txt");
    for (std::string line; std::getline(table, line);) {
      const size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      m_pairs += line.substr(0, tab) + '\0' + line.substr(tab + 1) + '\0';
    }
    LoadDictionary(m_pairs.data(), static_cast<int64_t>(m_pairs.size()));
  }
  ~EnglishTexts() { UnloadLanguage(); }
  EnglishTexts(const EnglishTexts&) = delete;
  EnglishTexts& operator=(const EnglishTexts&) = delete;

 private:
  std::string m_pairs;
};
