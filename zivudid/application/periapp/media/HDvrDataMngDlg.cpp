/*
 * Manages the titles on a DVR's disc and hard disk in a dialog with two pages. A shown page mails
 * a list request packet to DVR_SCREEN_ID; when the title data mail arrives, the dialog parses the
 * title file and loads it into the page the file is for. Button clicks send packets too, and their
 * failure, progress or completion comes back later as mails to the dialog. Pages keep titles,
 * selection and typed texts in members, because their widget pointers are null while the page has
 * no content.
 */
#include "zivudid/application/periapp/media/HDvrDataMngDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/application/periapp/serial/HDvrLink.h"
#include "zivudid/component/patient/database/HDBText.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

namespace {

// First bytes of a packet, except kTitleItem and kDiscNameItem, which go in the second byte and
// tell what kTitleCommand acts on.
constexpr uint8_t kTitleCommand = 16, kTitleItem = 8, kDiscNameItem = 19;
constexpr uint8_t kEraseDisc = 11, kExportDisc = 15, kFinalizeDisc = 18, kClosed = 17;
constexpr size_t kMaxLine = 127;
// Length limit of both name boxes, the title's and the disc's.
constexpr uint16_t kMaxName = 63;
// A recorder lists a few hundred titles; a file claiming far more is cut.
constexpr size_t kMaxTitles = 10000;
constexpr char kNoteText[] = "Note: ";
constexpr char kEmptyTitle[] = "EMPTY";

// The failure mail's parameter indexes this table, so the order is fixed: 0 is the DVD title
// rename, 7 the HDD title rename. Each text goes to Translate exactly as it stands, trailing
// blanks included.
const char* const kFailures[] = {
    "Note: Rename DVD Title Failed, Please Check DVD Disc And DVR Device!",
    "Note: Erase DVD Title Failed, Please Check DVD Disc And DVR Device!  ",
    "Note: Export DVD Title Failed, Please Check DVD Disc And DVR Device!  ",
    "Note: Rename DVD Disc Failed, Please Check DVD Disc And DVR Device!  ",
    "Note: Finalize DVD Disc Failed, Please Check DVD Disc And DVR Device!  ",
    "Note: Erase DVD Disc Failed, Please Check DVD Disc And DVR Device!  ",
    "Note: Export DVD Disc Failed, Please Check DVD Disc And DVR Device!  ",
    "Note: Rename HDD Title Failed, Please Check DVD Disc And DVR Device!",
    "Note: Erase HDD Title Failed, Please Check DVD Disc And DVR Device!",
    "Note: Export HDD Title Failed, Please Check DVD Disc And DVR Device!",
};

// The recorder's answers, by what they mean to this dialog.
constexpr int32_t kFailedMail = DVR_MAIL_DONE;                  // 20630, parameter: the failure
constexpr int32_t kProgressOpenMail = DVR_MAIL_DISC;            // 20631
constexpr int32_t kWaitingOpenMail = DVR_MAIL_TITLES;           // 20632
constexpr int32_t kCompletedMail = DVR_MAIL_NO_DISC;            // 20657
constexpr int32_t kWaitingCloseMail = DVR_MAIL_WINDOW_TIMEOUT;  // 20658
constexpr int32_t kProgressPosMail = DVR_MAIL_REPORT_17;        // 20660, parameter: the position
constexpr int32_t kTitleDataMail = DVR_MAIL_TITLES_CLOSED;      // 20667
// This one goes the other way, from the pages and the dialog to DVR_SCREEN_ID, with the address of
// the packet's bytes as its data.
constexpr int32_t kPacketMail = DVR_MAIL_DATA_MANAGER_PACKET;

std::string FromUtf8(const std::string& text) {
  std::string buffer;
  return FromStoredText(text.c_str(), buffer);
}

// The last space-separated field cut off the end of the text.
std::string CutLastField(std::string& text) {
  // Without a space the whole text is the field and the text becomes empty, so further cuts give
  // empty fields instead of failing.
  const size_t space = text.rfind(' ');
  std::string field = space == std::string::npos ? text : text.substr(space + 1);
  text = space == std::string::npos ? std::string() : text.substr(0, space);
  return field;
}

bool Confirmed() {
  return ShowConfirmBoxUi(Translate("Note: Ensure Continue?"), Translate("Confirm"), Translate("OK"),
                          Translate("Cancel"));
}

}  // namespace

// The title number is split low byte first: 300 becomes 44 and 1. Byte 5 holds the text length
// with its closing NUL, so "ABC" stores 4 and starts at byte 6. The packet starts zeroed, which
// supplies that NUL and leaves byte 5 at 0 when there is no text. Longer texts are cut to leave
// room for the NUL.
HDvrPacket MakeDvrPacket(uint8_t command, uint8_t sub, uint8_t operation, uint16_t title, const std::string& utf8) {
  HDvrPacket p{};
  p[0] = command;
  p[1] = sub;
  p[2] = operation;
  p[3] = static_cast<uint8_t>(title & 0xFF);
  p[4] = static_cast<uint8_t>(title >> 8);
  if (!utf8.empty()) {
    const size_t n = std::min(utf8.size(), DVR_PACKET_TEXT - 1);
    p[5] = static_cast<uint8_t>(n + 1);
    std::memcpy(p.data() + 6, utf8.data(), n);
  }
  return p;
}

int32_t HDvrTitleData::UsedPercent() const {
  // An unknown size counts as nothing used and avoids a division by zero.
  if (total == 0) return 0;
  // Widened to 64 bits before the multiplication by 100, which could overflow 32 bits. A total of
  // 4000 with 1000 remaining gives 75; fractions are dropped.
  return static_cast<int32_t>((static_cast<int64_t>(total) - remaining) * 100 / total);
}

// Returns false only if the file cannot be opened, and then leaves data untouched. A file that
// ends early still returns true, with defaults for what was not read.
bool ReadDvrTitleData(const std::string& hostPath, HDvrTitleData& data) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  data = HDvrTitleData{};
  std::string line;
  // Moves line on to the next one, without a trailing carriage return and cut to kMaxLine bytes;
  // false at the end of the file.
  auto next = [&]() -> bool {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    return true;
  };
  if (!next()) return true;
  if (line.rfind("HDD", 0) == 0) {
    data.hdd = true;
  } else {
    // Fields are cut from the right because the disc name may itself contain spaces. "Ward 3
    // DVD-RW 1" gives the flag "1", the type "DVD-RW" and the name "Ward 3".
    std::string rest = line;
    const std::string flag = CutLastField(rest);
    data.discType = CutLastField(rest);
    data.discName = FromUtf8(rest);
    data.unfinalized = flag == "1";
  }
  if (!next()) return true;
  // Remaining comes before total. If either number is missing both become 0, which UsedPercent
  // reports as 0.
  if (std::sscanf(line.c_str(), "%d %d", &data.remaining, &data.total) != 2) data.remaining = data.total = 0;
  // The count is tested before reading, so no further line is taken once the limit is reached.
  while (data.titles.size() < kMaxTitles && next()) {
    if (line.empty()) continue;
    HDvrTitle t;
    std::string rest = line;
    // Time and date come off the right end and the number off the left; what stays between them is
    // the name, spaces included. A line with nothing after the number gets an empty name.
    t.time = CutLastField(rest);
    t.date = CutLastField(rest);
    const size_t space = rest.find(' ');
    t.number = rest.substr(0, space);
    t.name = space == std::string::npos ? std::string() : FromUtf8(rest.substr(space + 1));
    data.titles.push_back(t);
  }
  return true;
}

// DVD+RW and an unfinalized DVD-RW allow everything, a finalized DVD-RW and an unfinalized
// write-once disc only a part. Other types, and a finalized DVD-R or DVD+R, get the default set.
// The values are positional, so they must follow the member order of HDvdButtons.
HDvdButtons DvdButtonsFor(const std::string& type, bool unfinalized) {
  const bool writeOnce = type == "DVD-R" || type == "DVD+R";
  if (type == "DVD+RW" || (type == "DVD-RW" && unfinalized)) return {true, true, true, true, true, true, true};
  if (type == "DVD-RW") return {false, false, true, false, true, false, true};
  if (writeOnce && unfinalized) return {true, false, true, true, false, true, true};
  return {};
}

// ---------------------------------------------------------------- pages

HDataMngPageBase::HDataMngPageBase(int32_t id, HDvrDataMngDlg* dialog) : HAbstractPage(id), m_dialog(dialog) {}

// Also records the button in m_buttons, where GetButtonById finds it until the content is
// released.
HButton* HDataMngPageBase::MakeButton(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                                      const char* text) {
  HButton* b = GetDialogFactory(0)->CreateButton(parent, id, x, y, w, h);
  b->SetText(Translate(text));
  b->Show();
  m_buttons.push_back(b);
  return b;
}

HButton* HDataMngPageBase::GetButtonById(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

// Builds the widgets from the page's own layout and then fills them from the members, so data
// loaded while the page had no widgets appears now.
void HDataMngPageBase::CreateContent() {
  const Layout& l = GetLayout();
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_buttons.clear();
  m_bar = f->CreateProgressCtrl(this, l.bar, 20, 20, l.barWidth, 23);
  m_bar->Show();
  HGroupBox* group = f->CreateGroupBox(this, l.group, 20, l.groupY, 944, l.groupHeight);
  group->SetText(Translate(l.groupText));
  group->Show();
  m_list = f->CreateListView(group, l.list, 20, 30, 401, l.listHeight);
  m_list->SetSelectionMode(0);
  m_list->Show();
  m_titleEdit = f->CreateEditText(group, l.edit, l.editX, l.editY, 261, l.editHeight);
  m_titleEdit->SetMaxLength(kMaxName);
  m_titleEdit->Show();
  const int32_t ids[] = {l.rename, l.erase, l.exportId};
  const char* texts[] = {l.renameText, l.eraseText, l.exportText};
  for (int32_t i = 0; i < 3; ++i)
    MakeButton(group, ids[i], l.buttonX, l.buttonY0 + i * l.buttonStep, 120, l.buttonHeight, texts[i]);
  // Must come before Refill, which ends in UpdateButtons: the DVD page's disc buttons have to
  // exist by then to get their state.
  CreateMore();
  const int32_t w = m_list->GetWidth();
  // The columns take 1, 4, 2 and 2 ninths of the list. A width of 401 gives 44, 178, 89 and 89,
  // leaving one pixel over from rounding down.
  const int16_t widths[] = {int16_t(w / 9), int16_t(w * 4 / 9), int16_t(w * 2 / 9), int16_t(w * 2 / 9)};
  const char* titles[] = {Translate("No"), Translate("File Name"), Translate("Date"), Translate("Time")};
  m_list->SetHeaderTitles(4, widths, titles);
  Refill();
}

// Redraws everything from the members. Without widgets it does nothing, and CreateContent calls it
// again once they exist.
void HDataMngPageBase::Refill() {
  if (!m_list) return;
  m_list->DeleteAllItems();
  for (const HDvrTitle& t : m_titles) {
    const char* cells[] = {t.number.c_str(), t.name.c_str(), t.date.c_str(), t.time.c_str()};
    auto* row = new HListItem(4, cells);
    row->SetOwner(m_list);
    m_list->InsertItem(row, -1);
  }
  if (m_selected >= 0 && m_selected < m_list->GetItemCount()) m_list->SetCurSel(m_selected, true);
  m_list->NotifyContentChanged();
  m_list->Refresh(0);
  m_titleEdit->SetText(m_titleName.c_str());
  m_bar->Reset(100);
  m_bar->SetRange(100);
  m_bar->StepBy(m_used);
  m_bar->SetProgressText((std::to_string(m_used) + "%").c_str());
  UpdateButtons();
}

// The typed title is saved before the pointers are dropped, so it is back in the box when the
// content is rebuilt. The null pointers tell the other methods that there are no widgets.
void HDataMngPageBase::ReleaseContent() {
  m_titleName = EditText(m_titleEdit);
  m_list = nullptr;
  m_titleEdit = nullptr;
  m_bar = nullptr;
  m_buttons.clear();
}

// Asks for a fresh list at every showing, but opens the waiting window only from this page's
// second showing on.
void HDataMngPageBase::OnPageShown() {
  Send(MakeDvrPacket(ListRequest(), 0));
  if (!m_first) m_dialog->OpenWaiting();
  m_first = false;
}

std::string HDataMngPageBase::EditText(HEditText* edit) const {
  const char* text = edit ? edit->GetText() : nullptr;
  return text ? text : "";
}

// Puts the note back to its bare prefix first, so the message of an earlier operation does not
// stay beside the new one.
void HDataMngPageBase::Send(const HDvrPacket& packet) {
  m_dialog->SetNote(Translate(kNoteText));
  SendMail(DVR_SCREEN_ID, kPacketMail, 0, reinterpret_cast<intptr_t>(packet.data()));
}

// The selection goes to the first title, or to -1 when there is none; the methods that act on a
// title check for that before using it as an index. Refill comes last because it shows what is set
// here.
void HDataMngPageBase::Load(const HDvrTitleData& data) {
  m_dialog->SetNote(Translate(kNoteText));
  m_titles = data.titles;
  m_used = data.UsedPercent();
  m_selected = m_titles.empty() ? -1 : 0;
  m_titleName = m_titles.empty() ? std::string() : m_titles[0].name;
  Refill();
}

// Does nothing by default; the DVD page overrides it to follow the disc's type.
void HDataMngPageBase::UpdateButtons() {}

// Rows outside the title list are ignored, which keeps m_selected a valid index into m_titles.
void HDataMngPageBase::SelectRow(int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= m_titles.size()) return;
  m_selected = row;
  m_titleName = m_titles[static_cast<size_t>(row)].name;
  if (m_titleEdit) m_titleEdit->SetText(m_titleName.c_str());
  // Skipped when the list already stands on the row, so a selection that came from the list is not
  // sent back to it.
  if (m_list && m_list->GetFirstSelectedIndex() != row) m_list->SetCurSel(row, true);
  UpdateButtons();
}

void HDataMngPageBase::TitleRename() {
  if (m_selected < 0) return;
  const std::string name = m_titleEdit ? EditText(m_titleEdit) : m_titleName;
  // An empty or unchanged name sends nothing.
  if (name.empty() || name == m_titles[static_cast<size_t>(m_selected)].name) return;
  // Packets number titles from 1 while rows start at 0, so row 0 goes out as title 1.
  Send(MakeDvrPacket(kTitleCommand, kTitleItem, DVR_TITLE_RENAME, static_cast<uint16_t>(m_selected + 1),
                     ToStoredText(name.c_str())));
  // The HDD page notes what it asked for and changes its own list in OperationCompleted, once the
  // completion mail is in.
  if (GetObjectId() == HHddDataMngPage::kId) m_pending = kRenaming;
}

void HDataMngPageBase::TitleErase() {
  // The selection is tested first, so the question does not appear when there is nothing to erase.
  if (m_selected < 0 || !Confirmed()) return;
  Send(MakeDvrPacket(kTitleCommand, kTitleItem, DVR_TITLE_ERASE, static_cast<uint16_t>(m_selected + 1)));
  if (GetObjectId() == HHddDataMngPage::kId) m_pending = kErasing;
}

// An export leaves the list as it is, so it asks no question and sets nothing pending.
void HDataMngPageBase::TitleExport() {
  if (m_selected < 0) return;
  Send(MakeDvrPacket(kTitleCommand, kTitleItem, DVR_TITLE_EXPORT, static_cast<uint16_t>(m_selected + 1)));
}

// Carries out on the page's own list what the recorder has completed. Titles and list rows must
// change together, since a row number is also the index into m_titles.
void HDataMngPageBase::OperationCompleted() {
  if (m_selected >= 0 && static_cast<size_t>(m_selected) < m_titles.size()) {
    const std::string typed = m_titleEdit ? EditText(m_titleEdit) : m_titleName;
    if (m_pending == kRenaming && !typed.empty()) {
      m_titles[static_cast<size_t>(m_selected)].name = typed;
      if (m_list) m_list->SetItemText(1, m_selected, typed.c_str());
    }
    if (m_pending == kErasing) {
      m_titles.erase(m_titles.begin() + m_selected);
      if (m_list) m_list->RemoveItemAt(m_selected);
      // Keeps the selection within the shorter list: erasing row 2 of three titles selects row 1,
      // erasing the sole title gives -1.
      m_selected = m_titles.empty() ? -1 : std::min<int32_t>(m_selected, static_cast<int32_t>(m_titles.size()) - 1);
    }
  }
  m_pending = kNone;
  if (m_list) m_list->Refresh(0);
}

// A row change carries the new row in its data. With no titles loaded the three buttons' clicks
// just pass on to the base page.
void HDataMngPageBase::OnChildMail(HChildMessage& record) {
  const Layout& l = GetLayout();
  if (record.senderId == l.list && record.mailId == IV_CURRENT_ROW) {
    SelectRow(static_cast<int32_t>(record.data));
    return;
  }
  if (record.mailId == WN_CLICK && !m_titles.empty()) {
    if (record.senderId == l.rename) return TitleRename();
    if (record.senderId == l.erase) return TitleErase();
    if (record.senderId == l.exportId) return TitleExport();
  }
  HAbstractPage::OnChildMail(record);
}

// Built at the first call and shared from then on. The values are positional, so a member added to
// Layout shifts them here and in the DVD page's layout.
const HDataMngPageBase::Layout& HHddDataMngPage::GetLayout() const {
  static const Layout kLayout = {kBar,         851,          kTitleGroup, 60,  531, kList, 481, kTitleEdit, 570, 30, 30,
                                 kTitleRename, kTitleErase,  kTitleExport, 440, 30,  40,    32,
                                 "HDD Title Manager", "HDD Title Rename", "HDD Title Erase", "HDD Title Export"};
  return kLayout;
}

const HDataMngPageBase::Layout& HDvdDataMngPage::GetLayout() const {
  static const Layout kLayout = {kBar,         941,          kTitleGroup, 58,  271, kList, 221, kTitleEdit, 610, 38, 23,
                                 kTitleRename, kTitleErase,  kTitleExport, 470, 30,  50,    38,
                                 "DVD Title Manager", "DVD Title Rename", "DVD Title Erase", "DVD Title Export"};
  return kLayout;
}

// Fills the type label and the disc name from the members, since Load may have run before these
// widgets existed. Until a type is loaded the label shows the bare caption.
void HDvdDataMngPage::CreateMore() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HGroupBox* group = f->CreateGroupBox(this, kDiscGroup, 20, 340, 944, 251);
  group->SetText(Translate("DVD Disc Manager"));
  group->Show();
  m_typeLabel = f->CreateLabel(group, kTypeLabel, 20, 30, 401, 23);
  m_typeLabel->SetText(m_typeText.empty() ? Translate("Disc Type:") : m_typeText.c_str());
  m_typeLabel->Show();
  MakeButton(group, kDiscRename, 20, 69, 120, 38, "DVD Disc Rename");
  m_discEdit = f->CreateEditText(group, kDiscEdit, 160, 77, 271, 23);
  m_discEdit->SetMaxLength(kMaxName);
  m_discEdit->SetText(m_discName.c_str());
  m_discEdit->Show();
  MakeButton(group, kFinalize, 20, 114, 120, 38, "DVD Disc Finalize");
  MakeButton(group, kDiscErase, 20, 159, 120, 38, "DVD Disc Erase");
  MakeButton(group, kDiscExport, 20, 204, 120, 38, "DVD Disc Export");
}

void HDvdDataMngPage::ReleaseContent() {
  // The check keeps a loaded disc name from being replaced by an empty text when there is no edit
  // box.
  if (m_discEdit) m_discName = EditText(m_discEdit);
  m_discEdit = nullptr;
  m_typeLabel = nullptr;
  HDataMngPageBase::ReleaseContent();
}

// The flags are set before the base Load, whose refill ends in UpdateButtons and reads them. An
// unfinalized DVD-R reads "Disc Type: DVD-R(Unfinalized)"; a DVD+RW gets no such suffix.
void HDvdDataMngPage::Load(const HDvrTitleData& data) {
  m_discName = data.discName;
  m_flags = DvdButtonsFor(data.discType, data.unfinalized);
  m_typeText = std::string(Translate("Disc Type:")) + " " + data.discType;
  if (data.discType == "DVD-R" || data.discType == "DVD+R" || data.discType == "DVD-RW")
    m_typeText += Translate(data.unfinalized ? "(Unfinalized)" : "(Finalized)");
  if (m_discEdit) m_discEdit->SetText(m_discName.c_str());
  if (m_typeLabel) m_typeLabel->SetText(m_typeText.c_str());
  HDataMngPageBase::Load(data);
}

void HDvdDataMngPage::UpdateButtons() {
  // A first title named "EMPTY" is the recorder's placeholder of a blank disc.
  const bool empty = m_selected >= 0 && m_titles[static_cast<size_t>(m_selected)].name == kEmptyTitle;
  // The placeholder blocks only the title buttons. The disc buttons follow the flags alone, so a
  // blank disc can still be renamed if its type allows it.
  const struct {
    int32_t id;
    bool on;
  } states[] = {{kTitleRename, m_flags.titleRename && !empty}, {kTitleErase, m_flags.titleErase && !empty},
                {kTitleExport, m_flags.titleExport && !empty}, {kDiscRename, m_flags.discRename},
                {kDiscErase, m_flags.discErase},               {kFinalize, m_flags.finalize},
                {kDiscExport, m_flags.discExport}};
  for (const auto& s : states)
    if (HButton* b = GetButtonById(s.id)) b->SetEnabled(s.on);
  if (m_titleEdit) m_titleEdit->SetEnabled(m_flags.titleRename && !empty);
  if (m_discEdit) m_discEdit->SetEnabled(m_flags.discRename);
}

// Operation and title number stay 0, because the name belongs to the whole disc.
void HDvdDataMngPage::DiscRename() {
  const std::string name = m_discEdit ? EditText(m_discEdit) : m_discName;
  if (name.empty()) return;
  Send(MakeDvrPacket(kTitleCommand, kDiscNameItem, 0, 0, ToStoredText(name.c_str())));
}

// Erasing and finalizing ask for confirmation first; DiscExport sends its packet at once.
void HDvdDataMngPage::DiscErase() {
  if (Confirmed()) Send(MakeDvrPacket(kEraseDisc, 0));
}

void HDvdDataMngPage::DiscFinalize() {
  if (Confirmed()) Send(MakeDvrPacket(kFinalizeDisc, 0));
}

void HDvdDataMngPage::DiscExport() { Send(MakeDvrPacket(kExportDisc, 0)); }

void HDvdDataMngPage::OnChildMail(HChildMessage& record) {
  // The disc buttons also need a loaded title. The "EMPTY" placeholder counts as one, so they work
  // on a blank disc.
  if (record.mailId == WN_CLICK && !m_titles.empty()) {
    switch (record.senderId) {
      case kDiscRename: DiscRename(); return;
      case kDiscErase: DiscErase(); return;
      case kFinalize: DiscFinalize(); return;
      case kDiscExport: DiscExport(); return;
      default: break;
    }
  }
  HDataMngPageBase::OnChildMail(record);
}

// ---------------------------------------------------------------- dialog

HDvrDataMngDlg::HDvrDataMngDlg() : HBaseDialog(nullptr, kId, 0, 0, 975, 768, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  SetWidth(975);
  SetHeight(768);
  SetTitle(Translate("Data Manager"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // The note first: the first page shown already writes to it.
  m_noteLabel = f->CreateLabel(this, kNote, 20, 700, 711, 23);
  m_noteLabel->Show();
  m_pages = f->CreatePageCtrl(this, kPages, 20, 40, 984, 635);
  // The pages get the dialog itself, through which they set the note and open the waiting window.
  m_dvd = new HDvdDataMngPage(this);
  m_hdd = new HHddDataMngPage(this);
  m_pages->AddPage(Translate("DVD Data Manager"), m_dvd);
  m_pages->AddPage(Translate("HDD Data Manager"), m_hdd);
  m_pages->Show();
  HButton* exit = f->CreateButton(this, kExit, 780, 700, 130, 45);
  exit->SetText(Translate("Exit"));
  exit->SetFocusIndex(13);
  exit->Show();
  SetNote(Translate(kNoteText));
  m_pages->SetCurrentPage(m_dvd);
}

// Closes a waiting window still open at the end, such as the one OnCancel opens.
HDvrDataMngDlg::~HDvrDataMngDlg() { CloseWait(); }

void HDvrDataMngDlg::SetNote(const char* text) {
  m_note = text ? text : "";
  m_noteLabel->SetText(m_note.c_str());
}

void HDvrDataMngDlg::OpenWaiting() { m_waiting.Open(Translate("Getting Data.."), Translate("Waiting")); }

void HDvrDataMngDlg::CloseWait() { m_waiting.Close(); }

// The file's first line decides which page gets the data, whichever page is showing. The waiting
// window is closed even if the file could not be opened.
void HDvrDataMngDlg::TitleDataReady() {
  HDvrTitleData data;
  if (ReadDvrTitleData(DvrTitleFilePath(), data)) {
    HDataMngPageBase* page = data.hdd ? static_cast<HDataMngPageBase*>(m_hdd) : m_dvd;
    page->Load(data);
    // A page not shown builds its widgets from what it loaded.
    if (m_pages->GetCurrentPage() != page) m_pages->SetCurrentPage(page);
  }
  CloseWait();
}

// Tells the recorder side that the manager is closing and shows the waiting window before the base
// dialog ends this one.
void HDvrDataMngDlg::OnCancel() {
  SendMail(DVR_SCREEN_ID, kPacketMail, 0, reinterpret_cast<intptr_t>(MakeDvrPacket(kClosed, kTitleItem).data()));
  OpenWaiting();
  HBaseDialog::OnCancel();
}

void HDvrDataMngDlg::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kFailedMail:
      // The parameter comes from outside, so it is checked against the table; an unknown failure
      // leaves the note unchanged.
      if (record.param < std::size(kFailures)) SetNote(Translate(kFailures[record.param]));
      // Drops the pending rename or erase, so a later completion mail does not apply a change that
      // failed.
      if (m_pages->GetCurrentPage() == m_hdd) m_hdd->SetPending(HDataMngPageBase::kNone);
      return;
    case kProgressOpenMail:
      // A repeated open mail keeps the window already there. The position centres 534 by 354 on a
      // 1368 by 768 screen, at 417, 207.
      if (!m_progress) {
        m_progress = std::make_unique<HProgressDlg>(nullptr, 0, (1368 - 534) / 2, (768 - 354) / 2,
                                                    534, 354, Translate("Progress"));
        m_progress->SetPosText(100);
        m_progress->Show();
      }
      return;
    case kWaitingOpenMail: OpenWaiting(); return;
    case kCompletedMail:
      m_progress.reset();
      // Only a visible HDD page applies its pending change.
      if (m_pages->GetCurrentPage() == m_hdd) m_hdd->OperationCompleted();
      SetNote(Translate("Note: Operation Completed!"));
      return;
    case kWaitingCloseMail: CloseWait(); return;
    case kProgressPosMail:
      // The mail gives the absolute position, and SetPos is handed the difference from the bar's
      // present one: 40 with the bar at 25 passes 15. Without a progress window the mail is
      // ignored.
      if (m_progress) m_progress->SetPos(record.param - m_progress->GetBar()->GetPos());
      return;
    case kTitleDataMail: TitleDataReady(); return;
    default: HBaseDialog::OnMail(record);
  }
}

void HDvrDataMngDlg::OnChildMail(HChildMessage& record) {
  // Exit takes the same path as a cancel, so the closing packet is sent here too.
  if (record.mailId == WN_CLICK && record.senderId == kExit) {
    OnCancel();
    return;
  }
  HBaseDialog::OnChildMail(record);
}
