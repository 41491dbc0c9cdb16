#include "zivudid/framework/widgets/HItemDelegate.h"

#include "zivudid/framework/widgets/HAbstractModel.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HSpinBox.h"

void HAbstractDelegate::DiscardEditor(HWidget* editor) {
  if (!editor) return;
  // A focused editor hands the focus back before it goes.
  if (editor->GetFocusState() != 0) editor->NotifyParent(GN_FOCUS_RELEASE, 0, reinterpret_cast<intptr_t>(editor));
  delete editor;
}

bool HAbstractDelegate::DestroyEditor(const HModelIndex& index, HWidget* editor) {
  if (!editor) return false;
  SetModelData(index, editor);
  DiscardEditor(editor);
  return true;
}

void HAbstractDelegate::SetEditorData(const HModelIndex& index, HWidget* editor) {
  if (!index.IsValid() || !editor) return;
  HVariant value;
  index.Model()->Data(index, value, ROLE_DISPLAY);
  if (value.IsEmpty()) return;
  editor->SetText(value.ToString());
  if (auto* edit = dynamic_cast<HEditText*>(editor)) edit->SetCaretPos(edit->GetTextLength());
}

void HAbstractDelegate::SetModelData(const HModelIndex& index, HWidget* editor) {
  if (!editor || !index.IsValid()) return;
  HVariant value;
  index.Model()->Data(index, value, ROLE_DISPLAY);
  if (!value.SetFromText(editor->GetText())) return;
  index.Model()->SetData(index, value, ROLE_DISPLAY, true);
}

HItemDelegate::HItemDelegate(const HItemDelegate& other)
    : HAbstractDelegate(other),
      m_verifier(other.m_verifier ? other.m_verifier->Clone() : nullptr),
      m_maxLength(other.m_maxLength) {}

HItemDelegate::~HItemDelegate() { delete m_verifier; }

void HItemDelegate::SetVerifier(HEditCtrlVerifier* verifier) {
  delete m_verifier;
  m_verifier = verifier;
}

HWidget* HItemDelegate::CreateEditor(HWidget* parent, int32_t id, const HRect& rect, const HModelIndex&) {
  HEditText* edit = HCtrlAbstractFactory::GetFactory(0)->CreateEditText(
      parent, id, static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top),
      static_cast<int16_t>(rect.right - rect.left), static_cast<int16_t>(rect.bottom - rect.top));
  if (!edit) return nullptr;
  if (m_verifier) edit->SetVerifier(m_verifier->Clone());
  edit->SetEdgeVisible(4, false);
  edit->SetMaxLength(static_cast<uint16_t>(m_maxLength));
  return edit;
}

HWidget* HSpinBoxItemDelegate::CreateEditor(HWidget* parent, int32_t id, const HRect& rect, const HModelIndex&) {
  auto* box = dynamic_cast<HSpinBox*>(HCtrlAbstractFactory::GetFactory(0)->CreateByKind(
      parent, id, static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top),
      static_cast<int16_t>(rect.right - rect.left), static_cast<int16_t>(rect.bottom - rect.top), 59));
  if (!box) return nullptr;
  box->SetStep(m_step);
  box->SetRange(m_minimum, m_maximum);
  box->SetWrap(m_wrap);
  box->SetEdgeVisible(4, false);
  return box;
}
