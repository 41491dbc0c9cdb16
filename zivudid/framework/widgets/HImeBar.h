#pragma once
// The toolkit side of text input in other languages: the base of the
// input-method manager (object 5) and of its language states, the group in
// the topmost layer that hosts the input methods and their bar, and the two
// bars (composition and candidates; the one-line suggestions).
#include <cstdint>
#include <string>

#include "zivudid/framework/widgets/HStaticCtrls.h"

class HAbstractImeManager;
class HSinglePtn;

// Every input method: the manager asks it about each key before the
// focused widget sees it. Its parent is the bar control, whose bars it
// opens and fills through child notifications.
class HImeBase : public HObject {
 public:
  HImeBase(HObject* parent, int32_t id) : HObject(parent, id) {}
  ~HImeBase() override;
  // 0 pass the key on, 1 swallow it, 2 GetResult holds the text for it.
  virtual int32_t ProcessKey(HMessage& key) = 0;
  virtual const char* GetResult() = 0;
  // True when a bar was open and is now closed.
  virtual bool Close() { return false; }
  virtual int32_t GetType() { return m_nType; }
  // Characters before the caret that the result replaces.
  virtual int32_t GetReplaceCount() { return 0; }
  virtual void Open();
  void OnMail(HMessage& record) override;
  bool IsCapsLock() const { return m_bCapsLock; }

 protected:
  // Asks the control panel for Caps Lock and follows its changes (mail 32)
  // until the method is deleted.
  void FollowCapsLock();

  bool m_bListening = false;
  bool m_bFollowingCaps = false;
  int32_t m_nType = 0;
  bool m_bCapsLock = false;
};

class HLanguageState {
 public:
  explicit HLanguageState(HAbstractImeManager* manager) : m_pManager(manager) {}
  virtual ~HLanguageState() { m_pManager = nullptr; }
  virtual void Enter() = 0;
  virtual void Leave();
  virtual void Toggle() = 0;
  virtual void SetOption(intptr_t) {}
  virtual void SwitchToEnglish() = 0;
  virtual void SwitchToPassThrough() = 0;

 protected:
  HAbstractImeManager* m_pManager;
};

class HAbstractImeBar : public HColorChangableWidget {
 public:
  using HColorChangableWidget::HColorChangableWidget;
  virtual void MoveCaret(int32_t delta) = 0;
  virtual void SetComposition(const char* text) = 0;
  virtual void CaretToEnd() = 0;
  virtual void CaretFromEnd(int32_t count) = 0;
  virtual void ShowCandidates(const char* text, int32_t caretX) = 0;
  virtual void SetCaretIndex(int32_t index) = 0;
  virtual int32_t GetCaretIndex() = 0;
};

class HImeBarCtrl : public HGraphGroup {
 public:
  explicit HImeBarCtrl(HObject* layer);
  ~HImeBarCtrl() override;
  const char* GetClassName() const override { return "HImeBarCtrl"; }
  void OnChildNotify(HChildMessage& record) override;
  void OnMail(HMessage& record) override;
  void ShowChineseBar();
  void ShowEnglishBar();
  void PlaceAtCaret();
  // True when a bar was closed.
  bool CloseBar();
  void ShowCandidatesAtCaret(const char* text);
  void SetMail8Subscription(bool on);
  HAbstractImeBar* GetBar() const { return m_bar; }
  int32_t GetCaretX() const { return m_caretX; }

 private:
  void ShowBar(HAbstractImeBar* bar);
  HAbstractImeBar* m_bar = nullptr;
  int32_t m_caretX = 0;
};

class HImeBar : public HAbstractImeBar {
 public:
  HImeBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HImeBar"; }
  void MoveCaret(int32_t delta) override;
  void SetComposition(const char* text) override;
  void CaretToEnd() override;
  void CaretFromEnd(int32_t count) override;
  void ShowCandidates(const char* text, int32_t caretX) override;
  void SetCaretIndex(int32_t index) override { m_index = static_cast<int16_t>(index); }
  int32_t GetCaretIndex() override { return m_index; }
  void SetWidth(int32_t w) override;
  void Reset();
  std::string GetLatinPart() const;
  int32_t GetCaretPixels() const { return m_offset; }
  HColorChangableWidget* GetCompositionLine() const { return m_composition; }
  HColorChangableWidget* GetCandidateLine() const { return m_candidates; }

 private:
  void CaretLeft(int32_t n);
  void CaretRight(int32_t n);
  HColorChangableWidget* m_composition;
  HColorChangableWidget* m_candidates;
  int16_t m_index = 0;
  int16_t m_offset = 0;
};

class HImeEnBar : public HAbstractImeBar {
 public:
  HImeEnBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HImeEnBar"; }
  void MoveCaret(int32_t) override {}
  void SetComposition(const char*) override {}
  void CaretToEnd() override {}
  void CaretFromEnd(int32_t) override {}
  void ShowCandidates(const char* text, int32_t caretX) override;
  void SetCaretIndex(int32_t) override {}
  int32_t GetCaretIndex() override { return 0; }
};

class HAbstractImeManager : public HObject {
 public:
  HAbstractImeManager(HObject* parent, int32_t id);
  ~HAbstractImeManager() override;
  void OnMail(HMessage& record) override;
  virtual void SwitchToEnglish() = 0;
  virtual void SwitchToPassThrough() = 0;
  virtual void CloseInput() = 0;
  virtual void SetLanguage(HMessage& mail) = 0;
  virtual void ToggleInput();
  virtual void SetOption(intptr_t data);
  virtual void RemoveIndicator();
  virtual void ShowIndicator(const char* icon, const char* caption);

  HImeBase* GetInputMethod() const { return m_pCurIme; }
  void SetInputMethod(HImeBase* ime) { m_pCurIme = ime; }
  HImeBarCtrl* GetBarCtrl() const { return m_pImeBarCtrl; }
  HLanguageState* GetState() const { return m_pLanguageState; }
  void SetState(HLanguageState* state) { m_pLanguageState = state; }
  bool IsEnabled() const { return m_bEnabled; }
  // The input-language button as last shown (empty when removed).
  const std::string& GetIndicatorIcon() const { return m_indicatorIcon; }
  const std::string& GetIndicatorCaption() const { return m_indicatorCaption; }

 protected:
  HImeBase* m_pCurIme = nullptr;
  HImeBarCtrl* m_pImeBarCtrl = nullptr;
  HLanguageState* m_pLanguageState = nullptr;
  bool m_bEnabled = true;
  std::string m_indicatorIcon;
  std::string m_indicatorCaption;
};

void AsciiToLower(char* text);
void AsciiToUpper(char* text);
