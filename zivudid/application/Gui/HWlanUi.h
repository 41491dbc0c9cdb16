#pragma once
// The touch panels of a wireless probe: a mode panel (B, Color, Power) and a
// parameter panel (gains, depth, frequency, colour window) at the left of the
// screen, one visible at a time. The probe's navigation keys arrive as mails
// to the manager, which hands them to the visible panel: they step through
// its entries and step the selected parameter, whose values a picker beside
// the entries shows as a slider or as up to six buttons.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/framework/widgets/HWidget.h"

class HButton;
class HDialogTitle;
class HHSliderBar;
class HLablePanel;
class HWlanUiDialog;

constexpr int32_t WLAN_UI_MANAGER_ID = 931;
constexpr int32_t WLAN_PARAM_LABELS_ID = 1409;

// The probe's keys and the panels' own mails.
enum HWlanMail : int32_t {
  WLAN_MAIL_HIDE = 112,
  WLAN_MAIL_SHOW = 23892,
  WLAN_MAIL_SELECT = 23920,  // to the manager: swap the panels, or act on the colour window
  WLAN_MAIL_STEP_DOWN = 23921,
  WLAN_MAIL_STEP_UP = 23922,
  WLAN_MAIL_PREVIOUS = 23923,
  WLAN_MAIL_NEXT = 23924,
  WLAN_MAIL_FREEZE = 23925,
};

class HHLLabel;

// The value picker of the selected entry.
class HWParamPanel : public HWidget {
 public:
  static constexpr int32_t kButtons = 6;
  // Vertical, as the label panel places it.
  HWParamPanel(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HWParamPanel"; }
  // Seven values or more: the slider at the entry's place in its range;
  // fewer: one button per value, the current one marked.
  void Fill(HHLLabel* entry);

  HHLLabel* GetOwner() const { return m_owner; }
  HHSliderBar* GetSlider() const { return m_slider; }
  HButton* GetButton(int32_t i) const { return m_buttons[i]; }
  // The button of the current value, -1 with the slider.
  int32_t GetSelectedButton() const { return m_selected; }

 private:
  HHSliderBar* m_slider;
  HButton* m_buttons[kButtons];
  HHLLabel* m_owner = nullptr;
  int32_t m_selected = -1;
};

// One entry: a parameter soft key in the panel's list. An entry with a
// parameter reads the parameter's range, which its picker shows.
class HHLLabel : public HParamMultiButton {
 public:
  HHLLabel(HLablePanel* panel, int32_t id, const char* text, int32_t funcId, bool hasParam, HWParamPanel* valuePanel,
           const HParamToStr* converter, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HHLLabel"; }
  void OnMail(HMessage& record) override;
  void GetSkinBitmapName(std::string& out) override { out = m_styleName; }
  float PositionFraction() const override;

  void SetSelected(bool on);
  // Counts the idle ticks of a pending press; its function is applied once
  // 0.8 s have passed.
  void Tick(int32_t ticks);
  // The values the picker offers: six frequencies, two maps, else the range's.
  int32_t ValueCount() const;

  int32_t GetFuncId() const { return m_funcId; }
  bool HasParam() const { return m_hasParam; }
  const std::string& GetStyleName() const { return m_styleName; }
  bool IsPressPending() const { return m_pendingPress; }
  int32_t GetWindowMode() const { return m_windowMode; }
  void SetWindowMode(int32_t mode) { m_windowMode = mode; }
  bool CaptionIs(const char* source) { return HParamMultiButton::CaptionIs(source); }

 private:
  int32_t m_funcId;
  bool m_hasParam;
  std::string m_styleName = "HHLabel_NoSel";
  HWParamPanel* m_valuePanel;
  int32_t m_holdTicks = 0;
  bool m_pendingPress = false;
  int32_t m_windowMode = 0;
};

// The list of entries with the value picker beside it.
class HLablePanel : public HWidget {
 public:
  struct Entry {
    int32_t id;
    const char* text;  // shown as it stands, or translated when `translate`
    bool translate;
    int32_t funcId;
    bool hasParam;
    const HParamToStr* converter;
  };
  HLablePanel(HObject* parent, int32_t id, const std::vector<Entry>& entries);
  const char* GetClassName() const override { return "HLablePanel"; }

  void NextEntry() { Move(+1); }
  void PreviousEntry() { Move(-1); }
  void StepUp() { Step(+1); }
  void StepDown() { Step(-1); }
  // Select on the current entry: the colour window's modes go round, any
  // other entry is selected again.
  void Activate();
  void Tick(int32_t ticks);

  HHLLabel* GetCurrent() const { return m_entries.empty() ? nullptr : m_entries[m_currentIndex]; }
  int32_t GetCurrentIndex() const { return m_currentIndex; }
  const std::vector<HHLLabel*>& Entries() const { return m_entries; }
  HWParamPanel* GetValuePanel() const { return m_valuePanel; }

 private:
  void Select(HHLLabel* entry);
  void Move(int32_t direction);
  void Step(int32_t direction);
  void Layout();
  // The colour window's position (0) or size (1), stepped in one change batch.
  void MoveWindow(int32_t what, int32_t dx, int32_t dy);

  std::vector<HHLLabel*> m_entries;
  HWParamPanel* m_valuePanel;
  int32_t m_currentIndex = 0;
};

class HWlanUiDialog : public HWidget {
 public:
  static constexpr int32_t kWidth = 224, kHeight = 600;
  static constexpr int32_t kCloseButtonId = 1346;
  HWlanUiDialog(HObject* parent, int32_t x, int32_t y, const char* title, int32_t labelsId,
                const std::vector<HLablePanel::Entry>& entries);
  ~HWlanUiDialog() override;
  const char* GetClassName() const override { return "HWlanUiDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void ShowPanel();
  void HidePanel();

  bool IsPanelShown() const { return m_shown; }
  HLablePanel* GetLabels() const { return m_labels; }
  HDialogTitle* GetTitle() const { return m_title; }
  int32_t GetTicks() const { return m_ticks; }

 private:
  bool m_shown = false;
  HDialogTitle* m_title;
  HLablePanel* m_labels;
  int32_t m_ticks = 0;
  bool m_ticking = false;
  const char* m_titleText;
};

class HWlanUIManager : public HObject {
 public:
  // Both panels go on the system layer.
  explicit HWlanUIManager(HObject* parent);
  ~HWlanUIManager() override;
  const char* GetClassName() const override { return "HWlanUIManager"; }
  void OnMail(HMessage& record) override;

  HWlanUiDialog* GetModePanel() const { return m_modeDlg; }
  HWlanUiDialog* GetParamPanel() const { return m_paramDlg; }
  HWlanUiDialog* GetCurrent() const { return m_current; }

 private:
  HWlanUiDialog* m_modeDlg;
  HWlanUiDialog* m_paramDlg;
  HWlanUiDialog* m_current;
};
