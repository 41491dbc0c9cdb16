#pragma once
// The base of every dialog: it lives in the system layer, has a title bar by
// which it is dragged, keeps the keyboard focus inside itself, and runs
// modally by re-entering the application's mail loop while every function
// item outside its keep list is masked and it holds the pointer and knob.
#include <cstdint>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HWidget.h"

class HCtrlAbstractFactory;
class HDialogTitle;
class HMouseResApplicant;
class HMultiEncoderResApplicant;
class HBaseDialog;

constexpr intptr_t DIALOG_OK = 0x4001;
constexpr intptr_t DIALOG_CANCEL = 0x4002;
constexpr int32_t DIALOG_OK_ID = 0x4001;
constexpr int32_t DIALOG_CANCEL_ID = 0x4002;
constexpr int32_t DIALOG_TITLE_ID = 0x4003;

// Mails a running dialog hooks and the one it publishes when shown.
enum HDialogMail : int32_t {
  DLG_MAIL_SHOWN = 79,
  DLG_MAIL_OK = 93,
  DLG_MAIL_CLOSE_6 = 6,
  DLG_MAIL_CLOSE_7 = 7,
  DLG_MAIL_COMPANION = 0x408b,
  // The confirm and cancel requests of the screens' own keys: the dialog
  // open takes them as its OK or its leaving.
  DLG_MAIL_CONFIRM = 23838,
  DLG_MAIL_CANCEL = 23839,
};

class HDlgInnermsgLoopInfo : public HInnerMsgLoopInfo {
 public:
  explicit HDlgInnermsgLoopInfo(HBaseDialog* dialog) : m_dialog(dialog) {}
  bool IsFinished() override;
  void OnQuit() override;
  bool PreDispatch(HMessage& record) override;

 private:
  HBaseDialog* m_dialog;
};

class HBaseDialog : public HWidget {
 public:
  HBaseDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
              HCtrlAbstractFactory* factory = nullptr);
  // The parent is always the system layer; the argument is not used.
  HBaseDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
              HCtrlAbstractFactory* factory = nullptr);
  HBaseDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool noTitle,
              HCtrlAbstractFactory* factory = nullptr);
  ~HBaseDialog() override;

  const char* GetClassName() const override { return "HBaseDialog"; }
  int32_t GetKind() const override { return 11; }
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void SetParent(HObject* parent) override;
  void MoveTo(int32_t x, int32_t y) override;
  void SetWidth(int32_t w) override;
  void Show() override;
  void Hide() override;
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnKey(HMessage& key) override;
  void FocusNext(HChildMessage& record) override;
  void FocusPrevious(HChildMessage& record) override;
  void FocusChildRequest(HChildMessage& record) override;
  bool HitTest(const HMessage& mail) override { return m_shown; }
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnRButtonUp(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  virtual void OnOK();
  virtual void OnCancel();
  // A click on the dialog's own OK or Cancel button ends it so; false for
  // any other mail.
  bool EndOnButtonClick(const HChildMessage& record, int32_t okId, int32_t cancelId);
  virtual bool PreTranslateMail(HMessage& record);
  virtual bool IsModalLoopDone() { return (m_modalFlags & 1) == 0; }
  virtual void OnModalLoopQuit() { OnCancel(); }
  virtual void PlacePointer();
  // The modal loop's first step before it runs: the pointer to its place.
  virtual void OnModalStart() { PlacePointer(); }
  virtual void InitModalMailFilter();
  virtual void CreateCompanion();
  // Asks the modal layer (object 41) for the dialog's companion, kind 1;
  // the login dialogs ask for kind 0.
  virtual void NotifyModalLayer();

  intptr_t DoModal();
  // A click on the dialog's OK or Cancel button (its own ids where it lays
  // out its own) ends it as the standard buttons do; true when it was one.
  bool EndByButtons(const HChildMessage& record, int32_t okId, int32_t cancelId);
  intptr_t EndDialog(intptr_t code);
  void SetTitle(const char* text);
  void SetModalMailFilter(const int32_t* ids, int32_t count, bool append);
  void SetFuncItems(const std::vector<HFuncItem>& items) { m_ownItems = items; }
  void RemoveFuncItems(const std::vector<HFuncItem>& items);
  void ClearFuncItems() { m_ownItems.clear(); }
  void SetCompanionEnabled(bool on);
  void SetDefaultButton(HWidget* button) { m_defaultButton = button; }
  HWidget* GetDefaultButton() const { return m_defaultButton; }
  void SetInitialFocus(HWidget* widget) { m_initialFocus = widget; }
  HDialogTitle* GetTitle() const { return m_title; }
  HCtrlAbstractFactory* GetFactory() const { return m_factory; }
  const std::vector<int32_t>& GetKeepList() const { return m_keep; }
  bool IsDragging() const { return m_dragging; }
  void GetPointerHome(int32_t& x, int32_t& y) const {
    x = m_homeX;
    y = m_homeY;
  }
  void SetPointerHome(int32_t x, int32_t y) {
    m_homeX = x;
    m_homeY = y;
  }
  intptr_t GetResult() const { return m_result; }
  bool IsRunning() const { return (m_modalFlags & 1) != 0; }
  HObject* GetCompanion() const { return m_companion; }

  // Dialogs inside DoModal, process-wide.
  static int32_t GetModalCount();

 protected:
  // The companion is the modal layer's answer to the kind asked for.
  void AskModalLayer(intptr_t kind);
  void CreateTitle();
  intptr_t RunModalLoop();
  void AddOwnFuncItems();
  void RemoveOwnFuncItems();

  uint32_t m_modalFlags = 0;
  intptr_t m_result = 0;
  HCtrlAbstractFactory* m_factory = nullptr;
  HDialogTitle* m_title = nullptr;
  HMouseResApplicant* m_mouse = nullptr;
  HMultiEncoderResApplicant* m_knob = nullptr;
  std::vector<int32_t> m_keep;
  bool m_dragging = false;
  int32_t m_homeX = 0, m_homeY = 0;
  HWidget* m_defaultButton = nullptr;
  std::vector<HFuncItem> m_ownItems;
  std::vector<int32_t> m_ownItemIds;
  bool m_pressed = false;
  HWidget* m_initialFocus = nullptr;
  HObject* m_companion = nullptr;
  bool m_companionEnabled = true;
  bool m_noTitle = false;

 private:
  void Init(int32_t x, int32_t y, int32_t width, int32_t height, HCtrlAbstractFactory* factory);
  void StopDrag();
  int32_t m_screenId = 2;
};
