#pragma once
// Shape-code input: a short letter code that describes how a character is
// written. The whole code is one segment; every dictionary line whose code
// begins with it offers its words.
#include "zivudid/framework/widgets/ime/HChineseInput.h"

class HZiXingInput : public HChineseInput {
 public:
  void SplitCode() override;
  int32_t Search() override;
  // Fills the candidate list from the dictionary.
  virtual int32_t FetchCandidates() = 0;
};

// WuBi: codes of up to four letters; a choice uses up the whole code, and a
// sole candidate of a full code is taken at once.
class HWuBiInput : public HZiXingInput {
 public:
  static constexpr int32_t kFullCodeLength = 4;
  HWuBiInput();
  ~HWuBiInput() override;

  int32_t GetInputType() override { return 2; }
  int32_t SelectCandidate(int32_t index) override;
  void LearnPhrase() override {}
  bool IsAutoSelect() override { return true; }
  int32_t GetFullCodeLength() override { return kFullCodeLength; }
  bool IsValidCode(const char* text) override;
  int32_t FetchCandidates() override;

  HWuBiDictManager* m_pDictManager = nullptr;
};
