#pragma once
// The process-wide table of named settings from "envconfig.ini": section
// CONFIG holds the settings, section MACROS the names that %NAME% refers to.
// Written once by Load during start-up, then only read (from any thread).
#include <map>
#include <memory>
#include <string>

class HIniProfile;

class HEnvironmentConfig {
 public:
  static HEnvironmentConfig& Instance();
  virtual ~HEnvironmentConfig();

  bool SetFile(const char* path);
  // A missing or unreadable file leaves every value as it was.
  void Load();
  // The value of the key (any case), or null when it is not set.
  const char* GetValue(const char* name) const;
  static std::string ExpandMacros(const HIniProfile& profile, const char* text);
  // Prints the map; values of keys that hold secrets are masked.
  void Dump() const;

  // Back to the state after construction (tests).
  void Reset();

 private:
  HEnvironmentConfig();
  std::string m_path;
  std::map<std::string, std::string> m_values;
  std::unique_ptr<HIniProfile> m_profile;
};

// Whether a configuration key holds a secret that must never be printed.
bool IsSecretConfigKey(const std::string& upperKey);
