#pragma once
// The cine files a program under test saved on drive D, and the fields an
// independent reader (tests/tools/cine_para_reader.py) finds in the
// acquisition record that a file carries beside one of its time-line
// sections.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"

// The cine files under drive D as host paths.
inline std::vector<std::string> SavedCineFiles(const TempRoot& root) {
  std::vector<std::string> found;
  const std::filesystem::path d = root.Host("D:\\");
  for (const auto& e : std::filesystem::recursive_directory_iterator(d))
    if (e.path().extension() == ".MFR") found.push_back(e.path().string());
  return found;
}

// The Save key's cine mail (1554) while frozen: the host path of the file it
// added under drive D, or "" when none came. eventually(done) runs the
// program until done() holds.
inline std::string SaveFrozenCine(const TempRoot& root,
                                  const std::function<bool(const std::function<bool()>&)>& eventually) {
  const std::vector<std::string> before = SavedCineFiles(root);
  HObject sender;
  sender.PublishMail(1554, 0, 0);
  if (!eventually([&] { return SavedCineFiles(root).size() == before.size() + 1; })) return "";
  for (const std::string& f : SavedCineFiles(root))
    if (std::find(before.begin(), before.end(), f) == before.end()) return f;
  return "";
}

// The record's fields by name ("prf", "freq", ...; see the reader), or none
// when the reader refused the file.
inline std::map<std::string, std::string> SavedTimeLineRecord(const std::string& hostFile, const char* kind) {
  const ProgramResult r =
      RunProgram({Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/cine_para_reader.py", hostFile, "0", kind},
                 "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  std::map<std::string, std::string> fields;
  std::istringstream words(r.status == 0 ? r.out : std::string());
  for (std::string word; words >> word;)
    if (const size_t at = word.find('='); at != std::string::npos) fields[word.substr(0, at)] = word.substr(at + 1);
  return fields;
}

// A field read as a number (0 when it is missing).
inline float RecordNumber(const std::map<std::string, std::string>& fields, const std::string& name) {
  const auto it = fields.find(name);
  return it == fields.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
}

// A value as a row showed it: the row rounds to its decimals, so the value
// lies within half of its last digit; a row showing 0 or no number proves
// nothing and fails.
inline void ExpectShownAs(const std::string& shown, float value) {
  size_t decimals = 0;
  if (const size_t point = shown.find('.'); point != std::string::npos)
    while (point + 1 + decimals < shown.size() && std::isdigit(static_cast<unsigned char>(shown[point + 1 + decimals])))
      ++decimals;
  const float row = std::strtof(shown.c_str(), nullptr);
  EXPECT_NE(row, 0.0f) << "'" << shown << "'";
  EXPECT_NEAR(value, row, 0.5 * std::pow(10.0, -static_cast<double>(decimals)) + 1e-4) << "'" << shown << "'";
}

// A text field of the record read as a number (its leading digits).
inline float RecordTextNumber(const std::map<std::string, std::string>& fields, const std::string& name) {
  const auto it = fields.find(name);
  return it == fields.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
}
