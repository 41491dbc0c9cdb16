#pragma once
// The guide's two panels at the screen's left edge. 
// "Biopsy": the small panel at the screen's left edge while a guide is
// shown: the bracket, the guide line (a channel or "All") and the dot size
// as lists, and "Verify". It changes nothing itself: each choice is posted
// as the function item that names it, as the keys post theirs.
#include <cstdint>
#include <map>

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
  HComboBox* m_brackets = nullptr;
  HComboBox* m_guides = nullptr;
  HComboBox* m_dotSizes = nullptr;
  HButton* m_verify = nullptr;
};

// "Biopsy Verify", below the biopsy panel while verifying: the guide line,
// its position and angle stepped with "-" and "+", "Load Factory", "Save"
// and "Exit". With "All" chosen no one channel can be stepped, so the step
// buttons are off. It too only posts function items; the position and
// angle it shows are those the chief controller announces.
class HPunctureCalibrateDialog : public HWidget {
 public:
  enum : int32_t {
    kExitButton = 32768,
    kSaveButton = 32769,
    kFactoryButton = 32770,
    kAngleGroup = 32771,
    kAngleDown = 32772,
    kAngleUp = 32773,
    kAngleLabel = 32774,
    kPositionGroup = 32775,
    kPositionDown = 32776,
    kPositionLabel = 32777,
    kPositionUp = 32778,
    kGuideList = 32779,
  };
  static constexpr int32_t kPositionItem = 53332, kAngleItem = 53333, kSaveItem = 53334, kFactoryItem = 53335,
                           kExitItem = 53336, kGuideItem = 53337;
  static constexpr int32_t kPositionNotice = 2681, kAngleNotice = 2678;
  static constexpr int32_t kWidth = 165, kHeight = 335;
  HPunctureCalibrateDialog(HObject* parent, int32_t id, const HParamToStr& positionTexts,
                           const HParamToStr& angleTexts, const HParamToStr& channelTexts);
  ~HPunctureCalibrateDialog() override;
  const char* GetClassName() const override { return "HPunctureCalibrateDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  HComboBox* GetGuideList() const { return m_guides; }
  HWidget* GetControl(int32_t id) const;

 private:
  void EnableSteps();
  void ShowValue(int32_t label, const HParamToStr& texts, intptr_t value);
  const HParamToStr& m_positionTexts;
  const HParamToStr& m_angleTexts;
  const HParamToStr& m_channelTexts;
  HComboBox* m_guides = nullptr;
  std::map<int32_t, HWidget*> m_controls;
};
