#pragma once
// Text helpers of the file layer: the searches for separators and dots that
// step over two-byte characters, and the hook through which user texts are
// translated. Texts are byte strings in the current code page.
#include <cstddef>

// Whether the current code page has characters of several bytes (GB18030:
// two or four).
// Off by default; the locale start-up switches it.
void SetDoubleByteCodePage(bool on);
bool IsDoubleByteCodePage();

// Bytes of the character that starts at text (1, 2 or 4; 0 at the end).
int CharSize(const char* text);
// Last occurrence of c that is not the trail byte of a two-byte character.
const char* StrRChrLocal(const char* text, char c);
// First character of text that is one of set, two-byte characters skipped.
const char* StrPbrkLocal(const char* text, const char* set);
// The last character of text (its first byte), or 0 for an empty text.
char StrLastChLocal(const char* text);

// Translation of user texts; the UI installs its translator, else texts stay.
using HFileTranslator = const char* (*)(const char* text);
void SetFileTranslator(HFileTranslator translator);
const char* FileTranslate(const char* text);
