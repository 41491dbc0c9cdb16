#pragma once
// "Biopsy": the small panel at the screen's left edge while a guide is
// shown: the bracket, the guide line (a channel or "All") and the dot size
// as lists, and "Verify". It changes nothing itself: each choice is posted
// as the function item that names it, as the keys post theirs.
#include <cstdint>

#include "zivudid/framework/widgets/HWidget.h"

class HButton;
class HComboBox;
class HParamToStr;

class HPunctureDialog : public HWidget {
 public:
  enum : int32_t {
    kBracketList = 32768,
    kGuideList = 32769,
    kVerifyButton = 32770,
    kDotSizeList = 32772,
    kTitleId = 16387,
  };
  static constexpr int32_t kBracketItem = 53325, kGuideItem = 53326, kDotSizeItem = 53372, kVerifyItem = 53328;
  static constexpr int32_t kWidth = 165, kHeight = 225;
  HPunctureDialog(HObject* parent, int32_t id, const HParamToStr& bracketTexts, const HParamToStr& channelTexts,
                  const HParamToStr& dotSizeTexts);
  ~HPunctureDialog() override;
  const char* GetClassName() const override { return "HPunctureDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  HComboBox* GetList(int32_t id) const;
  HButton* GetVerify() const { return m_verify; }
  // The dialog's height, for the verify panel that stands below it.
  static int32_t LastHeight();

 private:
  void Fill(HComboBox* list, int32_t count, const HParamToStr& texts, intptr_t selected);
  HComboBox* m_brackets = nullptr;
  HComboBox* m_guides = nullptr;
  HComboBox* m_dotSizes = nullptr;
  HButton* m_verify = nullptr;
};
