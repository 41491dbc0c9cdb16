// The tuning commands of the test scripts: each sends one mail to an
// imaging parameter with an operation (ADD 2, SUB 3, SET 4, any other word
// 32767) and a value, and the parameter clamps, notifies and has the front
// end follow, as a knob would. The scan-mode command goes through the mode
// keys' controller.
#include <array>
#include <cmath>
#include <string>
#include <vector>
#include <utility>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

constexpr uint16_t kOpAdd = 2, kOpSub = 3, kOpSet = 4, kOpNone = 0x7FFF;

enum class Value { Integer, Real, Flag, Lines, Depth, MLine };

// Object and mail ids of the parameters, as the parameter system numbers them.
struct Target {
  const char* word;
  int32_t object;
  int32_t mail;
  Value value;
  bool setOnly;
};

const Target kTargets[] = {
    {"HDepth", 3565, 24343, Value::Integer, false},
    {"HBProbeFrq", 3633, 24406, Value::Integer, false},
    {"HBTHI", 3634, 24429, Value::Integer, false},
    {"HBDispDensity", 3594, 24368, Value::Integer, false},
    {"HBDispLineRange", 3610, 24367, Value::Lines, true},
    {"HBScanRange", 3580, 24350, Value::Integer, false},
    {"HBSteer", 3637, 24396, Value::Integer, false},
    {"HBTrapezia", 3579, 24355, Value::Integer, false},
    {"HTSI", 3581, 24356, Value::Integer, false},
    {"HAPower", 3604, 24413, Value::Integer, false},
    {"HScanZoom", 3667, 24452, Value::Integer, false},
    {"HVolumeProbeAngle", 3730, 24525, Value::Integer, false},
    {"HTHIHighFrameRate", 3731, 24531, Value::Integer, false},
    {"HCDispDensity", 3595, 24373, Value::Integer, false},
    {"HCFocusPosScale", 3639, 24408, Value::Integer, false},
    {"HCFocus", 3593, 24377, Value::Integer, false},
    {"HCProbeFrq", 3626, 24401, Value::Integer, false},
    {"HCSteer", 3590, 24378, Value::Integer, false},
    {"HCPackSize", 3591, 24379, Value::Integer, false},
    {"HCDispPointRange", 3645, 24410, Value::Depth, true},
    {"HCDispLineRange", 3611, 24375, Value::Lines, true},
    {"HCScale", 3625, 24400, Value::Integer, false},
    {"HMDScanLine", 3684, 24370, Value::MLine, false},
    {"HPwScale", 3587, 24369, Value::Integer, false},
    {"HPwProbeFrq", 3628, 24403, Value::Integer, false},
    // The gates take a real only with SET; their steps are counted in other
    // units, so ADD and SUB are refused.
    {"HPwSampleGatePos", 3588, 24371, Value::Real, true},
    {"HPwSampleGateSize", 3589, 24372, Value::Real, true},
    {"HPwHprfSwitch", 3649, 24420, Value::Integer, false},
    {"HCwScale", 3674, 24444, Value::Integer, false},
    {"HCwGatePos", 3676, 24446, Value::Real, true},
    {"HCwProbeFrq", 3664, 24437, Value::Integer, false},
    // Addresses the CW probe frequency, as the PC tool expects.
    {"HTDIOnOff", 3664, 24437, Value::Flag, false},
};

uint16_t OpOf(const std::string& word) {
  if (word == "ADD") return kOpAdd;
  if (word == "SUB") return kOpSub;
  if (word == "SET") return kOpSet;
  return kOpNone;
}

intptr_t Send(int32_t object, int32_t mail, uint16_t op, intptr_t data) {
  HObject sender;
  return sender.SendMail(object, mail, op, data);
}

int32_t ToDisplayPoints(float cm, float mmPerPoint) {
  return static_cast<int32_t>(std::trunc(cm * 10.0f / mmPerPoint + 0.5f));
}

// The value of a range or line form; false (nothing sent) when it cannot be made.
bool RangeValue(const Target& t, const ScriptArgs& a, int32_t& value) {
  switch (t.value) {
    case Value::Lines: {
      if (a.size() < 3) break;
      uint32_t first = static_cast<uint32_t>(ScriptInteger(a[1]) * 16), last = static_cast<uint32_t>(ScriptInteger(a[2]) * 16);
      value = static_cast<int32_t>((last << 16) + (first & 0xFFFF));
      return true;
    }
    case Value::Depth: {
      if (a.size() < 3) break;
      const float scale = GetFeParaInfo().DisplayScale;
      if (!(scale > 0.0f)) {
        ScriptWarning("display scale error");
        return false;
      }
      uint32_t start = static_cast<uint32_t>(ToDisplayPoints(ScriptReal(a[1]), scale));
      uint32_t end = static_cast<uint32_t>(ToDisplayPoints(ScriptReal(a[2]), scale));
      value = static_cast<int32_t>((end << 16) + (start & 0xFFFF));
      return true;
    }
    case Value::MLine: {
      int32_t line = ScriptInteger(a[1]) + HFeParamCalc::GetInstance()->CalcBLineCount() / 2;
      value = static_cast<int32_t>(std::trunc(line * 16.0));
      return true;
    }
    default:
      break;
  }
  ScriptWarning((std::string(t.word) + " needs 3 arguments").c_str());
  return false;
}

void SendTarget(const Target& t, const ScriptArgs& a) {
  const uint16_t op = OpOf(a[0]);
  if (t.setOnly && op != kOpSet) return;
  switch (t.value) {
    case Value::Integer:
      Send(t.object, t.mail, op, ScriptInteger(a[1]));
      return;
    case Value::Flag:
      Send(t.object, t.mail, op, ScriptInteger(a[1]) > 0 ? 1 : 0);
      return;
    case Value::Real: {
      float v = ScriptReal(a[1]);
      Send(t.object, t.mail, op, reinterpret_cast<intptr_t>(&v));
      return;
    }
    default: {
      int32_t value = 0;
      if (RangeValue(t, a, value)) Send(t.object, t.mail, op, value);
      return;
    }
  }
}

template <size_t N>
void PlainCommand(const ScriptArgs& a) {
  SendTarget(kTargets[N], a);
}

// --- focus and scan mode ---

constexpr int32_t kFocus = B_FOCUS_PARAMETER_ID;
constexpr int32_t kFocusCountMail = 24405, kFocusPositionMail = B_FOCUS_MAIL_FIRST_ZONE, kFocusStepMail = B_FOCUS_MAIL_STEP;

void FocusNum(const ScriptArgs& a) {
  const uint16_t op = OpOf(a[0]);
  Send(kFocus, kFocusCountMail, op, ScriptInteger(a[1]));
  if (op == kOpSet) Send(kFocus, kFocusCountMail, kOpSub, 0);
}

void FocusPos(const ScriptArgs& a) {
  const uint16_t op = OpOf(a[0]);
  if (op == kOpSet) {
    Send(kFocus, kFocusPositionMail, kOpSet, ScriptInteger(a[1]));
    Send(kFocus, kFocusStepMail, kOpSub, 0);
  } else {
    Send(kFocus, kFocusStepMail, op, ScriptInteger(a[1]));
  }
}

constexpr int32_t kModeKeys = 3804, kModeB = 2455;
constexpr int32_t kM = 25040, kPw = 25042, kColour = 25043, kPower = 25044, kCw = 25045;
constexpr int32_t kNoSetting = -1;

struct ModeWord {
  const char* word;
  int32_t keys[3];
  int32_t mbFormat;  // the M+B display format, or kNoSetting
  int32_t pwSync;    // the PW B/colour synchronisation, or kNoSetting
};

const ModeWord kModes[] = {
    {"B", {0, 0, 0}, kNoSetting, kNoSetting},
    {"M", {kM, kM, 0}, 3, kNoSetting},
    {"PW", {kPw, kPw, 0}, kNoSetting, 0},
    {"CW", {kCw, kCw, 0}, kNoSetting, kNoSetting},
    {"BCM", {kColour, kM, kM}, kNoSetting, kNoSetting},
    {"CM", {kColour, kM, kM}, 3, kNoSetting},
    {"BM", {kM, kM, 0}, 0, kNoSetting},
    {"BC", {kColour, 0, 0}, kNoSetting, kNoSetting},
    {"BPOWER", {kPower, 0, 0}, kNoSetting, kNoSetting},
    {"BPW", {kPw, kPw, 0}, kNoSetting, 1},
    {"BCPW", {kColour, kPw, kPw}, kNoSetting, 1},
};

void ScanMode(const ScriptArgs& a) {
  if (a[0] != "SET") return;
  Send(kModeKeys, kModeB, 0, 0);
  for (const ModeWord& m : kModes) {
    if (a[1] != m.word) continue;
    for (int32_t key : m.keys)
      if (key) Send(kModeKeys, key, 0, 0);
    if (m.mbFormat != kNoSetting) Send(3836, 25059, kOpSet, m.mbFormat);
    if (m.pwSync != kNoSetting) Send(3854, 24547, kOpSet, m.pwSync);
    return;
  }
}

template <size_t... I>
auto PlainRows(std::index_sequence<I...>) {
  return std::array<HScriptCommand, sizeof...(I)>{HScriptCommand{kTargets[I].word, &PlainCommand<I>, 2}...};
}

struct TuningTable {
  std::vector<HScriptCommand> rows;
  TuningTable() {
    static const auto plain = PlainRows(std::make_index_sequence<std::size(kTargets)>());
    rows.assign(plain.begin(), plain.end());
    rows.push_back({"UBFoucsNum", &FocusNum, 2});
    rows.push_back({"UBFoucsPos", &FocusPos, 2});
    rows.push_back({"HScanModePara", &ScanMode, 2});
  }
};

}  // namespace

const HScriptCommand* TuningScriptCommands(size_t& count) {
  static const TuningTable table;
  count = table.rows.size();
  return table.rows.data();
}
