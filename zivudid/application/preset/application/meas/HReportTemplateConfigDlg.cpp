#include "zivudid/application/preset/application/meas/HReportTemplateConfigDlg.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>

#include "zivudid/application/preset/application/meas/HMeasBlankText.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// The package the exam mode's built-in application package is; 9 when it
// has none.
int32_t ExamModesPackage(int32_t examMode) {
  constexpr int32_t kBuiltinApplication = 1 | 4, kNoCategory = 9;
  HMeasPackIterator it(examMode, kBuiltinApplication, true);
  return it.Next() && it.GetPackDef() ? it.GetPackDef()->GetId() : kNoCategory;
}

struct BoxRow {
  int32_t id, parent, x, y, w, focus;
  const char* text;
};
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

}  // namespace

std::string MakeTemplateKey() {
  char key[kMeasUidChars + 1] = {};
  return TryMakeMeasUid(key) ? std::string(key) : std::string();
}

HReportTemplate* NewReportTemplate() {
  auto* t = new HImpReportTemplate();
  t->id = MakeTemplateKey();
  return t;
}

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
                                             const std::vector<std::string>* taken, HReportStudyRecord* record)
    : HBaseDialog(parent, id, x, y, 240, 200, GetDialogFactory(0)), m_taken(taken), m_record(record) {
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

void HReportStudyConfigDlg::OnOK() {
  const char* typed = m_name->GetText();
  if (IsBlankName(typed)) {
    ShowWarningBoxUi(Translate("Please input study name!"));
    m_name->SetFocus();
    return;
  }
  std::string name = typed;
  TrimTrailingBlanks(name);
  if (m_taken && std::find(m_taken->begin(), m_taken->end(), name) != m_taken->end()) {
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

HReportTemplateConfigDlg::HReportTemplateConfigDlg(HObject* parent, int32_t id, int32_t x, int32_t y,
                                                   HReportTemplate* report, const HReportNameList* names,
                                                   int32_t examMode)
    : HBaseDialog(parent, id, x, y, 1365, 768 - Layout("MUF_FOOTER_HEIGHT"), GetDialogFactory(0)), m_report(report),
      m_names(names), m_examMode(examMode) {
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
  } labels[] = {{kPackageLabel, 20, 78, 101, "Animal Info"},
                {kImagesLabel, 480, 78, 120, "Ultrasound Image"},
                {kNameLabel, 20, 40, 100, "Report Name"}};
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(this, l.id, l.x, l.y, l.w, 23);
    label->SetText(Translate(l.text));
    label->Show();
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
  }
  HGroupBox* results = f->CreateGroupBox(this, kResultGroup, 20, 116, 984, 431);
  results->SetText(Translate("Measure Result"));
  results->SetFocusIndex(5);
  HButton* addStudy = f->CreateButton(results, kAddStudy, 850, 140, 113, 38);
  addStudy->SetText(Translate("Add Study"));
  addStudy->SetFocusIndex(14);
  addStudy->Show();
  for (HWidget* w : std::initializer_list<HWidget*>{m_anatomy, remark, results, m_package, m_images, m_name}) w->Show();
  Load();
}

HCheckBox* HReportTemplateConfigDlg::GetBox(int32_t id) const {
  for (HCheckBox* b : m_boxes)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

int32_t HReportTemplateConfigDlg::PackageAt(int32_t row) const {
  return row >= 0 && row < static_cast<int32_t>(m_packages.size()) ? m_packages[static_cast<size_t>(row)] : 1;
}

void HReportTemplateConfigDlg::Load() {
  HReportTemplate& t = *m_report;
  // The report package list: the fixed package order without the general
  // package, packages the pool holds only.
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  PackageOrderIterator order(1);
  while (order.Next())
    if (pool.HasPackage(order.GetPackageId())) {
      m_packages.push_back(order.GetPackageId());
      m_package->InsertItem(order.GetPackageName(), -1, order.GetPackageId(), nullptr, 0);
    }
  m_name->SetMaxLength(kMaxNameChars);
  m_name->SetText(t.name.c_str());
  int32_t package = t.application;
  if (package == kExamModesPackage) {
    package = ExamModesPackage(m_examMode);
    if (package == kVascularPackage) {
      t.ftFlag = true;
      t.ftMask = kAllVessels;
    }
    if (package == kObPackage) t.oaFlag = true;
  }
  const auto row = std::find(m_packages.begin(), m_packages.end(), package);
  m_package->SetCurSel(static_cast<int16_t>(row == m_packages.end() ? 0 : row - m_packages.begin()));
  m_images->DeleteAllItems();
  for (const char* text : {"1/Row", "2/Row", "3/Row", "4/Row"}) m_images->InsertItem(Translate(text), -1, 0, nullptr, 0);
  m_images->SetCurSel(static_cast<int16_t>(std::clamp(t.imagesPerRow, 1, 4) - 1));
  GetBox(kLogo)->SetCheck(t.ssFlag);
  GetBox(kComments)->SetCheck(t.ntFlag);
  GetBox(kFindings)->SetCheck(t.uwFlag);
  GetBox(kPrompt)->SetCheck(t.udFlag);
  LoadSectionBoxes();
  // Hidden for good: the dialog's own showing passes them by.
  const auto hide = [](HWidget* w) {
    w->SetVisibleFlag(false);
    w->Hide();
  };
  // The logo belongs to the report's look, not to a template.
  hide(GetBox(kLogo));
  const bool vessels = pool.HasPackage(kVascularPackage), ob = pool.HasPackage(kObPackage);
  for (int32_t id = kFirstVessel; id <= kLastVessel && !vessels; ++id) hide(GetBox(id));
  if (!ob) hide(GetBox(kOb));
  if (!vessels && !ob) hide(m_anatomy);
  m_name->SetFocus();
}

void HReportTemplateConfigDlg::LoadSectionBoxes() {
  for (int32_t id = kFirstVessel; id <= kLastVessel; ++id)
    GetBox(id)->SetCheck((m_report->ftMask & (1 | (1 << VesselBit(id)))) != 0);
  GetBox(kOb)->SetCheck(m_report->oaFlag);
}

void HReportTemplateConfigDlg::ResetSections(int32_t package) {
  HReportTemplate& t = *m_report;
  t.oaFlag = package == kObPackage;
  t.ftMask = package == kVascularPackage ? kAllVessels : 0;
  t.ftFlag = t.ftMask != 0;
  LoadSectionBoxes();
}

void HReportTemplateConfigDlg::AddStudy() {
  // Taken: the studies directly under the template's root and those made here.
  std::vector<std::string> taken;
  if (HReportItemDataDef* root = m_report->GetReportItemRoot())
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
      if (HReportItemDataDef* c = root->GetChild(i); c && c->IsGroup()) taken.emplace_back(c->GetName());
  for (const HReportStudyRecord& p : m_pending) taken.push_back(p.name);
  HReportStudyRecord record;
  HReportStudyConfigDlg dialog(this, 0, 374, 101, &taken, &record);
  if (dialog.DoModal() == DIALOG_OK && !record.name.empty()) m_pending.push_back(record);
}

bool HReportTemplateConfigDlg::IsNameUsed(const std::string& name) const {
  if (!m_names) return false;
  return std::any_of(m_names->begin(), m_names->end(),
                     [&](const auto& entry) { return entry.second != m_report->id && entry.first == name; });
}

void HReportTemplateConfigDlg::OnOK() {
  const char* typed = m_name->GetText();
  if (IsBlankName(typed)) {
    ShowWarningBoxUi(Translate("Please input report name!"));
    m_name->SetFocus();
    return;
  }
  std::string name = typed;
  TrimTrailingBlanks(name);
  if (IsNameUsed(name)) {
    ShowWarningBoxUi(Translate("This report name exists!"));
    m_name->SetFocus();
    return;
  }
  m_report->name = name;
  for (const HReportStudyRecord& p : m_pending)
    m_report->AddItem(m_report->GetReportItemRoot(),
                      CreateReportItem(p.id, p.name.c_str(), "", REPORT_ITEM_GROUP, 0));
  m_pending.clear();
  const int32_t package = PackageAt(m_package->GetCurSel());
  m_report->application = package == 1 ? kExamModesPackage : package;
  HBaseDialog::OnOK();
}

void HReportTemplateConfigDlg::OnChildMail(HChildMessage& r) {
  HReportTemplate& t = *m_report;
  if (r.mailId == WN_CHECK_TOGGLED) {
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
  if (EndByButtons(r, kOk, kCancel)) return;
  if (r.mailId == WN_CLICK && r.senderId == kAddStudy) {
    AddStudy();
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kPackageCombo) {
    const int32_t package = PackageAt(m_package->GetCurSel());
    t.application = package;
    ResetSections(package);
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kImagesCombo) {
    t.imagesPerRow = m_images->GetCurSel() + 1;
    return;
  }
  HBaseDialog::OnChildMail(r);
}
