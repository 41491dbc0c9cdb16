#pragma once
// The control-panel object (object 10). It owns the panel's logical panel and
// pumps it on mail 0x404c: the panel's own records (keys, encoders, sliders)
// and the window's keyboard and mouse, which arrive through the input ring.
// The Fn key is a modifier the panel keeps itself; its lights, switch and
// trackball colour follow the presets.
#include <cstdint>
#include <functional>
#include <vector>

#include "zivudid/application/periapp/keyboard/HPanelBase.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"

// The function item of a character or key typed on the window.
constexpr int32_t WINDOW_CHARACTER_ITEM = UI_ITEM_CHARACTER;
// The function item of a character beyond ASCII typed on the window, in the
// code page of the texts (or refused).
constexpr int32_t WINDOW_TEXT_ITEM = UI_ITEM_TEXT;
// Makes the window's characters reach the holder of the focus.
void RegisterWindowCharacterItem();
// The raw touch items: a touch contact's records become the touch mails
// (moved, down, up, and the further three) of the touch-screen manager.
constexpr int32_t WINDOW_TOUCH_FIRST_ITEM = UI_ITEM_TOUCH_FIRST;
constexpr int32_t WINDOW_TOUCH_ITEMS = 6;
void RegisterWindowTouchItems();

// Besides the panel's own records it takes the window's: pointer records go
// to the mouse manager (a touch contact's to the touch-screen manager), the wheel to the main knob, keys through the
// function-item catalogue.
// A panel key asks the key presets first, then the panel's key table.
class KavrinLogicalPanel : public HLogicalPanel {
 public:
  void MapToUiRecord(const HStandardKio& record) override;

 private:
  void ShowWheelFunction(HObject& sender, intptr_t function);
};

// What the panel knows of one key: the function it serves while that
// function is active, whether it repeats, and how long it has been held.
struct HKeyState {
  int32_t function = -1;
  int32_t keyId = 0;
  int32_t scanCode = 0;
  bool repeat = false;
  bool active = false;
  int32_t holdCount = 0;
};

// Who learns where the window's own sliders stand each time they move (the
// TGC panel, the wheel's slider): on this host the simulated panel, whose
// sliders they stand for, so that the panel answers what the window shows.
// Null: nobody.
void SetWindowSliderFollower(std::function<void(const uint8_t* positions)> follower);

class HPCPanel : public HPanelBase {
 public:
  static constexpr uint8_t kFnModifier = 0x40;
  // The soft keys' up and down functions, one pair per soft-key row.
  static constexpr int32_t kSoftKeyPairs[5][2] = {
      {49273, 49274}, {49275, 49276}, {49277, 49278}, {49283, 49284}, {49285, 49286}};

  // Without key hardware the panel takes only the window's input.
  explicit HPCPanel(HObject* parent, HKeyHalInterface* hal = nullptr, HKeyAppInterface* app = nullptr,
                    const HPanelConfig* config = nullptr);
  ~HPCPanel() override;
  void OnMail(HMessage& record) override;

  bool FilterKey(int32_t scan, int32_t mode) override;
  bool DrainInputs() override;
  void ApplyPresets() override;
  // The light level, panel switch and trackball colour of the presets.
  void ApplyPanelPresets();

  uint8_t GetKeyLightLevel() const { return m_lightLevel; }
  const std::vector<int32_t>& GetFunctionList() const { return m_functions; }
  bool IsCapsLockOn() const { return m_capsLock; }
  // The state of a logical key; null when the scan table has no such key.
  const HKeyState* FindKeyState(int32_t keyId) const;
  // The keys the logical panel binds to the function serve it (or stop).
  void MarkFunctionKeys(int32_t function, bool active);

 private:
  void SetSoftKeyFunctions(const int32_t* ids, int32_t count);
  HKeyState* KeyState(int32_t keyId);

  std::vector<HKeyState> m_keyStates;
  std::vector<HKeyPair> m_keyTable;
  std::vector<int32_t> m_functions;
  uint8_t m_lightLevel = 0;
  int32_t m_panelSwitch = 0;
  int32_t m_trackballColour = 0;
  // There is no keyboard state to follow on this host: the program keeps
  // Caps Lock itself.
  bool m_capsLock = false;
};
