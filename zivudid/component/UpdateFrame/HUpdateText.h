#pragma once
// Text tools of the update machinery's plain-text files (the package
// scripts): lines ended by CR LF, trimming, comma-separated fields.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HDataSet.h"

class HTextLineReader {
 public:
  explicit HTextLineReader(std::string text) : m_text(std::move(text)) {}
  // The next line without its CR LF; false once the text is used up (the
  // line is then left as it was). A lone LF does not end a line.
  bool NextLine(std::string& line);

 private:
  std::string m_text;
  size_t m_position = 0;  // npos once the last line was handed out
};

void TrimLeft(std::string& text);
void TrimRight(std::string& text);
// Appends up to count fields to the list; true when count fields were
// found. The text gains a final ',' when it has none.
bool SplitByComma(std::string& text, std::vector<std::string>& fields, int32_t count);
// Reverses the byte order of each of the first count words; the count, or 0.
inline int32_t SwapBytes32(uint32_t* words, int32_t count) { return SwapBytes32Array(words, count); }
