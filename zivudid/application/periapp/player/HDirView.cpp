/*
 * Free functions turn drive letters, folder strings and list rows into the next folder to show;
 * the view classes bind one folder to a list or tree widget. A drive or row pick becomes a target
 * string first, then a caller-supplied callback lists it, and a message is shown if that fails.
 * Drives travel as a string of letters whose index matches the chooser's row, so the two must be
 * refilled together. The free functions keep folders without a trailing backslash ("X:\A"), while
 * the views keep one ("X:\A\"). Each view stores its path, searches the folder and records the
 * outcome in its valid flag.
 */
#include "zivudid/application/periapp/player/HDirView.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/periapp/player/HDrvComboBox.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/framework/commontool/ui/HFileTreeView.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/peripheral/file/HFileError.h"
#include <cstdio>

namespace dirview {

namespace {

constexpr uint8_t kFolderFlag = 0x10;

// Names that differ only in case count as equal here, and std::sort does not promise any order
// among equals.
bool NameBefore(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

}  // namespace

// Every listed name passes this test before it may become a row or be joined to a path. "scan.jpg"
// passes; "a\b", "..", "x?" and a name of 256 characters do not.
bool IsPlainEntryName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxPath) return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // The unsigned value keeps bytes of 0x80 and above from comparing as negative and being taken
    // for control characters. Testing below 0x20 first also matters because strchr would find a
    // zero byte at the terminator of the set.
    if (b < 0x20 || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  // Windows path handling drops trailing dots and spaces, so a name ending in one could reach a
  // different entry than the row shows. The empty name was returned earlier, which back() needs.
  return name.back() != '.' && name.back() != ' ';
}

// Changes only ASCII a to z, independent of the locale; other bytes pass through as they are.
std::string UpperText(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// "a.tar.gz" gives "gz", ".cfg" gives "cfg", and both "name" and "name." give an empty string.
std::string ExtensionAfterLastDot(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string OfferedDrives(const char* mask) {
  // Room for 26 letters and a terminating zero.
  char mounted[27] = {};
  int32_t count = 0;
  HDrvSymbol::Instance().GetMountedDrives(mounted, count);
  std::string drives;
  for (int32_t i = 0; i < count; ++i)
    if (!mask || !*mask || !std::strchr(mask, mounted[i])) drives.push_back(mounted[i]);
  return drives;
}

// Rows are added in the order of the letters, so row i stands for drives[i]. ChosenRoot and
// SelectFolderDrive index by that rule.
void FillDriveBox(HComboBox* box, const std::string& drives) {
  box->DeleteAllItems();
  for (char letter : drives) {
    const char text[3] = {letter, ':', '\0'};
    box->InsertItem(text, -1, letter, nullptr, 0);
  }
}

bool ListFolder(const std::string& folder, const std::string& filter, std::vector<std::string>& folders,
                std::vector<std::string>& files) {
  HFsObj fs;
  // A drive's root is "X:" here and "X:\\" to the file layer.
  if (folder.size() < 2 || !fs.IsDirectory(folder.size() == 2 ? (folder + "\\").c_str() : folder.c_str())) return false;
  // Entries are gathered in local vectors and moved out at the end, so the early return above
  // leaves the caller's lists as they were.
  std::vector<std::string> dirs, plain;
  HFileFind find;
  HFindRecord r;
  // The directory check has already passed, so a search that finds no first entry still returns
  // true, with no files and at most the ".." row.
  if (find.FindFirst((folder + "\\*.*").c_str(), r)) {
    do {
      const std::string name = r.name;
      if (!IsPlainEntryName(name)) continue;
      if (r.attribute & kFolderFlag) {
        dirs.push_back(name);
      } else if (filter.empty() || UpperText(ExtensionAfterLastDot(name)) == filter) {
        plain.push_back(name);
      }
    } while (find.FindNext(r));
    find.Close();
  }
  std::sort(dirs.begin(), dirs.end(), NameBefore);
  std::sort(plain.begin(), plain.end(), NameBefore);
  // Added after the sort so that it stays on top. "X:" has two characters and gets no parent row;
  // "X:\A" does. A ".." from the search itself was dropped by IsPlainEntryName, so it cannot
  // appear twice.
  if (folder.size() > 2) dirs.insert(dirs.begin(), "..");
  folders = std::move(dirs);
  files = std::move(plain);
  return true;
}

// Rows keep the order of the names, so a row number can be used as an index into the same vector,
// as RowTarget does.
void FillNameRows(HListView* list, const std::vector<std::string>& names) {
  list->DeleteAllItems();
  for (const std::string& name : names) {
    auto* row = new HListItem(name.c_str());
    row->SetOwner(list);
    list->InsertItem(row, -1);
  }
  list->Refresh(0);
}

// Works on folders without a trailing backslash. ".." turns "X:\A\B" into "X:\A" and "X:\A" into
// "X:"; "X:" holds no backslash and gives an empty string, which callers take as nowhere to go.
std::string EnterFolder(const std::string& folder, const std::string& name) {
  if (name == ".") return folder;
  if (name == "..") {
    const size_t slash = folder.rfind('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
  }
  return folder + "\\" + name;
}

// With drives "CE", a start of "D:\X" gives "C:", while "E:\X" is kept. Only the drive letter is
// checked here; whether the folder exists shows when it is listed.
std::string StartFolder(const char* startFolder, const std::string& drives) {
  const std::string start = NormalizeFolderPath(startFolder);
  const char letter = start.size() >= 2 && start[1] == ':' ? start[0] : '\0';
  if (letter == '\0' || drives.find(letter) == std::string::npos)
    return drives.empty() ? "" : std::string(1, drives[0]) + ":";
  return start;
}

// With drives "CE" and row 1 picked, folder "C:\A" gives "E:" and so does "E:\A", since picking
// the current drive from below its root goes back to the root. Folder "E:" gives an empty string.
std::string ChosenRoot(HComboBox* box, const std::string& drives, const std::string& folder) {
  const int16_t index = box->GetCurSel();
  if (index < 0 || static_cast<size_t>(index) >= drives.size()) return {};
  const std::string root = std::string(1, drives[static_cast<size_t>(index)]) + ":";
  return root == folder ? std::string() : root;
}

namespace {
// An empty folder searches for a zero character, which a string of drive letters does not contain,
// so the selection stays as it is. The same holds for a folder whose drive is not offered.
void SelectFolderDrive(HComboBox* box, const std::string& drives, const std::string& folder) {
  const size_t at = drives.find(folder.empty() ? '\0' : folder[0]);
  if (at != std::string::npos) box->SetCurSel(static_cast<int16_t>(at));
}
}  // namespace

void RefuseDrive(HComboBox* box, const std::string& drives, const std::string& folder) {
  ShowMessageBoxUi(Translate("Can't open the selected disk!"), Translate("Warning"));
  SelectFolderDrive(box, drives, folder);
}

// The mask is cleared only after the unlock succeeded; the drive letters are then read back from
// the chooser rather than computed from the mask.
void UnlockInto(HDrvComboBox* box, std::string& drives, std::string& mask, const std::string& folder) {
  if (!UnlockMaskedDrives(box)) return;
  mask.clear();
  FollowChooser(box, drives, folder);
}

// Takes the first character of each row's text, so it depends on the "X:" form of the rows.
std::string ChooserDrives(const HComboBox* box) {
  std::string drives;
  for (int16_t i = 0; i < box->GetCount(); ++i) {
    const char* text = box->GetItemText(i);
    if (text && *text) drives.push_back(text[0]);
  }
  return drives;
}

// The caller's drive string is replaced before the folder is tested, so it matches the chooser
// even when the answer is false.
bool FollowChooser(HDrvComboBox* box, std::string& drives, const std::string& folder) {
  drives = ChooserDrives(box);
  const bool kept = !folder.empty() && drives.find(folder[0]) != std::string::npos;
  if (kept) SelectFolderDrive(box, drives, folder);
  return kept;
}

std::string RowTarget(const std::string& folder, const std::vector<std::string>& rows, int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return {};
  const std::string& name = rows[static_cast<size_t>(row)];
  // ".." is let through separately because IsPlainEntryName refuses it, yet it is a legitimate row
  // below a root.
  if (name != ".." && !IsPlainEntryName(name)) {
    ShowErrorBoxUi(Translate(kInvalidNameText));
    return {};
  }
  // The extra 1 is the joining backslash. A folder of 250 characters takes a name of 4 (255 in
  // all), but a name of 5 makes 256 and is refused.
  if (folder.size() + name.size() + 1 > kMaxPath) {
    ShowErrorBoxUi(Translate(kTooLongText));
    return {};
  }
  return EnterFolder(folder, name);
}

// An empty target returns quietly because RowTarget has already shown whatever message was due.
// The access message here covers only a valid target that the callback could not list.
bool GoToRow(const std::string& folder, const std::vector<std::string>& rows, int32_t row, const FolderShow& show) {
  const std::string next = RowTarget(folder, rows, row);
  if (next.empty()) return false;
  if (show(next)) return true;
  ShowErrorBoxUi(Translate("File or directory access deny!"));
  return false;
}

// False means either that there was nothing to do or that the drive could not be listed; in the
// second case RefuseDrive has already warned and reset the chooser.
bool GoToPickedDrive(HComboBox* box, const std::string& drives, const std::string& folder, const FolderShow& show) {
  const std::string root = ChosenRoot(box, drives, folder);
  if (root.empty()) return false;
  if (show(root)) return true;
  RefuseDrive(box, drives, folder);
  return false;
}

// The item and the dialog are linked only by the mail number: this publishes FILE_DLG_MAIL_UNLOCK,
// and TakeUnlockKey subscribes the dialog to it.
HFuncItem UnlockItem() {
  constexpr int32_t kFixedMailKind = 21;
  HFuncItem item;
  item.Set(FILE_DLG_UNLOCK_FUNC, kFixedMailKind, 0, static_cast<int32_t>(MAIL_PUBLISH), FILE_DLG_MAIL_UNLOCK, 0, 0, 0,
           "Shift + F7", 0, "", 0);
  return item;
}

namespace {
// The key map is sent to the panel as a raw address, so it has static lifetime, and adding and
// removing both pass this same array.
const HKeyPair kUnlockKey[] = {{FILE_DLG_UNLOCK_KEY, FILE_DLG_UNLOCK_FUNC}};
}  // namespace

// Pair each call with DropUnlockKey before the dialog goes. The subscription is made before the
// key is mapped, so a key press finds the dialog already listening.
void TakeUnlockKey(HBaseDialog& dialog) {
  dialog.SubscribeMail(FILE_DLG_MAIL_UNLOCK, ANY_SENDER);
  const int32_t keep[] = {FILE_DLG_UNLOCK_FUNC};
  dialog.SetModalMailFilter(keep, 1, true);
  dialog.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_ADD_KEY_MAP, 1, reinterpret_cast<intptr_t>(kUnlockKey));
}

// Undoes the key map before the subscription, the reverse of the order in which they were set up.
void DropUnlockKey(HBaseDialog& dialog) {
  dialog.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_REMOVE_KEY_MAP, 1, reinterpret_cast<intptr_t>(kUnlockKey));
  dialog.UnsubscribeMail(FILE_DLG_MAIL_UNLOCK, ANY_SENDER);
}

}  // namespace dirview

// ---------------------------------------------------------------- layout

DialogLayout::DialogLayout(HCtrlAbstractFactory* factory, const Builder& builder) : m_factory(factory) {
  // Each slot gets its own copy of the callable, so anything it captured by value is copied for
  // each screen layout too.
  for (Builder& b : m_builders) b = builder;
}

void DialogLayout::Build(HBaseDialog& dialog, int32_t screenLayout) {
  if (screenLayout < 0 || screenLayout >= kScreenLayouts) screenLayout = 0;
  m_screenLayout = screenLayout;
  // This must be a copy: the builder adds children to the dialog, and the new widgets are found by
  // comparing the children afterwards with this snapshot. Children that are not widgets are passed
  // over. The noted pointers are borrowed; this class never deletes them.
  const std::vector<HGraphObject*> before = dialog.GraphChildren();
  if (m_factory && m_builders[screenLayout]) m_builders[screenLayout](*m_factory);
  for (HGraphObject* c : dialog.GraphChildren())
    if (auto* w = dynamic_cast<HWidget*>(c); w && std::find(before.begin(), before.end(), c) == before.end())
      m_controls.push_back(w);
}

// Searches only what Build noted, so it returns null before a build. When two controls share an
// id, the one noted first wins.
HWidget* DialogLayout::FindControl(int32_t id) const {
  for (HWidget* w : m_controls)
    if (w->GetObjectId() == id) return w;
  return nullptr;
}

// ---------------------------------------------------------------- views

namespace {

constexpr uint8_t kVolumeLabelFlag = 0x08;
constexpr uint8_t kFolderFlag = 0x10;
constexpr size_t kMaxFilterChars = 8;
constexpr size_t kMaxTypeChars = 30;

// The search of one folder: true when it found an entry or found nothing
// (an empty folder); the entries go to the visitor.
template <class Visit>
bool SearchFolder(const std::string& pattern, bool& empty, Visit visit) {
  HFileFind find;
  HFindRecord r;
  empty = false;
  if (!find.FindFirst(pattern.c_str(), r)) {
    // "Nothing found" is also the answer for a folder that is not there.
    HFsObj fs;
    // Relies on the pattern ending in the three characters "*.*", as PatternOf makes it.
    // "E:\A\*.*" is cut to "E:\A\" and then to "E:\A", while "E:\*.*" stops at "E:\" because a
    // root keeps its backslash.
    std::string folder = pattern.substr(0, pattern.size() - 3);
    if (folder.size() > 3) folder.pop_back();
    // Only a not-found error on a folder that exists counts as empty; any other search error makes
    // the listing fail.
    empty = find.GetError() == FILE_ERR_NOT_FOUND && fs.IsDirectory(folder.c_str());
    return empty;
  }
  do {
    visit(r);
  } while (find.FindNext(r));
  find.Close();
  return true;
}

// The length is bounded by the field's size, so an extension that fills the field without a
// terminator is still read correctly.
std::string ShortExtension(const HFindRecord& r) { return dirview::UpperText(std::string(r.ext, strnlen(r.ext, sizeof r.ext))); }

}  // namespace

// Nothing is listed yet. Refresh is virtual and cannot reach a derived class from here, so the
// derived constructors take the path and do the first listing themselves.
HDirView::HDirView() : m_factory(GetDialogFactory(0)) {}

// The limit applies to the text as given, before the backslash is added, so the stored path can
// reach 256 characters.
bool HDirView::TakePath(const std::string& path) {
  if (path.size() > kMaxPathChars) {
    ShowErrorBoxUi(Translate(dirview::kTooLongText));
    return false;
  }
  m_path = path;
  if (m_path.empty() || m_path.back() != '\\') m_path.push_back('\\');
  return true;
}

// The path gets its backslash before the comparison, so "E:\A" and "E:\A\" count as the same
// folder. False can mean unchanged, refused or not listable; in the last case the new path has
// already been taken and IsValid answers false.
bool HDirView::SetPath(const std::string& path, bool force) {
  std::string wanted = path;
  if (wanted.empty() || wanted.back() != '\\') wanted.push_back('\\');
  if (!force && wanted == m_path) return false;
  if (!TakePath(path)) return false;
  Normalize();
  if (!m_valid) return false;
  UpdateWidget();
  return true;
}

// Both "E:\A" and "E:\A\" give "E:\A\*.*". SearchFolder and the root test in HFolderListView
// depend on this exact ending.
std::string HDirView::PatternOf(const std::string& path) const {
  std::string folder = path.empty() ? m_path : path;
  if (folder.empty() || folder.back() != '\\') folder.push_back('\\');
  return folder + "*.*";
}

bool HDirView::IsReadableDiscFolder(const std::string& pattern) {
  // CD and DVD profiles; 0 no disc, 1 a drive that cannot be asked.
  constexpr int32_t kFirstReadableDiscType = 2;
  const char letter = pattern.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])));
  // The disc type is asked for only after the letter proves to be a mounted recorder drive.
  if (!IsDriveMounted(letter) || HDrvSymbol::Instance().GetDriveKind(letter) != DRIVE_RECORDER) return false;
  return HDiscStatusMng::GetInstance().GetDiscType(letter) >= kFirstReadableDiscType;
}

// Refresh sets the valid flag to true before searching, so the disc branch leaves the view valid
// with an empty list, and only the other branch clears the flag.
void HDirView::SearchFailed(const std::string& pattern, HListView* list) {
  if (IsReadableDiscFolder(pattern)) {
    list->DeleteAllItems();
  } else {
    m_valid = false;
  }
}

// The list and filter must be set before Normalize runs, because it calls this class's Refresh
// from within the constructor.
HFilesListView::HFilesListView(const std::string& path, HListView* list, const std::string& filter)
    : m_list(list), m_filter(filter) {
  static const int16_t kWidths[] = {180, 80, 168, 108};
  const char* titles[] = {Translate("File Name"), Translate("Type#01"), Translate("Date Modified"),
                          Translate("size(KB)")};
  m_list->SetHeaderTitles(4, kWidths, titles);
  TakePath(path);
  Normalize();
}

// The long name's extension is preferred, as a short name holds at most three letters of it:
// "scan.jpeg" shows "jpeg". Without one, or with one over 30 characters, the short extension is
// used, and a null gives an empty cell.
std::string HFilesListView::TypeCell(const std::string& name, const char* shortExtension) {
  const std::string after = dirview::ExtensionAfterLastDot(name);
  if (!after.empty() && after.size() <= kMaxTypeChars) return after;
  return shortExtension ? shortExtension : "";
}

// Unpacks the DOS date and time words: years since 1980 from bit 9, month from bit 5, day below;
// hours from bit 11, minutes from bit 5. Date 15463 and time 28832 give "2010-03-07 14:05". The
// low five bits of the time, which hold the seconds, are not shown.
std::string HFilesListView::TimeCell(uint16_t date, uint16_t time) {
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d", 1980 + date / 512, (date / 32) % 16, date % 32,
                time / 2048, (time / 32) % 64);
  return text;
}

// Rounds down but never shows 0: 0 and 1023 bytes both give 1, 2047 gives 1 and 2048 gives 2. The
// largest 32-bit size gives 4194303, which fits the result.
int32_t HFilesListView::SizeCell(uint32_t bytes) { return bytes < 1024 ? 1 : static_cast<int32_t>(bytes / 1024); }

void HFilesListView::Refresh(const std::string& path) {
  const std::string pattern = PatternOf(path);
  m_valid = true;
  const std::string filter = dirview::UpperText(m_filter.substr(0, kMaxFilterChars));
  // Matches are collected here first, so the widget's old rows survive a failed search.
  std::vector<HFindRecord> rows;
  bool empty = false;
  const bool found = SearchFolder(pattern, empty, [&](const HFindRecord& r) {
    // A name that is no single component (a host name holding a
    // backslash) is not listed, so a row always names a file of the folder.
    if ((r.attribute & (kFolderFlag | kVolumeLabelFlag)) || !dirview::IsPlainEntryName(r.name)) return;
    // The type filter takes the entry's extension as its short name gives
    // it, or as its long name ends (a type of more than three letters).
    if (!filter.empty() && ShortExtension(r) != filter &&
        dirview::UpperText(dirview::ExtensionAfterLastDot(r.name)) != filter)
      return;
    rows.push_back(r);
  });
  if (!found) {
    SearchFailed(pattern, m_list);
    return;
  }
  // The host lists a folder in no particular order; the rows go by name.
  std::sort(rows.begin(), rows.end(),
            [](const HFindRecord& a, const HFindRecord& b) { return strcasecmp(a.name, b.name) < 0; });
  m_list->DeleteAllItems();
  for (const HFindRecord& r : rows) {
    const std::string name = r.name;
    const size_t dot = name.rfind('.');
    // Only the last dot splits the name: "a.tar.gz" shows "a.tar" with type "gz", and ".cfg" shows
    // an empty name cell.
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string type = TypeCell(name, ShortExtension(r).c_str());
    const std::string time = TimeCell(r.date, r.time);
    const char* texts[] = {stem.c_str(), type.c_str(), time.c_str()};
    auto* row = new HListItem(3, texts);
    // The full name is stored with the row because the cells cannot always rebuild it: the type
    // may come from the short name. FileNameAt reads it back.
    row->SetData(name.c_str());
    row->SetOwner(m_list);
    // The size is added as an integer cell after the three text cells, which puts it under the
    // fourth header.
    auto* size = new HIntListCell(row);
    size->SetIntValue(SizeCell(r.size));
    row->AddCell(size);
    m_list->InsertItem(row, -1);
  }
}

void HFilesListView::UpdateWidget() { m_list->Refresh(0xFFFF); }

std::string HFilesListView::FileNameAt(const HListView* list, int32_t row) {
  const HListItem* item = list->GetItem(row);
  const char* name = item ? item->GetData() : nullptr;
  return name ? name : "";
}

// A row without a name adds an empty string, so positions in the result stay equal to row numbers.
std::vector<std::string> HFilesListView::FileNames(const HListView* list) {
  std::vector<std::string> names;
  for (int32_t r = 0; r < list->GetItemCount(); ++r) names.push_back(FileNameAt(list, r));
  return names;
}

// The comparison is case-sensitive although matching is not, so changing "jpg" to "JPG" searches
// again and finds the same files.
void HFilesListView::SetFilter(const std::string& extension) {
  if (extension == m_filter) return;
  m_filter = extension;
  Refresh(std::string());
}

HFolderListView::HFolderListView(const std::string& path, HListView* list, int32_t listing)
    : m_list(list), m_listing(listing) {
  TakePath(path);
  Normalize();
}

void HFolderListView::Refresh(const std::string& path) {
  // A drive's root: "E:\*.*".
  constexpr size_t kRootPatternChars = 6;
  const std::string pattern = PatternOf(path);
  m_valid = true;
  std::vector<std::string> names;
  bool empty = false;
  const bool found = SearchFolder(pattern, empty, [&](const HFindRecord& r) {
    if ((r.attribute & kFolderFlag) && dirview::IsPlainEntryName(r.name)) names.push_back(r.name);
  });
  if (!found) {
    SearchFailed(pattern, m_list);
    return;
  }
  // With listing off, the search has still run and set the valid flag, but the widget's rows are
  // left alone.
  if (!m_listing) return;
  // The host lists no "." and ".." entries and in no particular order: the
  // rows go by name, and every folder below a drive's root leads up.
  std::sort(names.begin(), names.end(), dirview::NameBefore);
  // "E:\*.*" has 6 characters and gets no parent row; "E:\A\*.*" has 8 and does.
  if (pattern.size() > kRootPatternChars) names.insert(names.begin(), "..");
  m_list->DeleteAllItems();
  static const int16_t kWidth[] = {300};
  m_list->SetColumnWidths(1, kWidth);
  for (const std::string& name : names) {
    const char* text[] = {name.c_str()};
    auto* row = new HListItem(1, text);
    row->SetOwner(m_list);
    m_list->InsertItem(row, -1);
  }
}

void HFolderListView::UpdateWidget() { m_list->Refresh(0xFFFF); }

std::vector<std::string> HFolderListView::FolderNames(const HListView* list) {
  std::vector<std::string> names;
  for (int32_t r = 0; r < list->GetItemCount(); ++r) {
    const char* text = list->GetItemText(0, r);
    names.push_back(text ? text : "");
  }
  return names;
}

HFolderTreeView::HFolderTreeView(const std::string& path, HTreeView* tree, int32_t listing)
    : m_tree(tree), m_listing(listing) {
  static const int16_t kWidth[] = {380};
  const char* title[] = {Translate("File Name")};
  m_tree->SetColumns(1, kWidth, title);
  TakePath(path);
  BuildRoot();
}

// DropRoot uses the tree widget while a root exists, so the widget must outlive this view.
HFolderTreeView::~HFolderTreeView() { DropRoot(); }

void HFolderTreeView::DropRoot() {
  if (!m_root) return;
  // Detached before the delete so that the widget is not left pointing at a freed node, but only
  // if it still shows this root. The current node is reset as well, since it may lie below the
  // root.
  if (m_tree->GetRootNode() == m_root) m_tree->SetRootNode(nullptr);
  delete m_root;
  m_root = m_current = nullptr;
}

void HFolderTreeView::BuildRoot() {
  std::string text = m_path;
  while (!text.empty() && text.back() == '\\') text.pop_back();
  // The dot test comes first: "E:" gets the disk icon and "E:\A" the folder icon, but "E:\v1.2"
  // gets none.
  const char* icon = text.find('.') != std::string::npos ? nullptr : text.size() == 2 ? "disk" : "folder";
  // Opening the root lists its folder, as opening any folder node does.
  auto* root = new HFolderTreeNode(text.c_str(), icon, true);
  m_tree->SetRootNode(root);
  root->SetExpanded(true);
  m_root = m_current = root;
  bool empty = false;
  // The visitor does nothing; this search only finds out whether the folder can be listed. With
  // listing off the tree is marked invalid, unlike HFolderListView.
  m_valid = SearchFolder(PatternOf(std::string()), empty, [](const HFindRecord&) {}) && m_listing;
}

// Replaces the base version because Refresh only fills the current node; a new path needs a new
// root. SetPath reaches this after storing the path.
void HFolderTreeView::Normalize() {
  DropRoot();
  BuildRoot();
}

// The caller must make the node for this path current first, since the two are not compared.
// Without a current node nothing happens and the valid flag keeps its value.
void HFolderTreeView::Refresh(const std::string& path) {
  if (!m_current) return;
  // The node's entries are read anew.
  while (HObject* child = m_current->GetFirstChild()) delete child;
  bool added = false;
  bool empty = false;
  const bool found = SearchFolder(PatternOf(path), empty, [&](const HFindRecord& r) {
    if ((r.attribute & kVolumeLabelFlag) || !dirview::IsPlainEntryName(r.name)) return;
    const bool folder = (r.attribute & kFolderFlag) != 0;
    // Files are added next to folders here, without an icon and with the folder argument false.
    auto* node = new HFolderTreeNode(r.name, folder ? "folder" : nullptr, folder);
    m_tree->AddNode(m_current, node);
    added = true;
  });
  // This method only ever clears the flag; BuildRoot sets it anew.
  if (!found || !m_listing) m_valid = false;
  // Set even when no entry was added, so an empty folder counts as listed. The cast is needed
  // because SetCurrentNode accepts any HTreeNode.
  if (auto* folder = dynamic_cast<HFolderTreeNode*>(m_current)) folder->SetPopulated(true);
  if (added) m_current->SetExpanded(true);
}

// The mail goes out after the entries are in place, so a layout it triggers sees the new children.
// The view is not an HObject, so a temporary one does the publishing.
void HFolderTreeView::ExpandNode(const std::string& path) {
  Refresh(path);
  HObject publisher;
  publisher.PublishMail(MAIL_SORT_TREE, 0, reinterpret_cast<intptr_t>(m_current));
}

void HFolderTreeView::UpdateWidget() { m_tree->SetTopNode(nullptr); }
