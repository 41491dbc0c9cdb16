#pragma once
// Stateless helpers on the system's paths (backslashes, drive letter first).
// Output buffers are the caller's; every result is NUL-terminated. Searches
// for separators and dots step over two-byte characters.
#include <cstdint>

namespace HPathTool {

void GetFileName(const char* path, char* fileName);
void GetFileNamePart(const char* fullPath, char* fileName);
void GetFolder(const char* fullPath, char* folder);
void GetBaseName(const char* fullPath, char* fileName);
void SplitPath(const char* fullPath, char* folder, char* fileName);
void SplitName(const char* fileName, char* name, char* suffix);
// Copies the name cut at its last dot (a dot in first place stays); returns
// the index of the cut, or 0 when nothing was cut. in and out may be the same.
int32_t StripSuffix(const char* fileName, char* out);
void ReplaceInvalidChars(char* fileName, char replacement);

}  // namespace HPathTool
