#pragma once
// One Chinese composition: the typed code, its segments, the candidates for
// them, the words chosen so far and what each choice consumed, so that a
// choice can be taken back.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/ime/HDictManager.h"
#include "zivudid/framework/widgets/ime/HUserDict.h"

class HChineseInput {
 public:
  HChineseInput() = default;
  virtual ~HChineseInput();
  HChineseInput(const HChineseInput&) = delete;
  HChineseInput& operator=(const HChineseInput&) = delete;

  virtual int32_t GetInputType() = 0;
  virtual void SplitCode() = 0;
  virtual int32_t Search() = 0;
  virtual int32_t SelectCandidate(int32_t index) = 0;
  virtual void UndoSelection();
  virtual void LearnPhrase() = 0;
  virtual bool IsAutoSelect() { return false; }
  virtual int32_t GetFullCodeLength() { return -1; }
  virtual bool IsValidCode(const char* text) = 0;

  bool SetCode(const char* text);
  int32_t GetCodeLength() const;
  int32_t GetConsumedLength() const;
  void SetUserDict(HUserCnDict* dict);
  void Reset();
  void RestoreCode(const HSyllableList& entry);
  const char* GetCode() const { return m_pszCode.empty() ? "" : m_pszCode.c_str(); }

  bool m_bDataReady = false;
  // The code buffer; an empty string stands for no code.
  std::string m_pszCode;
  HSyllableList m_vecSegments;
  HWordList m_vecCandidates;
  HUserCnDict* m_pUserDict = nullptr;
  HWordList m_vecChosen;
  std::deque<HSyllableList> m_dqHistory;
};
