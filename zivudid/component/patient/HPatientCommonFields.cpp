#include "zivudid/component/patient/HPatientCommonFields.h"

#include <algorithm>

#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HScrollView.h"

namespace {
constexpr int32_t kBuiltWidth = 956, kBuiltHeight = 167, kBottomGap = 10;
constexpr int16_t kDropDownMax = 120, kRefPhysicianRows = 5;

// Hidden so that showing the page keeps it so.
void Conceal(HWidget* widget) {
  if (!widget) return;
  widget->Hide();
  widget->SetVisibleFlag(false);
}

HComboBox* NameCombo(HComboBox* box) {
  box->SetTextLimit(HPatientInfoCommonFieldPanel::kNameLongest);
  box->SetDropDownMaxHeight(kDropDownMax);
  box->SetVerifier(new HPatientNameVerifier);
  return box;
}

std::string TextOf(HWidget* widget) {
  const char* text = widget->GetText();
  return text ? text : "";
}

void FillNames(HComboBox* box, const HPatientNameLists* lists, size_t index) {
  box->DeleteAllItems();
  if (!lists || index >= lists->size()) return;
  for (const std::string& name : (*lists)[index]) box->InsertItem(name.c_str(), -1, 0, nullptr, 0);
}
}  // namespace

HPatientInfoCommonFieldPanel::HPatientInfoCommonFieldPanel(HObject* parent, int32_t id, int32_t x, int32_t y,
                                                           int32_t width, int32_t height, bool loginInForce)
    : HPanelCtrl(parent, id, x, y, kBuiltWidth, kBuiltHeight), m_loginInForce(loginInForce) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // Provisional places: the comment first, the four fields that InitFields
  // hides beneath it.
  f->CreateSplitHLine(this, kSplitLineId, 0, 0, 1020, 1);
  const struct {
    int32_t id, x, y, w;
    const char* text;
  } labels[] = {
      {kOperatorLabelId, 483, 128, 150, "Operator"},       {kDiagnosticianLabelId, 0, 128, 128, "Diagnostician"},
      {kCommentLabelId, 0, 10, 128, "Comment#01"},         {kAccessionLabelId, 0, 90, 128, "Accession #"},
      {kRefPhysicianLabelId, 483, 90, 150, "Ref.Physician"},
  };
  for (const auto& l : labels) f->CreateLabel(this, l.id, l.x, l.y, l.w, 23)->SetText(Translate(l.text));
  m_diagnostician = f->CreateComboBox(this, kDiagnosticianId, 137, 128, 300, 23);
  m_refPhysician = f->CreateComboBox(this, kRefPhysicianId, 644, 90, 300, 23);
  m_accession = f->CreateEditText(this, kAccessionId, 137, 90, 300, 23);
  m_comment = f->CreateEditBox(this, kCommentId, 137, 10, 807, 70);
  m_operator = f->CreateComboBox(this, kOperatorId, 644, 128, 300, 23);
  m_accession->SetFocusIndex(1);
  m_diagnostician->SetFocusIndex(2);
  m_operator->SetFocusIndex(3);
  m_refPhysician->SetFocusIndex(4);
  m_comment->SetFocusIndex(5);
  SetWidth(width);
  SetHeight(height);
  CreateChildMailQueue(8);
  SetFocusable();
  m_refPhysician->SetDropDownMaxRows(kRefPhysicianRows);
  // A list-only combo keeps no text outside its rows: a name that the
  // record holds would be lost on the way back.
  for (HComboBox* box : {m_diagnostician, m_refPhysician, m_operator}) box->SetEditable(true);
}

void HPatientInfoCommonFieldPanel::InitFields() {
  m_accession->SetMaxLength(kAccessionLongest);
  m_accession->SetVerifier(new HAccessionNumberVerifier);
  m_accession->SetEnabled(false);
  ReplaceCommentBox();
  for (HComboBox* box : {m_diagnostician, m_refPhysician, m_operator}) NameCombo(box);
  if (m_loginInForce) m_operator->SetEnabled(false);
  for (int32_t id : {kAccessionLabelId, kRefPhysicianLabelId, kDiagnosticianLabelId, kOperatorLabelId})
    Conceal(dynamic_cast<HWidget*>(FindChildById(id)));
  for (HWidget* w : {static_cast<HWidget*>(m_accession), static_cast<HWidget*>(m_diagnostician),
                     static_cast<HWidget*>(m_refPhysician), static_cast<HWidget*>(m_operator)})
    Conceal(w);
}

void HPatientInfoCommonFieldPanel::ReplaceCommentBox() {
  auto* port = dynamic_cast<HViewPort*>(m_comment->GetParent());
  auto* frame = port ? dynamic_cast<HWidget*>(port->GetParent()) : nullptr;
  if (!frame) return;
  int32_t panelX = 0, panelY = 0, frameX = 0, frameY = 0;
  GetRelativePosition(panelX, panelY);
  frame->GetRelativePosition(frameX, frameY);
  // A page lower than the panel would hide the box's last rows.
  int32_t bottom = GetHeight();
  if (auto* page = dynamic_cast<HWidget*>(GetParent())) bottom = std::min(bottom, page->GetHeight() - panelY);
  const int32_t height = bottom - frameY - kBottomGap;
  if (frame->GetHeight() < height) {
    const int32_t inner = frame->GetHeight() - port->GetHeight();
    frame->SetHeight(height);
    port->SetHeight(height - inner);
  }
  // The frame asks its port for the view while the old box goes.
  port->SetView(nullptr);
  delete m_comment;
  auto* box = new HExtEditBox(port, kCommentId);
  box->SetFocusIndex(5);
  box->SetVerifier(new HAccessionNumberVerifier);
  box->SetMaxLength(kCommentLongest);
  port->SetView(box);
  if (auto* scroll = dynamic_cast<HScrollView*>(frame)) scroll->Relayout();
  m_comment = box;
}

void HPatientInfoCommonFieldPanel::SetFieldsEditable(bool editable) {
  if (auto* box = dynamic_cast<HCustomEdit*>(m_comment)) box->SetReadOnly(!editable);
  m_diagnostician->SetEnabled(editable);
  m_refPhysician->SetEnabled(editable);
  m_operator->SetEnabled(editable && !m_loginInForce);
}

void HPatientInfoCommonFieldPanel::Load(const HPatientRecord& record, const HPatientNameLists* lists) {
  FillNames(m_diagnostician, lists, 0);
  FillNames(m_refPhysician, lists, 1);
  FillNames(m_operator, lists, 2);
  m_diagnostician->SetText(record.series->TAG_PerfPhy.c_str());
  m_refPhysician->SetText(record.study->TAG_RefPhy.c_str());
  m_operator->SetText(record.series->TAG_Operator.c_str());
  m_accession->SetText(record.study->TAG_Accession.c_str());
  m_comment->SetText(record.series->TAG_Comment.c_str());
}

void HPatientInfoCommonFieldPanel::Save(HPatientRecord& record, HPatientNameLists* lists) {
  record.series->TAG_PerfPhy = TextOf(m_diagnostician);
  record.study->TAG_RefPhy = TextOf(m_refPhysician);
  record.series->TAG_Operator = TextOf(m_operator);
  record.study->TAG_Accession = TextOf(m_accession);
  record.series->TAG_Comment = TextOf(m_comment);
  if (!lists) return;
  AddRecentEntry(*lists, record.series->TAG_PerfPhy.c_str(), 0);
  AddRecentEntry(*lists, record.study->TAG_RefPhy.c_str(), 1);
  AddRecentEntry(*lists, record.series->TAG_Operator.c_str(), 2);
}
