/*
 * Drives a water, pain and temperature device over the key port's serial line and shows its state
 * in a column of rows. Soft-key mails reach the manager, which sends the device a checksummed
 * frame. The device's reports wait in the port's auxiliary queue, are checked there byte by byte,
 * update the manager's copy of the setting and go on to the view as mails. Stepping a setting does
 * not tell the view: its row changes when a report or a preset load sends the value. The preset
 * file, the keys and the device all write the same members.
 */
#include "zivudid/application/deliver/HDeliverPanel.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/src/HCharsetCodec.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/application/shellbase/HProfileValues.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

constexpr const char* kSection = "DeliverPreset";
// Microseconds between two preset commands. Eleven commands have ten gaps, so a full push holds
// its caller for at least 50 ms with the default pause.
constexpr uint32_t kPushPauseUs = 5000;
constexpr float kMinTemperature = 30.0f;
constexpr float kMaxTemperature = 39.9f;
// Frames are looked for from these first offsets of what was taken.
constexpr int32_t kLastFrameStart = 21;

// The parameter-key protocol of the parameter soft keys.
enum : uint16_t { KEY_STEP = 2, KEY_VALUE = 9, KEY_MAXIMUM = 76, KEY_MINIMUM = 77, KEY_STEP_SIZE = 78 };

// Water volume 100 to 600 ml in steps of 10 -> diameter in cm.
constexpr float kDiameters[] = {5.7f, 5.8f, 5.9f, 6.0f, 6.1f, 6.2f, 6.3f, 6.4f, 6.5f, 6.6f, 6.7f, 6.8f, 6.9f,
                                7.0f, 7.1f, 7.2f, 7.3f, 7.4f, 7.5f, 7.6f, 7.7f, 7.8f, 7.9f, 8.0f, 8.1f, 8.2f,
                                8.2f, 8.3f, 8.4f, 8.5f, 8.6f, 8.7f, 8.8f, 8.9f, 9.0f, 9.1f, 9.2f, 9.3f, 9.4f,
                                9.5f, 9.5f, 9.5f, 9.6f, 9.7f, 9.7f, 9.7f, 9.7f, 9.8f, 9.8f, 9.9f, 9.9f};

// nanosleep leaves the unslept rest in t when a signal interrupts it, so calling it again with the
// same t finishes the wait instead of restarting it. For 5000 microseconds t starts as 0 s and
// 5,000,000 ns.
void SleepMicroseconds(uint32_t us) {
  timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  while (nanosleep(&t, &t) != 0) {
  }
}
HDeliverPause g_pause = &SleepMicroseconds;

// A number from the settings file as an integer: truncated, bounded, and 0
// for a text that is no number at all.
int32_t ToInt(float v) {
  // The tests come before the cast because converting a NaN or an out-of-range double to int32_t
  // is undefined. 2.9 gives 2, -2.9 gives -2 and 1e20 gives 2147483647.
  if (std::isnan(v)) return 0;
  double d = std::trunc(static_cast<double>(v));
  if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(d);
}

float LimitTemperature(float t) {
  // std::clamp would hand a NaN back, since every ordered comparison with it is false, so it is
  // replaced first.
  if (std::isnan(t)) return kMinTemperature;
  return std::clamp(t, kMinTemperature, kMaxTemperature);
}

// Tenths of a degree, truncated (the float is widened first, so 39.9 gives 399).
int32_t TemperatureWord(float t) { return static_cast<int32_t>(static_cast<double>(t) * 10.0); }

// Mail data is an integer, so a float travels as its bit pattern; a plain cast would lose the
// fraction. WordFloat undoes this from the low 32 bits, so sender and view must use the pair
// together.
intptr_t FloatWord(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return static_cast<intptr_t>(bits);
}

float WordFloat(intptr_t word) {
  uint32_t bits = static_cast<uint32_t>(word);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The preset stores the index and the device is sent the table's value; this is the step between
// the two.
int32_t FrequencyOf(int32_t index) {
  // An index from the settings file outside the table names no frequency:
  // the first one is taken.
  if (index < 0 || index >= static_cast<int32_t>(kDeliverFrequencies.size())) index = 0;
  return kDeliverFrequencies[static_cast<size_t>(index)];
}

struct Item {
  int32_t id;
  const char* name;
  const char* help;
  int32_t mail;
  int32_t kind;
};
// The mail of a plain key acts at once in OnMail, while that of a parameter key goes through
// ParameterKey, which looks at r.param first. Changing a key's kind therefore means changing its
// case in OnMail as well.
constexpr int32_t kPlainKey = 0x15;
constexpr int32_t kParameterKey = 0x13;
const Item kItems[] = {
    {45169, "Water +", "Press to add water for deliver", DELIVER_MAIL_WATER_UP, kPlainKey},
    {45170, "Water -", "Press to sub water for deliver", DELIVER_MAIL_WATER_DOWN, kPlainKey},
    {45171, "Mode", "Press to set mode for deliver", DELIVER_MAIL_MODE, kParameterKey},
    {45172, "Pains Freq", "Press to pains frequency for deliver", DELIVER_MAIL_FREQUENCY, kParameterKey},
    {45173, "Pains +", "Press to add pains for deliver", DELIVER_MAIL_PAIN_UP, kPlainKey},
    {45174, "Pains -", "Press to sub pains for deliver", DELIVER_MAIL_PAIN_DOWN, kPlainKey},
    {45175, "Temp +", "Press to add temperature for deliver", DELIVER_MAIL_TEMP_UP, kPlainKey},
    {45176, "Temp -", "Press to sub temperature for deliver", DELIVER_MAIL_TEMP_DOWN, kPlainKey},
    {45177, "Start#01", "Press to star deliver", DELIVER_MAIL_START, kParameterKey},
    {45178, "Pains Start", "Press to start pains for deliver", DELIVER_MAIL_PAIN_START, kParameterKey},
    {45179, "Water In", "Press to water in for deliver", DELIVER_MAIL_WATER_IN, kPlainKey},
    {45180, "Water Out", "Press to water out for deliver", DELIVER_MAIL_WATER_OUT, kPlainKey},
    {45181, "Param Reset", "Press to param reset for deliver", DELIVER_MAIL_RESET, kPlainKey},
    {45182, "Clean Case", "Press to cleanfor deliver", DELIVER_MAIL_CLEAN, kPlainKey},
    {45183, "Save Param", "Press to param reset for deliver", DELIVER_MAIL_SAVE, kPlainKey},
};

}  // namespace

// The table has one slot per 10 ml: 100 gives slot 0 (5.7 cm), 350 gives slot 25 (8.2 cm) and 600
// gives slot 50, the last. The check keeps the index inside the table; a volume outside the range
// or between two steps, such as 355, gives 0.
float DeliverDiameter(int32_t water) {
  if (water < 100 || water > 600 || water % 10 != 0) return 0.0f;
  return kDiameters[(water - 100) / 10];
}

// The frame is three fixed lead bytes, the length 7, and then the seven bytes it counts: command,
// sub-command, four value bytes with the lowest first, and the checksum. Receive expects the same
// lead and positions in the device's reports.
std::array<uint8_t, DELIVER_FRAME_BYTES> MakeDeliverFrame(uint8_t command, uint8_t subCommand, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  std::array<uint8_t, DELIVER_FRAME_BYTES> f = {0xFE,
                                                0xFA,
                                                0xAA,
                                                7,
                                                command,
                                                subCommand,
                                                static_cast<uint8_t>(v),
                                                static_cast<uint8_t>(v >> 8),
                                                static_cast<uint8_t>(v >> 16),
                                                static_cast<uint8_t>(v >> 24),
                                                0};
  uint8_t sum = 0;
  // The checksum covers bytes 4 to 9, not the lead or the length, and wraps at 256. Command 5,
  // sub-command 3 and value 300 sum to 53, so the frame ends in 05 03 2C 01 00 00 35.
  for (int32_t i = 4; i < 10; ++i) sum = static_cast<uint8_t>(sum + f[static_cast<size_t>(i)]);
  f[10] = sum;
  return f;
}

// Built afresh from the constant table at each call, so the constructor adds and the destructor
// removes the same items.
HFuncPackage DeliverFunctionItems() {
  HFuncPackage package;
  for (const Item& i : kItems) {
    HFuncItem item;
    item.Set(i.id, i.kind, 0, DELIVER_MANAGER_ID, i.mail, 0, 0, 0, i.name, 0, i.help, 1);
    package.items.push_back(item);
  }
  return package;
}

// A null pause brings the default sleep back, which keeps g_pause callable without a check in
// LoadAndPushPreset.
void SetDeliverPause(HDeliverPause pause) { g_pause = pause ? pause : &SleepMicroseconds; }

// ---------------------------------------------------------------- manager

HDeliverManager::HDeliverManager(HObject* parent, intptr_t)
    : HObject(parent, DELIVER_MANAGER_ID),
      m_enabled(HProjectOption::GetInstance().GetValue(PROJECT_OPTION_BIO_DELIVER) != 0),
      m_receive(DELIVER_RECEIVE_BYTES, 0) {
  // The keys enter the catalog before the option is tested, so they are there with or without the
  // device, and the destructor takes them out in both cases.
  GetFuncItemCatalog().AddPackage(DeliverFunctionItems());
  if (!m_enabled) return;
  // The device's reports wait in the key port's auxiliary queue; its own
  // line brings mail 565 here, so the panel keeps the key port's line.
  HPCKeyPhy::Instance();
  HMultiFunDev::Instance().OpenKeyboardLine();
  // The line is installed before the preset is pushed, so a report answering the push already has
  // its receiver. The idle ticks come last, so the periodic sends start from loaded settings.
  InstallInterrupt(KEY_PORT_AUX_LINE, 0, DELIVER_MANAGER_ID, DELIVER_MAIL_RECEIVED, 0, 0);
  LoadAndPushPreset();
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HDeliverManager::~HDeliverManager() {
  // The subscription and the interrupt line exist only if the constructor got past the same test.
  if (m_enabled) {
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    RemoveInterrupt(KEY_PORT_AUX_LINE);
  }
  GetFuncItemCatalog().RemoveItems(DeliverFunctionItems().items);
}

void HDeliverManager::SendCommand(uint8_t command, uint8_t subCommand, int32_t value) {
  // A lost command is put right by the next periodic send or report.
  auto frame = MakeDeliverFrame(command, subCommand, value);
  uint32_t written = 0;
  HMultiFunDev::Instance().SerialWrite(frame.data(), DELIVER_FRAME_BYTES, &written);
}

void HDeliverManager::TellView(int32_t mail, intptr_t data) { SendMail(DELIVER_VIEW_ID, mail, 0, data); }
void HDeliverManager::TellViewFloat(int32_t mail, float value) { TellView(mail, FloatWord(value)); }

// Runs at construction and for the reset key, where the file's settings replace those not saved.
// Where the values read are 0, the strength becomes 1, the temperature 30.0, m_water 100 and the
// frequency the table's first, while the mode stays 0.
void HDeliverManager::LoadAndPushPreset() {
  const char* path = DELIVER_PRESET_FILE;
  const float temperature = ReadProfileFloat(kSection, "Set Temperature", 0.0f, path);
  const int32_t mode = ToInt(ReadProfileFloat(kSection, "Mode", 0.0f, path));
  const int32_t frequency = ToInt(ReadProfileFloat(kSection, "Frequency", 0.0f, path));
  const int32_t strength = ToInt(ReadProfileFloat(kSection, "Pain Strength", 0.0f, path));
  const int32_t water = ToInt(ReadProfileFloat(kSection, "Water", 0.0f, path));
  m_setTemperature = temperature;
  m_mode = mode;
  m_frequencyIndex = (frequency >= 0 && frequency < static_cast<int32_t>(kDeliverFrequencies.size())) ? frequency : 0;
  m_strength = std::clamp(strength, 1, 50);
  m_setTemperature = LimitTemperature(m_setTemperature);
  // The frames go out in this order. Commands 1 to 5 carry the settings; 6 and 7 use sub-command
  // 2, the code ToggleStart and TogglePainStart send for off.
  const struct {
    uint8_t command, sub;
    int32_t value;
  } commands[] = {
      {1, 3, water},
      {2, static_cast<uint8_t>(mode), 0},
      {3, 3, FrequencyOf(m_frequencyIndex)},
      {4, 3, m_strength},
      {5, 3, TemperatureWord(m_setTemperature)},
      {6, 2, 0},
      {7, 2, 0},
      {8, 0, 0},
      {9, 0, 0},
      {10, 0, 0},
      {11, 0, 0},
  };
  for (size_t i = 0; i < std::size(commands); ++i) {
    SendCommand(commands[i].command, commands[i].sub, commands[i].value);
    if (i < 10) g_pause(kPushPauseUs);
  }
  // The copy is bounded because the water keys compare it with 100 and 600; the view is told the
  // number as read.
  m_water = std::clamp(water, 100, 600);
  TellView(DELIVER_VIEW_WATER, water);
  TellView(DELIVER_VIEW_MODE, mode);
  TellView(DELIVER_VIEW_FREQUENCY, FrequencyOf(m_frequencyIndex));
  TellViewFloat(DELIVER_VIEW_SET_TEMPERATURE, m_setTemperature);
  TellView(DELIVER_VIEW_STRENGTH, m_strength);
}

// Saves what the members hold now, including values the device reported last. The frequency is
// written as its table index, which is how LoadAndPushPreset reads it back.
void HDeliverManager::SavePreset() {
  const char* path = DELIVER_PRESET_FILE;
  WriteProfileFloat(kSection, "Set Temperature", m_setTemperature, path);
  WriteProfileInt(kSection, "Mode", m_mode, path);
  WriteProfileInt(kSection, "Frequency", m_frequencyIndex, path);
  WriteProfileInt(kSection, "Pain Strength", m_strength, path);
  WriteProfileInt(kSection, "Water", m_water, path);
}

// Repeats the temperature when the count is a multiple of 200 and the strength 50 ticks earlier,
// at 150, 350 and so on, so the two frames never share a tick. Both are bounded again first,
// because a report may have stored a number outside the range.
void HDeliverManager::OnIdle() {
  ++m_idleCount;
  const uint32_t count = static_cast<uint32_t>(m_idleCount);
  if (count % 200 == 0) {
    m_setTemperature = LimitTemperature(m_setTemperature);
    SendCommand(5, 0, TemperatureWord(m_setTemperature));
  }
  if ((count + 50) % 200 == 0) {
    m_strength = std::clamp(m_strength, 1, 50);
    SendCommand(4, 0, m_strength);
  }
  // Starting again at 0 here keeps the next increment from overflowing the signed counter.
  if (m_idleCount == std::numeric_limits<int32_t>::max()) m_idleCount = 0;
}

// Looks for the lead FE FA AA one byte at a time, so stray bytes before a frame are passed over.
// Each call starts again at offset 0 with newly drained bytes, so a frame counts only when it lies
// whole within one drain.
void HDeliverManager::Receive() {
  // What is waiting is taken; the receive buffer keeps the first 512 bytes.
  const int32_t n = HPCKeyPhy::Instance().DrainAux(m_receive.data(), DELIVER_RECEIVE_BYTES);
  const uint8_t* b = m_receive.data();
  int32_t at = 0;
  while (at <= kLastFrameStart && at < n) {
    if (at + 2 >= n || b[at] != 0xFE || b[at + 1] != 0xFA || b[at + 2] != 0xAA) {
      ++at;
      continue;
    }
    // The length must keep the frame inside what was taken, and the frame
    // must hold the command, the sub-command and the value it is read for.
    bool good = false;
    if (at + 3 < n) {
      const int32_t length = b[at + 3];
      // The length counts from the command through the checksum. At least 6 keeps the value's last
      // byte, at + 9, within the bytes taken; a frame of length 7 at offset 0 needs n to be 11 or
      // more.
      if (length >= 6 && at + 4 + length <= n) {
        uint8_t sum = 0;
        for (int32_t k = 0; k < length - 1; ++k) sum = static_cast<uint8_t>(sum + b[at + 4 + k]);
        // The last counted byte is the checksum, compared with the sum of those before it, as
        // MakeDeliverFrame forms it.
        good = sum == b[at + 4 + length - 1];
      }
    }
    if (good) {
      // Each byte is widened to uint32_t before its shift; a byte promoted to int could overflow
      // when shifted by 24.
      const uint32_t v = static_cast<uint32_t>(b[at + 6]) | static_cast<uint32_t>(b[at + 7]) << 8 |
                         static_cast<uint32_t>(b[at + 8]) << 16 | static_cast<uint32_t>(b[at + 9]) << 24;
      HandleReport(b[at + 4], static_cast<int32_t>(v));
      at += DELIVER_FRAME_BYTES;
    } else {
      // Passes the lead, the length and the command byte of the rejected frame, then searches on
      // from there.
      at += 5;
    }
  }
}

// Takes the device's word as the new state: the member is updated and the view told, with nothing
// sent back. Commands without a case are ignored.
void HDeliverManager::HandleReport(uint8_t command, int32_t value) {
  switch (command) {
    case 1:
      m_water = std::clamp(value, 100, 600);
      TellView(DELIVER_VIEW_WATER, value);
      return;
    case 2:
      m_mode = value;
      TellView(DELIVER_VIEW_MODE, value);
      return;
    case 3: {
      auto it = std::find(kDeliverFrequencies.begin(), kDeliverFrequencies.end(), value);
      // A frequency that is not in the table leaves the index alone, so the next step goes on from
      // the last known entry, while the view still shows the reported number.
      if (it != kDeliverFrequencies.end()) m_frequencyIndex = static_cast<int32_t>(it - kDeliverFrequencies.begin());
      TellView(DELIVER_VIEW_FREQUENCY, value);
      return;
    }
    case 4:
      m_strength = value;
      TellView(DELIVER_VIEW_STRENGTH, value);
      return;
    case 5: {
      const uint32_t v = static_cast<uint32_t>(value);
      // Two temperatures in tenths share the value: the upper 16 bits are the set one, the lower
      // 16 the measured one. 0x01770172 holds 375 and 370, so 37.5 set and 37.0 real.
      m_setTemperature = static_cast<float>(v >> 16) / 10.0f;
      TellViewFloat(DELIVER_VIEW_REAL_TEMPERATURE, static_cast<float>(v & 0xFFFF) / 10.0f);
      TellViewFloat(DELIVER_VIEW_SET_TEMPERATURE, m_setTemperature);
      return;
    }
    case 6:
      // Only 2 means off; any other number counts as on.
      m_start = value != 2;
      TellView(DELIVER_VIEW_START, m_start ? 1 : 0);
      return;
    case 7:
      m_painStart = value != 2;
      TellView(DELIVER_VIEW_PAIN_START, m_painStart ? 1 : 0);
      return;
    default: return;
  }
}

// One mail serves both the press and the key's questions, told apart by r.param. KEY_STEP alone
// changes anything; the other known codes just fill r.result, and an unknown one leaves it
// untouched.
void HDeliverManager::ParameterKey(HMessage& r, void (HDeliverManager::*step)(), int32_t value, int32_t maximum,
                                   int32_t minimum) {
  switch (r.param) {
    case KEY_STEP: (this->*step)(); return;
    case KEY_VALUE: r.result = value; return;
    case KEY_MAXIMUM: r.result = maximum; return;
    case KEY_MINIMUM: r.result = minimum; return;
    case KEY_STEP_SIZE: r.result = 1; return;
    default: return;
  }
}

void HDeliverManager::StepMode() {
  // Cycles from 1 to 16 and back to 1. A number outside that range, such as 0 from the preset or
  // 40 from a report, also goes to 1.
  m_mode = (m_mode >= 16 || m_mode < 1) ? 1 : m_mode + 1;
  SendCommand(2, static_cast<uint8_t>(m_mode));
}

void HDeliverManager::StepFrequency() {
  // Cycles through the indexes 0 to 4; the device is sent the frequency itself, not the index.
  m_frequencyIndex = (m_frequencyIndex >= 4 || m_frequencyIndex < 0) ? 0 : m_frequencyIndex + 1;
  SendCommand(3, 1, FrequencyOf(m_frequencyIndex));
}

void HDeliverManager::ToggleStart() {
  // The flag flips without waiting for the device; a later report of command 6 overrides it.
  m_start = !m_start;
  SendCommand(6, m_start ? 1 : 2);
}

void HDeliverManager::TogglePainStart() {
  m_painStart = !m_painStart;
  SendCommand(7, m_painStart ? 1 : 2);
}

void HDeliverManager::ChangeStrength(int32_t by, uint8_t subCommand) {
  // The strength may have come from the device as any number.
  m_strength = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(m_strength) + by, 1, 50));
  SendCommand(4, subCommand, m_strength);
}

void HDeliverManager::ChangeTemperature(float by, uint8_t subCommand) {
  // At the ends the step is absorbed, so 39.9 plus 0.1 stays 39.9, and the command is sent all the
  // same.
  m_setTemperature = LimitTemperature(m_setTemperature + by);
  SendCommand(5, subCommand, TemperatureWord(m_setTemperature));
}

void HDeliverManager::OnMail(HMessage& r) {
  switch (r.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      if (m_enabled) OnIdle();
      return;
    case DELIVER_MAIL_RECEIVED: Receive(); return;
    case DELIVER_MAIL_WATER_UP:
      // m_water is not changed here. The command carries the present amount with sub-command 1 for
      // up or 2 for down, and the member follows when the device reports its water. At the limit
      // no command is sent.
      if (m_water < 600) SendCommand(1, 1, m_water);
      return;
    case DELIVER_MAIL_WATER_DOWN:
      if (m_water > 100) SendCommand(1, 2, m_water);
      return;
    case DELIVER_MAIL_MODE: ParameterKey(r, &HDeliverManager::StepMode, m_mode, 16, 1); return;
    case DELIVER_MAIL_FREQUENCY: ParameterKey(r, &HDeliverManager::StepFrequency, m_frequencyIndex, 4, 0); return;
    case DELIVER_MAIL_PAIN_UP: ChangeStrength(1, 1); return;
    case DELIVER_MAIL_PAIN_DOWN: ChangeStrength(-1, 2); return;
    case DELIVER_MAIL_TEMP_UP: ChangeTemperature(0.1f, 1); return;
    case DELIVER_MAIL_TEMP_DOWN: ChangeTemperature(-0.1f, 2); return;
    case DELIVER_MAIL_START: ParameterKey(r, &HDeliverManager::ToggleStart, m_start ? 1 : 0, 16, 1); return;
    case DELIVER_MAIL_PAIN_START: ParameterKey(r, &HDeliverManager::TogglePainStart, m_painStart ? 1 : 0, 1, 1); return;
    case DELIVER_MAIL_WATER_OUT: SendCommand(9, 1); return;
    case DELIVER_MAIL_WATER_IN: SendCommand(8, 1); return;
    case DELIVER_MAIL_RESET:
      // The push sends command 10 with sub-command 0 among its last frames; the key's own command
      // 10 with sub-command 1 has to come after it.
      LoadAndPushPreset();
      SendCommand(10, 1);
      SendMail(SOFTKEY_BAR_ID, SK_MAIL_DELIVER_TAB, 0, 0);
      return;
    case DELIVER_MAIL_CLEAN: SendCommand(11, 1); return;
    case DELIVER_MAIL_SAVE: SavePreset(); return;
    default: return;
  }
}

// ---------------------------------------------------------------- view

namespace {

// The deliver record of the parameter-view layouts: rows 22 pixels apart
// from y = 22, 135 pixels wide.
struct RowText {
  const char* label;
  const char* unit;
};
// The position in this table is the row's index in m_rows, and OnMail addresses rows by number, so
// a row moved here must be moved there too. A null unit is replaced by the degree text when the
// row is built.
const RowText kRowTable[HDeliverParaView::kRows] = {
    {"Start#01", ""}, {"Pains Start", ""},        {"Mode", ""},
    {"Water", "ml"},  {"Diam", "cm"},             {"Pains Freq", "Hz"},
    {"Pains Strength", ""}, {"Setting Temp", nullptr}, {"Real Temp", nullptr},
};
// The place the screen layout gives the panel.
constexpr int32_t kViewWidth = 135;
constexpr int32_t kViewHeight = 300;

}  // namespace

HDeliverParaView::HDeliverParaView(HObject* parent, int32_t x, int32_t y)
    : HChangeInterestedGraphGroup(parent, DELIVER_VIEW_ID, x, y, kViewWidth, kViewHeight) {
  const uint32_t color = static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue("PARAM_LAYER_FONT_COLOR"));
  // The rows stand inside the panel: their places are the panel's own.
  m_title = new HValueItem(this, 0, {0, 0, kViewWidth, Translate("Deliver"), ""});
  m_title->SetFontColor(color);
  for (int32_t i = 0; i < kRows; ++i) {
    const RowText& r = kRowTable[i];
    auto* item = new HValueItem(this, 0, {0, HValueItem::kRowHeight * (i + 1), kViewWidth, Translate(r.label),
                                              r.unit ? r.unit : DegreeCelsiusText()});
    item->SetFontColor(color);
    m_rows[static_cast<size_t>(i)] = item;
  }
  // These values stand until the first mail for each row arrives; 100 ml and 5.7 cm agree with
  // DeliverDiameter.
  m_rows[0]->SetStringValue(Translate("Off"));
  m_rows[1]->SetStringValue(Translate("Off"));
  m_rows[2]->SetStringValue("1");
  m_rows[3]->SetIntValue(100);
  m_rows[4]->SetFloatValue(5.7f);
  m_rows[5]->SetIntValue(2);
  m_rows[6]->SetIntValue(1);
  m_rows[7]->SetFloatValue(34.95f);
  m_rows[8]->SetFloatValue(37.5f);
  // Without the device the panel stays hidden even when its parent shows
  // its children; it would stand over the image parameters' column.
  const bool withDevice = HProjectOption::GetInstance().GetValue(PROJECT_OPTION_BIO_DELIVER) != 0;
  SetVisibleFlag(withDevice);
  if (withDevice) Show();
}

// The two temperature mails carry float bits and need WordFloat; the other data are plain
// integers, or zero and non-zero for off and on.
void HDeliverParaView::OnMail(HMessage& r) {
  switch (r.mailId) {
    case DELIVER_VIEW_START:
    case DELIVER_VIEW_PAIN_START:
      m_rows[r.mailId == DELIVER_VIEW_START ? 0 : 1]->SetStringValue(Translate(r.data ? "On" : "Off"));
      return;
    case DELIVER_VIEW_MODE: m_rows[2]->SetIntValue(static_cast<int32_t>(r.data)); return;
    case DELIVER_VIEW_WATER:
      m_rows[3]->SetIntValue(static_cast<int32_t>(r.data));
      // The diameter has no mail of its own: it is derived from the water, so both rows change
      // together. A reported 355 ml shows a diameter of 0.
      m_rows[4]->SetFloatValue(DeliverDiameter(static_cast<int32_t>(r.data)));
      return;
    case DELIVER_VIEW_FREQUENCY: m_rows[5]->SetIntValue(static_cast<int32_t>(r.data)); return;
    case DELIVER_VIEW_STRENGTH: m_rows[6]->SetIntValue(static_cast<int32_t>(r.data)); return;
    case DELIVER_VIEW_SET_TEMPERATURE: m_rows[7]->SetFloatValue(WordFloat(r.data)); return;
    case DELIVER_VIEW_REAL_TEMPERATURE: m_rows[8]->SetFloatValue(WordFloat(r.data)); return;
    default: return;
  }
}
