/*
 * Asks for the name and package of a new measurement item. The constructor must run Layout first,
 * because FillPackages and the focus call use the boxes it creates. Pressing OK leads to
 * AcceptsName, and a refused name leaves the dialog open for another try. The accepted name and
 * package are read back through GetItemName and GetAppRegion.
 */
#include "zivudid/component/measure/results/HCustomNewItemDialog.h"

#include <string>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"
#include "zivudid/component/measure/results/HResultAssign.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
// The package the exam mode offers first; 0 without the image side.
int32_t CurrentPackageId() {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  if (!image) return 0;
  const int32_t examMode = image->GetExamModeId();
  // The first row that has the exam mode and is marked as default decides; no such row gives 0.
  for (const HMeasDefManagerEx::Row& row : HMeasDefManagerEx::Instance().Rows())
    if (row.key == examMode && row.isDefault) return row.packageId;
  return 0;
}
}  // namespace

// Keeps the pointer, not the number, so the caller's variable must outlive the dialog. A null
// pointer is allowed.
HKT30CustomNewItemDialog::HKT30CustomNewItemDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                                   int32_t height, const int32_t* operationId)
    : HCustomNewItemDialog(parent, id, x, y, width, height), m_operationId(operationId) {
  Layout();
  FillPackages();
  m_name->SetFocus();
}

void HKT30CustomNewItemDialog::Layout() {
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetTitle(Translate("Dialog"));
  // The controls take the process's default style, as the shell chose it.
  HCtrlAbstractFactory* f = GetControlFactory(0);
  // The focus indices continue those of the name box (1) and the package box (2).
  const struct {
    int32_t id, x, focus;
    const char* text;
  } buttons[] = {{kOkId, 10, 3, "OK"}, {kCancelId, 160, 4, "Cancel"}};
  for (const auto& b : buttons) {
    HButton* button = f ? f->CreateButton(this, b.id, b.x, 110, 113, 38) : nullptr;
    // Every control has this fallback: with no factory, or a factory that returns null, the plain
    // widget is made, so the pointers used afterwards are set.
    if (!button) button = new HButton(this, b.id, b.x, 110, 113, 38);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
  }
  const struct {
    int32_t id, y;
    const char* text;
  } labels[] = {{kPackageLabelId, 70, "App Region"}, {kNameLabelId, 30, "Item New Name"}};
  for (const auto& l : labels) {
    HLabel* label = f ? f->CreateLabel(this, l.id, 10, l.y, 131, 23) : nullptr;
    if (!label) label = new HLabel(this, l.id, 10, l.y, 131, 23);
    label->SetText(Translate(l.text));
  }
  m_name = f ? f->CreateEditText(this, kNameId, 150, 30, 130, 23) : nullptr;
  if (!m_name) m_name = new HEditText(this, kNameId, 150, 30, 130, 23);
  m_name->SetFocusIndex(1);
  m_packages = f ? f->CreateComboBox(this, kPackageId, 150, 70, 130, 23) : nullptr;
  if (!m_packages) m_packages = new HComboBox(this, kPackageId, 150, 70, 130, 23);
  m_packages->SetFocusIndex(2);
}

void HKT30CustomNewItemDialog::FillPackages() {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  PackageOrderIterator order(3);
  while (order.Next()) {
    const int32_t id = order.GetPackageId();
    // The general package takes no items of the user's own.
    if (id == MEAS_PACK_GENERAL || !pool->HasPackage(id)) continue;
    // The package id is stored as the entry's data, from where GetAppRegion and the preselection
    // below read it; the entry's position alone does not tell the package.
    m_packages->InsertItem(Translate(order.GetPackageName()), m_packages->GetCount(), id, nullptr, 0);
  }
  const int32_t current = CurrentPackageId();
  // The first entry stays chosen when the exam's package is not in the list, for example because
  // it is the general one skipped above.
  int16_t chosen = 0;
  for (int16_t i = 0; i < m_packages->GetCount(); ++i)
    if (m_packages->GetItemData(i) == current) {
      chosen = i;
      break;
    }
  if (m_packages->GetCount() > 0) m_packages->SetCurSel(chosen);
}

int32_t HKT30CustomNewItemDialog::GetAppRegion() {
  const int16_t at = m_packages->GetCurSel();
  // A negative index means no selection and gives 0.
  return at >= 0 ? m_packages->GetItemData(at) : 0;
}

const char* HKT30CustomNewItemDialog::GetItemName() { return m_name->GetText(); }

bool HKT30CustomNewItemDialog::AcceptsName(const char* name) const {
  // A null name is treated as an empty one.
  const std::string text = name ? name : "";
  if (text.empty()) {
    ShowWarningBox(Translate("Please input item name!"));
    return false;
  }
  if (!CheckNameChars(text)) return false;
  const HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  // Without an operation, same stays -1 and the check for a taken name is passed over.
  const HBaseMeasOpDef* op = m_operationId ? pool->FindOpDef(*m_operationId) : nullptr;
  // A name another item carries is taken, unless that item is the
  // operation's own.
  const int32_t same = op ? FindItemIdByName(text) : -1;
  // If the name belongs to item 12, it is refused unless the operation itself contains item 12.
  if (same >= 0 && !OperationContainsItem(op, same)) {
    ShowWarningBox(Translate("Repeated Name, please input again!"));
    return false;
  }
  return true;
}

void HKT30CustomNewItemDialog::OnOK() {
  const bool accepted = AcceptsName(GetItemName());
  // Set after the check, which may have shown a warning box, and before the base class ends the
  // dialog.
  m_name->SetFocus();
  if (accepted) HBaseDialog::OnOK();
}

void HKT30CustomNewItemDialog::OnChildMail(HChildMessage& record) {
  // OK checks the name first; Cancel ends at once.
  if (EndByButtons(record, kOkId, kCancelId)) {
    record.result = 0;
    return;
  }
  // Messages that are not from the two buttons go on to the base dialog.
  HBaseDialog::OnChildMail(record);
}
