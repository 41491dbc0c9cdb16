/*
 * Shows the current exam's files as thumbnails and lets the user page, open, delete and send them.
 * m_exam says whose files are listed, and m_examFolder is the folder the thumbnails come from,
 * empty while none have been loaded. Refresh rereads the exam and loads everything anew, whereas
 * SyncFiles keeps the exam and only patches the differences. Outside events arrive through OnMail
 * and OnBroadcast, clicks through OnChildMail. UpdateButtons then brings the four buttons in line
 * with selection, scroll position and installed actions.
 */
#include "zivudid/application/patient/HImageListWindow.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HProjectOption.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HImgUiInfo.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HItemScrollStrategy.h"
#include "zivudid/framework/widgets/HNewListView.h"

namespace {
constexpr int32_t kManufacturerOption = 17;
constexpr int32_t kNewListViewKind = 48;
constexpr int32_t kNameCapacity = 256;
constexpr int32_t kUnknownType = 28;

// The two shapes of the strip: the compact one of the small product and
// the standard one.
struct Variant {
  // All values are pixels inside the strip. The buttons' y also depends on the skin's
  // IMAGE_LIST_HEIGHT: at 320 the compact buttons start at 0 and end at 25, where the list begins;
  // at 565 the standard ones start at 528, below the list's end at 522.
  int32_t width, height;
  int32_t listX, listY, listWidth, listHeight;
  int32_t buttonWidth, buttonHeight;
  int32_t buttonX[4];  // page down, page up, Delete, Send To
  int32_t fromBottom;  // the buttons' y is the strip's layout height less this
};
constexpr Variant kCompact{150, 320, 2, 25, 150, 300, 37, 25, {2, 39, 78, 117}, 320};
constexpr Variant kStandard{220, 565, 2, 0, 215, 522, 54, 40, {2, 56, 110, 164}, 37};

bool IsCompact() {
  const char* maker = HProjectOption::GetInstance().GetString(kManufacturerOption);
  // Only the first eight characters count, so a longer maker text that begins with them also picks
  // the compact strip. A null option picks the standard one.
  return maker && std::strncmp(maker, "Quellmar", 8) == 0;
}

const Variant& CurrentVariant() { return IsCompact() ? kCompact : kStandard; }

int32_t StripLayout(const char* key) { return HLayoutInfoFile::Instance().GetValue(key); }

struct ButtonLook {
  int32_t id;
  const char* picture;  // the prefix of the four state pictures
  const char* tip;
  const char* caption;  // shown only when the skin has no pictures
};
// In the order of their places and of the focus.
constexpr ButtonLook kButtonLooks[] = {{HImageListWindow::kPageDownId, "Down", "PageDown", "Down"},
                                       {HImageListWindow::kPageUpId, "Up", "PageUp", "Up"},
                                       {HImageListWindow::kDeleteId, "Delete", "Delete", "Delete"},
                                       {HImageListWindow::kSendToId, "Send_to", "Send To", "Send To"}};

bool SkinHasPicture(const std::string& name) {
  ImgUiInfo info;
  return HImgUiInfoCache::Instance().Lookup(name.c_str(), info);
}

HPatientArchives* CurrentArchives() {
  // Each result must go back through ReleaseArchives once the caller is done with it. It may be
  // null, which both this file's callers and ReleaseArchives allow for.
  return HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
}
void ReleaseArchives(HPatientArchives* archives) {
  if (archives) HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}
}  // namespace

HImageListWindow::HImageListWindow(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t, int32_t)
    : HColorChangableWidget(parent, id, x, y, CurrentVariant().width, CurrentVariant().height) {
  SetOutsideImage(true);
  const bool compact = IsCompact();
  const Variant& v = compact ? kCompact : kStandard;
  // The cast gives null if the factory returns another kind of control. m_thumbs is then never
  // made either, which is why the other methods test these pointers before use.
  m_list = dynamic_cast<HNewListView*>(HCtrlAbstractFactory::GetFactory(0)->CreateByKind(
      this, kListId, v.listX, v.listY, v.listWidth, v.listHeight, kNewListViewKind));
  if (m_list) {
    m_thumbs = std::make_unique<HThumbCtrl>(m_list);
    m_list->SetBorder(0, 0);
    m_list->SetScrollStrategy(new HItemScrollStrategy(m_list, 1, 5, 3));
    m_thumbs->SetSelectionMode(2);
    m_thumbs->Layout(StripLayout("IMAGE_LIST_ROW_NUM"), StripLayout("IMAGE_LIST_COL_NUM"),
                     static_cast<int16_t>(StripLayout("IMAGE_LIST_BORDER_INDENT_X")),
                     static_cast<int16_t>(StripLayout("IMAGE_LIST_BORDER_INDENT_Y")));
    if (auto* area = dynamic_cast<HGraphObject*>(m_list->GetParent() ? m_list->GetParent()->GetParent() : nullptr)) {
      // First in the focus order; the buttons follow with 2 to 5.
      area->SetFocusIndex(1);
      area->Show();
    }
  }
  BuildButtons(compact);
  CreateChildMailQueue(8);
  SetBorder(3, 1);
  for (int32_t edge = 0; edge < 4; ++edge) SetEdgeVisible(edge, true);
  SetStyle(1);
  for (int32_t mail : {kListResetMail, kFilesChangedMail, kExamChangedMail, kOpenItemMail, kSelectionMail})
    SubscribeMail(mail, ANY_SENDER);
  SetBackColor(kBackColour);
  // Needs the buttons from BuildButtons. No action is installed yet at this point, so Delete and
  // Send To start disabled.
  UpdateButtons();
}

HImageListWindow::~HImageListWindow() {
  // Must name the same mails as the constructor, or a subscription would outlive the window.
  for (int32_t mail : {kListResetMail, kFilesChangedMail, kExamChangedMail, kOpenItemMail, kSelectionMail})
    UnsubscribeMail(mail, ANY_SENDER);
}

void HImageListWindow::BuildButtons(bool compact) {
  const Variant& v = compact ? kCompact : kStandard;
  const int32_t y = StripLayout("IMAGE_LIST_HEIGHT") - v.fromBottom;
  // The index i ties four things together: the look, the x position, the slot in m_buttons and the
  // entry in UpdateButtons' enable array. Reordering one means reordering all.
  for (size_t i = 0; i < std::size(kButtonLooks); ++i) {
    const ButtonLook& look = kButtonLooks[i];
    auto* button = new HButtonWithPtn(this, look.id, v.buttonX[i], y, v.buttonWidth, v.buttonHeight);
    const std::string prefix = look.picture;
    // Only the normal picture is looked up; a skin that has it is taken to have the other three
    // states too.
    if (SkinHasPicture(prefix + "_Normal")) {
      const char* suffixes[] = {"_Normal", "_Disable", "_Float", "_Sink"};
      // The state number is the index into suffixes, so their order matters.
      for (int32_t state = 0; state < 4; ++state)
        button->SetStateBitmapName(state, (prefix + suffixes[state]).c_str());
    } else {
      // A skin without the strip's pictures: the button says what it does.
      button->SetText(Translate(look.caption));
    }
    button->SetToolTipText(Translate(look.tip));
    button->EnableToolTip(true);
    button->SetFocusIndex(static_cast<int32_t>(i) + 2);
    button->Show();
    m_buttons[i] = button;
  }
}

HButtonWithPtn* HImageListWindow::GetButton(int32_t id) const {
  for (size_t i = 0; i < std::size(kButtonLooks); ++i)
    if (kButtonLooks[i].id == id) return m_buttons[i];
  return nullptr;
}

// ------------------------------------------------------------------ mails

void HImageListWindow::OnBroadcast(HMessage& record) {
  if (record.mailId == kFileSavedBroadcast) {
    // A sync, not a refresh: the thumbnails already shown are not loaded again for one new file.
    SyncFiles();
    return;
  }
  HColorChangableWidget::OnBroadcast(record);
}

void HImageListWindow::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kFilesChangedMail: {
      if (record.param == 0) return;
      // No record means reload everything. A record of another series is ignored, since its files
      // are not on this strip.
      const auto* exam = reinterpret_cast<const HPatientQueryRecord*>(record.data);
      if (!exam) {
        Refresh(nullptr);
      } else if (exam->seriesIndex == m_exam.series->TAG_SeriesIndex) {
        SyncFiles();
      }
      return;
    }
    case kExamChangedMail:
      Refresh(nullptr);
      return;
    case kOpenItemMail:
      if (record.param == 1) OpenItem(static_cast<int32_t>(record.data));
      return;
    case kSelectionMail:
      if (record.param == 1) {
        // Copied, because SelectedPaths reads the rows later, after this mail is done. While the
        // flag is set they stand in for the strip's own selection.
        if (const auto* picked = reinterpret_cast<const std::vector<HModelIndex>*>(record.data)) m_handedIn = *picked;
        m_hasHandedIn = true;
      } else {
        // Exporting a cine of the review screen's selection needs the cine
        // export of the patient application, which is not there: nothing is
        // exported and the answer says so.
        m_hasHandedIn = false;
        record.result = 0;
      }
      return;
    case kDisableMail:
      SetEnabled(false);
      return;
    case kEnableMail:
      SetEnabled(true);
      // Selection or scroll position may have changed meanwhile, so each button's own state is
      // worked out again.
      UpdateButtons();
      return;
    default:
      HColorChangableWidget::OnMail(record);
  }
}

void HImageListWindow::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_CLICK:
      switch (record.senderId) {
        case kDeleteId:
          DeleteSelected();
          // Removing thumbnails changes both the selection and the content height, so all four
          // buttons may need a new state.
          UpdateButtons();
          return;
        case kSendToId:
          SendSelected();
          UpdateButtons();
          return;
        case kPageDownId:
          PageBy(1);
          return;
        case kPageUpId:
          PageBy(-1);
          return;
        default:
          break;
      }
      break;
    case IV_CURRENT_ROW:
    case IV_CLICK_ON_NOTHING:
    case IV_HOVER_MOVED:
      if (record.senderId == kListId) {
        // These list events can change what is selected or how far the list can scroll, and the
        // buttons depend on both.
        UpdateButtons();
        return;
      }
      break;
    case IV_ACTIVATED:
      if (record.senderId == kListId) {
        OpenItem(static_cast<int32_t>(record.data));
        return;
      }
      break;
    default:
      break;
  }
  HColorChangableWidget::OnChildMail(record);
}

void HImageListWindow::OnChildNotify(HChildMessage& record) {
  const bool pressOrTouch = record.mailId == WN_LEFT_PRESS || record.mailId == WN_TOUCH_PRESS;
  // Presses on these three buttons are answered with 0 here and do not reach the base class. Send
  // To is not among them. The click itself arrives separately in OnChildMail.
  if (pressOrTouch && (record.senderId == kDeleteId || record.senderId == kPageDownId || record.senderId == kPageUpId)) {
    record.result = 0;
    return;
  }
  HColorChangableWidget::OnChildNotify(record);
}

// ------------------------------------------------------------------ files

void HImageListWindow::LoadCurrentExam() {
  HPatientRecord current;
  // An answer of 0 means the patient application gave no record, and the patient manager is asked
  // instead. The local copy replaces m_exam only at the end.
  if (SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, 9, reinterpret_cast<intptr_t>(&current)) == 0)
    HPatientManager::Instance()->GetCurrentRecord(current);
  m_exam = current;
}

int32_t HImageListWindow::ListFiles(std::vector<std::string>& paths, std::vector<int32_t>& types) {
  // Emptied first, so each way out with no files leaves both lists empty. Afterwards types[i]
  // belongs to paths[i].
  paths.clear();
  types.clear();
  // Fetches the exam only while none with a patient ID is known. A change from one exam to another
  // comes in through Refresh, not here.
  if (m_exam.basic->TAG_PatientID.empty()) LoadCurrentExam();
  // Returns before the archives are taken, so there is nothing to release on this path.
  if (IsAnonymousPatientId(m_exam.basic->TAG_PatientID.c_str())) return 0;
  HPatientArchives* archives = CurrentArchives();
  const int32_t count = archives ? archives->GetStudyImageFiles(MakeQueryRecord(m_exam), paths, &types) : 0;
  ReleaseArchives(archives);
  return count;
}

void HImageListWindow::LoadThumbnails(const std::vector<std::string>& paths, const std::vector<int32_t>& types) {
  // The list must not be empty, as front() needs an element; both callers check. The first path
  // gives the folder for all files and the others add just their names, so the paths have to share
  // one folder.
  m_examFolder = GetFolderPart(paths.front().c_str());
  std::vector<std::string> names;
  for (const std::string& p : paths) names.push_back(GetFileName(p.c_str()));
  m_thumbs->LoadFileListWithTypes(m_examFolder.c_str(), names, types);
}

void HImageListWindow::Refresh(const char* fileName) {
  LoadCurrentExam();
  // Folder and thumbnails are emptied before the listing, so an exam without files shows an empty
  // strip and not the previous exam's pictures. The empty folder also makes the next sync do a
  // full load.
  m_examFolder.clear();
  if (m_thumbs) m_thumbs->LoadFileList(nullptr, {});
  std::vector<std::string> paths;
  std::vector<int32_t> types;
  if (m_thumbs && ListFiles(paths, types) > 0) {
    LoadThumbnails(paths, types);
    // Only possible after loading, since the name is looked up among the thumbnails.
    if (fileName && *fileName) m_thumbs->SelectByName(fileName);
  }
  UpdateButtons();
}

void HImageListWindow::SyncFiles() {
  std::vector<std::string> paths;
  std::vector<int32_t> types;
  // The count is not needed: an empty list is meaningful too, and makes SyncThumbnails remove what
  // is shown.
  ListFiles(paths, types);
  if (m_thumbs) SyncThumbnails(paths, types);
  UpdateButtons();
}

void HImageListWindow::SyncThumbnails(const std::vector<std::string>& paths, const std::vector<int32_t>& types) {
  // Nothing loaded yet, so there is nothing to compare with and the first files get a full load.
  if (m_examFolder.empty()) {
    if (!paths.empty()) LoadThumbnails(paths, types);
    return;
  }
  // A snapshot taken before any removal, because removing a thumbnail shifts the rows after it.
  // With A and B shown and B and C listed, A is removed and C appended, giving B, C.
  std::vector<std::string> shown;
  char name[kNameCapacity];
  for (int32_t row = 0; row < m_thumbs->GetRowCount(); ++row)
    if (m_thumbs->GetName(row, name, sizeof name)) shown.emplace_back(name);
  std::vector<std::string> names;
  for (const std::string& p : paths) names.push_back(GetFileName(p.c_str()));
  // Names compare byte by byte: a file gone goes, a new one comes after
  // those shown, and those in both stay where they are.
  for (const std::string& old : shown)
    if (std::find(names.begin(), names.end(), old) == names.end()) m_thumbs->RemoveByName(old.c_str());
  // Appends in the order of the listing. A file without a matching entry in types gets
  // kUnknownType.
  for (size_t i = 0; i < names.size(); ++i)
    if (std::find(shown.begin(), shown.end(), names[i]) == shown.end())
      m_thumbs->AppendFileOfType(names[i].c_str(), i < types.size() ? types[i] : kUnknownType);
}

void HImageListWindow::OpenItem(int32_t index) {
  if (!m_thumbs) return;
  char name[kNameCapacity] = {};
  // An index outside the list, or a row without a name, is ignored; the index comes from mails and
  // is not checked earlier.
  if (!m_thumbs->GetName(index, name, sizeof name) || !*name) return;
  HPatientQueryRecord file = MakeQueryRecord(m_exam);
  HPatientArchives* archives = CurrentArchives();
  // Read before the archives are released. The record then holds the exam's key, the folder and
  // the bare file name, which together identify the file.
  if (archives) file.archiveFolder = archives->GetFolder();
  ReleaseArchives(archives);
  file.fileName = name;
  SendMail(kPatientAppObjectId, kOpenFileMail, 0, reinterpret_cast<intptr_t>(&file));
}

void HImageListWindow::SelectedPaths(std::vector<std::string>& out) const {
  out.clear();
  std::vector<HModelIndex> rows;
  // Rows handed in by mail win over the strip's own selection. Rows for which no path is found are
  // skipped, so the result can be shorter than the selection.
  if (m_hasHandedIn) {
    rows = m_handedIn;
  } else if (m_thumbs) {
    m_thumbs->GetSelectedIndexes(rows);
  }
  std::string path;
  for (const HModelIndex& row : rows)
    if (m_thumbs && m_thumbs->GetPath(row.Row(), path)) out.push_back(path);
}

void HImageListWindow::DeleteSelected() {
  if (!m_delete || !m_thumbs || !m_thumbs->HasSelection()) return;
  HInfoHandlerBox& box = GetInfoHandlerBox();
  if (!box.Confirm(Translate("Are you sure you want to delete selected items?"), Translate("Confirm"),
                   Translate("OK"), Translate("Cancel")))
    return;
  std::vector<std::string> paths;
  SelectedPaths(paths);
  // The thumbnails go only after the action reports success. On failure they all stay and the user
  // gets the error.
  if (m_delete(paths)) {
    m_thumbs->RemoveSelected();
  } else {
    box.ShowError(Translate("Image Files In Use"));
  }
}

void HImageListWindow::SendSelected() {
  std::vector<std::string> paths;
  SelectedPaths(paths);
  // Cleared after SelectedPaths, which reads it, and even when nothing is sent: handed-in rows
  // serve one send, then the strip's own selection counts again.
  m_hasHandedIn = false;
  if (m_send && !paths.empty()) m_send(paths);
}

// ---------------------------------------------------------------- buttons

bool HImageListWindow::CanScroll(int32_t direction) const {
  if (!m_list) return false;
  if (direction < 0) return m_list->GetVOffset() > 0;
  return m_list->GetVOffset() + m_list->GetViewportHeight() < m_list->GetContentHeight();
}

void HImageListWindow::PageBy(int32_t direction) {
  if (!m_list) return;
  // Moves by one full viewport, down for 1 and up for -1.
  m_list->ScrollVerticallyBy(direction * m_list->GetViewportHeight(), true);
  UpdateButtons();
}

void HImageListWindow::UpdateButtons() {
  // The action setters do not call this method, so an action installed later enables its button
  // only at the next update. SetEnabled is called only where the state differs, which spares
  // unchanged buttons.
  const bool selected = m_thumbs && m_thumbs->HasSelection();
  const bool enable[] = {CanScroll(1), CanScroll(-1), selected && m_delete != nullptr, selected && m_send != nullptr};
  for (size_t i = 0; i < std::size(enable); ++i)
    if (m_buttons[i] && m_buttons[i]->IsOwnEnabled() != enable[i]) m_buttons[i]->SetEnabled(enable[i]);
}
