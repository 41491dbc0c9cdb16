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

// An input method as the manager drives it; the methods themselves belong
// to the text-input part.
class HImeBase : public HObject {
 public:
  using HObject::HObject;
  // 2 when the key produced text (then GetProducedText holds it).
  virtual int32_t HandleKey(HMessage& key) = 0;
  virtual const char* GetProducedText() = 0;
  virtual void CancelComposition() = 0;
  virtual int32_t GetLanguageValue() = 0;
  virtual int32_t GetStateValue() = 0;
};

class HLanguageState {
 public:
  explicit HLanguageState(HAbstractImeManager* manager) : m_manager(manager) {}
  virtual ~HLanguageState() = default;
  virtual void Enter() = 0;
  virtual void Leave();
  virtual void OnKeySwitch() = 0;
  virtual void OnValue(intptr_t value) {}
  virtual void OnMail27() = 0;
  virtual void OnMail28() = 0;

 protected:
  HAbstractImeManager* m_manager;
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
  virtual void OnMail27() = 0;
  virtual void OnMail28() = 0;
  virtual void DeactivateState() = 0;
  virtual void ChangeLanguage(HMessage& mail) = 0;
  virtual void ToggleInput();
  virtual void SendValue(intptr_t value);
  virtual void RemoveIndicator();
  virtual void AddIndicator(const char* icon, const char* text);
  void ReleaseIme();
  void PublishText(const char* text, intptr_t data);

  HImeBase* GetInputMethod() const { return m_ime; }
  void SetInputMethod(HImeBase* ime) { m_ime = ime; }
  HImeBarCtrl* GetBarCtrl() const { return m_barCtrl; }
  HLanguageState* GetState() const { return m_state; }
  void SetState(HLanguageState* state) { m_state = state; }
  bool IsEnabled() const { return m_enabled; }

 protected:
  HImeBase* m_ime = nullptr;
  HImeBarCtrl* m_barCtrl = nullptr;
  HLanguageState* m_state = nullptr;
  bool m_enabled = true;
};

void AsciiToLower(char* text);
void AsciiToUpper(char* text);
