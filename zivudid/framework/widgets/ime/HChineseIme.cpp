#include "zivudid/framework/widgets/ime/HChineseIme.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr int32_t kMaxComposed = 31;
bool IsLetter(int32_t k) { return (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z'); }
}  // namespace

HChineseIme::HChineseIme(HObject* parent, int32_t id) : HImeBase(parent, id) {
  FollowCapsLock();
}

HChineseIme::~HChineseIme() {
  delete m_pInput;
}

void HChineseIme::SetInput(HChineseInput* input) {
  if (input == m_pInput) return;
  delete m_pInput;
  m_pInput = input;
}

void HChineseIme::SetUserDict(HUserCnDict* dict) {
  if (m_pInput)
    m_pInput->SetUserDict(dict);
  else
    delete dict;
}

void HChineseIme::LearnPhrase() {
  if (m_pInput) m_pInput->LearnPhrase();
}

void HChineseIme::Open() {
  HImeBase::Open();
  NotifyParent(47, 0, 0);
}

bool HChineseIme::CloseBar() {
  const bool wasOpen = NotifyParent(48, 0, 0) == 1;
  if (m_bListening) {
    UnsubscribeMail(8, ANY_SENDER);
    m_bListening = false;
  }
  return wasOpen;
}

bool HChineseIme::Close() {
  const bool wasOpen = CloseBar();
  if (m_pInput) m_pInput->Reset();
  return wasOpen;
}

int32_t HChineseIme::ComposedLength() const {
  return m_pInput ? m_pInput->GetConsumedLength() + m_pInput->GetCodeLength() : 0;
}

void HChineseIme::ClearPages() {
  m_nCurPage = 0;
  m_anLast.clear();
  m_anPageSize.clear();
}

int32_t HChineseIme::ProcessKey(HMessage& key) {
  const int32_t mods = (key.param >> 8) & 0xFF;
  int32_t k = key.param & 0xFF;
  if ((mods & 0x10) || !m_pInput) return 1;
  if (ComposedLength() == 0) {
    if (m_bCapsLock || !IsLetter(k)) return 0;
    m_szComposition[0] = '\0';
    m_szResult[0] = '\0';
    m_vecCandidates.clear();
    ClearPages();
    Open();
  }
  if (k == ' ') k = '1';
  switch (k) {
    case 8: Backspace(); return 1;
    case 13:
      std::snprintf(m_szResult, sizeof(m_szResult), "%s", m_szComposition);
      m_pInput->Reset();
      CloseBar();
      return 2;
    case 0x5B:
    case 144:
      if (m_nCurPage > 0) --m_nCurPage;
      ShowPage();
      return 1;
    case 0x5D:
    case 145:
      if (m_nCurPage < GetPageCount() - 1) ++m_nCurPage;
      ShowPage();
      return 1;
    case 127: DeleteLetterAt(CaretPosition()); return 1;
    case 146:
      if (CaretPosition() < m_pInput->GetCodeLength()) NotifyParent(49, 0, 1);
      return 1;
    case 147: {
      const int32_t p = CaretPosition();
      if (p < 0) return 1;
      if (m_pInput->m_vecChosen.empty() || p != 0)
        NotifyParent(49, 0, -1);
      else
        UndoChoice();
      return 1;
    }
    default: break;
  }
  if (IsLetter(k) || k == '\'') {
    AddLetter(static_cast<char>(k));
    if (m_pInput->m_vecCandidates.size() == 1 && m_pInput->IsAutoSelect() &&
        static_cast<int16_t>(m_pInput->GetFullCodeLength()) != -1 &&
        static_cast<int16_t>(m_pInput->GetFullCodeLength()) == m_pInput->GetCodeLength() && Choose('1'))
      return Commit();
    return 1;
  }
  if (k >= '1' && k <= '9') {
    if (Choose(k)) {
      if (m_pInput->GetCodeLength() == 0) return Commit();
      Refresh();
      NotifyParent(82, static_cast<uint16_t>(m_pInput->GetCodeLength()), m_pInput->GetCodeLength());
    }
    return 1;
  }
  return 1;
}

void HChineseIme::AddLetter(char letter) {
  if (ComposedLength() >= kMaxComposed) return;
  std::string code(m_pInput->GetCode(), std::min<size_t>(std::strlen(m_pInput->GetCode()), kMaxComposed));
  const int32_t at = std::clamp(CaretPosition(), 0, static_cast<int32_t>(code.size()));
  code.insert(code.begin() + at, letter);
  m_pInput->SetCode(code.c_str());
  Refresh();
  NotifyParent(49, 0, 1);
}

void HChineseIme::DeleteLetterAt(int32_t position) {
  if (position < 0 || position >= m_pInput->GetCodeLength()) return;
  std::string code = m_pInput->GetCode();
  code.erase(static_cast<size_t>(position), 1);
  m_pInput->SetCode(code.c_str());
  if (code.empty() && m_pInput->m_vecChosen.empty()) {
    m_pInput->Reset();
    CloseBar();
    return;
  }
  Refresh();
}

void HChineseIme::Backspace() {
  const int32_t p = CaretPosition();
  if (m_pInput->m_vecChosen.empty() || p != 0) {
    if (p > 0) {
      NotifyParent(49, 0, -1);
      DeleteLetterAt(p - 1);
    }
    return;
  }
  UndoChoice();
}

void HChineseIme::UndoChoice() {
  const int32_t n = m_pInput->GetCodeLength();
  m_pInput->UndoSelection();
  Refresh();
  NotifyParent(81, 0, n);
}

void HChineseIme::Refresh() {
  m_pInput->SplitCode();
  m_pInput->Search();
  if (ComposedLength() == 0) return;
  std::string composition;
  for (const std::string& w : m_pInput->m_vecChosen) composition += w;
  composition += m_pInput->GetCode();
  std::snprintf(m_szComposition, sizeof(m_szComposition), "%s", composition.c_str());
  NotifyParent(52, 0, reinterpret_cast<intptr_t>(m_szComposition));
  Paginate();
  ShowPage();
}

void HChineseIme::Paginate() {
  m_vecCandidates = m_pInput->m_vecCandidates;
  ClearPages();
  const int32_t total = static_cast<int32_t>(m_vecCandidates.size());
  for (int32_t a = 0; a < total;) {
    int32_t sum = 0, j = a;
    for (; j < a + 5 && j < total; ++j) {
      const int32_t width = static_cast<int32_t>(m_vecCandidates[j].size()) + 3;
      // A candidate too wide for any line still gets a page of its own.
      if (sum + width > m_nLineWidth && j > a) break;
      sum += width;
    }
    m_anLast.push_back(j - 1);
    m_anPageSize.push_back(j - a);
    a = j;
  }
}

std::string HChineseIme::PageLine() const {
  if (m_anLast.empty()) return {};
  const int32_t first = m_nCurPage == 0 ? 0 : m_anLast[m_nCurPage - 1] + 1;
  std::string line;
  for (int32_t i = first, n = 1; i <= m_anLast[m_nCurPage]; ++i, ++n)
    line += " " + std::to_string(n) + "." + m_vecCandidates[i];
  char label[32];
  std::snprintf(label, sizeof(label), "  [%d/%d]", m_nCurPage + 1, GetPageCount());
  return line + label;
}

void HChineseIme::ShowPage() {
  if (m_anLast.empty()) {
    NotifyParent(51, 0, 0);
    return;
  }
  const std::string line = PageLine();
  NotifyParent(51, 0, reinterpret_cast<intptr_t>(line.c_str()));
}

bool HChineseIme::Choose(int32_t digit) {
  if (!m_pInput || m_vecCandidates.empty() || m_pInput->GetCodeLength() == 0 || m_anLast.empty()) return false;
  const int32_t d = digit - 0x31;
  if (d < 0 || d > m_anPageSize[m_nCurPage] - 1) return false;
  const int32_t index = m_nCurPage == 0 ? d : d + m_anLast[m_nCurPage - 1] + 1;
  return m_pInput->SelectCandidate(index) != 0;
}

int32_t HChineseIme::Commit() {
  std::string phrase;
  for (const std::string& w : m_pInput->m_vecChosen) phrase += w;
  if (phrase.size() < sizeof(m_szResult))
    std::memcpy(m_szResult, phrase.c_str(), phrase.size() + 1);
  else
    m_szResult[0] = '\0';
  CloseBar();
  LearnPhrase();
  m_pInput->Reset();
  return 2;
}
