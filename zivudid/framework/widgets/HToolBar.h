#pragma once
// Tool buttons and the bars that hold them. A component never builds a
// button itself: it mails a spec to a bar (56) and the bar asks the spec for
// the button, and takes it away again by its key (57). A button added twice
// (same key) stays until every adder has removed it. Function buttons post
// their function item's input and follow the item's picture, tooltip and
// enable state; cursor buttons stand for one trackball tool each.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HResManager.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "src/kernel/HResourceSpecs.h"

class ResUserInfo;

class HSinglePtn;
class HFuncToolButton;

// Mails of the bars.
enum HToolBarMail : int32_t {
  TOOLBAR_ADD_SPEC = 56,
  TOOLBAR_REMOVE_KEY = 57,
  TOOLBAR_CLEAR2 = 0x402B,
};

// The record of a function item's value mail with parameter 4.
// How long a status icon holds its place in a full system bar. Where the
// icons do not all fit, the resting ones go behind the expand arrow first,
// then the last of the ordinary ones; the kept ones stay in the row while
// any other can go.
enum class HSysIconPlace : uint8_t {
  kResting,   // tells a state that needs no look (a disc that sits in the drive)
  kOrdinary,
  kKept,      // the user must see it at a glance (the charge, a USB stick in)
};

struct HToolButtonValue {
  const char* pictureName = nullptr;
  const char* tipText = nullptr;
};

// ----------------------------------------------------------------- specs

class HPictureToolButtonSpec : public HToolButtonSpec {
 public:
  using HToolButtonSpec::HToolButtonSpec;
  HToolButtonSpec* Clone() const override { return new HPictureToolButtonSpec(*this); }
  HToolButton* CreateButton() const override;
};

class HFuncToolButtonSpec : public HToolButtonSpec {
 public:
  HFuncToolButtonSpec(int32_t funcId, const char* pictureName, HImage* image, const char* tipText, int32_t id)
      : HToolButtonSpec(id, pictureName, image, tipText, -1), funcId(funcId) {}
  HToolButtonSpec* Clone() const override { return new HFuncToolButtonSpec(*this); }
  HToolButton* CreateButton() const override;

  uint8_t mouseTransparent = 0;
  HSysIconPlace place = HSysIconPlace::kOrdinary;
  int32_t funcId;

 protected:
  // The spec's picture (its icon at the given height), tip and mouse
  // transparency on a button made by a subclass; answers the button.
  HToolButton* Dress(HFuncToolButton* button, int16_t iconY) const;
};

// The trackball applicant and its value travel in the base's `applicant`
// and `tag`, which the mouse manager fills.
class HCursorToolButtonSpec : public HToolButtonSpec {
 public:
  HCursorToolButtonSpec(int32_t barId, const char* pictureName, HImage* image, const char* tipText, int32_t id)
      : HToolButtonSpec(id, pictureName, image, tipText, barId) {}
  HToolButtonSpec* Clone() const override { return new HCursorToolButtonSpec(*this); }
  HToolButton* CreateButton() const override;
};

// --------------------------------------------------------------- buttons

class HToolButton : public HButton {
 public:
  HToolButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HToolButton"; }
  int32_t GetKind() const override { return 40; }
  void OnMouseEnter(HMessage& mail) override;
  void SetEnabled(bool enabled) override;

  // What tells two buttons of one bar apart: a second button with the same
  // key only raises the first one's count.
  virtual intptr_t GetKey() const { return GetObjectId(); }
  virtual const char* GetPictureName() { return m_pictureName.c_str(); }

  void SetPictureName(const char* name);
  void SetImage(HImage* image);
  // The icon of the picture name for every state, centred across.
  void SetCentredIcon(int16_t y);
  HSinglePtn* GetImageChild() const { return m_imageChild; }
  int32_t GetRefCount() const { return m_refCount; }
  void SetRefCount(int32_t n) { m_refCount = n; }

 protected:
  std::string m_pictureName;
  HSinglePtn* m_imageChild = nullptr;
  int32_t m_refCount = 1;
};

class HFuncToolButton : public HToolButton {
 public:
  HFuncToolButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t funcId);
  const char* GetClassName() const override { return "HFuncToolButton"; }
  void OnMail(HMessage& record) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonUp(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  void OnRButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void GetSkinBitmapName(std::string& out) override;
  intptr_t GetKey() const override { return m_funcId; }
  const char* GetPictureName() override;

  // Frames "<name>1_Normal", "<name>2_Normal", ...: at least two make an
  // animation.
  bool DetectAnimation(const char* name);
  bool AdvanceFrame();
  void SetAnimationTimer(bool on);
  bool IsSteppingItem() const;
  int32_t GetFuncId() const { return m_funcId; }
  int32_t GetFrameCount() const { return m_frameCount; }
  int32_t GetCurrentFrame() const { return m_currentFrame; }
  bool IsAnimated() const { return m_animated; }
  bool IsTicking() const { return m_tickSubscribed; }
  HSysIconPlace GetPlace() const { return m_place; }
  void SetPlace(HSysIconPlace place) { m_place = place; }

 private:
  // Presses and releases of both buttons and touch end here: the item's
  // input is posted only for a press that happened on the button.
  void PostInput(int32_t value);
  void OnValueMail(const HToolButtonValue& value);

  int32_t m_funcId;
  bool m_rightPressed = false;
  std::string m_framePictureName;
  int32_t m_frameCount = 0;
  int32_t m_currentFrame = 0;
  bool m_tickSubscribed = false;
  bool m_animated = false;
  int32_t m_valueMail = 0;
  HSysIconPlace m_place = HSysIconPlace::kOrdinary;
};

class HCursorToolButton : public HToolButton {
 public:
  HCursorToolButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HCursorToolButton() override { m_applicant = nullptr; }
  const char* GetClassName() const override { return "HCursorToolButton"; }
  int32_t GetKind() const override { return 41; }
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnPointerUp(HMessage& mail) override;
  int32_t GetDrawState() override { return m_hover ? 2 : HToolButton::GetDrawState(); }
  intptr_t GetKey() const override { return reinterpret_cast<intptr_t>(m_applicant); }

  HResourceApplicant* GetApplicant() const { return m_applicant; }
  void SetApplicant(HResourceApplicant* a, int32_t value) {
    m_applicant = a;
    m_applicantValue = value;
  }
  int32_t GetApplicantValue() const { return m_applicantValue; }

 private:
  HResourceApplicant* m_applicant = nullptr;
  int32_t m_applicantValue = -1;
  bool m_hover = false;
};

// ------------------------------------------------------------------ bars

class HToolBar : public HWidget {
 public:
  HToolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t buttonWidth,
           int32_t rowHeight);
  ~HToolBar() override;
  const char* GetClassName() const override { return "HToolBar"; }
  int32_t GetKind() const override { return 55; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnMouseLeave() override { m_tipShowing = 0; }

  virtual void RemoveButton(intptr_t key);
  virtual void RemoveAllButtons();
  virtual void Relayout();
  virtual void AddButtonBySpec(const HToolButtonSpec& spec);
  virtual void LayoutForward();
  virtual void LayoutBackward();

  // Adopts the button, or counts it once more when one with its key is
  // here (the new one is deleted then). A negative index appends.
  void Insert(HToolButton* button, int32_t index);
  const std::vector<HToolButton*>& Buttons() const { return m_buttons; }
  void SetMaxWidth(int32_t w) { m_maxWidth = static_cast<int16_t>(w); }
  void SetHorizontal(bool on) { m_horizontal = on; }
  void SetForward(bool on) { m_forward = on; }
  int32_t FirstUnplaced() const { return m_firstUnplaced; }

 protected:
  // Deletes the button at the place given and drops it from the list.
  void DeleteAt(size_t at);
  void LayoutVertical();

  std::vector<HToolButton*> m_buttons;
  int32_t m_firstUnplaced = 0;
  bool m_horizontal = true;
  bool m_forward = true;
  int16_t m_anchorX, m_anchorY;
  intptr_t m_tipShowing = 0;
  int16_t m_maxWidth = 0;
  int16_t m_buttonWidth, m_rowHeight;
};

class HCursorToolBar : public HToolBar {
 public:
  // Follows the trackball manager's holder announcements (64).
  HCursorToolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t buttonWidth, int32_t rowHeight);
  ~HCursorToolBar() override { m_active = nullptr; }
  const char* GetClassName() const override { return "HCursorToolBar"; }
  void OnMail(HMessage& record) override;
  void RemoveButton(intptr_t key) override;
  void RemoveAllButtons() override;
  void Relayout() override;
  void AddButtonBySpec(const HToolButtonSpec& spec) override;

  // Highlights the button of the trackball holder the claim names; a claim
  // without a cursor spec, or whose applicant has no button here, keeps the
  // old one, unlit.
  void ShowHolder(const ResUserInfo& holder);
  // Hands the trackball to the button's tool.
  void Select(HCursorToolButton* button);
  void SelectPrevious() { Step(false); }
  void SelectNext() { Step(true); }
  HCursorToolButton* GetActive() const { return m_active; }

 private:
  void Step(bool forward);
  void HandOver(HCursorToolButton* to, HCursorToolButton* from);

  HCursorToolButton* m_active = nullptr;
};

// A row of tool bars side by side; hidden bars take no room.
class HCoolBar : public HColorChangableWidget {
 public:
  HCoolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HCoolBar"; }
  int32_t GetKind() const override { return 65; }
  void OnMail(HMessage& record) override;
  void PlaceBars();

 protected:
  // The child bars, the first added first, then from the last added back.
  std::vector<HToolBar*> Bars();
  HToolBar* BarById(int32_t id);
};

// The imaging screen's strip of cursor tool bars: it shows only the bar of
// the trackball holder's tool and routes the hand-over mails of the cursor
// buttons and of the holder to the bar they name.
class HCursorCoolBar : public HCoolBar {
 public:
  HCursorCoolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HCursorCoolBar"; }
  void OnMail(HMessage& record) override;

 private:
  // Shows the bar that the holder's cursor spec aims at, hides the others.
  void ShowHolderBar();
};
