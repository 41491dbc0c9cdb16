#pragma once
// Private-profile access to one INI file, as the update run keeps its state:
// section and key names match without regard to case and without their
// surrounding blanks, a value is read as at most 1,023 characters, and a
// write replaces the whole file through a temporary (a missing file or
// section is created). Lines the writer does not touch stay as they were.
#include <string>

namespace HPrivateProfile {

constexpr size_t kMaxValue = 1023;

// The value, or empty when the file, section or key is missing.
std::string Get(const std::string& path, const std::string& section, const std::string& key);
// False when the file could not be written (the old one stays).
bool Set(const std::string& path, const std::string& section, const std::string& key, const std::string& value);

}  // namespace HPrivateProfile
