#include "zivudid/framework/widgets/ime/HEnglishIme.h"

#include <algorithm>

#include "zivudid/framework/commontool/HStringUtil.h"

namespace {
constexpr int32_t kMaxWord = 99;
constexpr size_t kMaxFound = 100;
constexpr size_t kMaxKept = 27;
bool IsLetter(int32_t k) { return (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

HEnglishIme::HEnglishIme(HObject* parent, HUserEnDict* dict) : HImeBase(parent, -1), m_pDict(dict) {
  m_nType = kType;
}

HEnglishIme::~HEnglishIme() {
  // The use counts reach the disk only here.
  if (m_pDict) m_pDict->Save();
  delete m_pDict;
}

void HEnglishIme::Open() {
  HImeBase::Open();
  NotifyParent(83, 0, 0);
}

bool HEnglishIme::CloseBar() {
  const bool wasOpen = NotifyParent(48, 0, 0) == 1;
  if (m_bListening) {
    UnsubscribeMail(8, ANY_SENDER);
    m_bListening = false;
  }
  return wasOpen;
}

bool HEnglishIme::Close() {
  const bool wasOpen = CloseBar();
  Reset();
  m_bSearching = true;
  return wasOpen;
}

void HEnglishIme::ClearPages() {
  m_nCurPage = 0;
  m_anPageSize.clear();
}

void HEnglishIme::Reset() {
  ClearPages();
  m_nWordLen = 0;
  m_strResult.clear();
  m_vecResults.clear();
}

int32_t HEnglishIme::ProcessKey(HMessage& key) {
  const int32_t mods = (key.param >> 8) & 0xFF, k = key.param & 0xFF;
  if (mods & 0x10) return 1;
  if (k == 8) {
    DeleteLetter();
    return 0;
  }
  if (k == 144 || k == 145) {
    if (!m_vecResults.empty()) {
      if (k == 144 && m_nCurPage > 0) --m_nCurPage;
      if (k == 145 && m_nCurPage < GetPageCount() - 1) ++m_nCurPage;
      ShowPage();
    }
    return 0;
  }
  if (IsLetter(k)) {
    if (m_nWordLen == 0) {
      Reset();
      m_szWord[0] = '\0';
      m_bSearching = true;
      Open();
    }
    if (m_bSearching) {
      if (!AddLetter(static_cast<char>(k))) {
        CloseBar();
        ClearPages();
        m_strResult.clear();
        m_vecResults.clear();
        m_bSearching = false;
      }
    } else if (m_nWordLen < kMaxWord) {
      m_szWord[m_nWordLen++] = static_cast<char>(k);
      m_szWord[m_nWordLen] = '\0';
    } else {
      m_nWordLen = 0;
    }
    return 0;
  }
  if (k >= '1' && k <= '9') {
    const int32_t d = k - '1';
    if (!m_anPageSize.empty() && d < m_anPageSize[m_nCurPage]) {
      Choose(d);
      CloseBar();
      ClearPages();
      m_nWordLen = 0;
      m_vecResults.clear();
      return 2;
    }
    CloseBar();
    Reset();
    return 0;
  }
  Reset();
  m_bSearching = true;
  CloseBar();
  return 0;
}

bool HEnglishIme::AddLetter(char letter) {
  if (m_nWordLen >= kMaxWord) return false;
  m_szWord[m_nWordLen++] = letter;
  m_szWord[m_nWordLen] = '\0';
  Lookup(m_szWord);
  if (m_vecResults.empty()) return false;
  Paginate();
  ShowPage();
  return true;
}

void HEnglishIme::DeleteLetter() {
  m_bSearching = true;
  if (m_nWordLen > 1) {
    m_szWord[--m_nWordLen] = '\0';
    Lookup(m_szWord);
    if (!m_vecResults.empty()) {
      Open();
      Paginate();
      ShowPage();
    }
  } else if (m_nWordLen == 1) {
    m_szWord[0] = '\0';
    CloseBar();
    Reset();
  }
}

void HEnglishIme::Lookup(const char* word) {
  m_vecResults.clear();
  if (!m_pDict || !m_pDict->GetData() || !word || !*word) return;
  std::string lower = word;
  for (char& c : lower) c = Lower(c);
  const int32_t start = m_pDict->FindPosition(lower.c_str());
  if (start < 0) return;
  const char* text = m_pDict->GetData();
  const int32_t end = m_pDict->m_nDataSize;
  const size_t typedLength = std::strlen(word);
  for (int32_t at = start; at < end && m_vecResults.size() < kMaxFound;) {
    int32_t space = at;
    while (space < end && text[space] != ' ') ++space;
    if (space + 3 > end) break;  // an entry cut by the end of the text
    const std::string entry(text + at, static_cast<size_t>(space - at));
    if (entry.empty() || Lower(entry[0]) > Lower(word[0])) break;
    const int32_t c = entry.size() >= typedLength ? CompareNoCase(word, entry.substr(0, typedLength).c_str())
                                                  : CompareNoCase(word, entry.c_str());
    if (entry.size() > typedLength && c == 0)
      m_vecResults.push_back({entry, m_pDict->UseOf(space + 1), space + 1});
    else if (c < 0)
      break;
    at = space + 3;
  }
}

void HEnglishIme::Paginate() {
  ClearPages();
  if (m_vecResults.empty()) return;
  std::stable_sort(m_vecResults.begin(), m_vecResults.end(),
                   [](const FindResult& a, const FindResult& b) { return a.nUseCount > b.nUseCount; });
  if (m_vecResults.size() > kMaxKept) m_vecResults.resize(kMaxKept);
  const int32_t n = static_cast<int32_t>(m_vecResults.size());
  for (int32_t i = 0; i < n / m_nPerPage; ++i) m_anPageSize.push_back(static_cast<int16_t>(m_nPerPage));
  if (n % m_nPerPage) m_anPageSize.push_back(static_cast<int16_t>(n % m_nPerPage));
}

void HEnglishIme::ShowPage() {
  if (m_anPageSize.empty()) {
    NotifyParent(51, 0, 0);
    return;
  }
  std::string line;
  for (int32_t i = 1; i <= m_anPageSize[m_nCurPage]; ++i)
    line += std::to_string(i) + ". " + m_vecResults[static_cast<size_t>(m_nCurPage * m_nPerPage + i - 1)].strWord + " ";
  NotifyParent(51, 0, reinterpret_cast<intptr_t>(line.c_str()));
}

void HEnglishIme::Choose(int32_t d) {
  const size_t index = static_cast<size_t>(d + m_nCurPage * m_nPerPage);
  if (index >= m_vecResults.size()) return;
  m_strResult = m_vecResults[index].strWord;
  if (m_pDict) m_pDict->IncreaseUse(m_vecResults[index].pUseCount);
}
