#include "zivudid/peripheral/file/HPathTool.h"

#include <cassert>
#include <cstring>

#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace HPathTool {

void GetFileName(const char* path, char* fileName) {
  assert(path && fileName && std::strlen(path) >= 4 && "path && file_name && strlen(path) >= 4");
  if (!path || !fileName) return;
  GetFileNamePart(path, fileName);
}

void GetFileNamePart(const char* fullPath, char* fileName) {
  assert(fullPath && fileName && "full_path && file_name");
  if (!fullPath || !fileName) return;
  const char* slash = StrRChrLocal(fullPath, '\\');
  const char* start = slash ? slash + 1 : fullPath;
  std::memmove(fileName, start, std::strlen(start) + 1);
}

void GetFolder(const char* fullPath, char* folder) {
  assert(fullPath && folder && "full_path && file_path");
  if (!fullPath || !folder) return;
  char copy[256];
  std::strncpy(copy, fullPath, sizeof copy - 1);
  copy[sizeof copy - 1] = '\0';
  char* slash = const_cast<char*>(StrRChrLocal(copy, '\\'));
  if (slash) *slash = '\0';
  std::memmove(folder, copy, std::strlen(copy) + 1);
}

void GetBaseName(const char* fullPath, char* fileName) {
  assert(fullPath && fileName && "full_path && file_name");
  if (!fullPath || !fileName) return;
  GetFileNamePart(fullPath, fileName);
  char* dot = const_cast<char*>(StrRChrLocal(fileName, '.'));
  if (dot) *dot = '\0';
}

void SplitPath(const char* fullPath, char* folder, char* fileName) {
  assert(fullPath && folder && fileName && "full_path && file_path && file_name");
  if (!fullPath || !folder || !fileName) return;
  char name[256];
  GetFileNamePart(fullPath, name);
  GetFolder(fullPath, folder);
  std::strcpy(fileName, name);
}

void SplitName(const char* fileName, char* name, char* suffix) {
  assert(fileName && name && suffix && "file_name && name && suffix");
  if (!fileName || !name || !suffix) return;
  const char* dot = StrRChrLocal(fileName, '.');
  if (!dot) {
    std::memmove(name, fileName, std::strlen(fileName) + 1);
    suffix[0] = '\0';
    return;
  }
  size_t cut = static_cast<size_t>(dot - fileName);
  std::memmove(suffix, dot + 1, std::strlen(dot + 1) + 1);
  std::memmove(name, fileName, cut);
  name[cut] = '\0';
}

int32_t StripSuffix(const char* fileName, char* out) {
  assert(fileName && out && "l_file_name && file_name");
  if (!fileName || !out) return 0;
  std::memmove(out, fileName, std::strlen(fileName) + 1);
  const char* dot = StrRChrLocal(out, '.');
  if (!dot || dot == out) return 0;
  int32_t cut = static_cast<int32_t>(dot - out);
  out[cut] = '\0';
  return cut;
}

void ReplaceInvalidChars(char* fileName, char replacement) {
  assert(fileName && "file_name");
  if (!fileName) return;
  static const char kBad[] = "\"*+,./:;<=>?[\\]|";
  for (char* p = fileName; *p;) {
    int n = CharSize(p);
    if (n == 2) {
      p += 2;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(*p);
    // 0x80 to 0x9F are controls in ISO-8859 code pages but letters and
    // signs in Windows-1252 (Š, Œ, €): the code page of the names decides.
    const bool control = c == 0x7F || c == 0xA0 || (c >= 0x80 && c <= 0x9F && !HHostPath::IsCharacterByte(c));
    if (c <= 0x20 || control || c == 0xAD || std::strchr(kBad, c)) *p = replacement;
    ++p;
  }
}

}  // namespace HPathTool
