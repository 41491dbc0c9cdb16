/*
 * Two dialogs for editing a report template, with the helpers they share. The editor loads the
 * template into check boxes, combo boxes and an item tree, and offers items from a catalogue
 * filtered by package and kind. Section boxes and the package and image choices go into the
 * template at once, while the name and a changed tree wait for OK. Tree nodes borrow their items
 * until RebuildItemTree copies them into a new item manager. The smaller dialog names an empty
 * study, which stays pending in the editor until that rebuild.
 */
#include "zivudid/application/preset/application/meas/HReportTemplateConfigDlg.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <initializer_list>
#include <tuple>

#include "zivudid/application/preset/application/meas/HMeasBlankText.h"
#include "zivudid/application/preset/application/meas/HMeasPresetTree.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/report/presets/HReportAppList.h"
#include "zivudid/component/report/presets/HReportCustomStudyList.h"
#include "zivudid/component/report/presets/HReportItemResolver.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"

namespace {
// A name the user must give: false after the message, with the edit
// focused, for an empty name and one of blanks only.
bool ValidateNotBlank(HEditText* edit, const char* message) {
  // Null and empty text are ruled out first, so the two blank checks get a real string. The focus
  // goes back to the edit after the message, and the caller must stop when this returns false.
  const char* text = edit->GetText();
  if (text && *text && !IsBlankText(text) && !IsAllSpaces(text)) return true;
  ShowWarningBoxUi(Translate(message));
  edit->SetFocus();
  return false;
}


// The package the exam mode's built-in application package is; 9 when it
// has none.
int32_t ExamModesPackage(int32_t examMode) {
  // The first package the iterator yields for this mode is taken and further ones are ignored.
  // When there is none, the 9 returned here still passes through RowOf, which falls back to row 0
  // if no listed package has that number.
  constexpr int32_t kBuiltinApplication = 1 | 4, kNoCategory = 9;
  HMeasPackIterator it(examMode, kBuiltinApplication, true);
  return it.Next() && it.GetPackDef() ? it.GetPackDef()->GetId() : kNoCategory;
}

struct BoxRow {
  int32_t id, parent, x, y, w, focus;
  const char* text;
};
// These values are indexes into the parentOf array of the editor's constructor: 0 is the dialog, 1
// the anatomy group, 2 the remark group. The order there and here must stay the same, and a box's
// x and y are given for the parent named in its row.
constexpr int32_t kOnDialog = 0, kOnAnatomy = 1, kOnRemark = 2;
constexpr BoxRow kBoxes[] = {
    {HReportTemplateConfigDlg::kOb, kOnAnatomy, 220, 90, 181, 25, "OB"},
    {32770, kOnAnatomy, 20, 30, 151, 18, "CCA"},
    {32771, kOnAnatomy, 220, 30, 171, 19, "BIF"},
    {32772, kOnAnatomy, 430, 30, 171, 20, "ICA"},
    {32773, kOnAnatomy, 20, 60, 161, 21, "ECA"},
    {32774, kOnAnatomy, 220, 60, 191, 22, "Vertebral Artery"},
    {32775, kOnAnatomy, 430, 60, 181, 23, "Subclavian"},
    {32776, kOnAnatomy, 20, 90, 191, 24, "Brachiocephalic"},
    {HReportTemplateConfigDlg::kLogo, kOnDialog, 480, 40, 131, 2, "Hospital Logo"},
    {HReportTemplateConfigDlg::kPrompt, kOnRemark, 20, 60, 151, 28, "Prompt"},
    {HReportTemplateConfigDlg::kComments, kOnRemark, 20, 30, 141, 27, "Comments"},
    {HReportTemplateConfigDlg::kFindings, kOnRemark, 20, 90, 141, 29, "Findings"},
};

// The vessel's bit of a vessel box.
int32_t VesselBit(int32_t boxId) { return boxId - HReportTemplateConfigDlg::kFirstVessel + 1; }

// The kinds the available list offers, by the kind filter's rows.
struct KindRow {
  int32_t mask;
  const char* text;
};
// The row order is the order of the kind combo, because Load inserts the rows one by one and
// FilterKind uses the combo's row as an index into this table. A new kind needs no other change
// than a row here, as long as the last mask still equals kAllKinds.
constexpr KindRow kKinds[] = {{REPORT_ITEM_MEASURE, "Measurement"}, {REPORT_ITEM_CALC, "Calculate"},
                              {REPORT_ITEM_MEAS_GROUP, "Study"}, {14, "All"}};
constexpr int32_t kAllKinds = 14;

// The look of a report item, in the tree and in the list.
constexpr uint32_t kStudyColour = 332840, kItemColour = 65793;
// Both the groups in a template's tree and the studies of the catalogue count as studies, so they
// get the same icon and colour in the tree and in the list.
bool IsStudyType(int32_t type) { return type == REPORT_ITEM_GROUP || type == REPORT_ITEM_MEAS_GROUP; }

struct ItemButton {
  int32_t id, x, y, focus;
  const char* text;
};
constexpr ItemButton kItemButtons[] = {
    {HReportTemplateConfigDlg::kMoveDown, 850, 330, 16, "Move Down"},
    {HReportTemplateConfigDlg::kAddStudy, 850, 140, 14, "Add Study"},
    {HReportTemplateConfigDlg::kMoveUp, 850, 280, 15, "Move Up"},
    {HReportTemplateConfigDlg::kAdd, 370, 140, 9, ">"},
    {HReportTemplateConfigDlg::kAddAll, 370, 190, 10, ">>"},
    {HReportTemplateConfigDlg::kRemove, 370, 280, 11, "<"},
    {HReportTemplateConfigDlg::kRemoveAll, 370, 330, 12, "<<"},
};

HTreeNode* ParentNode(const HTreeNode* node) { return node ? AsTreeNode(node->GetParent()) : nullptr; }
HTreeNode* FirstChildNode(const HTreeNode* node) { return node ? AsTreeNode(node->GetFirstChild()) : nullptr; }
// The last child is asked for before its sibling is read, so a walk over the children of a node
// ends with null. The loops below rely on that as their end condition.
HTreeNode* NextSiblingNode(const HTreeNode* node) {
  return node && !node->IsLastChild() ? AsTreeNode(node->NextSibling()) : nullptr;
}
HTreeNode* PrevSiblingNode(const HTreeNode* node) {
  return node && !node->IsFirstChild() ? AsTreeNode(node->PrevSibling()) : nullptr;
}

}  // namespace

// The measure id followed by the name, so id 12 with the name "AB" gives "12AB". AddAll collects
// these keys to skip what the target study holds already; HasSameChild compares the same two
// values directly.
std::string ReportItemKey(const HReportItemDataDef& item) {
  return std::to_string(item.GetMeasId()) + item.GetName();
}

// The buffer has one char more than the uid and is zeroed, so the result is terminated. When no
// uid can be made the key is an empty string, and callers have to expect that.
std::string MakeTemplateKey() {
  char key[kMeasUidChars + 1] = {};
  return TryMakeMeasUid(key) ? std::string(key) : std::string();
}

// Keeps the order of the application list but leaves out packages the measure pool lacks. A row
// number in this list is therefore not an index into ReportAppList: if the second of three
// applications is missing, row 1 is the third one. A null name becomes an empty one.
ReportPackageList::ReportPackageList() {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  const ReportAppList applications;
  for (int32_t i = 0; i < applications.GetCount(); ++i)
    if (pool.HasPackage(applications.GetPackageId(i))) {
      const char* name = applications.GetPackageName(i);
      m_rows.emplace_back(applications.GetPackageId(i), name ? name : "");
    }
}

// A row out of range, such as -1 from a combo without a choice, gives 1. That value stands for "no
// package" further down: RefillAvailable leaves the list empty for it and OnOK stores
// kExamModesPackage instead.
int32_t ReportPackageList::PackageAt(int32_t row) const {
  return row >= 0 && row < GetCount() ? m_rows[static_cast<size_t>(row)].first : 1;
}

const char* ReportPackageList::NameAt(int32_t row) const {
  return row >= 0 && row < GetCount() ? m_rows[static_cast<size_t>(row)].second.c_str() : "";
}

// An unknown package falls back to row 0, so a combo gets a first row to show rather than none.
// The result is thus no proof that the package is in the list; with an empty list PackageAt(0)
// still answers 1.
int32_t ReportPackageList::RowOf(int32_t package) const {
  for (int32_t r = 0; r < GetCount(); ++r)
    if (m_rows[static_cast<size_t>(r)].first == package) return r;
  return 0;
}

HReportTemplate* NewEmptyReportTemplate() { return new HImpReportTemplate(); }

// The id is set here and nothing else. It is empty if MakeTemplateKey could not make a uid.
HReportTemplate* NewReportTemplate() {
  HReportTemplate* t = NewEmptyReportTemplate();
  t->id = MakeTemplateKey();
  return t;
}

// Bit 0 of the mask means all vessels, so it is first spelled out as kAllVessels; otherwise
// clearing one box could not leave the others set. Boxes use the bits from 1 up: from mask 0,
// checking bit 1 gives 2, checking bit 3 then gives 10, and clearing bit 1 leaves 8.
int32_t SetVesselBit(int32_t mask, int32_t bit, bool checked) {
  int32_t v = (mask & 1) ? HReportTemplateConfigDlg::kAllVessels : mask;
  if (checked)
    v |= 1 << bit;
  else
    v &= ~(1 << bit);
  return v;
}

// ------------------------------------------------------------ study dialog

HReportStudyConfigDlg::HReportStudyConfigDlg(HObject* parent, int32_t id, int32_t x, int32_t y,
                                             const HReportCustomStudyList* studies,
                                             const HReportPendingStudies* pending, HReportStudyRecord* record)
    : HBaseDialogEx(parent, id, x, y, 240, 200, 0, GetDialogFactory(0)), m_studies(studies), m_pending(pending),
      m_record(record) {
  CreateChildMailQueue(16);
  SetWidth(515);
  SetHeight(149);
  SetTitle(Translate("Measure Report Preset"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (const auto& [bid, bx, text, focus] : {std::tuple{kOk, 240, "OK", 2}, std::tuple{kCancel, 390, "Cancel", 3}}) {
    HButton* button = f->CreateButton(this, bid, bx, 90, 113, 38);
    button->SetText(Translate(text));
    button->SetFocusIndex(focus);
    button->Show();
  }
  HLabel* label = f->CreateLabel(this, kLabel, 20, 40, 171, 23);
  label->SetText(Translate("Add an Empty Study"));
  label->Show();
  m_name = f->CreateEditText(this, kNameEdit, 200, 40, 301, 23);
  m_name->SetFocusIndex(1);
  m_name->SetMaxLength(kMaxNameChars);
  m_name->SetVerifier(new HSpeCharOutVerifier("*", true));
  m_name->Show();
  m_name->SetFocus();
}

// Trailing spaces go before the comparison, so "Liver  " is refused when "Liver" exists. Two
// places are searched because a study added in this editing run is in the pending list and reaches
// the study list only when the tree is rebuilt. The id is drawn after the checks have passed, so a
// refused name uses none up.
void HReportStudyConfigDlg::OnOK() {
  if (!ValidateNotBlank(m_name, "Please input study name!")) return;
  std::string name = m_name->GetText();
  TrimTrailingSpaces(name);
  const bool pendingHas = m_pending && std::any_of(m_pending->begin(), m_pending->end(),
                                                   [&](const auto& entry) { return entry.second == name; });
  if (ReportGroupNameExists(m_studies, name) || pendingHas) {
    ShowWarningBoxUi(Translate("This user-defined study name exists!"));
    m_name->SetFocus();
    return;
  }
  if (m_record) {
    m_record->name = name;
    m_record->id = HMeasPoolDefEx::GetInstance()->Generator()->NextId(5);
  }
  HBaseDialog::OnOK();
}

void HReportStudyConfigDlg::OnChildMail(HChildMessage& r) {
  if (EndByButtons(r, kOk, kCancel)) return;
  HBaseDialog::OnChildMail(r);
}

// ---------------------------------------------------------- template editor

HReportTemplateConfigDlg::HItemNode::HItemNode(HTreeNode* parent, HReportItemDataDef* item)
    : HTreeNode(parent, item ? item->GetName() : ""), m_item(item) {
  // A node without an item is shown as a study with an empty text. The root can be such a node
  // when the template has no item root yet.
  const int32_t type = item ? item->GetType() : REPORT_ITEM_GROUP;
  if (IsStudyType(type))
    SetPicture("studyiconclosed", kStudyColour);
  else
    SetPicture(type == REPORT_ITEM_CALC ? "calcicon" : "measicon", kItemColour);
}

HReportTemplateConfigDlg::HReportTemplateConfigDlg(HObject* parent, int32_t id, int32_t x, int32_t y,
                                                   HReportTemplate* report, const HReportNameCompareList* names,
                                                   HReportCustomStudyList* studies, int32_t examMode)
    : HBaseDialogEx(parent, id, x, y, 1365, 768 - Layout("MUF_FOOTER_HEIGHT"), 0, GetDialogFactory(0)), m_report(report),
      m_names(names), m_studies(studies), m_examMode(examMode) {
  CreateChildMailQueue(32);
  SetWidth(1024);
  SetHeight(768);
  SetTitle(Translate("Measure Report Preset"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_anatomy = f->CreateGroupBox(this, kAnatomyGroup, 20, 560, 710, 125);
  m_anatomy->SetText(Translate("Ultrasound Anatomy"));
  m_anatomy->SetFocusIndex(17);
  HGroupBox* remark = f->CreateGroupBox(this, kRemarkGroup, 750, 560, 254, 125);
  remark->SetText(Translate("Ultrasound Remark"));
  remark->SetFocusIndex(26);
  for (const BoxRow& b : kBoxes) {
    // The two groups must exist before this loop, since the boxes are created as their children.
    // m_boxes keeps the pointers so that GetBox can find a box by its id.
    HGraphObject* parentOf[] = {this, m_anatomy, remark};
    HCheckBox* box = f->CreateCheckBox(parentOf[b.parent], b.id, b.x, b.y, b.w, 23);
    box->SetText(Translate(b.text));
    box->SetFocusIndex(b.focus);
    box->Show();
    m_boxes.push_back(box);
  }
  const struct {
    int32_t id, x, y, w;
    const char* text;
  } labels[] = {{kPackageLabel, 20, 78, 101, "Patient Info"},
                {kImagesLabel, 480, 78, 120, "Ultrasound Image"},
                {kNameLabel, 20, 40, 100, "Report Name"}};
  HLabel* packageLabel = nullptr;
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(this, l.id, l.x, l.y, l.w, 23);
    label->SetText(Translate(l.text));
    label->Show();
    if (l.id == kPackageLabel) packageLabel = label;
  }
  m_package = f->CreateComboBox(this, kPackageCombo, 130, 78, 161, 23);
  m_package->SetFocusIndex(3);
  m_images = f->CreateComboBox(this, kImagesCombo, 630, 78, 171, 23);
  m_images->SetFocusIndex(4);
  m_name = f->CreateEditText(this, kNameEdit, 130, 40, 300, 23);
  m_name->SetFocusIndex(1);
  for (const auto& [bid, bx, text, focus] : {std::tuple{kOk, 628, "OK", 30}, std::tuple{kCancel, 780, "Cancel", 31}}) {
    HButton* button = f->CreateButton(this, bid, bx, 700, 130, 45);
    button->SetText(Translate(text));
    button->SetFocusIndex(focus);
    button->Show();
    m_buttons.push_back(button);
  }
  HGroupBox* results = f->CreateGroupBox(this, kResultGroup, 20, 116, 984, 431);
  results->SetText(Translate("Measure Result"));
  results->SetFocusIndex(5);
  for (const ItemButton& b : kItemButtons) {
    HButton* button = f->CreateButton(results, b.id, b.x, b.y, 113, 38);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
    m_buttons.push_back(button);
  }
  m_tree = f->CreateTreeView(results, kTree, 510, 106, 321, 312);
  m_tree->SetFocusIndex(13);
  // The order of the nodes is the order RebuildItemTree writes to the template and the one the
  // move buttons change, so the tree must not sort by itself. The available list, in contrast, is
  // made sortable in Load.
  m_tree->SetSortable(false);
  HLabel* treeLabel = f->CreateLabel(results, kTreeLabel, 510, 68, 171, 23);
  treeLabel->SetText(Translate("Selected Items#01"));
  treeLabel->Show();
  m_available = f->CreateListView(results, kAvailable, 20, 106, 321, 312);
  m_available->SetFocusIndex(8);
  m_packageFilter = f->CreateComboBox(results, kPackageFilter, 20, 68, 141, 23);
  m_packageFilter->SetFocusIndex(6);
  m_kindFilter = f->CreateComboBox(results, kKindFilter, 200, 68, 141, 23);
  m_kindFilter->SetFocusIndex(7);
  HLabel* availableLabel = f->CreateLabel(results, kAvailableLabel, 20, 30, 111, 23);
  availableLabel->SetText(Translate("Available Items#01"));
  availableLabel->Show();
  // Showing comes before Load on purpose: Load hides the boxes of packages the pool lacks, and
  // possibly the whole anatomy group. Shown after Load, the group would be visible again.
  for (HWidget* w : std::initializer_list<HWidget*>{m_anatomy, remark, results, m_package, m_images, m_name, m_tree,
                                                    m_available, m_packageFilter, m_kindFilter})
    w->Show();
  // The order of these calls matters. The catalogue must exist before it can be resolved, Load
  // sets the filter rows that PrepareCatalogue reads, RefillAvailable lists what was resolved, and
  // UpdateButtons looks at the filled list and tree.
  m_catalogue = std::make_unique<HReportItemCatalogue>();
  Load();
  m_keys.clear();
  m_pending.clear();
  PrepareCatalogue();
  RefillAvailable();
  UpdateButtons();
  if (packageLabel) packageLabel->SetText(Translate("Animal Info"));
}

HReportTemplateConfigDlg::~HReportTemplateConfigDlg() {
  // The nodes go before the items some of them carry.
  if (m_tree) {
    // The view lets go of the root before the root is deleted, so it never holds a pointer to
    // freed nodes.
    HTreeNode* root = m_tree->GetRootNode();
    m_tree->SetRootNode(nullptr);
    delete root;
  }
  m_pending.clear();
}

HCheckBox* HReportTemplateConfigDlg::GetBox(int32_t id) const {
  for (HCheckBox* b : m_boxes)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

HButton* HReportTemplateConfigDlg::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

int32_t HReportTemplateConfigDlg::PackageAt(int32_t row) const {
  return m_packages.PackageAt(row);
}

// Fills the controls from the template, once the constructor has made them all. It may also write
// to the template: a template that follows the exam mode gets its vessel or OB section switched on
// here, before LoadSectionBoxes shows the flags.
void HReportTemplateConfigDlg::Load() {
  HReportTemplate& t = *m_report;
  GetBox(kLogo)->SetCheck(t.ssFlag);
  GetBox(kOb)->SetCheck(t.oaFlag);
  GetBox(kComments)->SetCheck(t.ntFlag);
  GetBox(kFindings)->SetCheck(t.uwFlag);
  GetBox(kPrompt)->SetCheck(t.udFlag);
  m_name->SetMaxLength(kMaxNameChars);
  m_name->SetText(t.name.c_str());
  m_name->SetFocus();
  for (int32_t r = 0; r < m_packages.GetCount(); ++r)
    m_package->InsertItem(m_packages.NameAt(r), -1, m_packages.PackageAt(r), nullptr, 0);
  int32_t package = t.application;
  if (package == kExamModesPackage) {
    package = ExamModesPackage(m_examMode);
    if (package == kVascularPackage) {
      t.ftFlag = true;
      t.ftMask = kAllVessels;
    }
    if (package == kObPackage) t.oaFlag = true;
  }
  m_package->SetCurSel(static_cast<int16_t>(m_packages.RowOf(package)));
  m_images->DeleteAllItems();
  for (const char* text : {"1/Row", "2/Row", "3/Row", "4/Row"}) m_images->InsertItem(Translate(text), -1, 0, nullptr, 0);
  // Row 0 stands for one image per row, so 3 selects row 2. Values outside 1 to 4 are clamped for
  // the display, 0 to row 0 and 9 to row 3, and the template keeps its number until the user picks
  // another.
  m_images->SetCurSel(static_cast<int16_t>(std::clamp(t.imagesPerRow, 1, 4) - 1));
  for (int32_t r = 0; r < m_packages.GetCount(); ++r)
    m_packageFilter->InsertItem(m_packages.NameAt(r), -1, m_packages.PackageAt(r), nullptr, 0);
  // The filter starts on the template's own package, resolved from the exam mode where needed.
  // Both combos are filled from the same list in the same order, so one row number fits both.
  m_packageRow = m_packages.RowOf(package);
  m_packageFilter->SetCurSel(static_cast<int16_t>(m_packageRow));
  for (const KindRow& k : kKinds) m_kindFilter->InsertItem(Translate(k.text), -1, k.mask, nullptr, 0);
  m_kindRow = 0;
  m_kindFilter->SetCurSel(0);
  LoadSectionBoxes();
  m_available->SetViewMode(LV_MODE_DETAILS);
  const int32_t margin = Layout("MUF_HSCROLLBAR_HEIGHT") + 5;
  // Room is left for the scroll bar, but only when the list is wider than that margin; otherwise
  // the full width is used, so the column never gets a zero or negative width from the
  // subtraction.
  const int16_t widths[] = {static_cast<int16_t>(m_available->GetWidth() > margin ? m_available->GetWidth() - margin
                                                                                  : m_available->GetWidth())};
  const char* titles[] = {Translate("Result List")};
  m_available->SetHeaderTitles(1, widths, titles);
  m_available->SetSelectable(true);
  m_available->SetSelectionMode(0);
  m_available->SetSortable(true);
  // The root is made before its children because AddChildNodes hangs them under it. A template
  // without items still gets a root, as AddChildNodes returns at once for a null study, so the
  // user has a node to add to.
  if (!m_tree->GetRootNode()) {
    // Items of packages the machine lacks stay in the template, marked.
    if (HReportItemDataDef* items = t.GetReportItemRoot()) UpdateReportItemStates(*items);
    auto* root = new HItemNode(nullptr, t.GetReportItemRoot());
    root->SetText(GetReportTemplateDisplayName(t).c_str());
    m_tree->SetRootNode(root);
    AddChildNodes(root, t.GetReportItemRoot());
    UpdateStudyIcon(root);
    m_tree->SetTopNode(nullptr);
    m_tree->RepaintAll();
  }
  // Hidden for good: the dialog's own showing passes them by.
  const auto hide = [](HWidget* w) {
    w->SetVisibleFlag(false);
    w->Hide();
  };
  // The logo belongs to the report's look, not to a template.
  hide(GetBox(kLogo));
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  // Vessel boxes depend on the vascular package and the OB box on the OB package. They share the
  // anatomy group, so the group itself is hidden only when both packages are missing.
  const bool vessels = pool.HasPackage(kVascularPackage), ob = pool.HasPackage(kObPackage);
  for (int32_t id = kFirstVessel; id <= kLastVessel && !vessels; ++id) hide(GetBox(id));
  if (!ob) hide(GetBox(kOb));
  if (!vessels && !ob) hide(m_anatomy);
}

void HReportTemplateConfigDlg::LoadSectionBoxes() {
  // A box is checked by its own bit or by bit 0, which stands for all vessels. Mask 6 has bits 1
  // and 2 set, so the first two vessel boxes are checked and the rest are not; mask 1 checks all
  // of them.
  for (int32_t id = kFirstVessel; id <= kLastVessel; ++id)
    GetBox(id)->SetCheck((m_report->ftMask & (1 | (1 << VesselBit(id)))) != 0);
  GetBox(kOb)->SetCheck(m_report->oaFlag);
}

// Choosing a package throws away the vessel and OB choices made before: vascular starts with all
// vessels, OB with its flag, others with neither. ftFlag follows the mask, as it does when a
// vessel box is toggled. The package filter moves along, except for the exam mode's package, where
// it keeps its row.
void HReportTemplateConfigDlg::ResetSections(int32_t package) {
  HReportTemplate& t = *m_report;
  t.oaFlag = package == kObPackage;
  t.ftMask = package == kVascularPackage ? kAllVessels : 0;
  t.ftFlag = t.ftMask != 0;
  LoadSectionBoxes();
  if (package == kExamModesPackage) return;
  m_packageRow = m_packages.RowOf(package);
  m_packageFilter->SetCurSel(static_cast<int16_t>(m_packageRow));
}

// ------------------------------------------------------- available items

int32_t HReportTemplateConfigDlg::FilterKind() const {
  // A combo row outside the table, such as -1, means no restriction on the kind.
  return m_kindRow >= 0 && m_kindRow < static_cast<int32_t>(std::size(kKinds)) ? kKinds[m_kindRow].mask : kAllKinds;
}

// Has to run after each change of a filter row and before RefillAvailable, which iterates over
// what was resolved here.
void HReportTemplateConfigDlg::PrepareCatalogue() { m_catalogue->Resolve(FilterPackage(), FilterKind()); }

// The list is emptied first, so for package 1 it stays empty and the user's studies are not
// offered either. Otherwise the user's studies follow the package's items when the kind filter is
// on studies or on all. A row holds the item's id and not a pointer; FindAvailable turns it back
// into the item.
void HReportTemplateConfigDlg::RefillAvailable() {
  m_available->DeleteAllItems();
  const int32_t package = FilterPackage(), kind = FilterKind();
  if (package == 1) return;
  const auto addRow = [this](const HReportItemDataDef& item) {
    auto* row = new HListItem(item.GetName());
    row->SetOwner(m_available);
    auto* cell = new HListCell(row);
    cell->SetText(item.GetName());
    const int32_t type = item.GetType();
    if (IsStudyType(type))
      cell->SetIcon("studyiconclosed", kStudyColour);
    else if (type == REPORT_ITEM_MEASURE)
      cell->SetIcon("measicon", kItemColour);
    else if (type == REPORT_ITEM_CALC)
      cell->SetIcon("calcicon", kItemColour);
    row->AddCell(cell);
    row->SetUserData(item.GetId());
    m_available->InsertItem(row, -1);
  };
  for (HReportItemCatalogue::ResolvedItemIterator it(*m_catalogue, package, kind); it.Next();)
    addRow(*it.Current());
  if ((kind == REPORT_ITEM_MEAS_GROUP || kind == kAllKinds) && m_studies && m_studies->GetRoot())
    for (ReportItemIterator it(m_studies->GetRoot()); it.Next();) addRow(*it.Current());
  m_available->Refresh(0);
}

// The package's items are searched before the user's studies, so the package wins if an id occurs
// in both. The kind filter plays no part here, since the ids come from rows that have passed it.
HReportItemDataDef* HReportTemplateConfigDlg::FindAvailable(int32_t id) const {
  if (const HReportItemManager* m = m_catalogue->GetManager(FilterPackage()))
    if (HReportItemDataDef* item = m->FindItem(id)) return item;
  if (const HReportItemDataDef* root = m_studies ? m_studies->GetRoot() : nullptr)
    for (ReportItemIterator it(root); it.Next();)
      if (it.Current()->GetId() == id) return it.Current();
  return nullptr;
}

HReportItemDataDef* HReportTemplateConfigDlg::AvailableItem(int32_t row) const {
  return m_available->IsValidIndex(row) ? FindAvailable(static_cast<int32_t>(m_available->GetItemData(row))) : nullptr;
}

// -------------------------------------------------------------- the tree

HReportItemDataDef* HReportTemplateConfigDlg::ItemOf(const HObject* node) {
  const auto* n = dynamic_cast<const HItemNode*>(node);
  return n ? n->GetItem() : nullptr;
}

// A study counts as predefined when it has a measure id the definition manager knows as a report
// study. The editor keeps the contents of such a study fixed: it can be removed as a whole, but
// its children cannot be removed or moved and nothing can be added to it.
bool HReportTemplateConfigDlg::IsPredefinedStudy(const HReportItemDataDef* item) {
  return item && item->IsGroup() && item->GetMeasId() > 0 &&
         HMeasDefManagerEx::Instance().FindRptStudyDef(item->GetMeasId()) != nullptr;
}

HReportTemplateConfigDlg::HItemNode* HReportTemplateConfigDlg::Root() const {
  return dynamic_cast<HItemNode*>(m_tree->GetRootNode());
}

HReportTemplateConfigDlg::HItemNode* HReportTemplateConfigDlg::Selected() const {
  return dynamic_cast<HItemNode*>(m_tree->GetSelectedNode());
}

// New items go into the selected study, into the study around a selected measurement or
// calculation, or into the root when nothing is selected. It can be null if there is no root or
// the parent is no item node, so callers check it.
HReportTemplateConfigDlg::HItemNode* HReportTemplateConfigDlg::Target() const {
  HItemNode* target = Selected() ? Selected() : Root();
  const HReportItemDataDef* item = ItemOf(target);
  if (target && item && !item->IsGroup()) target = dynamic_cast<HItemNode*>(target->GetParent());
  return target;
}

// Belongs with Target: with a measurement selected, Target gives its study and this the node
// itself, so the new item lands right behind it. For a selected study or no selection it is null
// and the item goes to the end.
HReportTemplateConfigDlg::HItemNode* HReportTemplateConfigDlg::Anchor() const {
  const HReportItemDataDef* item = ItemOf(Selected());
  return item && !item->IsGroup() ? Selected() : nullptr;
}

// Covers the predefined study itself and its direct children, because with either selected Target
// would lead into the fixed study.
bool HReportTemplateConfigDlg::IsSelectionLocked() const {
  const HItemNode* s = Selected();
  return s && (IsPredefinedStudy(s->GetItem()) || IsPredefinedStudy(ItemOf(s->GetParent())));
}

// Looks at direct children only, so the same measurement may appear again in another study of the
// report.
bool HReportTemplateConfigDlg::HasSameChild(const HTreeNode* study, const HReportItemDataDef* item) {
  for (HTreeNode* c = FirstChildNode(study); c; c = NextSiblingNode(c))
    if (const HReportItemDataDef* i = ItemOf(c);
        i && i->GetMeasId() == item->GetMeasId() && std::string(i->GetName()) == item->GetName())
      return true;
  return false;
}

HReportTemplateConfigDlg::HItemNode* HReportTemplateConfigDlg::MakeNode(HTreeNode* parent, HReportItemDataDef* item) {
  auto* node = new HItemNode(parent, item);
  // The view is asked for first, so a node that already belongs to one is not added a second time.
  if (parent && !node->GetView()) m_tree->AddNode(parent, node);
  return node;
}

// The children of one study all get their nodes before the first sub-study is entered, and each
// sub-study's icon is set after its own children are there. The nodes borrow the items, so the
// study given here must outlive them or be replaced with SetItem.
void HReportTemplateConfigDlg::AddChildNodes(HTreeNode* node, const HReportItemDataDef* study) {
  if (!study) return;
  std::vector<HInsertChildNodeDef> queued;
  for (ReportItemIterator it(study); it.Next();) {
    HReportItemDataDef* child = it.Current();
    // The user's own definitions may have been renamed since.
    HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
    const HBaseMeasItemDefEx* item = pool.FindItemDef(child->GetMeasId());
    // An operation is looked up only when no measure item has the id, so one of the two pointers
    // is null at most times it matters; the test below covers both cases.
    const HBaseMeasOpDef* op = item ? nullptr : pool.FindOpDef(child->GetMeasId());
    if ((item && (item->GetType() & MEAS_KIND_USER)) || (op && (op->GetType() & MEAS_KIND_USER)))
      RefreshItemName(child, true, true, true);
    HItemNode* made = MakeNode(node, child);
    made->SetText(child->GetName());
    if (child->IsGroup()) queued.push_back({made, child});
  }
  for (const auto& [made, child] : queued) {
    AddChildNodes(made, child);
    UpdateStudyIcon(made);
  }
}

HReportTemplateConfigDlg::HItemNode* HReportTemplateConfigDlg::AddItemNode(HItemNode* study, HReportItemDataDef* item,
                                                                           HItemNode* anchor) {
  // The item is not copied here: the node points to the one in the catalogue, the study list or
  // m_created. A new node is first appended and then, with an anchor, taken out and put behind it.
  // With children A, B, C and anchor A, a new D gives A, D, B, C. An anchor without a parent has
  // no place for a sibling and is ignored.
  HItemNode* node = MakeNode(study, item);
  study->SetExpanded(true);
  if (anchor && anchor != node && anchor->GetParent()) {
    node->DetachFromParent();
    anchor->InsertSiblingAfter(node);
  }
  if (item->IsGroup()) {
    AddChildNodes(node, item);
    UpdateStudyIcon(node);
  }
  m_tree->MarkLayoutDirty();
  return node;
}

// Leaves the entry of the node itself alone; RemoveSelected erases that one separately. It reads
// the nodes, so it must run before they are deleted. Without it a study that was added and removed
// again would still be handed to the study list on OK.
void HReportTemplateConfigDlg::ForgetPendingBelow(const HTreeNode* node) {
  for (HTreeNode* c = FirstChildNode(node); c; c = NextSiblingNode(c)) {
    if (const HReportItemDataDef* item = ItemOf(c)) m_pending.erase(item->GetId());
    ForgetPendingBelow(c);
  }
}

void HReportTemplateConfigDlg::Redraw() {
  m_tree->MarkLayoutDirty();
  m_tree->SetTopNode(nullptr);
  m_tree->RepaintAll();
}

// ------------------------------------------------------------ the buttons

void HReportTemplateConfigDlg::AddSelected() {
  if (IsSelectionLocked()) return;
  const int32_t row = m_available->GetFirstSelectedIndex();
  if (row < 0) return;
  const auto id = static_cast<int32_t>(m_available->GetItemData(row));
  HItemNode* target = Target();
  if (id >= 0 && target) {
    HReportItemDataDef* item = FindAvailable(id);
    if (item && !HasSameChild(target, item)) {
      AddItemNode(target, item, Anchor());
      UpdateStudyIcon(target);
      m_treeChanged = true;
      Redraw();
    }
  }
  // The selection steps on even when the item was refused as a duplicate, so repeated clicks walk
  // down the list. On the last row it stays where it is.
  if (row < m_available->GetItemCount() - 1) {
    m_available->SetCurSel(row + 1, true);
    m_available->RepaintAll();
  }
}

void HReportTemplateConfigDlg::AddAll() {
  if (IsSelectionLocked()) return;
  HItemNode* target = Target();
  if (!target) return;
  for (HTreeNode* c = FirstChildNode(target); c; c = NextSiblingNode(c))
    if (const HReportItemDataDef* item = ItemOf(c)) m_keys.insert(ReportItemKey(*item));
  // The anchor moves along with each added item to keep the order. With children A, B and anchor
  // A, adding X and Y gives A, X, Y, B; with a fixed anchor it would be A, Y, X, B.
  HItemNode* anchor = Anchor();
  const auto add = [&](HReportItemDataDef* item) {
    if (m_keys.count(ReportItemKey(*item))) return;
    HItemNode* made = AddItemNode(target, item, anchor);
    // Without an anchor each goes last, which keeps them in order too.
    if (anchor) anchor = made;
  };
  const int32_t package = FilterPackage(), kind = FilterKind();
  if (package != 1)
    for (HReportItemCatalogue::ResolvedItemIterator it(*m_catalogue, package, kind); it.Next();)
      add(it.Current());
  if ((kind == REPORT_ITEM_MEAS_GROUP || kind == kAllKinds) && m_studies && m_studies->GetRoot())
    for (ReportItemIterator it(m_studies->GetRoot()); it.Next();) add(it.Current());
  m_treeChanged = true;
  UpdateStudyIcon(target);
  target->SetExpanded(true);
  UpdateStudyIcon(target);
  Redraw();
  // The set is a member, so keys left in it would keep the next AddAll from adding these items to
  // a different study.
  m_keys.clear();
}

// With the root or nothing selected it empties the whole tree. A child of a predefined study is
// refused, while the study itself may go together with its children.
void HReportTemplateConfigDlg::RemoveSelected() {
  HItemNode* node = Selected();
  if (node && IsPredefinedStudy(ItemOf(node->GetParent()))) return;
  if (!node || node == Root()) {
    RemoveAll();
    return;
  }
  if (const HReportItemDataDef* item = node->GetItem()) m_pending.erase(item->GetId());
  ForgetPendingBelow(node);
  node->DeleteChildren();
  HTreeNode* parent = ParentNode(node);
  // The next selection is picked while the node still has its neighbours: the following sibling,
  // for the last child the one before, and for an only child the parent. Removing B from A, B, C
  // selects C; removing C selects B.
  HTreeNode* next = node->IsLastChild() ? PrevSiblingNode(node) : NextSiblingNode(node);
  if (!next) next = parent;
  if (next && next != node)
    m_tree->SetNodeSelected(next, true);
  else
    m_tree->SetSelectedNodeField(nullptr);
  // The tree must drop its references before the node is deleted, or it would keep a pointer to
  // freed memory.
  m_tree->ForgetNode(node);
  delete node;
  if (parent && !FirstChildNode(parent)) parent->SetPicture("studyiconclosed", kStudyColour);
  m_treeChanged = true;
  Redraw();
}

void HReportTemplateConfigDlg::RemoveAll() {
  HItemNode* root = Root();
  if (!root) return;
  ForgetPendingBelow(root);
  // A selected node below the root is about to be deleted, so the selection is cleared first. The
  // root survives and may stay selected.
  if (HTreeNode* s = m_tree->GetSelectedNode(); s && s != root) m_tree->SetSelectedNodeField(nullptr);
  root->DeleteChildren();
  root->SetPicture("studyiconclosed", kStudyColour);
  m_treeChanged = true;
  Redraw();
}

void HReportTemplateConfigDlg::MoveUp() {
  HItemNode* node = Selected();
  if (!node || node == Root() || !node->GetParent() || node->IsFirstChild()) return;
  // The neighbour above is moved behind the node, so the node itself is never detached: A, B with
  // B selected becomes B, A. MoveDown does it the other way round and moves the node behind its
  // follower.
  HObject* before = node->PrevSibling();
  before->DetachFromParent();
  node->InsertSiblingAfter(before);
  m_tree->MarkLayoutDirty();
  m_tree->EnsureVisible(node);
  m_tree->RepaintAll();
  m_treeChanged = true;
}

void HReportTemplateConfigDlg::MoveDown() {
  HItemNode* node = Selected();
  if (!node || node == Root() || !node->GetParent() || node->IsLastChild()) return;
  // The follower is fetched before detaching, because afterwards the node has no siblings to ask
  // for.
  HObject* after = node->NextSibling();
  node->DetachFromParent();
  after->InsertSiblingAfter(node);
  m_tree->MarkLayoutDirty();
  m_tree->EnsureVisible(node);
  m_tree->RepaintAll();
  m_treeChanged = true;
}

// The new item is kept in m_created, from which the node borrows it, and its id and name wait in
// m_pending for the rebuild. The pending list also goes to the name dialog, so two studies added
// in one run cannot share a name. A locked selection is kept out by UpdateButtons, which disables
// the button.
void HReportTemplateConfigDlg::AddStudy() {
  HReportStudyRecord record;
  HReportStudyConfigDlg dialog(this, 0, 374, 101, m_studies, &m_pending, &record);
  if (dialog.DoModal() != DIALOG_OK || record.name.empty()) return;
  HItemNode* target = Target();
  if (!target) return;
  m_pending[record.id] = record.name;
  m_created.emplace_back(CreateReportItem(record.id, record.name.c_str(), "", REPORT_ITEM_GROUP, 0));
  AddItemNode(target, m_created.back().get(), Anchor());
  UpdateStudyIcon(target);
  m_treeChanged = true;
  Redraw();
}

void HReportTemplateConfigDlg::UpdateButtons() {
  const HItemNode* s = Selected();
  const int32_t nodes = m_tree->CountNodes();
  const bool locked = IsSelectionLocked();
  const bool inFixedStudy = s && IsPredefinedStudy(ItemOf(s->GetParent()));
  // More than two nodes means at least two besides the root, the least that can change places. It
  // also contains the null test for the selection, so the two move lines may use s behind it.
  const bool movable = s && s != Root() && nodes > 2;
  const auto enable = [this](int32_t id, bool on) {
    if (HButton* b = GetButton(id)) b->SetEnabled(on);
  };
  enable(kMoveUp, movable && !s->IsFirstChild() && !inFixedStudy);
  enable(kMoveDown, movable && !s->IsLastChild() && !inFixedStudy);
  enable(kAddAll, m_available->GetItemCount() > 0 && !locked);
  enable(kAdd, !locked && m_available->GetFirstSelectedIndex() >= 0);
  enable(kRemoveAll, nodes > 1);
  // With the root selected the button is on as long as there are items, and it then works like the
  // remove-all button.
  enable(kRemove, s && !(s == Root() && nodes <= 1) && !inFixedStudy);
  enable(kAddStudy, m_packages.GetCount() > 0 && !locked);
}

// Copies the tree into a fresh item manager, drawing a new id for each copy, so a catalogue item
// used in two studies ends up as two separate items. The new manager goes to the study list first
// and then to the report, once nothing more has to be read from the old items.
void HReportTemplateConfigDlg::RebuildItemTree() {
  auto* manager = new HCompatibleItemManager();
  HMeasGlobalIdGenerator* ids = HMeasPoolDefEx::GetInstance()->Generator();
  // Depth first, in tree order: each copy goes under its parent's copy.
  std::function<void(HItemNode*)> copyBelow = [&](HItemNode* parent) {
    const int32_t parentId = parent == Root() ? 0 : (parent->GetItem() ? parent->GetItem()->GetId() : 0);
    for (HTreeNode* c = FirstChildNode(parent); c; c = NextSiblingNode(c)) {
      auto* node = dynamic_cast<HItemNode*>(c);
      HReportItemDataDef* item = node ? node->GetItem() : nullptr;
      if (!item) continue;
      HReportItemDataDef* copy = CloneReportItemDef(item);
      copy->SetId(ids->NextId(5));
      manager->AddItem(copy, parentId);
      if (!FirstChildNode(node)) continue;
      // The node takes over the copy before its children are visited, because the recursion reads
      // the parent id from the node. With the old item the children would be filed under an id the
      // new manager does not have.
      node->SetItem(copy);
      // The copy has a new id, so the study's waiting entry moves over to it. The name is read
      // before the old entry is erased and stored again under the new key.
      if (auto pending = m_pending.find(item->GetId()); pending != m_pending.end()) {
        std::string name = item->GetName();
        m_pending.erase(pending);
        m_pending[copy->GetId()] = name;
      }
      copyBelow(node);
    }
  };
  if (HItemNode* root = Root()) {
    root->SetItem(manager->GetRoot());
    copyBelow(root);
  }
  if (m_studies) m_studies->AddStudies(*manager, m_pending);
  m_report->SetItemManager(manager);
}

bool HReportTemplateConfigDlg::IsNameUsed(const std::string& name) const {
  return IsReportNameUsed(m_names, {name, m_report->id});
}

// Both refusals come before the first write, so a rejected name leaves the report's name and items
// as they were. The items are rebuilt only after a change in the tree; otherwise they keep their
// manager and ids.
void HReportTemplateConfigDlg::OnOK() {
  if (!ValidateNotBlank(m_name, "Please input report name!")) return;
  std::string name = m_name->GetText();
  TrimTrailingSpaces(name);
  if (IsNameUsed(name)) {
    ShowWarningBoxUi(Translate("This report name exists!"));
    m_name->SetFocus();
    return;
  }
  m_report->name = name;
  if (m_treeChanged) RebuildItemTree();
  const int32_t package = PackageAt(m_package->GetCurSel());
  m_report->application = package == 1 ? kExamModesPackage : package;
  HBaseDialog::OnOK();
}

// Leaving the switch with break leads to UpdateButtons at the end, and return skips it. Check
// boxes and the name edit return, since they change nothing the buttons depend on; a new selection
// in the list or tree does nothing but break, just to get the buttons updated.
void HReportTemplateConfigDlg::OnChildMail(HChildMessage& r) {
  HReportTemplate& t = *m_report;
  switch (r.mailId) {
    case WN_CHECK_TOGGLED: {
      HCheckBox* box = GetBox(r.senderId);
      const bool on = box && box->GetCheck();
      if (r.senderId >= kFirstVessel && r.senderId <= kLastVessel) {
        t.ftMask = SetVesselBit(t.ftMask, VesselBit(r.senderId), on);
        t.ftFlag = t.ftMask != 0;
      } else if (r.senderId == kOb) {
        t.oaFlag = on;
      } else if (r.senderId == kLogo) {
        t.ssFlag = on;
      } else if (r.senderId == kComments) {
        t.ntFlag = on;
      } else if (r.senderId == kFindings) {
        t.uwFlag = on;
      } else if (r.senderId == kPrompt) {
        t.udFlag = on;
      } else {
        HBaseDialog::OnChildMail(r);
      }
      return;
    }
    case WN_CLICK:
      // OK and Cancel are dealt with first and return at once, so no further work is done on a
      // dialog that is ending.
      if (EndByButtons(r, kOk, kCancel)) return;
      switch (r.senderId) {
        case kMoveDown: MoveDown(); break;
        case kAddStudy: AddStudy(); break;
        case kMoveUp: MoveUp(); break;
        case kAdd: AddSelected(); break;
        case kAddAll: AddAll(); break;
        case kRemove: RemoveSelected(); break;
        case kRemoveAll: RemoveAll(); break;
        default: HBaseDialog::OnChildMail(r); break;
      }
      break;
    case IV_CURRENT_ROW:
    case TV_NODE_SELECTED:
      break;
    case COMBO_MAIL_CHOSEN:
      if (r.senderId == kPackageCombo) {
        // The package is stored first and the sections reset for it, which also moves the filter
        // row. Only then is the catalogue resolved, so the list shows the items of the new
        // package.
        const int32_t package = PackageAt(m_package->GetCurSel());
        t.application = package;
        ResetSections(package);
        PrepareCatalogue();
        RefillAvailable();
      } else if (r.senderId == kImagesCombo) {
        t.imagesPerRow = m_images->GetCurSel() + 1;
      } else if (r.senderId == kPackageFilter) {
        m_packageRow = m_packageFilter->GetCurSel();
        PrepareCatalogue();
        RefillAvailable();
      } else if (r.senderId == kKindFilter) {
        m_kindRow = m_kindFilter->GetCurSel();
        PrepareCatalogue();
        RefillAvailable();
      } else {
        HBaseDialog::OnChildMail(r);
      }
      break;
    case WN_TEXT_CHANGED:
      if (r.senderId == kNameEdit) {
        // The root carries the report's name and follows each change while the user types. The
        // report's own name is not touched until OK.
        if (HItemNode* root = Root()) root->SetText(m_name->GetText());
        Redraw();
      } else {
        HBaseDialog::OnChildMail(r);
      }
      return;
    case IV_ACTIVATED:
      if (r.senderId != kAvailable) {
        HBaseDialog::OnChildMail(r);
        return;
      }
      AddSelected();
      break;
    case TV_NODE_EXPANDED:
      UpdateStudyIcon(Selected());
      break;
    default:
      HBaseDialog::OnChildMail(r);
      return;
  }
  UpdateButtons();
}
