#pragma once
// Connects the review controls to the cine player of the shown layout: it
// owns the cinema state, applies for and gives back the trackball and the
// knob, turns trackball buttons into tool-button clicks and routes the cine
// mails of keys and menus to the state. The display modes attach a player
// and enter or leave review through it. A state's change request runs inside
// the guard of the mail that caused it; a replaced state is deleted only when
// the outermost call returns, so a state never outlives its own handler by
// surprise. Application thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "src/kernel/HUiObjectIds.h"

class HCinePlayer;
class HCineSyncTable;
class HMouseResApplicant;
class HMultiEncoderResApplicant;

class HCinePlayerCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3781;
  static constexpr int32_t kTrackballManager = MOUSE_MANAGER_ID;
  static constexpr int32_t kKnobManager = 11;
  static constexpr int32_t kCursorButtons = CURSOR_COOL_BAR_ID;
  static constexpr int32_t kToolButtonId = IMAGE_BAR_ID;
  // Items that only make sense with more than one frame.
  static constexpr int32_t kOneFrameItems[] = {53733, 53734, 53385, 53386, 53387};

  HCinePlayerCtrl(HObject* parent, HCineSyncTable* table, int32_t id = kObjectId);
  ~HCinePlayerCtrl() override;
  const char* GetClassName() const override { return "HCinePlayerCtrl"; }

  void SetPlayer(HCinePlayer* player);
  HCinePlayer* GetPlayer() const { return m_player; }
  void EnterAutoOrOff();
  void EnterManualOrOff(bool redraw);
  void EnterOff(bool redraw);
  void Detach();
  void StoreRange();
  bool IsFrozen();
  int32_t GetStateNumber() const { return m_stateNumber; }
  void SetStateNumber(int32_t n) { m_stateNumber = static_cast<int16_t>(n); }
  HCinemaState* GetState() const { return m_state.get(); }
  // A null state is ignored.
  void ChangeState(std::unique_ptr<HCinemaState> next);
  // 0 not applied for, 1 waiting, 2 held.
  int32_t TrackballState();
  int32_t KnobState();
  bool TrackballHeld() { return TrackballState() == 2; }
  bool KnobHeld() { return KnobState() == 2; }
  intptr_t AcquireTrackball();
  intptr_t AcquireKnob();
  void ReleaseTrackball();
  void ReleaseKnob();

  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  // The trackball went to another holder, or came back.
  void DelegateCallA(intptr_t other, intptr_t otherTag, intptr_t ownTag) override;
  void DelegateCallB(intptr_t other, intptr_t otherTag, intptr_t ownTag) override;
  intptr_t HandleMailA(HMessage& record, uint8_t phase) override;

 private:
  // Runs a state call under the guard; nothing while one runs already.
  template <class F>
  bool Guarded(F&& call);
  void DeleteRetired();
  // A release of an armed button is its click (false: it was not armed).
  bool Click(uint8_t& armed, int32_t mail);

  HCinePlayer* m_player = nullptr;
  HCineSyncTable* m_table;
  std::unique_ptr<HCinemaState> m_state;
  std::vector<std::unique_ptr<HCinemaState>> m_retired;
  std::unique_ptr<HMouseResApplicant> m_trackball;
  std::unique_ptr<HMultiEncoderResApplicant> m_knob;
  uint8_t m_leftArmed = 0;
  uint8_t m_rightArmed = 0;
  int16_t m_stateNumber = 0;
  int32_t m_depth = 0;
};
