#pragma once
// Names the user types in the measurement preset screens: trailing blanks
// are dropped before a name is stored or compared, and a name made only of
// blanks is told apart. A blank is the space alone; a tab is an ordinary
// character here.
#include <string>

// Cuts the run of spaces at the end; a text of spaces only becomes empty.
void TrimTrailingBlanks(std::string& text);
// True for a non-empty text of spaces only.
bool IsBlankOnly(const std::string& text);
// True for a missing or empty name and for one of spaces only.
bool IsBlankName(const char* name);
// The report dialogs' words for the same rules.
inline void TrimTrailingSpaces(std::string& text) { TrimTrailingBlanks(text); }
inline bool IsAllSpaces(const std::string& text) { return IsBlankOnly(text); }
