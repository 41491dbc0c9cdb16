#pragma once
// English input: letters go straight into the field while a bar offers up
// to nine completions per page from the English word list, most used
// first; a digit replaces the typed letters by the chosen word and counts
// the choice.
#include <cstring>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HImeBar.h"
#include "zivudid/framework/widgets/ime/HUserDict.h"

class HEnglishIme : public HImeBase {
 public:
  static constexpr int32_t kType = 3;
  struct FindResult {
    std::string strWord;
    uint16_t nUseCount = 0;
    int32_t pUseCount = 0;  // the counter's offset in the word list's text
  };

  // Takes over the word list.
  HEnglishIme(HObject* parent, HUserEnDict* dict);
  ~HEnglishIme() override;
  const char* GetClassName() const override { return "HEnglishIme"; }
  int32_t ProcessKey(HMessage& key) override;
  const char* GetResult() override { return m_strResult.c_str(); }
  bool Close() override;
  int32_t GetReplaceCount() override { return static_cast<int32_t>(std::strlen(m_szWord)); }
  void Open() override;

  HUserEnDict* GetDict() const { return m_pDict; }
  const std::vector<FindResult>& GetResults() const { return m_vecResults; }
  int32_t GetPageCount() const { return static_cast<int32_t>(m_anPageSize.size()); }
  int32_t GetCurrentPage() const { return m_nCurPage; }

 private:
  bool AddLetter(char letter);
  void DeleteLetter();
  void Lookup(const char* word);
  void Paginate();
  void ShowPage();
  void Choose(int32_t d);
  bool CloseBar();
  void Reset();
  void ClearPages();

  char m_szWord[100] = {};
  int16_t m_nWordLen = 0;
  bool m_bSearching = true;
  int32_t m_nPerPage = 9;
  std::string m_strResult;
  int16_t m_nCurPage = 0;
  std::vector<int16_t> m_anPageSize;
  std::vector<FindResult> m_vecResults;
  HUserEnDict* m_pDict;
};
