/*
 * Runs the recorder's two modes, playback and recording, from mails. OnMail sends each request to
 * a handler, which posts commands to the recorder through Command and m_context; the reported
 * status comes back through m_state, and Status() gathers it for the help bar text, status icon,
 * menu items and record clock. The play, record and data manager requests take two passes: the
 * first asks the recorder with command 25, and the ready mail for that request runs the same
 * handler again, which then finds Answered() true. The two modes share one menu applicant and one
 * soft key bar, so entering playback takes the record menu down first, and m_playback keeps that
 * menu away until LeavePlayback.
 */
#include "zivudid/application/periapp/media/Hdvr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/periapp/media/HDvrDataMngDlg.h"
#include "zivudid/application/periapp/media/HVideoDispatch.h"
#include "zivudid/application/periapp/video/HVideoPlayback.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/application/periapp/serial/HDvrLink.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr int32_t kStatusIconMail = 535;
// Byte offset of the medium in the peripheral record; AskPeriPresetWord takes the same number to
// read that field.
constexpr uint32_t kRecordMediumField = 64;
constexpr uint16_t kRecorderPart = 3, kRecordWhole = 15;

// Values of the low byte of HDvrStatus::discOperation; its high byte is the medium the operation
// runs on.
enum : int32_t { kOpErase = 4, kOpFinalize = 5, kOpRecover = 8 };

// Only 0 and 7 count as idle here. State 1 does not, so PlayKey and the setup question treat it as
// busy.
bool Idle(int32_t state) { return state == 0 || state == 7; }

// What each item asks of the control: the playback's transport and disc
// operations, the record key, the record medium, the menus' ends.
constexpr HRecorderItem kFuncMails[] = {
    {DVR_FUNC_PLAY, DVR_MAIL_PLAY, "DVR Play"},
    {DVR_FUNC_RECORD, DVR_MAIL_RECORD, "DVR Record"},
    {DVR_FUNC_PAUSE, DVR_MAIL_PAUSE, "DVR Pause"},
    {DVR_FUNC_STOP, DVR_MAIL_STOP, "DVR Stop"},
    {DVR_FUNC_DATA_MANAGER, DVR_MAIL_READY_3, "DVR Data Manager"},
    {DVR_FUNC_MEDIA, DVR_MAIL_MEDIA, "DVR Media"},
    {DVR_FUNC_FORWARD, DVR_MAIL_FORWARD, "DVR Fast Forward"},
    {DVR_FUNC_REWIND, DVR_MAIL_REWIND, "DVR Rewind"},
    {DVR_FUNC_PREVIOUS, DVR_MAIL_PREVIOUS, "DVR Previous"},
    {DVR_FUNC_NEXT, DVR_MAIL_NEXT, "DVR Next"},
    {DVR_FUNC_FINALIZE, DVR_MAIL_FINALIZE, "Finalize Disc"},
    {DVR_FUNC_ERASE, DVR_MAIL_ERASE, "Erase Disc"},
    {DVR_FUNC_EXIT_PLAYBACK, DVR_MAIL_EXIT_PLAYBACK, "Exit DVR Playback"},
    {DVR_FUNC_RECOVER, DVR_MAIL_RECOVER, "Recover Disc"},
    {DVR_FUNC_TITLE_RECORD, DVR_MAIL_TITLE_RECORD, "Record With Title Name"},
    {DVR_FUNC_MEDIA_DVD, DVR_MAIL_MEDIA_DVD, "DVD"},
    {DVR_FUNC_MEDIA_HDD, DVR_MAIL_MEDIA_HDD, "HDD"},
    {DVR_FUNC_EXIT_RECORD, DVR_MAIL_EXIT_RECORD, "Exit DVR Record"},
};
constexpr int32_t kPlainKeyKind = 21;

// Read by the Hdvr constructor alone, so a maker has to be installed before the control is
// created; a later one does not reach an existing control.
HDvrSoftKeysMaker g_softKeysMaker = nullptr;

}  // namespace

// An item already in the catalogue is left as it is, with the receiver and mail it was given
// first, so adding the same list twice makes no duplicates.
void AddRecorderItems(const HRecorderItem* items, size_t count, int32_t receiver) {
  HFuncItemCatalog& catalog = GetFuncItemCatalog();
  for (size_t i = 0; i < count; ++i) {
    if (catalog.Exists(items[i].function)) continue;
    HFuncItem item;
    item.Set(items[i].function, kPlainKeyKind, 0, receiver, items[i].mail, 0, 0, 0, items[i].name, 0, "", 0);
    catalog.AddItem(item);
  }
}

void RemoveRecorderItems(const HRecorderItem* items, size_t count) {
  for (size_t i = 0; i < count; ++i) GetFuncItemCatalog().RemoveItem(items[i].function);
}

// A linear search of kFuncMails; a function that is not in the table gives 0.
int32_t DvrFuncMail(int32_t function) {
  for (const HRecorderItem& f : kFuncMails)
    if (f.function == function) return f.mail;
  return 0;
}

void SetDvrSoftKeysMaker(HDvrSoftKeysMaker maker) { g_softKeysMaker = maker; }

// A running disc operation takes precedence over the record state, and the text names the
// operation's own medium instead of the stored one. For example, discOperation 0x0104 has low byte
// 4 and high byte 1, which gives "(Media: HDD)DVR Erasing Disk..". The caller has to keep the
// recovering flag between calls, because the end of a recovery is recognised only by comparing
// with an earlier status.
std::string DvrStatusText(const HDvrStatus& s, bool& recovering) {
  const int32_t op = s.discOperation & 0xFF;
  const bool onHdd = op ? (s.discOperation >> 8) == 1 : s.medium == 1;
  // Without an operation the medium must be known to be named. This return leaves recovering as it
  // was, so the end of a recovery can still be shown later.
  if (!op && s.medium != 0 && s.medium != 1) return {};
  const std::string media = onHdd ? "(Media: HDD)" : "(Media: DVD)";
  switch (op) {
    case kOpErase: return media + (onHdd ? "DVR Erasing Disk.." : "DVR Erasing Disc..");
    case kOpFinalize: return media + "DVR Finalizing Disc..";
    // The flag is raised on each status that shows the recovery running; the idle states below
    // turn it into one "Recovered" text.
    case kOpRecover: recovering = true; return media + "DVR Recovering Disc..";
    default: break;
  }
  switch (s.state) {
    case 2: return media + "DVR Record Preparing..";
    case 3: return media + "DVR Recording..";
    case 4:
      return media + "DVR Record Waiting..(Please Check Video Signal Connection, DVR TV-System PAL/NTSC Setting or "
                     "Replace a new disc)";
    case 5:
      if (s.pauseReason == 1) return media + "DVR Record Pause(Pause Reason: No Signal)";
      if (s.pauseReason == 2) return media + "DVR Record Pause(Pause Reason: Wrong TV-System PAL/NTSC)";
      return media + "DVR Record Pause";
    case 6: return media + "DVR Record Stopping..";
    case 0:
    case 7:
      // Tested before preparing, so the end of a recovery is told even while the recorder
      // prepares. Clearing the flag makes the text appear once; the next idle status gives the
      // ordinary stop text.
      if (recovering) {
        recovering = false;
        return media + "DVR Recovered Disc";
      }
      if (s.preparing) return {};
      return media + (s.stopReason == 3 ? "DVR Record Stop(Stop Reason: Disc Is Full)" : "DVR Record Stop");
    default: return {};
  }
}

// An erase or finalize gives the processing icon only while the recorder is idle, and any other
// disc operation leaves the icon alone. State 0 without an operation also gives null, so the last
// icon stays.
const char* DvrStatusIcon(const HDvrStatus& s) {
  const int32_t op = s.discOperation & 0xFF;
  if (op == kOpErase || op == kOpFinalize) return Idle(s.state) ? "dvr_processing" : nullptr;
  if (op) return nullptr;
  switch (s.state) {
    case 1:
    case 2: return "dvr_stop";
    case 7: return s.preparing ? nullptr : "dvr_stop";
    case 3: return "dvr_recording";
    case 4: return "dvr_abnormal";
    case 5: return "dvr_pause";
    case 6: return "dvr_processing";
    default: return nullptr;
  }
}

// When it returns false, items is untouched and the caller must not publish it. That happens for
// states 0 and 1 without an operation, for state 7 while preparing, and for a recovery.
bool DvrMenuItems(const HDvrStatus& s, std::vector<HDvrItemState>& items) {
  const int32_t op = s.discOperation & 0xFF;
  // Record, pause, stop, then the six items that go together.
  int32_t on[3] = {};
  bool rest = false;
  // Each branch sets its flags with the comma operator, so everything up to the semicolon belongs
  // to that one condition; splitting it into statements needs braces. The branch for state 7
  // changes no flag but is needed, since it publishes all items as off where the final else would
  // publish nothing.
  if (!op && (s.state == 2 || s.state == 6)) on[0] = on[1] = on[2] = 1, rest = true;
  else if (!op && s.state == 3) on[0] = 1, rest = true;
  else if (!op && s.state == 4) on[0] = on[1] = 1, rest = true;
  else if (!op && s.state == 5) on[1] = 1, rest = true;
  else if (!op && s.state == 7 && !s.preparing) rest = false;
  else if (Idle(s.state) && (op == kOpErase || op == kOpFinalize)) on[0] = on[1] = on[2] = 1, rest = true;
  else return false;
  // The numbers are HDvrFunc values, 57413 to 57415 being record, pause and stop. The assignment
  // drops whatever the caller's list held, so a filled list has ten entries.
  items = {{57413, on[0] != 0}, {57414, on[1] != 0}, {57415, on[2] != 0}};
  for (const int32_t item : {57416, 57417, 57426, 57427, 57428, 57429}) items.push_back({item, rest});
  // The recover item is off in each status that fills the list.
  items.push_back({57425, false});
  return true;
}

// For example, 90061 seconds are 25 hours, 1 minute and 1 second; the hours wrap at 24, so the
// text is "01:01:01".
std::string DvrRecordTime(int64_t seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

// The context must exist before the state is given it and before ApplySettings, which writes into
// the context's settings. Without an installed maker m_softKeys stays null, and each use of it is
// guarded for that.
Hdvr::Hdvr(HObject* parent) : HFixedIdObject(parent), m_menu(std::make_unique<HMenuResApplicant>(this)) {
  if (g_softKeysMaker) m_softKeys.reset(g_softKeysMaker(this));
  AddRecorderItems(kFuncMails, std::size(kFuncMails), kId);
  m_context = new HDvrContext(this, DVR_CONTEXT_ID, PORT_SLOT_RECORDER);
  m_state = new HDvrState(this, DVR_STATE_ID);
  m_state->SetContext(m_context);
  for (const int32_t mail : {int32_t{LOOP_MAIL_IDLE_TICKS}, INPUT_MAIL_CLOSE, POWER_MAIL_OFF, VIDEO_MAIL_RECORDERS_CLOSE})
    SubscribeMail(mail, ANY_SENDER);
  ApplySettings();
}

// The menu goes first, while m_menu and m_softKeys still exist; ReleaseMenu copes with no menu
// being shown. The mail list must match the constructor's, or a subscription would be left behind.
Hdvr::~Hdvr() {
  ReleaseMenu();
  RemoveRecorderItems(kFuncMails, std::size(kFuncMails));
  for (const int32_t mail : {int32_t{LOOP_MAIL_IDLE_TICKS}, INPUT_MAIL_CLOSE, POWER_MAIL_OFF, VIDEO_MAIL_RECORDERS_CLOSE})
    UnsubscribeMail(mail, ANY_SENDER);
}

HDvrStatus Hdvr::Status() const {
  // Once a test status is set it replaces the live one for good, as nothing resets m_useTest.
  if (m_useTest) return m_test;
  HDvrStatus s;
  s.state = m_state->Mode();
  s.discOperation = m_state->DiscMode();
  s.preparing = HDvrState::ModeTwo();
  // This is the stored record medium, not the one being played; the playback's medium comes from
  // m_state->PlaybackMode(). The cast is there because this method is const while the question
  // takes a non-const asker.
  s.medium = AskPeriPresetWord(const_cast<Hdvr*>(this), kRecordMediumField);
  return s;
}

void Hdvr::Command(uint8_t code, uint8_t argument) { m_context->AddCommand(code, argument); }

// Copies five little-endian 32-bit words into the context, keeping the low byte of each. The block
// begins at byte 48 of the record, so word 4 lies at 48 + 4 * 4 = 64, which is kRecordMediumField,
// and goes to item1, the same setting SetRecordMedia writes. The context must already exist.
void Hdvr::ApplySettings() {
  // Output standard, language, quality, input channel, record medium, as the
  // store keeps them from word 48 on.
  uint8_t words[20] = {};
  SendMail(PRINTER_STORE_ID, MAIL_PERI_RECORDER, 0, reinterpret_cast<intptr_t>(words));
  auto word = [&](int i) { return static_cast<uint8_t>(GetLE32(words + 4 * i)); };
  DvrSettings& d = m_context->Settings();
  d.item3 = word(3);
  d.item1 = word(4);
  d.item11 = word(2);
  d.item4 = word(1);
  d.item2 = word(0);
}

// Changes the medium in three places that have to agree: the menus' check item, the stored record
// and the context's item1. Medium 1 publishes 57427 + 1 = 57428, the HDD item.
void Hdvr::SetRecordMedia(int32_t medium) {
  // Mail 59: the menus' check items follow the item it names.
  PublishMail(59, 0, kRecordMediaItem + medium);
  std::vector<uint8_t> record(kPeriPresetSize, 0);
  // The record is fetched before the one field is changed, so the other recorder fields are stored
  // back with their present values and not with the buffer's zeros.
  SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, kRecordWhole, reinterpret_cast<intptr_t>(record.data()));
  PutLE32(record.data() + kRecordMediumField, static_cast<uint32_t>(medium));
  SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kRecorderPart, reinterpret_cast<intptr_t>(record.data()));
  m_context->Settings().item1 = static_cast<uint8_t>(medium);
}

void Hdvr::PublishRecordMedia() {
  const int32_t stored = AskPeriPresetWord(this, kRecordMediumField);
  // A stored value other than 1 is shown as DVD, so the published item is one of the two that
  // exist.
  PublishMail(59, 0, kRecordMediaItem + (stored == 1 ? 1 : 0));
}

void Hdvr::UpdateMenuItems() {
  std::vector<HDvrItemState> items;
  if (!DvrMenuItems(Status(), items)) return;
  // The centre's flag is "masked": an item on is one not masked.
  for (const HDvrItemState& i : items) SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, i.on ? 0 : 1, i.item);
}

void Hdvr::UpdateStatusIcon() {
  // The name is a string literal, so the pointer in the mail stays valid after this call.
  if (const char* icon = DvrStatusIcon(Status())) PublishMail(kStatusIconMail, 4, reinterpret_cast<intptr_t>(icon));
}

void Hdvr::UpdateStatusText() {
  // Call this even when no text is expected: DvrStatusText also moves m_recovering on, and this is
  // the one place that passes it in. The text is a local string, so the receiver may use the
  // pointer only during the SendMail call.
  const std::string text = DvrStatusText(Status(), m_recovering);
  if (!text.empty()) SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(text.c_str()));
}

// Adds up the time between passes while the state is 3. A pause, state 5, takes neither branch, so
// the total is kept and counting resumes from it; any other state ends the count and clears it.
void Hdvr::CountRecordTime(uint32_t nowMs) {
  const int32_t state = Status().state;
  if (state == 3) {
    // The first pass of a recording adds nothing, because the time since m_lastMs was not yet
    // recorded.
    if (!m_timeRunning) {
      SendMail(SCREEN_OBJECT_ID, VIEW_RECORD_MAIL_LABEL_ON, 0, 0);
      m_timeRunning = true;
    } else {
      // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 4 gives 10 ms.
      m_carriedMs += static_cast<int32_t>(nowMs - m_lastMs);
    }
    // Whole seconds move to the total and the rest is carried, so short passes lose nothing. With
    // 900 ms carried and 250 ms more, 1150 adds one second and leaves 150.
    m_seconds += m_carriedMs / 1000;
    m_carriedMs %= 1000;
    const std::string text = DvrRecordTime(m_seconds);
    SendMail(SCREEN_OBJECT_ID, VIEW_RECORD_MAIL_TIME, 0, reinterpret_cast<intptr_t>(text.c_str()));
  } else if (state != 5 && m_timeRunning) {
    SendMail(SCREEN_OBJECT_ID, VIEW_RECORD_MAIL_LABEL_OFF, 0, 0);
    m_timeRunning = false;
    m_seconds = 0;
    m_carriedMs = 0;
  }
  // Updated in every state, pauses included; otherwise the first pass after a pause would add the
  // whole pause.
  m_lastMs = nowMs;
}

// Prepares the block that the following command 16 with argument 8 refers to, so it must run
// before that command. Without a name the block is the operation byte alone, of length 1.
void Hdvr::SetTitleOperation(uint8_t operation, uint16_t title, const uint8_t* name, size_t length) {
  // The block's first data byte names the operation (the state reads the
  // recorder's answer by it); a new name follows it.
  uint8_t data[DVR_PACKET_TEXT + 1] = {operation};
  // Keeps the copy within data, which has room for the operation byte and DVR_PACKET_TEXT bytes of
  // name.
  length = std::min(length, DVR_PACKET_TEXT);
  if (name && length) std::memcpy(data + 1, name, length);
  m_context->SetBlock(operation, title, static_cast<uint8_t>(length + 1), data);
}

// Translates the panel's codes into recorder commands, some of which depend on the playback
// medium. Here any medium other than 0 takes the second variant, unlike MediumCommand, which sends
// nothing for an unknown one. Codes without a case go through unchanged.
void Hdvr::OnPanelPacket(const uint8_t* p) {
  const uint8_t medium = m_state->PlaybackMode();
  switch (p[0]) {
    case 30:
    case 31:
      // The title number is little-endian in bytes 1 and 2: 0x2C and 0x01 make 300.
      SetTitleOperation(p[0] == 30 ? 3 : 10, static_cast<uint16_t>(p[1] | p[2] << 8), nullptr, 0);
      Command(16, 8);
      return;
    case 254: Command(medium == 0 ? 51 : 52, 0); return;
    case 0: Command(medium == 0 ? 0 : 37, 0); return;
    case 2: Command(medium == 0 ? 52 : 51, 0); return;
    default: Command(p[0], 0); return;
  }
}

// Byte 0 is the command and byte 1 its argument. For command 16 the operation is in byte 2, the
// title number in bytes 3 and 4, low byte first, the text length in byte 5 and the text from byte
// 6. Codes without a case are dropped, whereas OnPanelPacket forwards them.
void Hdvr::OnDataManagerPacket(const uint8_t* p) {
  switch (p[0]) {
    case 11:
    case 15:
    case 18:
    case 51:
    case 52: Command(p[0], 0); return;
    case 16: {
      // The text's length counts its terminating zero.
      const size_t length = p[5] ? std::min<size_t>(p[5] - 1u, DVR_PACKET_TEXT - 1) : 0;
      const uint8_t* text = p + 6;
      if (p[1] == 8) {
        // Only a rename carries a text; for other operations the text bytes are ignored.
        SetTitleOperation(p[2], static_cast<uint16_t>(p[3] | p[4] << 8), p[2] == DVR_TITLE_RENAME ? text : nullptr,
                          p[2] == DVR_TITLE_RENAME ? length : 0);
      } else if (p[1] == 19) {
        const auto* name = reinterpret_cast<const char*>(text);
        // strnlen ends the name at an earlier zero byte, and the std::string adds the terminator
        // that SetText's C string needs.
        m_context->SetText(19, std::string(name, strnlen(name, length)).c_str());
      }
      // Sent after the block or text above is in place. Other arguments have nothing to prepare
      // and go out directly.
      Command(16, p[1]);
      return;
    }
    case 17: Command(p[0], p[1]); return;
    default: return;
  }
}

// Joins the parts that are not empty with single spaces, so a missing part leaves no double or
// leading space: "7", an empty last name and "B" give "7 B".
std::string Hdvr::TitleNameOf(const std::string& id, const std::string& last, const std::string& first) {
  std::string local = id;
  for (const std::string* part : {&last, &first}) {
    if (part->empty()) continue;
    if (!local.empty()) local += ' ';
    local += *part;
  }
  // Converted before cutting, because the limit counts UTF-8 bytes. If a three-byte character
  // starts at byte 62, a cut at 63 would fall inside it; the loop steps back to 62 and the whole
  // character is dropped.
  std::string text = GetDBHost().LocalToUtf8(local);
  // Cut on a character's start, so that the recorder gets no broken one.
  size_t end = std::min(text.size(), DVR_TITLE_NAME);
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

namespace {
HDvrTitleSource g_titleSource = nullptr;
}  // namespace

void SetDvrTitleSource(HDvrTitleSource source) { g_titleSource = source; }

// The text is set before the command that sends it. Without a source an empty name is sent, not
// skipped.
void Hdvr::SendTitleName() {
  const std::string name = g_titleSource ? g_titleSource(*this) : std::string();
  m_context->SetText(26, name.c_str());
  Command(16, 26);
}

void Hdvr::MediumCommand(uint8_t onZero, uint8_t onOne) {
  const uint8_t medium = m_state->PlaybackMode();
  if (medium == 0) Command(onZero, 0);
  else if (medium == 1) Command(onOne, 0);
}

// Starts the video first and changes the layer, screen saver, key lock and flags only if that
// worked, so a failure leaves nothing to undo here. LeavePlayback reverses these steps.
void Hdvr::EnterPlayback() {
  const uint8_t input = AskPeriPresetWord(this, PERI_VIDEO_INPUT_SELECT) == 1 ? 0 : 1;
  const uint8_t source = AskPeriPresetWord(this, PERI_INPUT_MODE) == 1 ? 1 : 0;
  HVideoPlayback& playback = HVideoPlayback::Instance();
  // A playback that is already running counts as a failure too, and Start is then not called.
  if (playback.IsRunning() || !playback.Start(VideoStartRecord(1, input, source, 0))) {
    // Keeps a second failure from opening another box while the first is still on the screen.
    if (m_failureShowing) return;
    m_failureShowing = true;
    ShowMessageBoxUi(Translate("Enter DVR Playback Mode Failed!"), Translate("Warning"));
    m_failureShowing = false;
    return;
  }
  PushPlaybackLayer(*this);
  SendMail(POWER_SAVE_CONTROLLER_ID, POWER_SAVE_MAIL_DISABLE_SAVER, 0, 0);
  SetFuncItemLock(*this, VIDEO_KEY_FUNC, false);
  Command(17, 8);
  Command(252, 0);
  Command(17, 8);
  // Set before the menus change, so that ShowRecordMenu refuses to put the record menu over the
  // playback's from here on.
  m_playback = true;
  HDvrState::PlaybackActive() = true;
  // The playback's transport is on its menu and soft keys.
  if (m_recordMenu) HideRecordMenu();
  ShowPlaybackMenu();
}

void Hdvr::LeavePlayback() {
  // Several mails lead here, some possibly for the same ending, so a call outside playback has to
  // do nothing.
  if (!m_playback) return;
  HidePlaybackMenu();
  PopPlaybackLayer(*this);
  SetFuncItemLock(*this, VIDEO_KEY_FUNC, true);
  SendMail(POWER_SAVE_CONTROLLER_ID, POWER_SAVE_MAIL_ENABLE_SAVER, 0, 0);
  HVideoPlayback::Instance().Stop();
  m_playback = false;
  HDvrState::PlaybackActive() = false;
}

// Toggles playback. When idle and outside playback, the first call sends request kind 1 with
// command 25 and returns; DVR_MAIL_READY_1 then calls it again, and with the answer present it
// enters.
void Hdvr::PlayKey() {
  const int32_t state = Status().state;
  if (m_recovering || !Idle(state)) {
    // A busy recorder gets its status shown instead of a playback. This call also clears
    // m_recovering once a recovery has ended, so a later press can go through.
    UpdateStatusText();
    m_statusRequested = true;
    return;
  }
  if (m_playback) {
    Command(52, 0);
    Command(52, 0);
    LeavePlayback();
    return;
  }
  if (!m_state->Answered()) {
    m_state->SetRequestKind(1);
    Command(25, 0);
    return;
  }
  Command(Status().medium == 1 ? 51 : 52, 0);
  // An answer serves one entry; the next press has to ask the recorder again.
  m_state->ClearAnswered();
  // Clears the status text that an earlier refused press left in the help bar.
  if (m_statusRequested) {
    static constexpr char kEmpty[] = "";
    SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(kEmpty));
    m_statusRequested = false;
  }
  EnterPlayback();
}

// With the record menu shown the key alternates between pause, command 1, while recording and
// record, command 3, otherwise. Without the menu it asks with request kind 2 first and, when
// DVR_MAIL_READY_2 calls it again, sends the title name ahead of the record command.
void Hdvr::RecordKey() {
  if (m_playback || m_recovering) return;
  if (m_recordMenu) {
    Command(Status().state == 3 ? 1 : 3, 0);
    return;
  }
  if (!m_state->Answered()) {
    m_state->SetRequestKind(2);
    Command(25, 0);
    return;
  }
  SendTitleName();
  m_state->ClearAnswered();
  Command(3, 0);
}

std::unique_ptr<HCascadingMenuSpec> Hdvr::BuildPlaybackMenu() {
  const char* title = Translate("DVR Playback Mode");
  auto spec = std::make_unique<HCascadingMenuSpec>(title, Layout("MUF_VisibleMenu_MaxNum"));
  spec->SetSubMenu(new HMenuTitleSpec(title));
  for (const int32_t f : {DVR_FUNC_PLAY, DVR_FUNC_PAUSE, DVR_FUNC_FORWARD, DVR_FUNC_REWIND, DVR_FUNC_PREVIOUS,
                          DVR_FUNC_NEXT, DVR_FUNC_STOP, DVR_FUNC_DATA_MANAGER, DVR_FUNC_MEDIA})
    spec->AddElement(new HMenuCmdItemSpec(f));
  auto* disc = new HMenuPopupItemSpec(Translate("Disc Operation"));
  disc->AddElement(new HMenuCmdItemSpec(DVR_FUNC_FINALIZE));
  disc->AddElement(new HMenuCmdItemSpec(DVR_FUNC_ERASE));
  spec->AddElement(disc);
  spec->AddElement(new HMenuCmdItemSpec(DVR_FUNC_EXIT_PLAYBACK));
  return spec;
}

std::unique_ptr<HCascadingMenuSpec> Hdvr::BuildRecordMenu() {
  const char* title = Translate("DVR Record Mode");
  auto spec = std::make_unique<HCascadingMenuSpec>(title, Layout("MUF_VisibleMenu_MaxNum"));
  spec->SetSubMenu(new HMenuTitleSpec(title));
  for (const int32_t f : {DVR_FUNC_RECORD, DVR_FUNC_PAUSE, DVR_FUNC_STOP, DVR_FUNC_DATA_MANAGER})
    spec->AddElement(new HMenuCmdItemSpec(f));
  // Static because the item spec is given a pointer to the array, which must outlive this call.
  // Mail 59 from PublishRecordMedia names one of these two functions.
  static constexpr int32_t kMedia[] = {DVR_FUNC_MEDIA_DVD, DVR_FUNC_MEDIA_HDD};
  spec->AddElement(new HMenuCmdSelectableItemSpec(kMedia, 2, Translate("Record Media"), DVR_FUNC_MEDIA, nullptr, 0));
  for (const int32_t f : {DVR_FUNC_TITLE_RECORD, DVR_FUNC_EXIT_RECORD, DVR_FUNC_RECOVER})
    spec->AddElement(new HMenuCmdItemSpec(f));
  return spec;
}

const std::vector<int32_t>& Hdvr::PlaybackSoftKeys() {
  static const std::vector<int32_t> keys = {DVR_FUNC_PLAY,     DVR_FUNC_PAUSE,        DVR_FUNC_FORWARD,
                                            DVR_FUNC_REWIND,   DVR_FUNC_PREVIOUS,     DVR_FUNC_NEXT,
                                            DVR_FUNC_STOP,     DVR_FUNC_DATA_MANAGER, DVR_FUNC_MEDIA,
                                            DVR_FUNC_FINALIZE, DVR_FUNC_ERASE,        DVR_FUNC_EXIT_PLAYBACK};
  return keys;
}

// Not the same set as the record menu: finalize and erase are here only, while the titled
// recording and the exit are in the menu only.
const std::vector<int32_t>& Hdvr::RecordSoftKeys() {
  static const std::vector<int32_t> keys = {DVR_FUNC_RECORD, DVR_FUNC_PAUSE,    DVR_FUNC_STOP,  DVR_FUNC_DATA_MANAGER,
                                            DVR_FUNC_MEDIA,  DVR_FUNC_FINALIZE, DVR_FUNC_ERASE, DVR_FUNC_RECOVER};
  return keys;
}

// Shared by both menus. The tool area is marked as opened by the menu only if it was hidden
// before, so ReleaseMenu does not close one the user had open.
void Hdvr::ShowMenu(std::unique_ptr<HCascadingMenuSpec> spec, const char* keysName, const std::vector<int32_t>& keys) {
  // The menu lives in the tool area, which the user may have hidden.
  if (!m_toolAreaShownByMenu && !ToolAreaShown(*this)) {
    ShowToolArea(*this, true);
    m_toolAreaShownByMenu = true;
  }
  // The member keeps the spec alive after this call, since ShowRecorderMenu gets only a raw
  // pointer.
  m_menuSpec = std::move(spec);
  ShowRecorderMenu(*this, *m_menu, m_menuSpec.get());
  if (m_softKeys) m_softKeys->Show(Translate(keysName), keys);
}

void Hdvr::ReleaseMenu() {
  // The query makes a call without a held menu resource pass, as in the destructor.
  if (m_menu->Query(RES_TAG_ANY) != 0) m_menu->Release(RES_TAG_ANY);
  if (m_softKeys) m_softKeys->Release();
  if (m_toolAreaShownByMenu) ShowToolArea(*this, false);
  m_toolAreaShownByMenu = false;
}

void Hdvr::ShowRecordMenu() {
  if (m_playback) return;
  m_recordMenu = true;
  m_playbackMenu = false;
  ShowMenu(BuildRecordMenu(), "Record", RecordSoftKeys());
  // The medium's choice shows the stored medium.
  PublishRecordMedia();
}

// The help bar is emptied even when no record menu was up, so a leftover recorder text goes as
// well.
void Hdvr::HideRecordMenu() {
  if (m_recordMenu) ReleaseMenu();
  m_recordMenu = false;
  static constexpr char kEmpty[] = "";
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(kEmpty));
}

void Hdvr::ShowPlaybackMenu() {
  m_playbackMenu = true;
  m_recordMenu = false;
  ShowMenu(BuildPlaybackMenu(), "Play", PlaybackSoftKeys());
}

// Takes down the menu only; the playback goes on, and DVR_MAIL_PLAYBACK_MENU can bring the menu
// back.
void Hdvr::HidePlaybackMenu() {
  if (m_playbackMenu) ReleaseMenu();
  m_playbackMenu = false;
}

void Hdvr::RunDataManager() {
  if (!m_state->Answered()) {
    // Asked again once the recorder answers that it is ready.
    m_state->SetRequestKind(3);
    Command(25, 0);
    return;
  }
  Command(52, 0);
  m_state->ClearAnswered();
  Command(252, 0);
  // Stays raised while the dialog exists. The inner block destroys the dialog before the flag is
  // lowered.
  HDvrState::WindowOpen() = true;
  {
    HDvrDataMngDlg dialog;
    dialog.DoModal();
  }
  HDvrState::WindowOpen() = false;
}

void Hdvr::OnMail(HMessage& record) {
  switch (record.mailId) {
    // The kernel clock counts 10 ms ticks; times 10 it gives the milliseconds CountRecordTime
    // expects.
    case LOOP_MAIL_IDLE_TICKS: CountRecordTime(GetTickCount10ms() * 10u); return;
    // These two are taken here and do not reach the base class.
    case INPUT_MAIL_CLOSE:
    case 20665: return;
    case VIDEO_MAIL_SETUP_ALLOWED: record.result = Idle(Status().state) ? 1 : 0; return;
    case DVR_MAIL_TEXT: SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, record.data); return;
    case POWER_MAIL_OFF:
      if (m_playback) {
        Command(52, 0);
        Command(52, 0);
        LeavePlayback();
      } else if (m_recordMenu) {
        Command(2, 0);
        Command(2, 0);
        HideRecordMenu();
      }
      return;
    case DVR_MAIL_REPLY_3: ShowRecordMenu(); return;
    case DVR_MAIL_PLAYBACK_MENU:
      if (m_playbackMenu) HidePlaybackMenu();
      else ShowPlaybackMenu();
      return;
    case VIDEO_MAIL_ENDED:
      Command(52, 0);
      Command(52, 0);
      LeavePlayback();
      return;
    case VIDEO_MAIL_RECORDERS_CLOSE:
      if (!m_playback && m_recordMenu) {
        Command(2, 0);
        HideRecordMenu();
      }
      return;
    case DVR_MAIL_READY_1:
    case VIDEO_MAIL_TOGGLE: PlayKey(); return;
    case DVR_MAIL_READY_2:
    case DVR_MAIL_RECORD: RecordKey(); return;
    case DVR_MAIL_EXIT_PLAYBACK:
      Command(52, 0);
      Command(52, 0);
      LeavePlayback();
      return;
    case DVR_MAIL_EXIT_RECORD:
      // A recorder already in state 7 gets no stop command, but its menu is hidden all the same.
      if (m_recordMenu && Status().state != 7) Command(2, 0);
      HideRecordMenu();
      return;
    case DVR_MAIL_MEDIA:
      if (m_playback) {
        // Switches to the other medium: 0 sends 51 and 1 sends 52, the commands PlayKey uses to
        // choose HDD and DVD.
        MediumCommand(51, 52);
      } else if (m_recordMenu) {
        // Only the context's setting flips here, and command 16 with argument 11 sends it. The
        // stored medium, which Status() reads, changes in SetRecordMedia.
        m_context->Settings().item1 = Status().medium == 1 ? 0 : 1;
        Command(16, 11);
      } else {
        Command(25, 0);
      }
      return;
    case DVR_MAIL_PLAY: MediumCommand(0, 37); return;
    case DVR_MAIL_TITLE_RECORD:
      SendTitleName();
      Command(3, 0);
      return;
    case DVR_MAIL_STOP:
      if (m_playback) MediumCommand(55, 51);
      else if (m_recordMenu) Command(2, 0);
      else Command(25, 0);
      return;
    case DVR_MAIL_DISC_MODE:
      // Status reports refresh the displays only while the record menu is up;
      // DVR_MAIL_STATUS_SHOWN does so without that condition.
      if (m_recordMenu && !m_playback) {
        UpdateMenuItems();
        UpdateStatusIcon();
        UpdateStatusText();
      }
      return;
    case VIDEO_MAIL_MESSAGE:
      if (record.data) OnPanelPacket(reinterpret_cast<const uint8_t*>(record.data));
      return;
    case DVR_MAIL_REWIND: Command(5, 0); return;
    case DVR_MAIL_READY_3: RunDataManager(); return;
    case DVR_MAIL_STATUS: SetFuncItemLock(*this, kRecordItem, record.param != 0); return;
    case DVR_MAIL_MEDIA_DVD:
    case DVR_MAIL_MEDIA_HDD:
      m_context->Settings().item1 = record.mailId == DVR_MAIL_MEDIA_HDD ? 1 : 0;
      Command(16, 11);
      return;
    case DVR_MAIL_FINALIZE: Command(11, 0); return;
    case DVR_MAIL_ERASE: Command(18, 0); return;
    case DVR_MAIL_FORWARD: Command(4, 0); return;
    case DVR_MAIL_DATA_MANAGER_PACKET:
      if (record.data) OnDataManagerPacket(reinterpret_cast<const uint8_t*>(record.data));
      return;
    // Shows the stored medium again, so the menu's check item matches the store and not the choice
    // last sent.
    case DVR_MAIL_SET_11_LOST: PublishRecordMedia(); return;
    case DVR_MAIL_PREVIOUS: Command(6, 0); return;
    case DVR_MAIL_PAUSE: Command(1, 0); return;
    case DVR_MAIL_NEXT: Command(7, 0); return;
    case DVR_MAIL_CLOCK_SET: ApplySettings(); return;
    case DVR_MAIL_MENU_UPDATE: UpdateMenuItems(); return;
    case DVR_MAIL_RECORD_MENU_UPDATE:
      if (!m_playback) UpdateMenuItems();
      return;
    // Here the medium is published and stored: parameter 1 is HDD, and any other value is taken as
    // DVD.
    case DVR_MAIL_SET_FAILED: SetRecordMedia(record.param == 1 ? 1 : 0); return;
    case DVR_MAIL_RECOVER: Command(10, 0); return;
    case DVR_MAIL_STATUS_SHOWN:
      UpdateMenuItems();
      UpdateStatusIcon();
      UpdateStatusText();
      return;
    default: HObject::OnMail(record); return;
  }
}
