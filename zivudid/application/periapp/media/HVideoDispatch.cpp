/*
 * Routes the video key and the recorder mails to the device the presets name, runs the playback
 * program for the video player and drives a VCR through a command queue. HVideoDispatch asks for
 * the current recorder on each mail and forwards to Hdvr, HVcr or HVideo. HVideo holds the input
 * mask, the key lock and the tool area from Start to Stop. HVcr queues a command, asks the
 * recorder for its status and executes one command per answer through the current HVcrState;
 * notices come back to HVcr::OnMail. HVideo and HVcr share the one HVideoPlayback instance, so
 * only one of them can have a playback running.
 */
#include "zivudid/application/periapp/media/HVideoDispatch.h"

#include <iterator>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HMenuOperate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuHotspot.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/peripheral/file/HByteOrder.h"

#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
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

constexpr int32_t kVideoPlayer = HVideo::kId;
// The power-save controller hears that a playback holds the screen, so that
// the screen saver waits.
constexpr int32_t kInputSwitch = POWER_SAVE_CONTROLLER_ID;
constexpr int32_t kPlaybackOnMail = POWER_SAVE_MAIL_DISABLE_SAVER, kPlaybackOffMail = POWER_SAVE_MAIL_ENABLE_SAVER;
constexpr int32_t kInputSwitchMail = POWER_SAVE_MAIL_ACTIVITY;
constexpr int32_t kPlaybackControlMails = VIDEO_MAIL_PLAYBACK_CONTROL;
// The video player's controls of the playback program.
constexpr uint8_t kFreezeControl = 11, kVolumeControl = 10;
// Playback source 5 is the camera input's own, asked of its service.
constexpr int32_t kCameraInput = LCD_MONITOR_ID, kCameraInputMail = 20494;
// The key assignment store's answer of every key's functions.
constexpr uint16_t kKeyFunctionsQuery = 24;
// The playback program's control that switches the input channel.
constexpr uint8_t kChannelControl = 9;
// The function tool bar at the screen's foot.
constexpr int32_t kFunctionToolBar = 23;

// One row of the key tables; the target is a command byte, a mail id or a panel key, depending on
// the table.
struct KeyEntry {
  uint8_t key;
  int32_t target;
};
constexpr KeyEntry kDvrKeys[] = {{1, 0},   {2, 1},   {11, 2},  {3, 4},   {4, 5},   {9, 6},
                                 {10, 7},  {12, 10}, {13, 11}, {14, 18}, {5, 33},  {6, 34},
                                 {7, 35},  {8, 36},  {15, 37}, {21, 254}, {22, 30}, {23, 31}};
constexpr KeyEntry kVcrKeys[] = {{1, 20750},  {2, 20749},  {11, 20755}, {3, 20747},  {4, 20751},  {16, 20752},
                                 {17, 20762}, {0, VCR_MAIL_STOP},  {18, 20757}, {19, 20756}, {20, 20748}, {12, 20745}};

// Gives the first row's target for the key, or none. The caller picks a none that its table does
// not use as a target.
template <size_t N>
int32_t Lookup(const KeyEntry (&table)[N], uint8_t key, int32_t none) {
  for (const KeyEntry& e : table)
    if (e.key == key) return e.target;
  return none;
}

// The items a running playback leaves acting: the video key, the playback's
// item, the DVR's playback menu.
constexpr int32_t kPlaybackItems[] = {VIDEO_KEY_FUNC, VIDEO_END_EXAM_ITEM, 57412, 57414, 57415, 57416, 57417,
                                      57418, 57419, 57420, 57421, 57422, 57423, 57424};

}  // namespace

// Packs four bytes into the start word with b0 lowest: 1, 0, 1, 2 gives 0x02010001.
HVideoStartWords VideoStartRecord(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  const uint8_t bytes[4] = {b0, b1, b2, b3};
  HVideoStartWords words;
  words.first = GetLE32(bytes);
  return words;
}

void SetFuncItemLock(HObject& sender, int32_t item, bool locked) {
  // One id; the high byte of the parameter is the lock's new value.
  const int32_t id = item;
  // The address of a local goes out, so the receiver has to read the id before SendMail returns.
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, locked ? 0x101 : 0x001, reinterpret_cast<intptr_t>(&id));
}

void EnableFuncItem(HObject& sender, int32_t item, bool on) {
  // The centre's flag is "masked": an item on is one not masked.
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, on ? 0 : 1, item);
}

// The owner's address identifies the layer, and PopPlaybackLayer must be given the same object to
// take it away.
void PushPlaybackLayer(HObject& owner) {
  HMaskFuncReqParam mask;
  mask.owner = &owner;
  mask.ids = kPlaybackItems;
  mask.count = static_cast<int32_t>(std::size(kPlaybackItems));
  mask.exclusive = 1;
  owner.SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&mask));
}

void PopPlaybackLayer(HObject& owner) {
  owner.SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(&owner));
}

bool ToolAreaShown(HObject& asker) { return asker.SendMail(kMenuManagerId, MENU_RES_IS_SHOWN, 0, 0) != 0; }

void ShowToolArea(HObject& sender, bool show) { sender.SendMail(kMenuManagerId, MENU_RES_SHOW, 0, show ? 1 : 0); }

// An answer of 2 lets the menu be shown at once; with any other the tool area is applied for
// first. The hide countdown starts anew either way.
void ShowRecorderMenu(HObject& owner, HMenuResApplicant& menu, const HCascadingMenuSpec* menuDef) {
  if (menu.Query(RES_TAG_ANY) == 2) menu.ShowMenu(menuDef, 0);
  else menu.ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), menuDef, 0, RES_DEFAULT_PRIORITY);
  RestartMenuHideCount(owner);
}

// -1 stands for no command, because 0 is a real one: key 1 maps to it.
int32_t DvrKeyCommand(uint8_t key) { return Lookup(kDvrKeys, key, -1); }
int32_t VcrKeyMail(uint8_t key) { return Lookup(kVcrKeys, key, 0); }

int32_t PlaybackKeyOf(uint8_t code) {
  static constexpr KeyEntry kKeys[] = {{116, 245}, {117, 246}, {118, 247}, {119, 248}, {123, 252}};
  return Lookup(kKeys, code, 0);
}

// Translates the code in the packet's second byte into a panel key and toggles the video only if
// that key is assigned the video function and nothing else. Code 118 becomes key 247; a key
// carrying two functions has two values in its entry and is passed over.
void HVideoDispatch::PlaybackKey(const uint8_t* data, int32_t target) {
  const int32_t key = data ? PlaybackKeyOf(data[1]) : 0;
  if (!key) return;
  const auto* keys =
      reinterpret_cast<const HPanelCfgPresetSpec*>(SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, kKeyFunctionsQuery, 0));
  if (!keys) return;
  for (const HPanelCfgPresetSpec::HPanelCfgSpec& e : keys->Entries())
    if (e.key == key && e.values.size() == 1 && e.values[0] == VIDEO_KEY_FUNC) SendMail(target, VIDEO_MAIL_TOGGLE, 0, 0);
}

void HVideoDispatch::StepChannel(HMessage& record) {
  // Parameter 9 only asks for the channel, as HVideo::Start does, and must not step it.
  if (record.param == 9) {
    record.result = m_channel;
    return;
  }
  if (record.param != 0 && record.param != 2) return;
  HVideoPlayback& playback = HVideoPlayback::Instance();
  if (!playback.IsRunning()) return;
  // Steps 0, 1, 2 and back to 0. A channel set from a packet may lie outside that range, and the
  // remainder brings it back: 200 becomes 201 % 3 = 0.
  m_channel = static_cast<int16_t>((m_channel + 1) % 3);
  const uint8_t channel = static_cast<uint8_t>(m_channel);
  playback.SendCommand(kChannelControl, &channel, 1);
  PublishMail(644, 65, m_channel);
}

HVideoDispatch::HVideoDispatch(HObject* parent) : HObject(parent, kId) {
  for (const int32_t mail : {605, 604, 533, 645, 646}) SubscribeMail(mail, ANY_SENDER);
  // The panel's video key comes here as the video key mail.
  HFuncItemCatalog& catalog = GetFuncItemCatalog();
  if (!catalog.Exists(VIDEO_KEY_FUNC)) {
    HFuncItem item;
    item.Set(VIDEO_KEY_FUNC, 21, 0, kId, VIDEO_MAIL_NOTICE, 0, 0, 0, "Video", 0, "", 0);
    catalog.AddItem(item);
  }
}

HVideoDispatch::~HVideoDispatch() {
  GetFuncItemCatalog().RemoveItem(VIDEO_KEY_FUNC);
  for (const int32_t mail : {605, 604, 533, 645, 646}) UnsubscribeMail(mail, ANY_SENDER);
}

// Gives 1 for the DVR and 2 for the VCR. Any other preset value becomes 0, which OnMail takes as
// no recorder and sends to the video player.
int32_t HVideoDispatch::Recorder() {
  const int32_t device = AskPeriPresetWord(this, PERI_CURRENT_RECORDER);
  return device == 1 || device == 2 ? device : 0;
}

void HVideoDispatch::OnMail(HMessage& record) {
  const int32_t recorder = Recorder();
  const int32_t target = recorder == 1 ? Hdvr::kId : recorder == 2 ? HVcr::kId : kVideoPlayer;
  switch (record.mailId) {
    case VIDEO_MAIL_SETUP_ALLOWED:
      // Without a recorder set-up is allowed outright; otherwise the recorder decides, and its 0
      // both reaches the asker as the result and brings up the warning.
      record.result = recorder == 0 ? 1 : SendMail(target, VIDEO_MAIL_SETUP_ALLOWED, record.param, record.data);
      if (record.result == 0)
        ShowMessageBoxUi(Translate("To Ensure the Reliability of System's Setup,Please quit recording first!"),
                         Translate("Warning"));
      return;
    // The key carries no packet: the recorders read a mail's data as one.
    case VIDEO_MAIL_NOTICE: SendMail(target, VIDEO_MAIL_TOGGLE, 0, 0); return;
    case VIDEO_MAIL_TOGGLE: SendMail(target, VIDEO_MAIL_TOGGLE, record.param, record.data); return;
    case VIDEO_MAIL_ENDED:
    case VIDEO_MAIL_RECORDER_STOP:
      // With no recorder there is nothing to stop, so the answer is 1. The VCR gets its own stop
      // command in place of the ended mail; the other combinations pass on unchanged.
      if (recorder == 0) record.result = 1;
      else SendMail(target, recorder == 2 && record.mailId == VIDEO_MAIL_ENDED ? VCR_MAIL_STOP : record.mailId, record.param, record.data);
      return;
    case VIDEO_MAIL_MESSAGE: {
      auto* packet = reinterpret_cast<uint8_t*>(record.data);
      if (!packet || recorder == 0) return;
      if (recorder == 1) {
        const int32_t command = DvrKeyCommand(packet[0]);
        if (command < 0) return;
        // The key is overwritten in the sender's own packet: key 3 goes on to the DVR as command
        // 4. For the VCR the packet stays as it is and the mail id carries the command, key 3
        // becoming mail 20747.
        packet[0] = static_cast<uint8_t>(command);
        SendMail(target, VIDEO_MAIL_MESSAGE, record.param, record.data);
      } else if (const int32_t mail = VcrKeyMail(packet[0])) {
        SendMail(target, mail, record.param, record.data);
      }
      return;
    }
    case VIDEO_MAIL_MESSAGE_26: PlaybackKey(reinterpret_cast<const uint8_t*>(record.data), target); return;
    case VIDEO_MAIL_CHANNEL: StepChannel(record); return;
    case VIDEO_MAIL_MESSAGE_25:
      if (const auto* data = reinterpret_cast<const uint8_t*>(record.data)) {
        // The packet reports the channel, so it is stored and published without a command to the
        // playback.
        m_channel = data[1];
        PublishMail(644, 65, m_channel);
      }
      return;
    default: HObject::OnMail(record); return;
  }
}

// ---------------------------------------------------------------- video player

HVideo::HVideo(HObject* parent) : HObject(parent, kId) { SubscribeMail(POWER_MAIL_OFF, ANY_SENDER); }

HVideo::~HVideo() {
  if (m_playing) Stop();
  UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
}

// Input port 1 starts playback in mode 0, ports 2 and 3 in mode 1; port 5 is passed to the camera
// input, and other values do nothing.
void HVideo::Toggle() {
  switch (AskPeriPresetWord(this, PERI_VIDEO_INPUT_PORT)) {
    case 1:
    case 2:
    case 3:
      if (m_playing) Stop();
      else Start(AskPeriPresetWord(this, PERI_VIDEO_INPUT_PORT) == 1 ? 0 : 1);
      return;
    case 5: SendMail(kCameraInput, kCameraInputMail, 0, 0); return;
    default: return;
  }
}

// Takes back what Start changed before it launched the playback. Both Stop and a failed Start use
// it, so a step added to Start ahead of the launch needs its counterpart here.
void HVideo::LeaveInput() {
  PopPlaybackLayer(*this);
  SetFuncItemLock(*this, VIDEO_KEY_FUNC, true);
  SendMail(kInputSwitch, kPlaybackOffMail, 0, 0);
  SendMail(kInputSwitch, kInputSwitchMail, 0, 0);
  UnsubscribeMail(21, ANY_SENDER);
  if (m_toolAreaWasShown) ShowToolArea(*this, true);
  SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, 0);
}

// Prepares the screen and input first and launches the playback last. If the launch fails,
// LeaveInput undoes the preparation. The early return for a capture still held comes before any of
// these changes, so there is nothing to undo.
void HVideo::Start(uint8_t mode) {
  // The last playback must have let the capture go.
  if (m_captureFree && m_captureFree->Wait(50) != 0) return;
  m_captureFree.reset();
  PushPlaybackLayer(*this);
  SendMail(kInputSwitch, kPlaybackOnMail, 0, 0);
  SendMail(kInputSwitch, kInputSwitchMail, 0, 1);
  SetFuncItemLock(*this, VIDEO_KEY_FUNC, false);
  SubscribeMail(21, ANY_SENDER);
  // The state is read before the area is hidden, so that LeaveInput shows it again only if it was
  // there.
  m_toolAreaWasShown = ToolAreaShown(*this);
  if (m_toolAreaWasShown) ShowToolArea(*this, false);
  SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 384, 684);
  const uint8_t device = AskPeriPresetWord(this, PERI_CURRENT_RECORDER) == 2 ? 2 : 1;
  const uint8_t type = AskPeriPresetWord(this, PERI_INPUT_MODE) == 2 ? 0 : 1;
  const auto channel = static_cast<uint8_t>(SendMail(HVideoDispatch::kId, VIDEO_MAIL_CHANNEL, 9, 0));
  HVideoPlayback& playback = HVideoPlayback::Instance();
  // A playback that already runs counts as a failure here; it may be one that HVcr started. With
  // the DVR, mode 0, type 1 and channel 2 the start word is 0x02010001.
  if (!playback.IsRunning() && playback.Start(VideoStartRecord(device, mode, type, channel))) {
    m_playing = true;
    m_captureFree = std::make_unique<HOperationSystem::HEvent>(false, true);
    SubscribeMail(POWER_SAVE_MAIL_BACKGROUND, ANY_SENDER);
    return;
  }
  LeaveInput();
  // Keeps a Start that fails while the message is up from opening a second one.
  if (m_failureShowing) return;
  m_failureShowing = true;
  ShowMessageBoxUi(Translate("Enter DVR Playback Mode Failed!"), Translate("Warning"));
  m_failureShowing = false;
}

// Callers test m_playing first, since LeaveInput undoes steps that only a Start has taken.
void HVideo::Stop() {
  HVideoPlayback::Instance().Stop();
  // The program has ended, so the capture is free for the next start.
  if (m_captureFree) m_captureFree->Set();
  UnsubscribeMail(POWER_SAVE_MAIL_BACKGROUND, ANY_SENDER);
  // Our window stays in front of everything: nothing to bring forward.
  LeaveInput();
  m_playing = false;
}

void HVideo::OnMail(HMessage& record) {
  HVideoPlayback& playback = HVideoPlayback::Instance();
  switch (record.mailId) {
    case VIDEO_MAIL_TOGGLE: Toggle(); return;
    case 21:
      // Mail 21 is subscribed to only between Start and LeaveInput and freezes the picture during
      // that time.
      if (m_playing && playback.IsRunning()) playback.SendCommand(kFreezeControl, nullptr, 0);
      return;
    case POWER_MAIL_OFF:
    case 781:
      if (m_playing) Stop();
      return;
    case POWER_SAVE_MAIL_BACKGROUND:
      if (record.param == 1 && m_playing) Stop();
      return;
    case kPlaybackControlMails: {
      if (!m_playing || !playback.IsRunning()) return;
      // A volume step: up (1) or down (0) by the step's type.
      const int32_t type = record.param;
      uint8_t louder = 0;
      if (type == 0 || type == 2 || type == 16) louder = 1;
      else if (type != 1 && type != 3 && type != 17) return;
      playback.SendCommand(kVolumeControl, &louder, 1);
      return;
    }
    default: HObject::OnMail(record); return;
  }
}

// ---------------------------------------------------------------- VCR

namespace {

// The VCR's input layers: the plain layer leaves the panel as it is; in VCR
// mode only the recorder's keys act, and while recording only record, pause
// and stop.
constexpr int32_t kVcrModeItems[] = {VCR_FUNC_PLAY, VCR_FUNC_PAUSE, VCR_FUNC_REWIND, VCR_FUNC_FORWARD,
                                     VCR_FUNC_STOP, VCR_FUNC_BLANK_SEARCH, VCR_FUNC_RECORD, VIDEO_KEY_FUNC,
                                     VIDEO_END_EXAM_ITEM};
constexpr int32_t kVcrRecordItems[] = {VCR_FUNC_PAUSE, VCR_FUNC_STOP, VCR_FUNC_BLANK_SEARCH, VCR_FUNC_RECORD};
constexpr int32_t kVcrModeItemA = VCR_FUNC_BLANK_SEARCH, kVcrModeItemB = VCR_FUNC_RECORD;
// What each item asks of the VCR: the transport as the panel's recorder
// keys ask it, record and pause in turn, the search for the tape's blank.
constexpr HRecorderItem kVcrItems[] = {
    {VCR_FUNC_PLAY, 20750, "VCR Play"},
    {VCR_FUNC_PAUSE, 20754, "VCR Pause"},
    {VCR_FUNC_REWIND, 20751, "VCR Rewind"},
    {VCR_FUNC_FORWARD, 20747, "VCR Fast Forward"},
    {VCR_FUNC_STOP, 20755, "VCR Stop"},
    {VCR_FUNC_RECORD, 20737, "VCR Record"},
    {VCR_FUNC_BLANK_SEARCH, 20752, "Blank Search"},
};
constexpr int32_t kVcrItem = 0xD08D;
constexpr int32_t kHelpBar = HELP_BAR_MANAGER_ID;
// The system layer and the panel take VCR mode's start and end.
constexpr int32_t kSoftKeys = SYSTEM_LAYER_ID, kMenus = PANEL_OBJECT_ID, kImageInput = 3602;

enum class VcrLayer { kPlain, kMode, kRecord };

// Sets which panel items act. For the plain layer only the owner is filled in and the rest keeps
// the parameter's defaults, so the layer is replaced rather than removed; the destructor pops it.
void SetVcrLayer(HObject& owner, VcrLayer layer) {
  HMaskFuncReqParam mask;
  mask.owner = &owner;
  if (layer == VcrLayer::kMode) {
    mask.ids = kVcrModeItems;
    mask.count = static_cast<int32_t>(std::size(kVcrModeItems));
    mask.exclusive = 1;
  } else if (layer == VcrLayer::kRecord) {
    mask.ids = kVcrRecordItems;
    mask.count = static_cast<int32_t>(std::size(kVcrRecordItems));
    mask.exclusive = 1;
  }
  // A request of the same owner replaces its last: a pop and a push.
  owner.SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&mask));
}

}  // namespace

// Gives the mail behind a panel item, VCR_FUNC_RECORD for example giving 20737, or 0 for an item
// that is not the VCR's.
int32_t VcrFuncMail(int32_t function) {
  for (const HRecorderItem& f : kVcrItems)
    if (f.function == function) return f.mail;
  return 0;
}

HVcr::HVcr(HObject* parent)
    : HObject(parent, kId),
      m_menu(std::make_unique<HMenuResApplicant>(this)),
      m_mouse(std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID)) {
  m_context = std::make_unique<HVcrContext>(VCR_CONTEXT_ID, PORT_SLOT_RECORDER);
  AddRecorderItems(kVcrItems, std::size(kVcrItems), kId);
  EnableFuncItem(*this, kVcrItem, true);
  for (const int32_t mail : {POWER_MAIL_OFF, VIDEO_MAIL_RECORDERS_CLOSE}) SubscribeMail(mail, ANY_SENDER);
  SetVcrLayer(*this, VcrLayer::kPlain);
  SetFuncItemLock(*this, kRecordItem, true);
}

HVcr::~HVcr() {
  // A state the tape was left in winds down with the context and tells this
  // control (VCR mode ends): the context goes while the rest still stands.
  m_context.reset();
  ReleaseMenu();
  RemoveRecorderItems(kVcrItems, std::size(kVcrItems));
  Empty();
  for (const int32_t mail : {POWER_MAIL_OFF, VIDEO_MAIL_RECORDERS_CLOSE}) UnsubscribeMail(mail, ANY_SENDER);
  SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
}

bool HVcr::ProcessRuns() const { return HVideoPlayback::Instance().IsRunning(); }

// Drops the waiting commands but leaves m_busy alone; callers that also give up on the open status
// query clear it themselves.
void HVcr::Empty() {
  VCR_Msg dropped;
  while (m_queue.Pop(dropped)) {
  }
}

void HVcr::AskStatus() {
  // Raised before the query goes out, so that an answer arriving within the call can lower it
  // again. Raised afterwards, it would stay set and hold the queue.
  m_busy = true;
  if (m_context) m_context->Current().QueryStatus();
}

// Stores a mail as a command and starts a status query if none is open. A mail that carries data
// must point to at least five bytes.
void HVcr::Queue(const HMessage& record) {
  // The packet's first four bytes are the command's word, the fifth its
  // byte. A full queue drops the command: the user pressed faster than the
  // recorder answers.
  VCR_Msg m;
  m.mail = record.mailId;
  if (const auto* data = reinterpret_cast<const uint8_t*>(record.data)) {
    m.data = GetLE32(data);
    m.byte = data[4];
  }
  m_queue.Push(m);
  // With a query already open the command simply waits; VCR_MAIL_STATUS takes the next one from
  // the queue.
  if (!m_busy) AskStatus();
}

void HVcr::Halt() {
  if (!m_context) return;
  m_context->Current().Exit();
  // Current() is asked again, because Exit may have changed the state.
  m_context->Current().CloseDown();
}

void HVcr::PublishIcon(const char* name) { PublishMail(kIconMail, 4, reinterpret_cast<intptr_t>(name)); }

void HVcr::Fail(const char* text) {
  // Reset comes before the message, so the panel's layer and locks are back to normal while the
  // message is up.
  Reset();
  ShowMessageBoxUi(Translate(text), Translate("Warning"));
}

std::unique_ptr<HCascadingMenuSpec> HVcr::BuildMenu() {
  const char* title = Translate("VCR Mode");
  auto spec = std::make_unique<HCascadingMenuSpec>(title, Layout("MUF_VisibleMenu_MaxNum"));
  spec->SetSubMenu(new HMenuTitleSpec(title));
  static constexpr int32_t kRows[] = {VCR_FUNC_PLAY,   VCR_FUNC_PAUSE,  VCR_FUNC_FORWARD,      VCR_FUNC_REWIND,
                                      VCR_FUNC_STOP,   VCR_FUNC_RECORD, VCR_FUNC_BLANK_SEARCH, VIDEO_KEY_FUNC};
  for (const int32_t f : kRows) spec->AddElement(new HMenuCmdItemSpec(f));
  return spec;
}

void HVcr::ShowMenu() {
  m_menuSpec = BuildMenu();
  ShowRecorderMenu(*this, *m_menu, m_menuSpec.get());
}

void HVcr::ReleaseMenu() {
  // The menu is let go before its spec is destroyed, because ShowMenu gave it a bare pointer to
  // the spec that m_menuSpec owns.
  if (m_menu->Query(RES_TAG_ANY) != 0) m_menu->Release(RES_TAG_ANY);
  m_menuSpec.reset();
}

// Returns the control to its plain state from wherever it stands: menu, icon, queue, recorder
// state, layer and locks. With m_busy down and the queue empty, the next command starts with a
// fresh status query.
void HVcr::Reset() {
  ReleaseMenu();
  // Here the flag means that the area was hidden and EnterVcrMode brought it up, so it is hidden
  // again. In HVideo the member of the same name means the opposite.
  if (m_toolAreaWasShown) ShowToolArea(*this, false);
  m_toolAreaWasShown = false;
  m_icon = kNoIcon;
  m_busy = false;
  Empty();
  if (m_context) m_context->Current().Abort();
  SendMail(VIDEO_PRINT_SERVICE_ID, VIDEO_PRINT_MAIL_REPLAY_OFF, 0, 0);
  SetVcrLayer(*this, VcrLayer::kPlain);
  SetFuncItemLock(*this, kRecordItem, true);
  SetFuncItemLock(*this, VIDEO_KEY_FUNC, true);
}

void HVcr::StopReplay() {
  if (m_context) m_context->Current().CloseDown();
  SetFuncItemLock(*this, VIDEO_KEY_FUNC, true);
  SendMail(VIDEO_PRINT_SERVICE_ID, VIDEO_PRINT_MAIL_REPLAY_OFF, 0, 0);
  SendMail(kInputSwitch, kPlaybackOffMail, 0, 0);
  // Tells command 20746 that the replay is wound down already, so that it does not do so a second
  // time.
  m_replayStopped = true;
}

// Stops a running playback, or starts one for the VCR and moves the state to replay. Input select
// 1 gives input byte 0, anything else 1, so the start word is 0x00000002 or 0x00000102.
void HVcr::ReplayToggle() {
  HVideoPlayback& playback = HVideoPlayback::Instance();
  if (playback.IsRunning()) {
    playback.Stop();
    Empty();
    StopReplay();
    return;
  }
  const uint8_t input = AskPeriPresetWord(this, PERI_VIDEO_INPUT_SELECT) == 1 ? 0 : 1;
  if (!playback.Start(VideoStartRecord(2, input, 0, 0))) {
    ShowMessageBoxUi(Translate("replay fail"), Translate("Warning"));
    Reset();
    return;
  }
  SendMail(VIDEO_PRINT_SERVICE_ID, VIDEO_PRINT_MAIL_REPLAY_ON, 0, 0);
  SendMail(kInputSwitch, kPlaybackOnMail, 0, 0);
  SetFuncItemLock(*this, VIDEO_KEY_FUNC, false);
  // The state changes only once the program runs; a failed start ends in Reset instead.
  if (m_context) m_context->ChangeState(VcrReplay());
  m_replayStopped = false;
}

// Carries out one command taken from the queue, mostly by passing it to the current state as a
// key. The states are single shared objects, so they are told apart by address.
void HVcr::Execute(const VCR_Msg& command) {
  m_lastExecuted = command.mail;
  // The icon's progress lasts only across consecutive record commands and 20735; any other command
  // starts it over.
  if (command.mail != 20735 && command.mail != 20737 && command.mail != 20769) m_icon = kNoIcon;
  if (!m_context) return;
  HVcrState& s = m_context->Current();
  // Bytes 5 to 8 of the command: the word's upper three bytes and its byte.
  const auto b5 = static_cast<int32_t>(command.data >> 8 & 0xFF), b6 = static_cast<int32_t>(command.data >> 16 & 0xFF),
             b7 = static_cast<int32_t>(command.data >> 24), b8 = static_cast<int32_t>(command.byte);
  // For data 0x04030201 and byte 5 the parts are b5 = 2, b6 = 3, b7 = 4 and b8 = 5; the word's
  // lowest byte is not used here.
  switch (command.mail) {
    case 20735:
      if (m_icon != kNoIcon) PublishIcon("dvr_abnormal");
      m_icon = kAbnormalIcon;
      [[fallthrough]];
    case 20745: {
      // An idle recorder stays idle after the command is finished; from any other state it ends up
      // in stop.
      const bool wasIdle = &s == &VcrIdle();
      s.FinishCommand();
      m_context->SetStateSilently(wasIdle ? VcrIdle() : VcrStop());
      return;
    }
    case 20736:
      SetVcrLayer(*this, VcrLayer::kPlain);
      m_context->SetStateSilently(VcrIdle());
      ReleaseMenu();
      return;
    case 20737:
    case 20769:
      SetVcrLayer(*this, VcrLayer::kRecord);
      // The first record command publishes no icon and only notes that recording began. The second
      // publishes "dvr_pause", the third "dvr_recording", and so on in turn.
      if (m_icon == kRecordingIcon) {
        PublishIcon("dvr_pause");
        m_icon = kPauseIcon;
      } else {
        if (m_icon != kNoIcon) PublishIcon("dvr_recording");
        m_icon = kRecordingIcon;
      }
      s.RecordKey();
      return;
    case 20746:
      HVideoPlayback::Instance().Stop();
      if (!m_replayStopped) StopReplay();
      return;
    case 20747: s.ForwardKey(); return;
    case 20748:
      // b5 chooses between 16491, when it is 0, and 16492. The search must be set before the key
      // is passed on; the same goes for the time searches below.
      VcrIndexSearch().SetSearch(16491 + (b5 != 0 ? 1 : 0), b6);
      s.VissKey();
      return;
    case 20749: {
      // One play key from play, two from a scan and none from other states. Current() is read
      // again in each round, since the first key may change the state.
      const int times = &s == &VcrPlay() ? 1 : &s == &VcrForwardScan() || &s == &VcrRewindScan() ? 2 : 0;
      for (int i = 0; i < times; ++i) m_context->Current().PlayKey();
      return;
    }
    case 20750:
      // Play is ignored while the tape already plays; command 20749 is the one that sends the key
      // in that state.
      if (&s != &VcrPlay()) s.PlayKey();
      return;
    case 20751: s.RewindKey(); return;
    case 20752: s.BlankSearchKey(); return;
    case 20753: s.TimeSetSearchKey(); return;
    case 20754: s.PausedCommandKey(); return;
    case 20755: s.StopKey(); return;
    case 20756:
    case 20757:
      VcrTimeSearch().SetSearch(command.mail == 20756 ? 16494 : 16493, b5, b6, b7, b8);
      s.TimeSetSearchKey();
      return;
    case 20759: s.VissKey(); return;
    case 20762: s.PlaybackCommandKey(); return;
    case 20764: s.QueryStatus(); return;
    case VIDEO_MAIL_TOGGLE: ReplayToggle(); return;
    default: return;
  }
}

// Handles a status alert according to the state. Recording or its pause ends in a full reset with
// a message, and idle shows the message and drops the queue. In other states a waiting 20736, stop
// or replay toggle is still carried out; with anything else the commands are dropped, the state
// becomes stop and the playback program is told.
void HVcr::StatusAnswer() {
  HVcrState& s = m_context ? m_context->Current() : VcrIdle();
  static constexpr char kCassette[] = "Operation failed. Please check cassette and connection.";
  if (&s == &VcrRecord() || &s == &VcrRecordPause()) {
    Fail(kCassette);
    return;
  }
  if (&s == &VcrIdle()) {
    m_busy = false;
    Empty();
    ShowMessageBoxUi(Translate(kCassette), Translate("Warning"));
    return;
  }
  VCR_Msg next;
  const bool any = m_queue.Pop(next);
  if (any && (next.mail == 20736 || next.mail == VCR_MAIL_STOP || next.mail == VIDEO_MAIL_TOGGLE)) {
    // m_busy stays up during Execute, so a command arriving meanwhile starts no query and is
    // dropped with the rest by Empty.
    Execute(next);
    m_busy = false;
    Empty();
    return;
  }
  m_busy = false;
  Empty();
  if (m_context) m_context->ChangeState(VcrStop());
  HVideoPlayback::Instance().SendCommand(VIDEO_CMD_VCR_STATUS_ERROR, nullptr, 0);
}

void HVcr::EnterVcrMode(bool enter) {
  // A repeated request must not run the steps below again: a second entry would overwrite the
  // remembered tool area and image input settings with VCR mode's own.
  if (enter == m_vcrMode) return;
  m_vcrMode = enter;
  static constexpr char kEmpty[] = "";
  if (enter) {
    SendMail(SCREEN_OBJECT_ID, VIEW_MAIL_HIDE_APP_LAYER, 0, 0);
    SendMail(kHelpBar, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(kEmpty));
    SendMail(kSoftKeys, LAYER_MAIL_HIDE_BARS, 0, 0);
    // Absolute, through the screen, the cursor shown: the tool buttons.
    m_mouse->Apply(true, true, 0, RES_DEFAULT_PRIORITY, true, nullptr, true, nullptr, 0);
    SetVcrLayer(*this, VcrLayer::kMode);
    EnableFuncItem(*this, kVcrModeItems[0], true);
  } else {
    SendMail(kHelpBar, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(kEmpty));
    SendMail(kSoftKeys, LAYER_MAIL_SHOW_BARS, 0, 0);
    if (m_mouse->Query(RES_TAG_ANY) != 0) m_mouse->Release(RES_TAG_ANY);
  }
  EnableFuncItem(*this, kVcrModeItemA, enter);
  EnableFuncItem(*this, kVcrModeItemB, enter);
  SendMail(kInputSwitch, kInputSwitchMail, 0, enter ? 1 : 0);
  SendMail(kMenus, enter ? PANEL_MAIL_ADD_KEY_MAP : PANEL_MAIL_REMOVE_KEY_MAP, 0, 0);
  if (enter) {
    // The VCR's menu takes the tool area before the area is shown, so that
    // the show opens this menu whatever owned the area a moment before (an
    // owner that had just let go left a hidden menu, which the corner cannot
    // open while the VCR's layer holds back the menu key).
    m_toolAreaWasShown = !ToolAreaShown(*this);
    ShowMenu();
    // Set when the area was hidden on entry. Leaving VCR mode does not hide it again; Reset does.
    if (m_toolAreaWasShown) ShowToolArea(*this, true);
    // Kept as 0 or 1 and handed back to the image input on leaving, with the same mail that sets 0
    // here.
    m_savedAnswer = SendMail(kImageInput, 545, 0, 0) != 0 ? 1 : 0;
    SendMail(kImageInput, kPlaybackControlMails, 71, 0);
    return;
  }
  ReleaseMenu();
  SendMail(SCREEN_OBJECT_ID, VIEW_MAIL_SHOW_APP_LAYER, 0, 0);
  SendMail(kImageInput, kPlaybackControlMails, 71, m_savedAnswer);
  SetVcrLayer(*this, VcrLayer::kPlain);
}

void HVcr::OnMail(HMessage& record) {
  // unique_ptr::reset clears the pointer before it deletes, so mails the context sends while it is
  // being destroyed find m_context null. This is why s is tested before use.
  HVcrState* s = m_context ? &m_context->Current() : nullptr;
  switch (record.mailId) {
    case CLOCK_MAIL_TIME:
      if (s) s->Tick();
      return;
    case POWER_MAIL_OFF:
      // The queue goes first, so that a late status answer finds no command to execute after the
      // halt.
      Empty();
      Halt();
      HVideoPlayback::Instance().Stop();
      return;
    case VIDEO_MAIL_SETUP_ALLOWED: record.result = !s || s == &VcrIdle() ? 1 : 0; return;
    case VIDEO_MAIL_RECORDERS_CLOSE:
      // A general close leaves a running replay alone, while a recorder stop ends it and answers
      // 0. A close that falls through finds no replay running and goes on to the full reset.
      if (ProcessRuns()) return;
      [[fallthrough]];
    case VIDEO_MAIL_RECORDER_STOP:
      if (ProcessRuns()) {
        HVideoPlayback::Instance().Stop();
        record.result = 0;
        return;
      }
      Empty();
      Halt();
      Reset();
      return;
    // The pointer's holder hears when it loses and regains the pointer:
    // no recorder command.
    case RES_MAIL_LOST:
    case RES_MAIL_GAINED:
    case 625:
    case 20741:
    // The states' transport notices are the screen's to show; none here.
    case VCR_MAIL_TRANSPORT: return;
    case VCR_MAIL_BAUD: record.result = AskPeriPresetWord(this, PERI_BAUD_RATE); return;
    case VCR_MAIL_REPLAY: EnterVcrMode(record.param != 0); return;
    case VCR_MAIL_RECORDING: SetFuncItemLock(*this, kRecordItem, record.param != 0); return;
    case VCR_MAIL_PLAY:
      EnableFuncItem(*this, kVcrModeItemB, record.param != 0);
      EnableFuncItem(*this, kVcrModeItemA, record.param != 0);
      return;
    case VCR_MAIL_MISMATCH:
    case VCR_MAIL_UNKNOWN:
    case VCR_MAIL_NO_LINK:
    case VCR_MAIL_TIMEOUT:
      // The playback is ended before Fail resets the control and shows its message.
      if (ProcessRuns()) HVideoPlayback::Instance().Stop();
      Fail("Operation failed. Please check connection with VCR.");
      return;
    case VCR_MAIL_ACK:
      // An acknowledgement moves the queue on only if no status query is open and something is
      // waiting.
      if (!m_busy && !m_queue.IsEmpty()) AskStatus();
      return;
    case VCR_MAIL_STATUS_ALERT: StatusAnswer(); return;
    case VCR_MAIL_BYTE_5:
      if (s) s->StopKey();
      HVideoPlayback::Instance().SendCommand(VIDEO_CMD_VCR_BYTE_5, nullptr, 0);
      return;
    case VCR_MAIL_BYTE_0:
      if (!s || s == &VcrIdle()) return;
      // During a replay the control winds down without a message; otherwise Fail resets it and
      // tells the user.
      if (ProcessRuns()) {
        m_context->ChangeState(VcrReplay());
        m_context->ChangeState(VcrIdle());
        Reset();
        HVideoPlayback::Instance().Stop();
        return;
      }
      Fail("Operation failed. Please turn on video equipment.");
      return;
    case VCR_MAIL_TIME_CODE:
      if (s) s->TimeCodeReady();
      return;
    case VCR_MAIL_SEARCH_DONE:
      // The end of a search takes its turn behind the commands already waiting; in idle or stop it
      // no longer matters and is dropped.
      if (s && s != &VcrIdle() && s != &VcrStop()) Queue(record);
      return;
    case VCR_MAIL_BYTE_1:
      if (s) s->PlayKey();
      // The second key goes to whatever state the first one led to, so Current() is asked again
      // instead of using s.
      if (m_context) m_context->Current().PlayKey();
      return;
    case VCR_MAIL_STATUS: {
      // The recorder answered: the next command goes.
      m_busy = false;
      VCR_Msg next;
      // One command is executed per answer. Those left wait until an acknowledgement or a newly
      // queued command asks for the status again.
      if (m_queue.Pop(next)) Execute(next);
      return;
    }
    // Any mail not listed above is taken for a recorder command and costs a status query, even if
    // Execute then ignores it. A new notice therefore needs its own case.
    default: Queue(record); return;
  }
}

// Adds or removes one transport button on the tool bar. The kind is an index into the table: 0
// stop, 1 play, 2 pause, 3 forward, 4 rewind; values outside it are ignored.
void HVcr::ShowToolButton(bool show, int32_t kind) {
  static const struct {
    int32_t item;
    const char* picture;
  } kButtons[] = {{VCR_FUNC_STOP, "IconStop"}, {VCR_FUNC_PLAY, "IconPlay"}, {VCR_FUNC_PAUSE, "IconPause"},
                  {VCR_FUNC_FORWARD, "IconFF"}, {VCR_FUNC_REWIND, "IconRewind"}};
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kButtons))) return;
  if (!show) {
    SendMail(kFunctionToolBar, TOOLBAR_REMOVE_KEY, 0, kButtons[kind].item);
    return;
  }
  HFuncToolButtonSpec spec(kButtons[kind].item, kButtons[kind].picture, nullptr, nullptr, -1);
  // The spec is a local, so the tool bar must take what it needs from it before SendMail returns.
  SendMail(kFunctionToolBar, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
}
