#pragma once
// The services the database layer takes from the rest of the program: the
// drive table for database and log paths, the configuration, the file layer
// for its error log, message boxes, translations and the code page.
#include "zivudid/component/patient/database/HDBHost.h"

class HDBHostImp : public HDBHost {
 public:
  bool ToHostPath(const char* path, std::string& hostPath) override;
  int32_t FolderDisk(const std::string& hostFolder) override;
  const char* GetConfigValue(const char* key) override;
  bool AppendToLog(const char* path, const std::string& text, int64_t maxBytes) override;
  void ShowError(const char* text) override;
  void ShowWarning(const char* text) override;
  const char* Translate(const char* text) override;
  std::string FormatNow(const char* pattern) override;
  // Through the code page of the user-interface language.
  std::string LocalToUtf8(const std::string& text) override;
  std::string LocalFromUtf8(const std::string& text) override;
};

// Installs the one host of the process (start-up; idempotent).
void InstallDatabaseHost();
