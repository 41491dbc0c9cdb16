/*
 * Edits the demo loop's settings and play list, and keeps them for whoever starts the playback.
 * The interval, the repeat mode and the choice of list live in one shared settings object; the
 * custom list is read from a text file when the dialog is built and written back on Start and
 * Exit. The list view mirrors m_custom, so adding, deleting and clearing change that vector first
 * and FillList then rebuilds the rows. Start ends the dialog with OK once its checks pass, Exit
 * with Cancel. While shown, the dialog also listens for the demo start mail, which closes it the
 * way Exit does.
 */
#include "zivudid/application/periapp/player/HShowcastPlayDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/periapp/player/HBrowseDialog.h"
#include "zivudid/application/periapp/player/HDemoBrowseDlg.h"
#include "zivudid/application/periapp/player/HDirSelDialog.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

constexpr int32_t kChooserWidth = 1368, kChooserHeight = 768;
constexpr int32_t kChooserId = 1414;

// A key set to an empty value counts as unset and gives the fallback.
std::string ConfigValue(const char* key, const char* fallback) {
  const char* value = HEnvironmentConfig::Instance().GetValue(key);
  return value && *value ? value : fallback;
}

// The first dialog built holds this until it is destroyed; another one built meanwhile neither
// replaces nor clears it.
HShowcastPlayDlg* g_current = nullptr;

bool Contains(const std::vector<std::string>& list, const std::string& path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

}  // namespace

HDemoSettings& DemoSettings() {
  // Built on the first call and kept until the program ends, so the choices of one dialog are
  // there when the next one opens.
  static HDemoSettings settings;
  return settings;
}

std::string DemoFolderPath() { return ConfigValue("SHOWCAST_DEMO_PATH", "E:\\T7\\T7"); }
std::string DemoPlayListPath() { return ConfigValue("SHOWCAST_DEMO_BACKPATH", "E:\\T7\\demofile.txt"); }

// The caller's entries are cleared only after the open and the size check succeed; a missing or
// empty file leaves them alone and gives false.
bool ReadPlayListFile(const std::string& path, std::vector<std::string>& entries) {
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = file.GetSize();
  // A play list is a few paths; anything far beyond that is not one.
  constexpr int64_t kMaxBytes = 1 << 20;
  if (size <= 0 || size > kMaxBytes) return false;
  std::string text(static_cast<size_t>(size), '\0');
  const int32_t got = file.Read(text.data(), static_cast<int32_t>(size));
  // A short read drops the unread tail of zero bytes, and a failed one leaves no text and so no
  // entries.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  entries.clear();
  size_t begin = 0;
  // An entry counts only when a line feed ends it: "a\nb\n" gives a and b, "a\nb" gives just a.
  // WritePlayListFile puts one after each entry.
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    entries.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return true;
}

bool WritePlayListFile(const std::string& path, const std::vector<std::string>& entries) {
  HFsObj fs;
  const size_t slash = path.rfind('\\');
  // A missing folder is made first; a path without a backslash has no folder to check.
  if (slash != std::string::npos && !fs.IsDirectory(path.substr(0, slash).c_str()) &&
      !fs.MakeParentFolders(path.c_str()))
    return false;
  std::string text;
  for (const std::string& e : entries) text += e + "\n";
  // An empty list writes nothing and still counts as success; otherwise the whole text must have
  // gone out.
  return WriteFileReplacing(path.c_str(), [&](HFile& file) {
    return text.empty() || file.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
  });
}

HShowcastPlayDlg::HShowcastPlayDlg(int32_t x, int32_t y, int32_t width, int32_t height)
    : HBaseDialog(nullptr, kId, x, y, width, height, GetDialogFactory(0)) {
  CreateChildMailQueue(64);
  SetTitle(Translate("Reprise"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // A null text leaves the control's title alone, and order 0 gives it no focus index, as for the
  // labels and the interval edit.
  auto shown = [](HWidget* w, const char* text, int32_t order) {
    if (text) w->SetText(Translate(text));
    if (order) w->SetFocusIndex(order);
    w->Show();
    return w;
  };
  HGroupBox* content = f->CreateGroupBox(this, kContentGroup, 20, 40, 984, 542);
  shown(content, "Content of DEMO", 1);
  m_listChoice = f->CreateGroupBox(content, kListChoice, 20, 30, 750, 23);
  m_listChoice->ShowTitle(false);
  m_listChoice->SetBorder(0, 0);
  shown(m_listChoice, nullptr, 2);
  shown(f->CreateRadioButton(m_listChoice, kDefaultRadio, 0, 0, 161, 23), "Default...", 3);
  shown(f->CreateRadioButton(m_listChoice, kCustomRadio, 230, 0, 200, 23), "Custom", 4);
  m_listChoice->RebuildList();
  m_list = f->CreateListView(content, kList, 20, 68, 750, 454);
  m_list->SetSelectionMode(1);
  shown(m_list, nullptr, 5);
  const struct {
    int32_t id, y, order;
    const char* text;
  } side[] = {{kBrowseManagerButton, 22, 6, "Browse Manager"}, {kAddFileButton, 150, 7, "Add File"},
              {kAddCatalogButton, 230, 8, "Add Catalog"},      {kDeleteButton, 310, 9, "Delete"},
              {kClearButton, 390, 10, "Clear"}};
  for (const auto& s : side) {
    HButton* b = f->CreateButton(content, s.id, 821, s.y, 113, 38);
    shown(b, s.text, s.order);
    if (s.id == kDeleteButton) m_delete = b;
    if (s.id == kClearButton) m_clear = b;
  }
  m_delete->SetEnabled(false);
  m_clear->SetEnabled(false);
  HGroupBox* mode = f->CreateGroupBox(this, kModeGroup, 20, 602, 470, 73);
  shown(mode, "Demo Mode", 11);
  shown(f->CreateLabel(mode, kIntervalLabel, 20, 30, 100, 23), "Time_Interval", 0);
  m_intervalEdit = f->CreateEditText(mode, kIntervalEdit, 140, 30, 66, 23);
  shown(m_intervalEdit, nullptr, 0);
  shown(f->CreateLabel(mode, kSecondsLabel, 212, 30, 41, 23), "S", 0);
  m_option = f->CreateGroupBox(this, kOptionGroup, 534, 602, 470, 73);
  shown(m_option, "Option of DEMO", 12);
  shown(f->CreateRadioButton(m_option, kRepeatRadio, 20, 30, 131, 23), "Repetition", 13);
  shown(f->CreateRadioButton(m_option, kNoRepeatRadio, 180, 30, 231, 23), "No Repetition", 14);
  m_option->RebuildList();
  m_start = f->CreateButton(this, kStartButton, 628, 700, 130, 45);
  shown(m_start, "Start", 15);
  shown(f->CreateButton(this, kExitButton, 780, 700, 130, 45), "Exit", 16);

  HDemoSettings& s = DemoSettings();
  // Positions in this group count from 1: 1 is the default list, 2 the custom one. OnChildMail
  // reads the group's mail the same way.
  m_listChoice->SetCheckedIndex(s.defaultList ? 1 : 2);
  static const int16_t widths[] = {150, 700};
  const char* titles[] = {Translate("Number"), Translate("File Name")};
  m_list->SetHeaderTitles(2, widths, titles);
  LoadPlayList();
  FillList();
  m_list->SetEnabled(true);
  m_start->SetEnabled(!m_custom.empty());
  m_intervalEdit->SetVerifier(new HIntVerifier(HDemoSettings::kMinInterval, HDemoSettings::kMaxInterval));
  SetIntervalText(s.interval);
  m_option->SetCheckedIndex(s.repetitionMode);
  // The repeat flag is derived from the mode; SetRepetition keeps the two in step later.
  s.repeat = s.repetitionMode == HDemoSettings::kRepeat ? 1 : 0;
  m_browseFolder = ConfigValue("SHOWCAST_DEMO_DEFAULT_BROWSE", "E:\\T7");
  // "Reprise" stays usable: it ends the dialog (and starts the demo folder).
  const int32_t keep[] = {HShowcastPlayCtrl::kRepriseItem};
  SetModalMailFilter(keep, 1, true);
  if (!g_current) g_current = this;
}

HShowcastPlayDlg* HShowcastPlayDlg::Current() { return g_current; }

HShowcastPlayDlg::~HShowcastPlayDlg() {
  if (g_current == this) g_current = nullptr;
  if (m_subscribed) UnsubscribeMail(MEDIA_MAIL_DEMO_START, ANY_SENDER);
}

void HShowcastPlayDlg::Show() {
  HBaseDialog::Show();
  // The flag keeps the subscription's outcome, so a second Show does not subscribe twice, and Hide
  // and the destructor undo only one that was made.
  if (!m_subscribed) m_subscribed = SubscribeMail(MEDIA_MAIL_DEMO_START, ANY_SENDER);
}

void HShowcastPlayDlg::Hide() {
  if (m_subscribed) UnsubscribeMail(MEDIA_MAIL_DEMO_START, ANY_SENDER);
  m_subscribed = false;
  HBaseDialog::Hide();
}

void HShowcastPlayDlg::SetIntervalText(int32_t value) {
  value = std::clamp(value, HDemoSettings::kMinInterval, HDemoSettings::kMaxInterval);
  m_intervalEdit->SetText(std::to_string(value).c_str());
}

int32_t HShowcastPlayDlg::IntervalValue() const {
  const char* text = m_intervalEdit->GetText();
  // Reads leading digits only: "12x" gives 12, while empty text or letters give 0.
  return text ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
}

// Corrects the field when it loses the focus: a number out of range becomes the nearest limit, and
// one in range that starts with a zero loses that zero, so "05" turns into "5".
void HShowcastPlayDlg::CheckInterval() {
  const int32_t value = IntervalValue();
  const std::string text = m_intervalEdit->GetText() ? m_intervalEdit->GetText() : "";
  if (value < HDemoSettings::kMinInterval || value > HDemoSettings::kMaxInterval)
    SetIntervalText(value);
  else if (!text.empty() && text[0] == '0')
    m_intervalEdit->SetText(text.substr(1).c_str());
}

// Rebuilds all rows in the order of m_custom, so row i stays entry i although the shown number is
// i + 1. OnDelete and the start row depend on this match.
void HShowcastPlayDlg::FillList() {
  m_list->DeleteAllItems();
  if (m_custom.empty()) {
    m_clear->SetEnabled(false);
    m_delete->SetEnabled(false);
    m_list->Refresh(0);
    return;
  }
  m_clear->SetEnabled(true);
  m_delete->SetEnabled(true);
  m_start->SetEnabled(true);
  for (size_t i = 0; i < m_custom.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const char* texts[] = {number.c_str(), m_custom[i].c_str()};
    auto* row = new HListItem(2, texts);
    row->SetOwner(m_list);
    m_list->InsertItem(row, -1);
  }
  m_list->SelectAllItems(false);
  m_list->NotifyContentChanged();
  m_list->Refresh(0);
}

void HShowcastPlayDlg::LoadPlayList() {
  std::vector<std::string> entries;
  if (ReadPlayListFile(DemoPlayListPath(), entries)) m_custom = std::move(entries);
}

void HShowcastPlayDlg::SavePlayList() { WritePlayListFile(DemoPlayListPath(), m_custom); }

void HShowcastPlayDlg::SetDefaultList(bool on) { DemoSettings().defaultList = on ? 1 : 0; }

// The stored setting and the radio button change together; otherwise the dialog could show one
// list and play the other.
void HShowcastPlayDlg::ChooseCustom() {
  SetDefaultList(false);
  m_listChoice->SetCheckedIndex(2);
}

void HShowcastPlayDlg::SetRepetition(int32_t position) {
  // Any other position is ignored, so the mode and its flag keep their last accepted values.
  if (position != HDemoSettings::kRepeat && position != HDemoSettings::kNoRepeat) return;
  DemoSettings().repetitionMode = position;
  DemoSettings().repeat = position == HDemoSettings::kRepeat ? 1 : 0;
}

void HShowcastPlayDlg::OnStart() {
  // CheckInterval runs only when the edit loses the focus, so the number is tested again here.
  // This time a bad value is refused and the focus goes back to the edit.
  const int32_t value = IntervalValue();
  if (value < HDemoSettings::kMinInterval || value > HDemoSettings::kMaxInterval) {
    ShowErrorBoxUi(Translate("Illegal input. Please input data between 1-500."));
    SetInitialFocus(m_intervalEdit);
    m_intervalEdit->TakeFocus(0);
    return;
  }
  // The interval and the list are stored before the list choice is looked at, so they are kept
  // even when an empty custom list stops the start.
  DemoSettings().interval = value;
  SavePlayList();
  if (DemoSettings().defaultList) {
    m_startRow = 0;
  } else if (m_custom.empty()) {
    // FillList does not disable Start when the list runs empty, so that case is caught here and
    // the dialog stays open.
    ShowErrorBoxUi(Translate("Please input the legal data"));
    return;
  } else {
    // A negative index counts as the first row.
    m_startRow = std::max(0, m_list->GetFirstSelectedIndex());
  }
  EndDialog(DIALOG_OK);
}

void HShowcastPlayDlg::OnExit() {
  SavePlayList();
  DemoSettings().interval = IntervalValue();
  // Leaving without a start makes the item usable again; OnStart does not touch it.
  SetRepriseItemAvailable(*this, true);
  EndDialog(DIALOG_CANCEL);
}

std::string HShowcastPlayDlg::GetBrowseFolder() const {
  std::string folder = m_browseFolder;
  while (!folder.empty() && folder.back() == ' ') folder.pop_back();
  std::replace(folder.begin(), folder.end(), '/', '\\');
  // Accepts a drive letter and colon, followed by nothing or a backslash. "E:/T7 " has become
  // "E:\T7" by now and passes; "E:T7" and "\\server\x" do not.
  const bool driveForm = folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
                         folder[1] == ':' && (folder.size() == 2 || folder[2] == '\\');
  // A dot anywhere in the path rejects it too. The callers turn the empty result into a null start
  // folder.
  if (!driveForm || folder.find('.') != std::string::npos) return std::string();
  return folder;
}

// The drives the choosers are told to leave out: C and each one from D on that is a recorder, so a
// recorder at D gives "CD".
std::string HShowcastPlayDlg::MakeDriveMask() {
  std::string mask = "C";
  for (char letter = 'D'; letter <= 'Z'; ++letter)
    if (HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_RECORDER) mask.push_back(letter);
  return mask;
}

void HShowcastPlayDlg::OnAddFile() {
  // The choice moves to the custom list even if the browser is then cancelled.
  ChooseCustom();
  const std::string start = GetBrowseFolder();
  m_excluded = MakeDriveMask();
  HBrowseDialog browse(kChooserId, 0, 0, kChooserWidth, kChooserHeight, start.empty() ? nullptr : start.c_str(),
                       m_excluded.c_str(), kMediaTypes);
  // The next chooser starts in the folder last browsed. A path already in the list is not added
  // again, so picking the same file twice keeps one entry.
  if (browse.DoModal() == DIALOG_OK && !browse.GetSelectedFiles().empty()) {
    if (!browse.GetCurrentFolder().empty()) m_browseFolder = browse.GetCurrentFolder();
    for (const std::string& path : browse.GetSelectedFiles())
      if (!Contains(m_custom, path)) m_custom.push_back(path);
  }
  FillList();
}

void HShowcastPlayDlg::OnAddCatalog() {
  ChooseCustom();
  const std::string start = GetBrowseFolder();
  m_excluded = MakeDriveMask();
  HDirSelDialog chooser(kChooserId, 0, 0, kChooserWidth, kChooserHeight, start.empty() ? nullptr : start.c_str(),
                        m_excluded.c_str());
  if (chooser.DoModal() == DIALOG_OK) {
    const std::string folder = chooser.GetSelectedPath();
    if (!folder.empty()) {
      m_browseFolder = folder;
      if (!Contains(m_custom, folder)) m_custom.push_back(folder);
    }
  }
  FillList();
}

void HShowcastPlayDlg::OnDelete() {
  std::vector<int16_t> rows = m_list->GetSelectedIndices();
  std::sort(rows.begin(), rows.end());
  // Erasing from the highest row down keeps the remaining row numbers right. With rows 1 and 3 of
  // a, b, c, d selected, d goes first and then b; the other way round, row 3 would no longer exist
  // after b had gone.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && static_cast<size_t>(*it) < m_custom.size()) m_custom.erase(m_custom.begin() + *it);
  FillList();
  if (m_custom.empty()) m_startRow = 0;
}

void HShowcastPlayDlg::OnClear() {
  ChooseCustom();
  m_custom.clear();
  FillList();
}

void HShowcastPlayDlg::OnBrowseManager() {
  SetDefaultList(true);
  m_listChoice->SetCheckedIndex(1);
  const char* folder = HEnvironmentConfig::Instance().GetValue("SHOWCAST_DEMO_PATH");
  const std::string demo = folder ? folder : "";
  // The manager opens at the root of the demo folder's drive: "E:\T7\T7" gives "E:\". With the key
  // unset or no backslash in it nothing opens, though the default list is chosen by then.
  const size_t slash = demo.find('\\');
  if (slash == std::string::npos) return;
  HDemoBrowseDlg manager(0, 0, kChooserWidth, kChooserHeight, demo.substr(0, slash + 1).c_str(), "C");
  if (manager.DoModal() == DIALOG_OK) m_defaults = {demo};
}

// Returns a reference to one of the dialog's own lists, so it holds only while the dialog exists
// and follows later edits. The default list is filled on first use.
const std::vector<std::string>& HShowcastPlayDlg::GetPlayEntries() {
  if (!DemoSettings().defaultList) return m_custom;
  if (m_defaults.empty()) m_defaults = {DemoFolderPath()};
  return m_defaults;
}

void HShowcastPlayDlg::OnMail(HMessage& record) {
  if (record.mailId == MEDIA_MAIL_DEMO_START) {
    // Ends a running dialog with Cancel after saving the list; the mail is marked handled whether
    // or not the dialog was running.
    if (IsRunning()) OnExit();
    MarkHandled(record);
    return;
  }
  HBaseDialog::OnMail(record);
}

void HShowcastPlayDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_GROUP_CHANGED) {
    if (record.senderId == kOptionGroup) SetRepetition(static_cast<int16_t>(record.param));
    // The position is checked here because SetDefaultList would take any value but 1 as the custom
    // list; SetRepetition does its own check.
    if (record.senderId == kListChoice && (record.param == 1 || record.param == 2)) SetDefaultList(record.param == 1);
    return;
  }
  // Typing ends when the edit lets the focus go.
  if (record.mailId == WN_FOCUS_LOST && record.senderId == kIntervalEdit) {
    CheckInterval();
    return;
  }
  // Only clicks reach the switch; other mail, and clicks from controls not named there, go to the
  // base class.
  if (record.mailId != WN_CLICK) {
    HBaseDialog::OnChildMail(record);
    return;
  }
  switch (record.senderId) {
    case kStartButton: OnStart(); return;
    case kExitButton: OnExit(); return;
    case kAddFileButton: OnAddFile(); return;
    case kAddCatalogButton: OnAddCatalog(); return;
    case kDeleteButton: OnDelete(); return;
    case kClearButton: OnClear(); return;
    case kBrowseManagerButton: OnBrowseManager(); return;
    default: HBaseDialog::OnChildMail(record);
  }
}
