#pragma once
// Text helpers of the database layer: replacements, the preparation of a
// user's search text for LIKE, checks of names that go into statement text,
// and the masking of quoted literals before a text is logged.
#include <cstdint>
#include <string>
#include <vector>

// Replaces every occurrence, left to right, never searching a replacement
// again. The buffer form leaves the text unchanged and answers false when the
// result would not fit size bytes, or for a missing argument.
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement);
bool ReplaceAll(char* text, int32_t size, const char* find, const char* replacement);

// A user's search text for "LIKE ... ESCAPE '!'": literal "!", "_" and "%"
// get a "!" in front, "*" and "?" become the wildcards "%" and "_". The
// result is a value to bind, never statement text, so quotes stay as typed.
std::string PrepareLikePattern(const std::string& text);
bool PrepareLikePattern(char* text, int32_t size);

// Names that the layer writes into statement text (tables, columns, schema
// and index names) come from the program's definitions; anything that is not
// a plain name is refused before it reaches the engine.
bool IsPlainSqlName(const char* name, bool allowDot = false);

// The text with every single-quoted literal replaced by '?', so that a
// statement or an engine message can be logged without the values in it.
std::string MaskSqlLiterals(const std::string& text);

// Signed text of the value in radix 2 to 16 (digits "0123456789abcdef").
std::string Int64ToText(int64_t value, int32_t radix = 10);

// Text is stored as UTF-8; the program's texts are in its code page (the
// host converts, HDBHost). Rows written before the store held one encoding
// keep the program's own bytes: a stored text that is not valid UTF-8 is
// handed back as it was written.
bool IsValidUtf8(const char* text, size_t length);
void AppendUtf8(std::string& out, uint32_t codePoint);
// The code point at text[at] of a valid UTF-8 text; at moves past it.
uint32_t ReadUtf8(const std::string& text, size_t& at);
// The program's text as the engine stores it.
std::string ToStoredText(const char* text);
// A stored text as the program reads it: the stored bytes themselves when
// nothing changes, else the text converted into buffer.
const char* FromStoredText(const char* stored, std::string& buffer);

// A condition for the database code: SQL text whose values are "?" markers,
// and the values to bind to them in order. Values never become SQL text.
// A column that is not a plain name (dots allowed) gives an empty condition
// text.
struct HSqlCondition {
  std::string text;
  std::vector<std::string> params;
};
// column=? with the value bound.
HSqlCondition SqlEqualsText(const char* column, const char* value);
std::string SqlEqualsInt(const char* column, int32_t value);
// column LIKE ? ESCAPE '!' with the user's search text (see PrepareLikePattern) bound.
HSqlCondition SqlLikeText(const char* column, const char* userText);
