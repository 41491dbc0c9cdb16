/*
 * Splits the typed code into one segment, collects the dictionary's candidates for it and moves
 * the picked one to the chosen words. Search reads the segments that SplitCode left, so a changed
 * code has to be split first. The WuBi dictionary is loaded once, in the constructor.
 */
#include "zivudid/framework/widgets/ime/HZiXingInput.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"

void HZiXingInput::SplitCode() {
  m_vecSegments.clear();
  m_vecSegments.emplace_back(GetCode());
}

int32_t HZiXingInput::Search() {
  if (!m_bDataReady || m_pszCode.empty()) return 0;
  m_vecCandidates.clear();
  return FetchCandidates();
}

HWuBiInput::HWuBiInput() {
  m_pDictManager = new HWuBiDictManager;
  const void* image = GetWuBiDictData();
  m_bDataReady = image && m_pDictManager->Load(image, GetWuBiDictSize());
  if (!m_bDataReady) ShowWarningBox(Translate("No IME Data!"));
}

HWuBiInput::~HWuBiInput() { delete m_pDictManager; }

bool HWuBiInput::IsValidCode(const char* text) {
  if (std::strlen(text) > kFullCodeLength) return false;
  for (const char* p = text; *p; ++p)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) return false;
  return true;
}

int32_t HWuBiInput::FetchCandidates() { return m_pDictManager->CollectCandidates(m_vecSegments, m_vecCandidates); }

int32_t HWuBiInput::SelectCandidate(int32_t index) {
  if (m_vecCandidates.empty() || index < 0) return 0;
  // An index past the end picks the last candidate: with 3 candidates, index 7 becomes 2.
  const size_t k = std::min(static_cast<size_t>(index), m_vecCandidates.size() - 1);
  m_vecChosen.push_back(m_vecCandidates[k]);
  // The history entry is built from the segment or the code, so it has to be made before both are
  // cleared.
  m_dqHistory.push_back(HSyllableList{m_vecSegments.empty() ? std::string(GetCode()) : m_vecSegments[0]});
  m_vecSegments.clear();
  m_pszCode.clear();
  return 1;
}
