#pragma once
// The panel of the external deliver device, driven over the multi-function
// board's serial line: a volume of water (shown with the diameter it gives),
// a pain stimulation with mode, frequency and strength, a heating with a set
// and a measured temperature, and start, water-in, water-out, clean and
// reset functions.
//
// HDeliverManager (object 929, a child of the main view) keeps the settings,
// turns soft-key mails into device commands, sends the settings on idle,
// reads the device's reports and keeps the settings in "DeliverPreset.ini";
// HDeliverParaView (object 3945) shows them. The project option "bio
// deliver" switches the panel on; without it the manager sends nothing on
// its own and the view stays hidden, but soft keys still act.
//
// Frame, the same both ways: 0xFE 0xFA 0xAA, 7, command, sub-command, a
// signed 32-bit little-endian value, and the sum of bytes 4 to 9.
#include <array>
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/framework/arch/HMsgManager.h"

class HFuncPackage;

constexpr int32_t DELIVER_VIEW_ID = 3945;
constexpr int32_t PROJECT_OPTION_BIO_DELIVER = 14;
constexpr int32_t DELIVER_FRAME_BYTES = 11;
constexpr int32_t DELIVER_RECEIVE_BYTES = 512;
constexpr const char* DELIVER_PRESET_FILE = "D:\\T7\\USERDATA\\DeliverPreset.ini";

enum HDeliverMail : int32_t {
  DELIVER_MAIL_RECEIVED = 565,
  DELIVER_MAIL_WATER_UP = 22608,
  DELIVER_MAIL_WATER_DOWN = 22609,
  DELIVER_MAIL_MODE = 22610,
  DELIVER_MAIL_FREQUENCY = 22611,
  DELIVER_MAIL_PAIN_UP = 22612,
  DELIVER_MAIL_PAIN_DOWN = 22613,
  DELIVER_MAIL_TEMP_UP = 22614,
  DELIVER_MAIL_TEMP_DOWN = 22615,
  DELIVER_MAIL_START = 22616,
  DELIVER_MAIL_PAIN_START = 22617,
  DELIVER_MAIL_WATER_OUT = 22618,
  DELIVER_MAIL_WATER_IN = 22619,
  DELIVER_MAIL_RESET = 22620,
  DELIVER_MAIL_CLEAN = 22621,
  DELIVER_MAIL_SAVE = 22622,
  // To the view.
  DELIVER_VIEW_START = 2471,
  DELIVER_VIEW_PAIN_START = 2472,
  DELIVER_VIEW_WATER = 2473,
  DELIVER_VIEW_MODE = 2474,
  DELIVER_VIEW_FREQUENCY = 2475,
  DELIVER_VIEW_STRENGTH = 2476,
  DELIVER_VIEW_SET_TEMPERATURE = 2477,
  DELIVER_VIEW_REAL_TEMPERATURE = 2478,
};

// The frequencies (Hz) the frequency index selects.
constexpr std::array<int32_t, 5> kDeliverFrequencies = {2, 5, 10, 50, 100};

// The diameter (cm) a water volume (ml) gives; 0 for a volume not in the table.
float DeliverDiameter(int32_t water);
// A frame with its checksum.
std::array<uint8_t, DELIVER_FRAME_BYTES> MakeDeliverFrame(uint8_t command, uint8_t subCommand, int32_t value);
// The soft keys of the panel (package "De"), addressed to the manager.
HFuncPackage DeliverFunctionItems();

// How the manager paces the commands of a preset push (microseconds).
using HDeliverPause = void (*)(uint32_t microseconds);
void SetDeliverPause(HDeliverPause pause);

class HDeliverManager : public HObject {
 public:
  HDeliverManager(HObject* parent, intptr_t unused = 0);
  ~HDeliverManager() override;
  void OnMail(HMessage& record) override;

  int32_t GetMode() const { return m_mode; }
  int32_t GetFrequencyIndex() const { return m_frequencyIndex; }
  bool IsStarted() const { return m_start; }
  bool IsPainStarted() const { return m_painStart; }
  float GetSetTemperature() const { return m_setTemperature; }
  int32_t GetStrength() const { return m_strength; }
  int32_t GetWater() const { return m_water; }

 private:
  void SendCommand(uint8_t command, uint8_t subCommand, int32_t value = 0);
  void LoadAndPushPreset();
  void SavePreset();
  void OnIdle();
  void Receive();
  void HandleReport(uint8_t command, int32_t value);
  void TellView(int32_t mail, intptr_t data);
  void TellViewFloat(int32_t mail, float value);
  // The answers of a parameter soft key: step, value, maximum, minimum, step size.
  void ParameterKey(HMessage& record, void (HDeliverManager::*step)(), int32_t value, int32_t maximum,
                    int32_t minimum);
  void StepMode();
  void StepFrequency();
  void ToggleStart();
  void TogglePainStart();
  void ChangeStrength(int32_t by, uint8_t subCommand);
  void ChangeTemperature(float by, uint8_t subCommand);

  bool m_enabled;
  int32_t m_idleCount = 0;
  std::vector<uint8_t> m_receive;
  int32_t m_mode = 1;
  int32_t m_frequencyIndex = 0;
  bool m_start = false;
  bool m_painStart = false;
  float m_setTemperature = 34.95f;
  int32_t m_strength = 1;
  int32_t m_water = 330;
};

class HDeliverParaView : public HChangeInterestedGraphGroup {
 public:
  static constexpr int32_t kRows = 9;

  // Shown at once when the option is set, else hidden.
  HDeliverParaView(HObject* parent, int32_t x, int32_t y);
  void OnMail(HMessage& record) override;

  const HValueItem& Row(int32_t i) const { return *m_rows[static_cast<size_t>(i)]; }
  const HValueItem& Title() const { return *m_title; }

 private:
  HValueItem* m_title;
  std::array<HValueItem*, kRows> m_rows{};
};
