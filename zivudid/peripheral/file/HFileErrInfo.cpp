/*
 * Turns an error code of the file layer into a message for the user: GetErrorText looks the code
 * up in a constant table of ranges and passes the English text through FileTranslate, with a
 * general text for codes that have no row.
 */
#include "zivudid/peripheral/file/HFileError.h"

#include "zivudid/peripheral/file/HFileText.h"

namespace {

// Both ends are inclusive, and a single code has first equal to last. Code 14 lies in 12 to 15 and
// reads "Formatting failed."
struct ErrorRow {
  int32_t first;
  int32_t last;
  const char* text;
};

// Row order matters: the first row that holds a code gives its text.
const ErrorRow kRows[] = {
    {0, 1, "Opening failed. The driver is not ready."},
    {3, 11, "Opening failed. The driver is not ready."},
    {47, 47, "Opening failed. The driver is not ready."},
    {84, 84, "Opening failed. The driver is not ready."},
    {2, 2, "Operation failed. Parameters error."},
    {46, 46, "Operation failed. Parameters error."},
    {12, 15, "Formatting failed."},
    {16, 16, "Operation failed. Disc is not yet formatted."},
    {68, 69, "Operation failed. Disc is not yet formatted."},
    {17, 17, "Path string or file name too long."},
    {18, 18, "Invalid path or file name string."},
    {19, 20, "Open file fail!"},
    {81, 81, "Open file fail!"},
    {21, 21, "Operation failed. File or directory is read-only."},
    {22, 22, "Operation failed. No enough space. Please clean the disk and retry."},
    {24, 24, "Specified file or directory does not exist."},
    {25, 25, "Operation failed. This file or directory has existed."},
    {28, 28, "Deleting failed. This folder is not empty."},
    {38, 38, "Operation failed. Data cannot exceed 600MB."},
    {39, 39, "File existed,replace it or not?"},
    {41, 41, "Operation failed. Disk is in write-protect."},
    {65, 65, "Operation failed. Disk is in write-protect."},
    {79, 79, "Operation failed. Disk is in write-protect."},
    {42, 42, "Operation failed. File cannot be copied to itself."},
    {43, 43, "Operation failed. Directory cannot be copied to itself."},
    {44, 44, "Operation failed. Cannot overwrite existed directory."},
    {45, 45, "Including read-only or system files. Continue?"},
    {49, 49, "Operation failed. Please insert a disc and retry."},
    {50, 50, "Recording failed. Please erase disc and retry."},
    {51, 51, "Erasing failed. Disc cannot support erasing."},
    {52, 52, "Recording failed. Errors in ISO files. Please retry."},
    {53, 53, "No data in disc. Erasing is not necessary."},
    {54, 54, "Operation failed. Too many levels of folders."},
    {57, 57, "Write medium error!"},
    {58, 58, "Operation failed. Too many folders."},
    {59, 59, ""},
    {61, 61, "Burning. Access Deny!"},
    {62, 62, "Unknown Disc"},
    {64, 64, "Unknown Disc"},
    {63, 63, "Can't continue multi-session disc!"},
    {70, 70, "Disc is Formatting!"},
    {71, 71, "Disc is Closed!"},
    {73, 73, "Access Disc Error!#03"},
    {75, 75, "Access Disc Error!#03"},
    {82, 82, "Operation denied!"},
};

}  // namespace

// Scans the rows from the top. FILE_ERR_NO_DRIVE (4) misses 0 to 1, then matches 3 to 11 and gives
// the driver text; FILE_ERR_PARAMETER (2) falls in the gap between those rows and has its own. The
// present ranges do not overlap, so order starts to count once a wider row is added.
const char* HFileErrInfo::GetErrorText(int32_t code) {
  for (const ErrorRow& row : kRows)
    if (code >= row.first && code <= row.last) return FileTranslate(row.text);
  // Codes such as 29, 31, 35 and 37 end up here. So does FILE_ERR_NONE (60), so a caller has to
  // test for success before asking for a text.
  return FileTranslate("Failed");
}
