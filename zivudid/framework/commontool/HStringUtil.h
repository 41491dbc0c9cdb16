#pragma once
// Helpers on 8-bit, NUL-terminated texts and Windows-style paths (backslash
// separated). Letters are the ASCII ones only. Helpers that write take the
// size of the caller's buffer and cut their result to size - 1 characters.
#include <cstdint>

class HUltraCtrlFactory4Dlg;
class HUltraCtrlFactory4Img;

// A heap copy (delete[] by the caller), none for none.
char* DupString(const char* text);
void ToUpperInPlace(char* text);
// Codes 5..8, 11, 12 and 14..31: the system's symbol characters (arrows,
// male and female signs), which count as typeable.
bool IsSymbolChar(uint8_t code);
void ToLowerInPlace(char* text);
// Trailing blanks (' ' only) go.
void TrimRight(char* text);
// Leading and trailing white space go; the rest moves to the front.
void Trim(char* text);

// 0 when equal ignoring ASCII case (pairs 32 apart count as equal), else 1.
int32_t EqualsNoCase(const char* a, const char* b);
int32_t CompareNoCase(const char* a, const char* b);
// The first n characters are all blanks.
bool IsBlank(const char* text, int32_t n);
// Space, tab, and the line and page breaks (the C locale's white space).
bool IsWhiteSpace(char c);
// The control characters 5-8, 11, 12 and 14-31.
bool IsInvalidTextChar(int32_t c);

// Decimal text of a 32-bit value into a buffer of at least 12 bytes.
char* IntToDecimal(int32_t value, char* buffer);
char* IntToDecimalAt(char* buffer, int32_t value);

bool ParentPath(const char* path, char* out, int32_t size);
bool FileNamePart(const char* path, char* out, int32_t size);
// The position of the cut at the last '.', 0 without one, -1 for no path.
int32_t StripExtension(const char* path, char* out, int32_t size);
bool IsDrivePath(const char* path, bool expectFile);
bool IsDotEntry(const char* name, const char* extension);
bool IsDotDotEntry(const char* name, const char* extension);

// Control factories of the widget toolkit, stored by the shell at start-up:
// kind 0 the dialog factory, any other the image-area one.
void SetCtrlFactories(HUltraCtrlFactory4Dlg* dialogs, HUltraCtrlFactory4Img* images);
void* GetCtrlFactory(int32_t kind);
// Returns the previous level (1: JPEG quality 100, 2: 80, other: 70).
int32_t SetPictureQuality(int32_t level);
int32_t GetPictureQuality();
