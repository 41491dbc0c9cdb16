#include "zivudid/application/periapp/media/HVideoDispatch.h"

#include <iterator>

#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/application/periapp/video/HVideoPlayback.h"
#include "zivudid/application/preset/HPanelCfgPresetSpec.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"

namespace {

// The video player, made by the application's start-up.
constexpr int32_t kVideoPlayer = 376;
// The key assignment store's answer of every key's functions.
constexpr uint16_t kKeyFunctionsQuery = 24;
// The playback program's control that switches the input channel.
constexpr uint8_t kChannelControl = 9;
// The function tool bar at the screen's foot.
constexpr int32_t kFunctionToolBar = 23;

struct KeyEntry {
  uint8_t key;
  int32_t target;
};
constexpr KeyEntry kDvrKeys[] = {{1, 0},   {2, 1},   {11, 2},  {3, 4},   {4, 5},   {9, 6},
                                 {10, 7},  {12, 10}, {13, 11}, {14, 18}, {5, 33},  {6, 34},
                                 {7, 35},  {8, 36},  {15, 37}, {21, 254}, {22, 30}, {23, 31}};
constexpr KeyEntry kVcrKeys[] = {{1, 20750},  {2, 20749},  {11, 20755}, {3, 20747},  {4, 20751},  {16, 20752},
                                 {17, 20762}, {0, 20746},  {18, 20757}, {19, 20756}, {20, 20748}, {12, 20745}};

template <size_t N>
int32_t Lookup(const KeyEntry (&table)[N], uint8_t key, int32_t none) {
  for (const KeyEntry& e : table)
    if (e.key == key) return e.target;
  return none;
}

}  // namespace

int32_t DvrKeyCommand(uint8_t key) { return Lookup(kDvrKeys, key, -1); }
int32_t VcrKeyMail(uint8_t key) { return Lookup(kVcrKeys, key, 0); }

int32_t PlaybackKeyOf(uint8_t code) {
  static constexpr KeyEntry kKeys[] = {{116, 245}, {117, 246}, {118, 247}, {119, 248}, {123, 252}};
  return Lookup(kKeys, code, 0);
}

void HVideoDispatch::PlaybackKey(const uint8_t* data, int32_t target) {
  const int32_t key = data ? PlaybackKeyOf(data[1]) : 0;
  if (!key) return;
  const auto* keys =
      reinterpret_cast<const HPanelCfgPresetSpec*>(SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, kKeyFunctionsQuery, 0));
  if (!keys) return;
  for (const HPanelCfgPresetSpec::HPanelCfgSpec& e : keys->Entries())
    if (e.key == key && e.values.size() == 1 && e.values[0] == VIDEO_KEY_FUNC) SendMail(target, 20770, 0, 0);
}

void HVideoDispatch::StepChannel(HMessage& record) {
  if (record.param == 9) {
    record.result = m_channel;
    return;
  }
  if (record.param != 0 && record.param != 2) return;
  HVideoPlayback& playback = HVideoPlayback::Instance();
  if (!playback.IsRunning()) return;
  m_channel = static_cast<int16_t>((m_channel + 1) % 3);
  const uint8_t channel = static_cast<uint8_t>(m_channel);
  playback.SendCommand(kChannelControl, &channel, 1);
  PublishMail(644, 65, m_channel);
}

HVideoDispatch::HVideoDispatch(HObject* parent) : HObject(parent, kId) {
  for (const int32_t mail : {605, 604, 533, 645, 646}) SubscribeMail(mail, ANY_SENDER);
}

HVideoDispatch::~HVideoDispatch() {
  for (const int32_t mail : {605, 604, 533, 645, 646}) UnsubscribeMail(mail, ANY_SENDER);
}

int32_t HVideoDispatch::Recorder() {
  const int32_t device = AskPeriPresetWord(this, PERI_CURRENT_RECORDER);
  return device == 1 || device == 2 ? device : 0;
}

void HVideoDispatch::OnMail(HMessage& record) {
  const int32_t recorder = Recorder();
  const int32_t target = recorder == 1 ? Hdvr::kId : recorder == 2 ? HVcr::kId : kVideoPlayer;
  switch (record.mailId) {
    case 518:
      record.result = recorder == 0 ? 1 : SendMail(target, 518, record.param, record.data);
      if (record.result == 0)
        ShowMessageBoxUi(Translate("To Ensure the Reliability of System's Setup,Please quit recording first!"),
                         Translate("Warning"));
      return;
    case 533:
    case 20770: SendMail(target, 20770, record.param, record.data); return;
    case 604:
    case 621:
      if (recorder == 0) record.result = 1;
      else SendMail(target, recorder == 2 && record.mailId == 604 ? 20746 : record.mailId, record.param, record.data);
      return;
    case 605: {
      auto* packet = reinterpret_cast<uint8_t*>(record.data);
      if (!packet || recorder == 0) return;
      if (recorder == 1) {
        const int32_t command = DvrKeyCommand(packet[0]);
        if (command < 0) return;
        packet[0] = static_cast<uint8_t>(command);
        SendMail(target, 605, record.param, record.data);
      } else if (const int32_t mail = VcrKeyMail(packet[0])) {
        SendMail(target, mail, record.param, record.data);
      }
      return;
    }
    case 646: PlaybackKey(reinterpret_cast<const uint8_t*>(record.data), target); return;
    case VIDEO_MAIL_CHANNEL: StepChannel(record); return;
    case 645:
      if (const auto* data = reinterpret_cast<const uint8_t*>(record.data)) {
        m_channel = data[1];
        PublishMail(644, 65, m_channel);
      }
      return;
    default: HObject::OnMail(record); return;
  }
}

HVcr::HVcr(HObject* parent) : HObject(parent, kId) {
  for (const int32_t mail : {77, 3173}) SubscribeMail(mail, ANY_SENDER);
}

HVcr::~HVcr() {
  for (const int32_t mail : {77, 3173}) UnsubscribeMail(mail, ANY_SENDER);
}

void HVcr::Empty() {
  VCR_Msg dropped;
  while (m_queue.Pop(dropped)) {
  }
}

void HVcr::AskStatus() {
  m_busy = true;
  if (HVcrContext* c = HVcrContext::Instance()) c->Current().QueryStatus();
}

void HVcr::Queue(const HMessage& record) {
  // A full queue drops the command: the user pressed faster than the
  // recorder answers.
  VCR_Msg m;
  m.mail = record.mailId;
  if (const auto* data = reinterpret_cast<const uint8_t*>(record.data)) {
    m.data = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8;
    m.byte = data[2];
  }
  m_queue.Push(m);
  if (!m_busy) AskStatus();
}

void HVcr::Execute(const VCR_Msg& command) {
  m_lastExecuted = command.mail;
  HVcrContext* c = HVcrContext::Instance();
  if (!c) return;
  HVcrState& s = c->Current();
  switch (command.mail) {
    case 20747: s.ForwardKey(); return;
    case 20749:
    case 20750: s.PlayKey(); return;
    case 20751: s.RewindKey(); return;
    case 20752: s.BlankSearchKey(); return;
    case 20754: s.PausedCommandKey(); return;
    case 20755: s.StopKey(); return;
    case 20759: s.VissKey(); return;
    case 20764: s.QueryStatus(); return;
    case 20737:
    case 20769: s.RecordKey(); return;
    default: return;
  }
}

void HVcr::OnMail(HMessage& record) {
  switch (record.mailId) {
    case 518: {
      HVcrContext* c = HVcrContext::Instance();
      record.result = !c || &c->Current() == &VcrIdle() ? 1 : 0;
      return;
    }
    case 77:
    case 621:
    case 3173:
      Empty();
      m_busy = false;
      return;
    case 625:
    case 20741: return;
    case 20728:
      if (!m_busy && !m_queue.IsEmpty()) AskStatus();
      return;
    case 20765: {
      // The recorder answered: the next command goes.
      m_busy = false;
      VCR_Msg next;
      if (m_queue.Pop(next)) Execute(next);
      return;
    }
    default: Queue(record); return;
  }
}

void HVcr::ShowToolButton(bool show, int32_t kind) {
  static const struct {
    int32_t item;
    const char* picture;
  } kButtons[] = {{57434, "IconStop"}, {57430, "IconPlay"}, {57431, "IconPause"}, {57433, "IconFF"},
                  {57432, "IconRewind"}};
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kButtons))) return;
  if (!show) {
    SendMail(kFunctionToolBar, TOOLBAR_REMOVE_KEY, 0, kButtons[kind].item);
    return;
  }
  HFuncToolButtonSpec spec(kButtons[kind].item, kButtons[kind].picture, nullptr, nullptr, -1);
  SendMail(kFunctionToolBar, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
}
