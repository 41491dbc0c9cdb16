#pragma once
// What the database layer needs from the rest of the program: configuration
// values, the file layer for its error log, message boxes, translations and
// the program's clock. The layer sits below the framework, so start-up
// installs an implementation (the patient component has one); without it
// the log is not written, nothing is shown, texts stay untranslated and the
// program's code page is taken for ISO-8859-1.
#include <cctype>
#include <cstdint>
#include <string>

// What the disk of a folder says to a new file (HDBHost::FolderDisk).
enum HDBDiskState : int32_t { DB_DISK_TAKES_FILES = 0, DB_DISK_READ_ONLY = 1, DB_DISK_FULL = 2 };

class HDBHost {
 public:
  virtual ~HDBHost() = default;
  // The host file of a system path; false when it cannot be mapped. The
  // default takes a path as a host path, but not one with a drive letter:
  // only an installed host knows the drives, and taken as it stands such a
  // path would make a file named after it in the working folder.
  virtual bool ToHostPath(const char* path, std::string& hostPath) {
    if (!path || (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')) return false;
    hostPath = path;
    return true;
  }
  // Whether the disk of a host folder takes a new file (the default knows
  // no disk and says it does).
  virtual int32_t FolderDisk(const std::string& hostFolder) { return DB_DISK_TAKES_FILES; }
  // The configuration value of the key, or none.
  virtual const char* GetConfigValue(const char* key) { return nullptr; }
  // Appends text to the file at a system path, first moving a file that has
  // grown beyond maxBytes aside (its previous copy is dropped), so that the
  // log never grows without bound. True when everything was written.
  virtual bool AppendToLog(const char* path, const std::string& text, int64_t maxBytes) { return false; }
  // Texts are shown as given (already translated).
  virtual void ShowError(const char* text) {}
  virtual void ShowWarning(const char* text) {}
  virtual const char* Translate(const char* text) { return text; }
  // The current local date-time by a "%Y-%m-%d %H:%M:%S"-like pattern.
  virtual std::string FormatNow(const char* pattern);
  // The program's texts in the engine's UTF-8 and back. A character that
  // has no code point becomes U+FFFD, one that the code page lacks "?". The
  // text given to LocalFromUtf8 is valid UTF-8.
  virtual std::string LocalToUtf8(const std::string& text);
  virtual std::string LocalFromUtf8(const std::string& text);
};

// Installs the host (not owned; null goes back to the silent default) and
// answers the previous one.
HDBHost* SetDBHost(HDBHost* host);
HDBHost& GetDBHost();
