#pragma once
// The colour, power and tissue keys (object 3805): what each key does
// depends on the display mode; the result is a new colour-flow state of
// the front end, the four values of the colour-mode parameter (3668), read
// and written whole. Turning colour off in the B and colour side-by-side
// layout returns to plain B. While the B image scans with colour on, the
// colour box's finder holds the trackball, so that it moves the box.
#include <array>
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HImgQueryProxy;

class HColorModeCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = COLOUR_CONTROLLER_ID;
  static constexpr int32_t kColourKey = 25043;
  static constexpr int32_t kPowerKey = 25044;
  static constexpr int32_t kTissueKey = 25146;
  static constexpr int32_t kBKey = MODE_MAIL_B_KEY;

  // The colour-mode record: {tissue flag, B colour mode, PW tissue flag,
  // M colour mode}; B colour modes 0 off, 1 colour flow, 2 power, 3 tissue
  // velocity, 4 tissue power.
  using Values = std::array<int32_t, 4>;
  enum class Key { kColour, kPower, kTissue };
  enum class State { kNull, kB, kM, kSinglePw, kCwB, kPwB, kPwBDual };

  // What the keys do in a family of displays: each key frozen or live, as
  // the imaging is; the tissue key works live only.
  class HControlState;
  class HControl_Null;
  class HControl_B;
  class HControl_M;
  class HControl_SinglePw;
  class HControl_CwB;
  class HControl_PwB;
  class HControl_PwBDual;

  explicit HColorModeCtrl(HObject* parent);
  ~HColorModeCtrl() override;
  const char* GetClassName() const override { return "HColorModeCtrl"; }
  State GetCurrentState() const { return m_current; }
  void OnMail(HMessage& record) override;
  // Imaging starts over: the box gives up the trackball and no display
  // family is current until the next key or display change.
  void Reset();

  static State StateOf(int32_t displayCode);
  // What a live key makes of the values; bLive tells whether the B image
  // scans (the PW and CW states hand the key to a frozen B image instead).
  // Answers false when the key does nothing in that state.
  static bool LiveKey(State state, Key key, bool bLive, Values& values);

 private:
  void OnKey(Key key);
  void OnBKey();
  void CheckBColourLayout();
  // The box shows (its finder holds the trackball) while the B image scans
  // with a colour kind; a key in progress takes the trackball back.
  void DecideBox(int32_t colourMode);
  void DecideBoxFromImage();
  void ShowBox();
  void HideBox();
  int32_t DisplayCode();
  bool IsFrozen();
  const HImgQueryProxy* BProxy();
  bool IsBImageLive();
  Values ReadValues();
  void WriteValues(const Values& values);

  bool m_modeChanging = false;
  bool m_keyInProgress = false;
  bool m_boxShown = false;
  State m_current = State::kNull;
  // By State.
  std::array<std::unique_ptr<HControlState>, 7> m_states;
};
