#include "zivudid/framework/widgets/ime/HChineseInput.h"

#include <cstring>

HChineseInput::~HChineseInput() {
  // What was learned reaches the disk only here.
  if (m_pUserDict) {
    m_pUserDict->Save();
    delete m_pUserDict;
  }
}

bool HChineseInput::SetCode(const char* text) {
  const bool ok = IsValidCode(text ? text : "");
  if (ok) m_pszCode = text ? text : "";
  return ok;
}

int32_t HChineseInput::GetCodeLength() const { return static_cast<int32_t>(std::strlen(m_pszCode.c_str())); }

int32_t HChineseInput::GetConsumedLength() const {
  size_t n = 0;
  for (const HSyllableList& entry : m_dqHistory)
    for (const std::string& s : entry) n += s.size();
  return static_cast<int32_t>(n);
}

void HChineseInput::SetUserDict(HUserCnDict* dict) {
  if (dict == m_pUserDict) return;
  delete m_pUserDict;
  m_pUserDict = dict;
}

void HChineseInput::Reset() {
  m_pszCode.clear();
  m_vecSegments.clear();
  m_vecCandidates.clear();
  m_vecChosen.clear();
  while (!m_dqHistory.empty()) m_dqHistory.pop_back();
}

void HChineseInput::RestoreCode(const HSyllableList& entry) {
  std::string text;
  for (const std::string& s : entry) text += s;
  text += GetCode();
  if (IsValidCode(text.c_str())) m_pszCode = text;
}

void HChineseInput::UndoSelection() {
  if (m_dqHistory.empty()) return;
  RestoreCode(m_dqHistory.back());
  if (!m_vecChosen.empty()) m_vecChosen.pop_back();
  m_dqHistory.pop_back();
}
