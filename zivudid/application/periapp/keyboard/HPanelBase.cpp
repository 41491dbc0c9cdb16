/*
 * Turns the panel's input records into posted key, encoder and slider inputs, and answers mails
 * about the panel's state. The constructor obtains the answer lengths first and sizes one buffer
 * per answer from them. PollDevice then takes records off the protocol port's queue, fills those
 * buffers and gathers encoder and slider moves in builders, which post them in fewer inputs.
 * OnMail works on the same buffers and passes light and level commands to the protocol port. A
 * slider input carries a handle instead of positions, and SliderPositionsOf leads from it to the
 * array.
 */
#include "zivudid/application/periapp/keyboard/HPanelBase.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "src/kernel/HPowerIds.h"
#include "pal/HMonotonicClock.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "src/kernel/HInputMails.h"

namespace {
constexpr uint16_t kLogSliders = 7;
constexpr uint16_t kLogLight = 8;
constexpr int32_t kMailModifiers = 546;
constexpr int32_t kMailLightsOff = PANEL_MAIL_LIGHTS_OFF;
constexpr int32_t kMailPublishSliders = 16384;
constexpr int32_t kMailDepthDown = PANEL_MAIL_DEPTH_DOWN;
constexpr int32_t kMailDepthUp = PANEL_MAIL_DEPTH_UP;
constexpr int32_t kMailPanelSwitch = 23625;
constexpr int32_t kMailAnswer0 = 562;
constexpr int16_t kDepthKnobKey = 4098;
constexpr int32_t kAllLights = 255;
constexpr int32_t kAnyLightSender = -20;

// Cut to 32 bits, the count wraps after about 49.7 days.
uint32_t NowMs() { return static_cast<uint32_t>(HOperationSystem::GetMonotonicClock().NowMs()); }

// Slider position arrays by handle; a handle never names another array.
constexpr int32_t kFirstHandle = 0x5C000001;
std::atomic<int32_t> g_nextHandle{kFirstHandle};
constexpr size_t kHandleSlots = 16;
std::array<std::atomic<const uint8_t*>, kHandleSlots> g_positions{};

HKeyAppLink* g_currentLink = nullptr;

// The logger's record of a light: the key and the value.
struct LightLog {
  int32_t code;
  int32_t value;
};
}  // namespace

const uint8_t* SliderPositionsOf(int32_t handle) {
  // Subtracted in 64 bits, so that a large negative handle cannot overflow. Handles below the
  // first or not yet given out yield null; handle 0, for example, gives a negative slot.
  const int64_t slot = static_cast<int64_t>(handle) - kFirstHandle;
  if (slot < 0 || slot >= g_nextHandle.load() - kFirstHandle) return nullptr;
  return g_positions[static_cast<size_t>(slot) % kHandleSlots].load();
}

// ---------------------------------------------------------------- builders

void HEncoderBuilder::Add(uint8_t index, uint8_t value) {
  // The byte is a signed step: 0xFF counts as -1, so 1, 1 and 0xFF add up to 1. An index beyond
  // the configured encoders is ignored.
  if (index < m_sums.size()) m_sums[index] += static_cast<int8_t>(value);
}

bool HEncoderBuilder::IsDue() { return NowMs() - PreviousReportTime() > kPaceMs; }

void HEncoderBuilder::Flush() {
  for (size_t i = 0; i < m_sums.size(); ++i) {
    // Steps that cancel out, such as 1 and -1, leave zero and post nothing.
    if (m_sums[i] == 0) continue;
    const int32_t sum = m_sums[i];
    m_sums[i] = 0;
    PostKeyInput(PANEL_EVENT_ENCODER, sum, static_cast<int16_t>(PANEL_KEY_FIRST_ENCODER + i), 0);
  }
}

HStcBuilder::HStcBuilder(int32_t count)
    : HCumulativeInputBuilder(2), m_positions(static_cast<size_t>(count)), m_handle(g_nextHandle.fetch_add(1)) {
  // Publishes the address of the vector's storage, so m_positions must keep its size for the
  // builder's lifetime.
  g_positions[static_cast<size_t>(m_handle - kFirstHandle) % kHandleSlots].store(m_positions.data());
}

// Emptying the slot keeps the handle from leading to the freed array; an input still queued with
// it then resolves to null.
HStcBuilder::~HStcBuilder() {
  g_positions[static_cast<size_t>(m_handle - kFirstHandle) % kHandleSlots].store(nullptr);
}

void HStcBuilder::Add(uint8_t index, uint8_t value) {
  if (index >= m_positions.size()) return;
  // Unlike SetAll, a single move marks the array dirty even when the position is unchanged.
  m_positions[index] = value;
  m_dirty = true;
}

bool HStcBuilder::IsDue() { return NowMs() - PreviousReportTime() > kPaceMs; }

void HStcBuilder::Flush() {
  // However many sliders moved since the last flush, one input is enough, because its handle gives
  // access to the whole array.
  if (!m_dirty) return;
  m_dirty = false;
  Post();
}

void HStcBuilder::SetAll(const uint8_t* positions, size_t count) {
  if (!positions) return;
  // A frame shorter than the array changes only the leading positions; with a count of zero the
  // comparison below succeeds and nothing happens.
  const size_t n = std::min(count, m_positions.size());
  // A frame that repeats the positions moved no slider: it is no input.
  if (std::equal(positions, positions + n, m_positions.begin())) return;
  std::copy_n(positions, n, m_positions.begin());
  m_dirty = true;
}

// Posts whether or not anything moved, for a caller that wants the current positions announced.
void HStcBuilder::Publish(HObject& sender) {
  sender.SendMail(OPERATION_LOGGER_ID, UI_MAIL_LOG_INPUT, kLogSliders, -1);
  Post();
}

// The receiver sees the array as it is when it looks, not as it was when the input was posted.
void HStcBuilder::Post() { PostKeyInput(PANEL_EVENT_SLIDERS, m_handle, 0, 0); }

// ---------------------------------------------------------------- link

HKeyAppLink::HKeyAppLink(HKeyAppInterface* app, HKeyHalInterface* hal) : m_app(app), m_hal(hal) {
  // The hardware is opened before its port is handed to the protocol side. The link built last
  // becomes the current one.
  m_hal->Open();
  m_app->Attach(m_hal->GetPort());
  g_currentLink = this;
}

HKeyAppLink::~HKeyAppLink() {
  // Only the current link clears the pointer, so destroying an older one leaves its successor in
  // place.
  if (g_currentLink == this) g_currentLink = nullptr;
  m_hal->Close();
}

HKeyAppLink* HKeyAppLink::Current() { return g_currentLink; }

// ---------------------------------------------------------------- panel

HPanelBase::HPanelBase(HObject* parent, HKeyHalInterface* hal, HKeyAppInterface* app, const HPanelConfig* config)
    : HObject(parent, PANEL_OBJECT_ID), HAbstractPanel(nullptr, nullptr), m_hal(hal), m_app(app), m_config(config) {
  if (m_app && m_hal) {
    // The link needs both objects and keeps plain pointers to them; the panel does not own either.
    m_link = std::make_unique<HKeyAppLink>(m_app, m_hal);
    m_app->SetUserMode(1);
  }
  if (m_config && m_config->sliderCount > 0) m_sliders = std::make_unique<HStcBuilder>(m_config->sliderCount);
  if (m_config && m_config->encoderCount > 0) m_encoders = std::make_unique<HEncoderBuilder>(m_config->encoderCount);
  SubscribeMail(UI_MAIL_OFF_STATES, kAnyLightSender);
  // Without a protocol port the answer buffers stay empty, and AnswerMail then leaves every result
  // at 0.
  if (!m_app) return;
  // Called with no output buffer and no waiting: what counts here is the length each call may
  // write to its area. The buffers can only be sized after all four calls, and a negative length
  // is taken as zero.
  m_app->RequestAnswer3(nullptr, &m_areas[kAnswer3].length, 0);
  m_app->RequestAnswer2(nullptr, &m_areas[kAnswer2].length, 0);
  m_app->RequestSliders(nullptr, &m_areas[kSliderArea].length, 0);
  m_app->RequestAnswer0(nullptr, &m_areas[kAnswer0].length, 0);
  m_app->OnPanelStart();
  for (HAnswerArea& area : m_areas) {
    area.buffer.assign(static_cast<size_t>(std::max(area.length, 0)), 0);
    area.valid = false;
  }
}

HPanelBase::~HPanelBase() {
  UnsubscribeMail(UI_MAIL_OFF_STATES, kAnyLightSender);
  // Destroying the link closes the key hardware, so the hardware object must still exist here.
  m_link.reset();
}

void HPanelBase::InstallLogicalPanel(HLogicalPanel* logical) {
  SetLogicalPanel(logical);
  if (!m_config) return;
  // The table is handed over only when it has entries, and in that case logical must not be null.
  if (!m_config->pairTable.empty())
    logical->SetRemapTable(static_cast<int32_t>(m_config->pairTable.size()), m_config->pairTable.data());
}

void HPanelBase::SetKeyLight(int32_t code, int32_t value) {
  if (m_app) {
    // Code 255 stands for all lights and is sent as index 0. Any other code is translated back to
    // its scan code; one without a scan code changes no light but is still logged.
    if (code == kAllLights) {
      m_app->SetLed(0, value);
    } else if (m_config) {
      const int32_t scan = m_config->ScanOf(code);
      if (scan >= 0) m_app->SetLed(scan, value);
    }
  }
  // The log record lives on the stack and is mailed by address, so the address is good only until
  // this method returns.
  LightLog log{code, value};
  SendMail(OPERATION_LOGGER_ID, UI_MAIL_LOG_INPUT, kLogLight, reinterpret_cast<intptr_t>(&log));
}

// Handles one queued record per call, plus the run that Batch takes with it. True means a record
// was taken, even if it was filtered out or had no key; false means there was none or there is no
// port.
bool HPanelBase::PollDevice() {
  DrainInputs();
  if (!m_app) return false;
  KeyBoard_Common_Input record;
  if (!m_app->GetInputQueue().Pop(record)) return false;
  switch (record.tag) {
    case KEY_TAG_ACK3:
    case KEY_TAG_ACK2: {
      HAnswerArea& area = m_areas[record.tag == KEY_TAG_ACK3 ? kAnswer3 : kAnswer2];
      // Limited by both sides: the record may hold fewer bytes than the answer, or more.
      const size_t n = std::min(area.buffer.size(), sizeof record.values);
      std::memcpy(area.buffer.data(), record.values, n);
      area.valid = true;
      break;
    }
    case KEY_TAG_KEY: {
      const int32_t scan = record.values[0];
      // A key is dropped when the filter claims it, when there is no configuration, or when its
      // scan code maps to no key.
      if (FilterKey(scan, m_config ? m_config->filterMode : 0) || !m_config) break;
      const int32_t key = m_config->KeyOf(scan);
      if (key >= 0) PostKeyInput(PANEL_EVENT_KEY, 0, static_cast<int16_t>(key), 0);
      break;
    }
    case KEY_TAG_ENCODER:
      if (m_encoders) Batch(record, *m_encoders);
      break;
    case KEY_TAG_SLIDER: {
      if (m_sliders) Batch(record, *m_sliders);
      HAnswerArea& block = m_areas[kSliderArea];
      const int32_t index = record.values[0];
      if (index >= 0 && index < static_cast<int32_t>(block.buffer.size()))
        block.buffer[static_cast<size_t>(index)] = static_cast<uint8_t>(record.values[1]);
      block.valid = true;
      break;
    }
    case KEY_TAG_SLIDERS: {
      HAnswerArea& block = m_areas[kSliderArea];
      uint8_t bytes[PANEL_SLIDERS] = {};
      // The eight positions are packed in the record's values, so they are unpacked into bytes
      // before use.
      for (int32_t i = 0; i < PANEL_SLIDERS; ++i) bytes[i] = RecordByte(record, i);
      std::copy_n(bytes, std::min(block.buffer.size(), sizeof bytes), block.buffer.begin());
      if (m_sliders) {
        m_sliders->SetAll(bytes, sizeof bytes);
        // Posts only if SetAll found a difference, so a frame repeating known positions updates
        // the block without making an input.
        m_sliders->Flush();
      }
      block.valid = true;
      break;
    }
    default:
      break;
  }
  return true;
}

// Merges the run of records with the same tag at the head of the queue. With encoder, encoder, key
// waiting, the first is already popped, the second is added to it, and the key ends the run.
void HPanelBase::Batch(const KeyBoard_Common_Input& first, HCumulativeInputBuilder& builder) {
  builder.Add(static_cast<uint8_t>(first.values[0]), static_cast<uint8_t>(first.values[1]));
  MarkReportStamp();
  RememberReportTime();
  HQueue<KeyBoard_Common_Input>& queue = m_app->GetInputQueue();
  // The count is taken once, so records arriving meanwhile cannot keep the loop going without end.
  for (int32_t left = queue.Count(); left > 0; --left) {
    KeyBoard_Common_Input next;
    if (!queue.Pop(next)) break;
    if (next.tag != first.tag) {
      // Put back at the front, so the next poll handles it and the order of inputs is kept.
      queue.PushFront(next);
      builder.Flush();
      MarkReportStamp();
      RememberReportTime();
      return;
    }
    builder.Add(static_cast<uint8_t>(next.values[0]), static_cast<uint8_t>(next.values[1]));
    // A long run is posted in portions as the pace time passes, so a knob turned steadily shows
    // its effect before the run ends.
    if (builder.IsDue()) {
      builder.Flush();
      MarkReportStamp();
      RememberReportTime();
    }
  }
  // Posts what the last portion left over; with nothing gathered it does nothing.
  builder.Flush();
}

void HPanelBase::ResyncSliders() {
  ApplyPresets();
  if (!m_app) return;
  // Queued records describe the state before the resync, so they are dropped before the new
  // request goes out.
  m_app->ClearQueues();
  HAnswerArea& block = m_areas[kSliderArea];
  // While the block is invalid, the next slider mail makes its request with mode 1 instead of 0.
  block.valid = false;
  m_app->RequestSliders(block.buffer.data(), &block.length, 0);
}

void HPanelBase::LatchSliders(const uint8_t* positions) {
  HAnswerArea& block = m_areas[kSliderArea];
  // Stores the positions for later mails without posting an input. The caller must supply as many
  // bytes as are copied, at most 8.
  std::copy_n(positions, std::min<size_t>(block.buffer.size(), PANEL_SLIDERS), block.buffer.begin());
  block.valid = true;
}

bool HPanelBase::AnswerMail(int32_t index, HMessage& record) {
  HAnswerArea& area = m_areas[index];
  // The mail carries only the address, so the sender's buffer must have room for the area's whole
  // buffer. The result becomes 1 only once the bytes have been copied.
  auto* out = reinterpret_cast<uint8_t*>(record.data);
  record.result = 0;
  if (!out || area.buffer.empty() || !m_app) return true;
  // The requests get a copy, so the length stored in the area stays as it was.
  int32_t length = area.length;
  switch (index) {
    // An answer is asked for until one arrives: the first successful mail marks the area valid,
    // and later ones are served from the buffer without asking the panel.
    case kAnswer0: if (!area.valid) area.valid = m_app->RequestAnswer0(area.buffer.data(), &length, 1); break;
    case kAnswer3: if (!area.valid) area.valid = m_app->RequestAnswer3(area.buffer.data(), &length, 1); break;
    case kAnswer2: if (!area.valid) area.valid = m_app->RequestAnswer2(area.buffer.data(), &length, 1); break;
    default:
      // The slider block is requested on every mail, and the mail is answered with what the buffer
      // holds afterwards.
      m_app->RequestSliders(area.buffer.data(), &length, area.valid ? 0 : 1);
      std::memcpy(out, area.buffer.data(), area.buffer.size());
      record.result = 1;
      return true;
  }
  if (!area.valid) return true;
  std::memcpy(out, area.buffer.data(), area.buffer.size());
  record.result = 1;
  return true;
}

void HPanelBase::OnMail(HMessage& record) {
  switch (record.mailId) {
    case PANEL_MAIL_PUMP:
      PumpInput();
      return;
    case kMailModifiers:
      record.result = m_modifiers;
      return;
    case kMailLightsOff:
      SetKeyLight(kAllLights, 0);
      return;
    case kMailPublishSliders:
      if (m_sliders) {
        // The block may be newer than the builder's array, so it is copied over before the
        // positions are announced.
        const std::vector<uint8_t>& block = m_areas[kSliderArea].buffer;
        m_sliders->SetAll(block.data(), block.size());
        m_sliders->Publish(*this);
      }
      return;
    case kMailDepthDown:
    case kMailDepthUp:
      PostKeyInput(PANEL_EVENT_ENCODER, record.mailId == kMailDepthDown ? 255 : 1, kDepthKnobKey, 0);
      return;
    case PANEL_MAIL_LEVEL:
      if (m_app) m_app->SetPanelLevel(static_cast<int32_t>(record.data));
      return;
    case kMailPanelSwitch:
      if (m_app) m_app->SetPanelSwitch(0, 1);
      return;
    case kMailAnswer0: AnswerMail(kAnswer0, record); return;
    case PANEL_MAIL_ANSWER_3: AnswerMail(kAnswer3, record); return;
    case PANEL_MAIL_ANSWER_2: AnswerMail(kAnswer2, record); return;
    case PANEL_MAIL_SLIDER_BLOCK: AnswerMail(kSliderArea, record); return;
    case PANEL_MAIL_RESYNC:
      ResyncSliders();
      return;
    case PANEL_MAIL_STARTED:
      // The one handled mail that also goes on to HObject; the cases above end here.
      if (m_app) m_app->OnPanelStart();
      HObject::OnMail(record);
      return;
    default:
      HObject::OnMail(record);
  }
}
