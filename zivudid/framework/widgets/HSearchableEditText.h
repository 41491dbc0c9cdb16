#pragma once
// A single-line edit that offers, in a drop-down right under it, the known
// texts that begin with what was typed; up, down and Enter or a click pick
// one. Which texts match is the strategy's choice: by default a prefix match
// without regard to case.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HEditText.h"

class HMouseResApplicant;
class HPopupListview;
class HPopupScrollView;

class HSearchStragety {
 public:
  virtual ~HSearchStragety() = default;
  virtual void Search(const char* text, const std::vector<std::string>& candidates, std::vector<std::string>& results);
};

class HSearchableEditText : public HEditText {
 public:
  HSearchableEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      HEditCtrlVerifier* verifier = nullptr);
  ~HSearchableEditText() override;
  const char* GetClassName() const override { return "HSearchableEditText"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  intptr_t RouteMailA(HMessage& mail) override;
  bool AcceptKey(int32_t code) override;
  void OnTextChanged() override { UpdateSuggestions(); }

  void AddCandidate(const char* text);
  void RemoveCandidate(const char* text);
  void ClearCandidates();
  // Takes the strategy; none or the same one is ignored.
  void SetSearchStrategy(HSearchStragety* strategy);
  void ClosePopup();
  void UpdateSuggestions();
  void MoveSelection(int32_t delta);

  HPopupListview* GetPopupList() const { return m_list; }
  HPopupScrollView* GetPopup() const { return m_popup; }
  bool IsPopupShown() const { return m_popupShown != 0; }
  void SetMaxPopupHeight(int16_t h) { m_maxPopupHeight = h; }

 private:
  // The row's text replaces the edit's, the caret goes to its end and the
  // drop-down closes.
  void Choose(int32_t row);

  std::vector<std::string> m_candidates;
  HPopupListview* m_list = nullptr;
  int32_t m_ownId;
  int16_t m_maxPopupHeight = 80;
  HPopupScrollView* m_popup = nullptr;
  HSearchStragety* m_strategy;
  uint8_t m_popupShown = 0;
  HMouseResApplicant* m_mouse;
};
