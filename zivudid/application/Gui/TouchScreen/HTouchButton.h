#pragma once
// The keys of the touch keyboard and the touch panels. A key knows its
// label by group and index in the keyboard's label store, the virtual key
// it presses and its key state; every pointer or touch event is reported to
// the parent with the key as data, so the keyboard decides what a press
// means. Pop-up keys type accented letters or symbol chords; decorators add
// Shift or Lock behaviour to a key they own.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HWidget.h"

class HCtrlAbstractFactory;
class LabelSet;

// The child mails a touch key sends to its parent, the key as data.
enum HTouchKeyNotice : int32_t {
};

constexpr int32_t TOUCH_BUTTON_KIND = 61;

// Presses (up = false) or releases a virtual key of the system keyboard.
void InjectKey(uint8_t vk, bool up);
constexpr uint8_t VK_LEFT_SHIFT = 160;

class HTouchButton : public HButton {
 public:
  HTouchButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HTouchButton"; }
  int32_t GetKind() const override { return TOUCH_BUTTON_KIND; }
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  virtual uint8_t GetState() const { return m_keyState; }
  virtual uint8_t GetVk() const { return m_vk; }
  virtual void SetVk(uint8_t vk) { m_vk = vk; }
  virtual const char* GetLabel() const;
  virtual std::array<int32_t, 4> GetKeyRect() const { return m_keyRect; }
  virtual LabelSet* GetLabelSet() const { return m_labelSet; }
  // Presses (and releases) the key's virtual key, with Left Shift for the
  // shifted symbols.
  virtual void PressKey();
  virtual void ReleaseKey();

  void SetLabelRef(LabelSet* labels, int32_t group, int16_t index) {
    m_labelSet = labels;
    m_group = group;
    m_index = index;
  }
  int32_t GetGroup() const { return m_group; }
  int16_t GetIndex() const { return m_index; }
  void SetKeyRect(const std::array<int32_t, 4>& rect) { m_keyRect = rect; }
  void SetKeyState(uint8_t state) { m_keyState = state; }
  const std::string& GetPictureName() const { return m_pictureName; }
  void SetPictureName(const char* name) { m_pictureName = name ? name : ""; }
  HCtrlAbstractFactory* GetCreator() const { return m_creator; }
  void SetCreator(HCtrlAbstractFactory* factory) { m_creator = factory; }
  bool IsKeyHighlighted() const { return m_highlighted; }
  void SetKeyHighlighted(bool on) { m_highlighted = on; }

 protected:
  bool IsShiftedSymbol() const;

  std::string m_pictureName;
  LabelSet* m_labelSet = nullptr;
  int32_t m_group = 0;
  int16_t m_index = 0;
  std::array<int32_t, 4> m_keyRect{};
  uint8_t m_vk = 0;
  uint8_t m_keyState = 0;
  HCtrlAbstractFactory* m_creator = nullptr;
  bool m_highlighted = false;
};

// A key of the accent pop-up: an accented letter typed as dead key and
// letter, or a symbol typed as a chord of two keys.
class SpanishKey : public HTouchButton {
 public:
  using HTouchButton::HTouchButton;
  const char* GetClassName() const override { return "SpanishKey"; }
  void PressKey() override;
  void ReleaseKey() override;

  void SetAccent(bool accented, bool caps, char baseChar) {
    m_accented = accented;
    m_caps = caps;
    m_baseChar = baseChar;
  }
  bool IsAccented() const { return m_accented; }

 private:
  std::array<uint8_t, 4> m_vkSequence{};
  bool m_caps = false;
  bool m_accented = false;
  bool m_chordSent = false;
  char m_baseChar = 0;
};

// A key that owns another key and answers for it; the subclasses add label
// toggles to the press and release.
class KeyDecorator : public HTouchButton {
 public:
  // Takes the wrapped key out of its parent and in its place.
  explicit KeyDecorator(HTouchButton* inner);
  ~KeyDecorator() override;
  const char* GetClassName() const override { return "KeyDecorator"; }
  uint8_t GetState() const override { return m_inner->GetState(); }
  uint8_t GetVk() const override { return m_inner->GetVk(); }
  const char* GetLabel() const override { return m_inner->GetLabel(); }
  std::array<int32_t, 4> GetKeyRect() const override { return m_inner->GetKeyRect(); }
  LabelSet* GetLabelSet() const override { return m_inner->GetLabelSet(); }
  void PressKey() override { m_inner->PressKey(); }
  void ReleaseKey() override { m_inner->ReleaseKey(); }
  HTouchButton* GetInner() const { return m_inner; }

 private:
  HTouchButton* m_inner;  // owned
};

class LockKey : public KeyDecorator {
 public:
  LockKey(HTouchButton* inner, int16_t group) : KeyDecorator(inner), m_lockGroup(group) {}
  void PressKey() override;

 private:
  int16_t m_lockGroup;
};

class ShiftKey : public KeyDecorator {
 public:
  ShiftKey(HTouchButton* inner, int16_t group1, int16_t group2)
      : KeyDecorator(inner), m_group1(group1), m_group2(group2) {}
  void PressKey() override;
  void ReleaseKey() override;

 private:
  void ToggleGroups();
  int16_t m_group1, m_group2;
};

// A touch key made by a factory's look for kind 61, or directly when the
// look builds another class.
HTouchButton* CreateTouchKey(HCtrlAbstractFactory* factory, HObject* parent, int32_t id, int32_t x, int32_t y,
                             int32_t width, int32_t height);
