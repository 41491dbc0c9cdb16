/*
 * Talks to a key panel over a byte channel: it turns received bytes into input records and sends
 * lights, switches and queries as short command frames. Incoming data moves from the channel's
 * ring to m_bytes, then through ParseFrames to m_records, and DecodeFrames sorts it into m_input,
 * m_replies or mails to other objects. A timer thread repeats the enable command until the panel
 * answers or the attempts run out; it shares m_attempts and m_retryRunning with the mail handling.
 * The light methods also remember states, so that RefreshKeyLeds can send them again.
 */
#include "zivudid/application/periapp/keyboard/HKeyApp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/kernel/HPowerIds.h"
#include "pal/HLog.h"
#include "pal/HMonotonicClock.h"
#include "pal/HTask.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {
constexpr int32_t kBoardReportMail = BOARD_MAIL_REPORT;
constexpr uint16_t kBoardReportParam = 166;
constexpr int32_t kAnswerWaitMs = 500;
constexpr int32_t kWaitStepMs = 100;
constexpr int32_t kTextLightPauseMs = 20;
constexpr int32_t kPanelKeyWake = 0xD6;
constexpr int32_t kWakeKeyId = 175;
constexpr int32_t kAnySender = -20;

// The position is the colour index SetTrackballLed takes, and the text becomes part of a layout
// name such as MOUSE_LED_B_WHITE_R_0, so order and spelling must both stay in step with their
// users.
const char* const kTrackballColours[6] = {"WHITE", "BLUE", "GREEN", "PINK", "PURPLE", "GODEN"};

// Only the low 8 bits of the layout value are kept: 300 would become 44.
uint8_t LayoutByte(const std::string& name) {
  return static_cast<uint8_t>(HLayoutInfoFile::Instance().GetValue(name.c_str()));
}

// The text light commands' lights: which byte and which field.
struct TextLight {
  int32_t index;
  int32_t byte;   // 0 LED0, 1 LED1, 2 LED2
  int32_t shift;
  bool twoBits;
};
// The fields of one byte do not overlap: in byte 2, light 249 has bits 0 and 1, light 57 bit 2 and
// light 184 bit 3.
constexpr TextLight kTextLights[] = {
    {57, 2, 2, false}, {184, 2, 3, false}, {249, 2, 0, true}, {178, 1, 2, true}, {215, 1, 4, true},
    {218, 1, 6, true}, {246, 0, 2, true},  {223, 0, 4, true}, {240, 0, 6, true},
};
}  // namespace

// The enable retry: a thread that sleeps on the process clock and runs the
// step every period until the step gives up or the timer is stopped.
class HPanelRetryTimer : public HOperationSystem::HTask {
 public:
  HPanelRetryTimer(uint32_t periodMs, std::function<bool()> step) : m_period(periodMs), m_step(std::move(step)) {}
  // The thread uses m_period and m_step, so it has to end before they are destroyed.
  ~HPanelRetryTimer() override { Terminate(); }
  int32_t Run() override {
    while (!IsStopRequested()) {
      // Sleeping comes first, so the first step runs one period after Resume; whoever starts the
      // timer sends the first enable itself.
      if (HOperationSystem::GetMonotonicClock().SleepMs(static_cast<int32_t>(m_period)) != 0) break;
      // The stop request is looked at again because it may have come during the sleep, and the
      // step should not run once more then.
      if (IsStopRequested() || !m_step()) break;
    }
    return 0;
  }

 private:
  uint32_t m_period;
  std::function<bool()> m_step;
};

// ---------------------------------------------------------------- protocol port

HKeyAppInterface::HKeyAppInterface(HObject* parent, int32_t objectId, HKeyHalInterface* hal)
    : HProtocolPort(parent, objectId), m_hal(hal) {}

HKeyAppInterface::~HKeyAppInterface() = default;

void HKeyAppInterface::ReceiveBytes() {
  if (m_hal) m_hal->BeforeRead();
  if (HGeneralPort* channel = GetChannel()) {
    // Room is tested before the pop, so a byte that does not fit stays in the channel's ring for
    // the next call instead of being lost.
    uint8_t b;
    while (!m_bytes.IsFull() && channel->ReceiveRing().Pop(b)) m_bytes.Push(b);
  }
  if (m_hal) m_hal->AfterRead();
}

void HKeyAppInterface::SetUserMode(int32_t flag) {
  // OnMail reads this flag to choose who does the work: Service when it is set, else Process
  // followed by the panel interrupt.
  m_userMode = flag;
  if (flag) AddUser(PANEL_OBJECT_ID, PANEL_MAIL_PUMP);
  InstallInterrupt(PANEL_INPUT_LINE, 0, PANEL_OBJECT_ID, PANEL_MAIL_PUMP, 0, 0);
}

void HKeyAppInterface::ClearQueues() {
  if (HGeneralPort* channel = GetChannel()) channel->ReceiveRing().Clear();
  m_bytes.Clear();
  m_records.Clear();
  m_input.Clear();
}

// Looks at least once, even with a timeout of 0, and leaves out untouched when time runs out. With
// 500 ms and steps of 100 ms it looks at about 0, 100 and so on up to 500. Only the first record
// with the tag is taken; a second one goes back into m_input with the others.
bool HKeyAppInterface::WaitForReply(uint32_t tag, void* out, int32_t count, int32_t timeoutMs) {
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  const int64_t start = clock.NowMs();
  std::vector<KeyBoard_Common_Input> others;
  for (;;) {
    Process();
    // Key records that came first stay where they are, in their order.
    bool found = false;
    KeyBoard_Common_Input record;
    others.clear();
    while (m_input.Pop(record)) {
      if (!found && record.tag == tag) {
        found = true;
        if (out) std::memcpy(out, record.values, static_cast<size_t>(std::clamp(count, 0, 32)));
      } else {
        others.push_back(record);
      }
    }
    for (const KeyBoard_Common_Input& r : others) m_input.Push(r);
    if (found) return true;
    if (clock.NowMs() - start >= timeoutMs) return false;
    clock.SleepMs(kWaitStepMs);
  }
}

// ---------------------------------------------------------------- panel board

HKT30KeyApp::HKT30KeyApp(HObject* parent, int32_t objectId, HKeyHalInterface* hal, const HKeyAppOptions& options)
    : HKeyAppInterface(parent, objectId, hal), m_options(options) {
  // Levels 0 to 3 and colours 0 to 5 are read once here; the range checks in SetTrackballLed and
  // SetKeyLedBrightness match these loops.
  for (int level = 0; level < 4; ++level) {
    const std::string digit = std::to_string(level);
    m_brightness[level][0] = LayoutByte("KEY_LED_SING_B_" + digit);
    m_brightness[level][1] = LayoutByte("KEY_LED_DUAL_B_" + digit);
    m_brightness[level][2] = LayoutByte("KEY_LED_DUAL_N_" + digit);
    for (int colour = 0; colour < 6; ++colour) {
      const std::string head = std::string("MOUSE_LED_B_") + kTrackballColours[colour];
      m_trackball[colour][level][0] = LayoutByte(head + "_R_" + digit);
      m_trackball[colour][level][1] = LayoutByte(head + "_G_" + digit);
      m_trackball[colour][level][2] = LayoutByte(head + "_B_" + digit);
    }
  }
  SendEnable();
  // Zeroed before the timer starts, as its thread counts in the same variable.
  m_attempts.store(0);
  StartRetry();
  // The answer to this first enable only ends the retry; after a re-enable mail it also asks the
  // panel object to reconfigure.
  m_reconfigure = false;
  SubscribeMail(KEY_APP_MAIL_REENABLE, kAnySender);
  if (m_options.textLights) {
    // In a two-bit field 10 is off, so 0xAA is four lights off. 0x02 is light 249 off, with the
    // one-bit lights 57 and 184 at 0.
    m_textLights[0] = 0xAA;
    m_textLights[1] = 0xAA;
    m_textLights[2] = 0x02;
    Send({'O', 'N', 'N'});
  }
}

HKT30KeyApp::~HKT30KeyApp() {
  UnsubscribeMail(KEY_APP_MAIL_REENABLE, kAnySender);
  // The timer's step calls into this object, so its thread must be gone before the members are.
  StopRetry();
  RemoveInterrupt(PANEL_INPUT_LINE);
}

void HKT30KeyApp::OnMail(HMessage& record) {
  switch (record.mailId) {
    case KEY_APP_MAIL_DATA:
      if (m_userMode) {
        Service();
      } else {
        Process();
        RaiseInterrupt(PANEL_INPUT_LINE);
      }
      return;
    case KEY_APP_MAIL_REENABLE:
      if (record.data != 0) return;
      // A retry that is still running is kept; zeroing m_attempts below gives it the full number
      // of tries again.
      if (!m_retryRunning.load()) StartRetry();
      SendEnable();
      m_attempts.store(0);
      m_reconfigure = true;
      return;
    default:
      HObject::OnMail(record);
  }
}

bool HKT30KeyApp::Send(std::initializer_list<uint8_t> bytes) {
  return m_hal && m_hal->Write(bytes.begin(), static_cast<int32_t>(bytes.size()));
}

// The fourth byte equals the number of bytes after the fifth: 1 here, 3 in the trackball frame, 4
// in the key light frames. DecodeFrames takes a frame of type 0x09, subtype 0x07 as the sign to
// stop repeating this.
bool HKT30KeyApp::SendEnable() { return Send({0xAA, 0x09, 0x06, 0x01, 0x00, 0x01}); }

void HKT30KeyApp::StartRetry() {
  // The old thread is ended first, so that two timers do not count in m_attempts together.
  m_retry.reset();
  m_retry = std::make_unique<HPanelRetryTimer>(kRetryPeriodMs, [this] { return EnableRetry(); });
  // Set before Resume, so that the new thread cannot clear the flag before it is set.
  m_retryRunning.store(true);
  m_retry->Resume();
}

void HKT30KeyApp::StopRetry() {
  // Cleared before the join: a step that reaches the limit just then finds false and logs no
  // error. The join also means this must not be called from the retry thread.
  m_retryRunning.store(false);
  m_retry.reset();
}

int32_t HKT30KeyApp::WaitForRetryEnd(int32_t ticks) { return m_retry ? m_retry->Wait(ticks) : 0; }

// Counts 0 to kRetryLimit - 1 each send an enable; the next call sends nothing, resets the count
// and returns false, which ends the timer's loop.
bool HKT30KeyApp::EnableRetry() {
  const int32_t before = m_attempts.fetch_add(1);
  if (before >= kRetryLimit) {
    m_attempts.store(0);
    if (m_retryRunning.exchange(false)) HLogLine(HLogLevel::Warning, "1 min cycle W_En Error,Stop!!!\n");
    return false;
  }
  SendEnable();
  HLOG_DEBUG("W_En Count:%d\n", before + 1);
  return true;
}

// Takes everything out of m_bytes into one flat buffer and walks it frame by frame; resume is
// counted from the current offset. If 10 bytes hold a whole frame of 6 and the start of another,
// one record is pushed and the last 4 bytes go back.
bool HKT30KeyApp::ParseFrames() {
  const int32_t n = m_bytes.Count();
  std::vector<uint8_t> buffer(static_cast<size_t>(n));
  for (uint8_t& b : buffer) m_bytes.Pop(b);
  int32_t offset = 0;
  while (offset < n) {
    PortAppDataType frame;
    int32_t resume = 0;
    switch (ParsePanelFrame(buffer.data() + offset, n - offset, frame, resume)) {
      case PANEL_PARSE_FRAME:
        if (m_records.IsFull()) return false;
        m_records.Push(frame);
        offset += resume;
        break;
      case PANEL_PARSE_BAD_COMMAND:
      case PANEL_PARSE_BAD_SUBCOMMAND:
      case PANEL_PARSE_BAD_LENGTH:
        // A rejected frame leaves no record, and the search goes on behind it.
        offset += resume;
        break;
      case PANEL_PARSE_INCOMPLETE:
        if (m_records.IsFull()) return false;
        // The frame's first bytes wait for the rest.
        for (int32_t i = offset; i < n; ++i) m_bytes.Push(buffer[static_cast<size_t>(i)]);
        return true;
      default:
        return false;
    }
  }
  return true;
}

void HKT30KeyApp::DecodeFrames() {
  while (!m_bytes.IsEmpty() && !m_records.IsFull()) {
    const int32_t before = m_bytes.Count();
    // Progress is measured by the byte count: in the case of 10 bytes above, 4 remain and the loop
    // runs again; that pass leaves 4 of 4 and ends it.
    ParseFrames();
    // A frame still incomplete leaves its bytes: nothing more to do now.
    if (m_bytes.Count() >= before) break;
  }
  PortAppDataType frame;
  // Room in m_input is tested before the pop, so a frame without room waits in m_records.
  while (!m_input.IsFull() && m_records.Pop(frame)) {
    KeyBoard_Common_Input record;
    const uint8_t* p = frame.data;
    switch (frame.type) {
      case 0x01:
        if (frame.subType != 0x01) break;
        // One frame can carry several keys, and zero bytes are skipped. Data 00 D6 12 posts the
        // wake event and pushes two records, D6 and 12.
        for (int32_t i = 0; i < frame.length; ++i) {
          if (p[i] == 0) continue;
          if (p[i] == kPanelKeyWake) PostInputEvent(INPUT_FUNCTION, 0, kWakeKeyId, 0);
          m_input.Push({KEY_TAG_KEY, 1, {p[i]}});
        }
        break;
      case 0x03:
        if (frame.subType == 0x01) m_input.Push({KEY_TAG_ENCODER, 2, {p[0], p[1]}});
        break;
      case 0x04:
        if (frame.subType == 0x04) {
          record = {KEY_TAG_SLIDERS, PANEL_SLIDERS, {}};
          for (int32_t i = 0; i < PANEL_SLIDERS; ++i) SetRecordByte(record, i, p[i]);
          m_input.Push(record);
        } else if (frame.subType == 0x01) {
          m_input.Push({KEY_TAG_SLIDER, 2, {p[0], p[1]}});
        }
        break;
      case 0x06:
        // Without its own case this type would land in default and be kept as a reply.
        break;
      case 0x07:
        if (frame.subType != 0x04) break;
        record = {KEY_TAG_ACK2, 5, {}};
        for (int32_t i = 0; i < 5; ++i) SetRecordByte(record, i, p[i]);
        m_input.Push(record);
        break;
      case 0x09:
        if (frame.subType == 0x04) {
          m_input.Push({KEY_TAG_ACK3, 1, {p[0]}});
        } else if (frame.subType == 0x07) {
          // Called on the receiving side, so the join inside StopRetry waits for another thread.
          if (m_retryRunning.load()) StopRetry();
          if (m_reconfigure) SendMail(PANEL_OBJECT_ID, PANEL_MAIL_RECONFIGURE, 0, 0);
        }
        break;
      case 0x0E:
        SendMail(BOARD_MONITOR_ID, kBoardReportMail, kBoardReportParam, reinterpret_cast<intptr_t>(frame.data));
        break;
      default:
        // The newest reply comes first.
        m_replies.PushFront(frame);
        break;
    }
  }
}

// With takeFirst the newest reply is taken whatever its type, without a call to Process. Otherwise
// inOut's type and subtype are the search key, and it is overwritten only on a match; the other
// replies go back in their order.
bool HKT30KeyApp::FindReply(int32_t, bool takeFirst, PortAppDataType& inOut) {
  if (takeFirst) return m_replies.Pop(inOut);
  Process();
  if (m_replies.IsEmpty()) return false;
  std::vector<PortAppDataType> kept;
  bool found = false;
  PortAppDataType reply;
  while (m_replies.Pop(reply)) {
    if (!found && reply.type == inOut.type && reply.subType == inOut.subType) {
      inOut = reply;
      found = true;
    } else {
      kept.push_back(reply);
    }
  }
  for (const PortAppDataType& r : kept) m_replies.Push(r);
  return found;
}

// Neither this nor RequestAnswer2 sends anything or fills the buffer: this one reports 0 bytes and
// true, the other 5 bytes and false.
bool HKT30KeyApp::RequestAnswer0(uint8_t*, int32_t* outCount, int32_t) {
  if (outCount) *outCount = 0;
  return true;
}

bool HKT30KeyApp::RequestAnswer2(uint8_t*, int32_t* outCount, int32_t) {
  if (outCount) *outCount = 5;
  return false;
}

bool HKT30KeyApp::RequestAnswer3(uint8_t* out, int32_t* outCount, int32_t wait) {
  if (outCount) *outCount = 1;
  const bool written = Send({0xAA, 0x09, 0x02, 0x00, 0x00});
  // Blocks the caller for about half a second at most; without wait, the answer turns up later in
  // m_input under KEY_TAG_ACK3.
  if (written && wait) return WaitForReply(KEY_TAG_ACK3, out, 1, kAnswerWaitMs);
  return written;
}

bool HKT30KeyApp::RequestSliders(uint8_t* out, int32_t* outCount, int32_t mode) {
  if (outCount) *outCount = PANEL_SLIDERS;
  // In other modes out is not filled; slider frames that arrive are decoded into m_input.
  if (mode != 1) return Send({0xAA, 0x04, 0x02, 0x00, 0x00});
  if (!out) return true;
  if (m_options.touchScreen)
    std::memcpy(out, "22222222", PANEL_SLIDERS);
  else if (m_hal)
    m_hal->ReadSliderState(out, 0, 0);
  return true;
}

bool HKT30KeyApp::SetPanelSwitch(int32_t code, int32_t on) {
  // On is sent as 1 and off as 3, not as 0.
  return Send({0xAA, 0x0B, static_cast<uint8_t>(on ? 1 : 3), 0x01, 0x00, static_cast<uint8_t>(code)});
}

bool HKT30KeyApp::SetTrackballLed(int32_t colour, int32_t level) {
  if (colour < 0 || colour >= 6 || level < 0 || level >= 4) return false;
  const uint8_t* rgb = m_trackball[colour][level];
  return Send({0xAA, 0x0A, 0x03, 0x03, 0x00, rgb[0], rgb[1], rgb[2]});
}

bool HKT30KeyApp::SetKeyLedBrightness(int32_t level) {
  if (level < 0 || level >= 4) return false;
  const uint8_t* b = m_brightness[level];
  return Send({0xAA, 0x0C, 0x03, 0x04, 0x00, 0x00, b[0], b[1], b[2]});
}

bool HKT30KeyApp::SetPanelLevel(int32_t value) {
  const auto v = static_cast<uint8_t>(value);
  return Send({0xAA, 0x0D, 0x03, v, 0x00, v});
}

bool HKT30KeyApp::SetLedMode(int32_t a, int32_t b, int32_t c) {
  // Each argument is one bit, so SetLedMode(1, 1, 0) sends 3.
  const auto mode = static_cast<uint8_t>((a ? 1 : 0) | (b ? 2 : 0) | (c ? 4 : 0));
  return Send({0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x01, 0x00, mode});
}

bool HKT30KeyApp::SetKeyLed(int32_t index, int32_t b, int32_t c) {
  if (index >= 0 && index < kLights) {
    // The remembered state is 1 for c alone, 2 for neither and 0 for b alone; with both set it
    // stays as it was. SetKeyLed(5, 0, 1) stores 1 and sends flags 2.
    if (b == 0)
      m_lightState[index] = c ? 1 : 2;
    else if (c == 0)
      m_lightState[index] = 0;
  }
  if (m_options.textLights) return SetKeyLedText(index, c);
  const auto flags = static_cast<uint8_t>((b ? 1 : 0) + (c ? 2 : 0));
  return Send({0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x00, static_cast<uint8_t>(index), flags});
}

// Sends the byte's name, such as LED2, and after a pause the whole byte, so the other lights in it
// must be carried along from m_textLights. An index outside the table sends nothing and still
// returns true.
bool HKT30KeyApp::SetKeyLedText(int32_t index, int32_t c) {
  for (const TextLight& light : kTextLights) {
    if (light.index != index) continue;
    uint8_t& byte = m_textLights[light.byte];
    const char name[4] = {'L', 'E', 'D', static_cast<char>('0' + light.byte)};
    if (m_hal) m_hal->Write(reinterpret_cast<const uint8_t*>(name), 4);
    if (light.twoBits) {
      // On is 01 and off is 10: light 249 switched on turns 0x02 into 0x01.
      byte = static_cast<uint8_t>((byte & ~(3u << light.shift)) | ((c ? 1u : 2u) << light.shift));
    } else {
      byte = static_cast<uint8_t>((byte & ~(1u << light.shift)) | ((c ? 1u : 0u) << light.shift));
    }
    HOperationSystem::GetMonotonicClock().SleepMs(kTextLightPauseMs);
    if (m_hal) m_hal->Write(&byte, 1);
    break;
  }
  return true;
}

bool HKT30KeyApp::RefreshKeyLeds() {
  bool result = true;
  for (int32_t i = 0; i < kLights; ++i) {
    // Lights in state 0 are passed over. The flags repeat what SetKeyLed sent: 2 for state 1, 0
    // for state 2.
    if (m_lightState[i] != 1 && m_lightState[i] != 2) continue;
    const uint8_t flags = m_lightState[i] == 1 ? 2 : 0;
    result = Send({0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x00, static_cast<uint8_t>(i), flags});
  }
  return result;
}

// The low byte of value is on or off and the next byte the level: 0x0201 is on at level 2. For a
// single light the level only matters as zero or not; for index 0 it is the brightness. Level 0
// switches the LED mode to 0, whatever the index.
bool HKT30KeyApp::SetLed(int32_t index, int32_t value) {
  const auto on = static_cast<uint8_t>(value & 0xFF);
  const int32_t level = (value >> 8) & 0xFF;
  if (index != 0) {
    if (index < kLights) m_lightState[index] = on == 0 ? 1 : 0;
    if (level) return on ? SetKeyLed(index, 1, 0) : SetKeyLed(index, 0, 1);
  } else if (level) {
    // After a level of 0 the mode has to be switched back before the brightness is sent; the flag
    // saves that frame on later calls.
    if (m_ledsOff) {
      SetLedMode(1, 1, 0);
      m_ledsOff = false;
    }
    return SetKeyLedBrightness(level);
  }
  const bool r = SetLedMode(0, 0, 0);
  m_ledsOff = true;
  return r;
}
