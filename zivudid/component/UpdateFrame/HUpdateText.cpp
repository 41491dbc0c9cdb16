#include "zivudid/component/UpdateFrame/HUpdateText.h"

#include <cctype>

bool HTextLineReader::NextLine(std::string& line) {
  if (m_position == std::string::npos || m_position >= m_text.size()) return false;
  const size_t end = m_text.find("\r\n", m_position);
  if (end == std::string::npos) {
    line = m_text.substr(m_position);
    m_position = std::string::npos;
  } else {
    line = m_text.substr(m_position, end - m_position);
    m_position = end + 2;
  }
  return true;
}

void TrimLeft(std::string& text) {
  size_t n = 0;
  while (n < text.size() && std::isspace(static_cast<unsigned char>(text[n]))) ++n;
  text.erase(0, n);
}

void TrimRight(std::string& text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
}

bool SplitByComma(std::string& text, std::vector<std::string>& fields, int32_t count) {
  if (text.empty() || text.back() != ',') text += ',';
  if (count <= 0) return false;
  size_t start = 0;
  for (int32_t found = 0; found < count; ++found) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) return false;
    fields.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return true;
}
