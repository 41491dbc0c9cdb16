#pragma once
// The file request every viewer and writer of a file type answers (the file
// manager hands a chosen path to the object that takes its type): parameter
// 1 show the file whose path is the data, 2 close the file shown, 0 write a
// file at the path. The import request (31059) carries the direction the
// same way. They live here, below every area, because the objects that
// answer them sit in all of them.
#include <cstdint>

enum HFileMail : int32_t {
  FILE_MAIL_HAND_OVER = 31057,
  FILE_MAIL_IMPORT = 31059,
};
