#pragma once
// The one error-code space of the file layer. 60 means no error, 59 that the
// user cancelled; the rest come from the medium back ends and the utilities.
#include <cstdint>

enum HFileError : int32_t {
  FILE_ERR_DRIVER_NOT_READY = 1,
  FILE_ERR_PARAMETER = 2,
  FILE_ERR_NOT_OPEN = 3,
  FILE_ERR_NO_DRIVE = 4,
  FILE_ERR_PATH_TOO_LONG = 17,
  FILE_ERR_BAD_NAME = 18,
  FILE_ERR_OPEN_FAILED = 19,
  FILE_ERR_READ_ONLY = 21,
  FILE_ERR_NO_SPACE = 22,
  FILE_ERR_NOT_FOUND = 24,
  FILE_ERR_EXISTS = 25,
  FILE_ERR_NOT_EMPTY = 28,
  FILE_ERR_NO_PATH = 29,
  FILE_ERR_NO_MEMORY = 31,
  FILE_ERR_COPY_FAILED = 35,
  FILE_ERR_ALREADY_OPEN = 37,
  FILE_ERR_GENERAL = 37,
  FILE_ERR_REPLACE_REFUSED = 39,
  FILE_ERR_WRITE_PROTECT = 41,
  FILE_ERR_COPY_ONTO_ITSELF = 42,
  FILE_ERR_BAD_ARGUMENT = 46,
  FILE_ERR_NO_RECORDERS = 47,
  FILE_ERR_TOO_DEEP = 54,
  FILE_ERR_UNSUPPORTED = 57,
  FILE_ERR_TOO_MANY_FOLDERS = 58,
  FILE_ERR_CANCELLED = 59,
  FILE_ERR_NONE = 60,
  FILE_ERR_OTHER_DISC_FS = 63,
  FILE_ERR_NOTHING_OPEN = 81,
};

// File attribute bits of find records and of the attribute word.
enum HFileAttribute : uint8_t {
  FILE_ATTR_READONLY = 0x01,
  FILE_ATTR_HIDDEN = 0x02,
  FILE_ATTR_SYSTEM = 0x04,
  FILE_ATTR_VOLUME = 0x08,
  FILE_ATTR_DIRECTORY = 0x10,
  FILE_ATTR_ARCHIVE = 0x20,
};

// Longest path the file layer accepts.
constexpr int kMaxFilePath = 255;

class HFileErrInfo {
 public:
  virtual ~HFileErrInfo() = default;
  // The user text of an error code (translated when a translator is installed).
  static const char* GetErrorText(int32_t code);
};
