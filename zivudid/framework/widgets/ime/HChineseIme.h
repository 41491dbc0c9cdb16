#pragma once
// The Chinese input method: letters go to an engine, the composition and
// numbered pages of candidates show in the Chinese bar, a digit chooses,
// and the finished phrase goes to the focused widget.
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HImeBar.h"
#include "zivudid/framework/widgets/ime/HChineseInput.h"

class HChineseIme : public HImeBase {
 public:
  HChineseIme(HObject* parent, int32_t id);
  ~HChineseIme() override;
  const char* GetClassName() const override { return "HChineseIme"; }

  int32_t ProcessKey(HMessage& key) override;
  const char* GetResult() override { return m_szResult; }
  bool Close() override;
  int32_t GetType() override { return m_pInput ? m_pInput->GetInputType() : 17; }
  void Open() override;
  virtual void LearnPhrase();

  void SetInput(HChineseInput* input);
  void SetUserDict(HUserCnDict* dict);
  HChineseInput* GetInput() const { return m_pInput; }
  const char* GetComposition() const { return m_szComposition; }
  int32_t GetPageCount() const { return static_cast<int32_t>(m_anLast.size()); }
  int32_t GetCurrentPage() const { return m_nCurPage; }
  // The candidate line of the current page as the bar shows it.
  std::string PageLine() const;

 private:
  int32_t ComposedLength() const;
  int32_t CaretPosition() { return static_cast<int32_t>(NotifyParent(50, 0, 0)); }
  void AddLetter(char letter);
  void DeleteLetterAt(int32_t position);
  void Backspace();
  void UndoChoice();
  void Refresh();
  void Paginate();
  void ShowPage();
  bool Choose(int32_t digit);
  int32_t Commit();
  bool CloseBar();
  void ClearPages();

  HChineseInput* m_pInput = nullptr;
  char m_szComposition[64] = {};
  std::vector<std::string> m_vecCandidates;
  // Pages are not capped: long candidate lists page on rather than drop.
  int32_t m_nCurPage = 0;
  std::vector<int32_t> m_anLast;
  std::vector<int32_t> m_anPageSize;
  char m_szResult[128] = {};
  int32_t m_nLineWidth = 60;
};
