#pragma once
// The transmit high voltage on the power board: the two rail voltages the
// front end asks for, computed from the probe's voltage pairs and the
// acoustic power level, sent to the power board, and shown on the help bar
// for service work. The engineering console can set the voltages directly.
#include <cstdint>
#include <functional>
#include <string>

#include "src/kernel/HObject.h"

struct FeParaInfo;

// What the adjuster holds for the four rails (1 and 2 computed, 3 and 4 0).
struct HVoltRecord {
  float limits[4] = {};
  float volts[4] = {};
  float raw[4] = {};  // the probe's pair bytes the voltages came from
  int32_t names[4] = {};
  float bPrf = 0, cPrf = 0, dPrf = 0;  // kHz
};

// The power board's command: the set and limit groups in millivolts, as
// the board takes them, and the flag bytes.
struct HPhvCommand {
  int32_t volts[4] = {};
  int32_t limits[4] = {};
  uint8_t flags[4] = {};
};

// The help-bar text of the voltages and its switches.
class HVoltDisplay {
 public:
  static HVoltDisplay& GetInstance();
  bool displayOn = false;
  // Clear: the front end's voltages no longer go to the board (the
  // console's still do).
  bool sendOn = true;
  static std::string Text(const HVoltRecord& record);
  // The text on the help bar while the display is on, else the bar cleared.
  void Refresh(const HVoltRecord& record);

 private:
  // The bar lets go only of what the one who showed it releases.
  HObject m_sender;
  std::string m_shown;
};

class HVoltAdjuster {
 public:
  static HVoltAdjuster& GetInstance();

  // A transmit-voltage pair of the probe data: byte 0 and byte 1.
  struct Pairs {
    uint8_t b[2] = {}, c[2] = {}, d[2] = {};
  };
  // The pairs of the current B, colour and PW transmit settings (the CW row
  // in CW) of the loaded probe.
  static Pairs PairsOf(const FeParaInfo& info);
  void Compute(int32_t scanMode, int32_t powerLevel, const Pairs& pairs);
  void Compute(const FeParaInfo& info);
  // The record to the board (while sending is on) and the display
  // refreshed; false when the board refused or is absent.
  bool Apply();
  // The console's four values, taken where they lie in the mode's range,
  // sent at once; out: the values used. The record stays as it is.
  void SetVolts(const float in[4], bool cw, float out[4]);
  void SetDebugDisplay(bool on);
  void SetAutomatic(bool on) { HVoltDisplay::GetInstance().sendOn = on; }

  const HVoltRecord& Record() const { return m_record; }
  // Where the commands go (default: the power board's controller).
  using Board = std::function<bool(const HPhvCommand&)>;
  static void SetBoard(Board board);

  static constexpr float kBoardTopVolts = 80.0f;

 private:
  HVoltAdjuster() = default;
  static bool Send(const HPhvCommand& command);
  HVoltRecord m_record;
};
