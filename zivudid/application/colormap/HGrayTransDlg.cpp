#include "zivudid/application/colormap/HGrayTransDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zivudid/application/colormap/HGrayCurveGraphs.h"
#include "zivudid/application/colormap/HGrayMapStore.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HCinePlayParaTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr uint16_t kCurveSetOp = 4, kCurveQueryOp = 9, kCurveLinearOp = 12, kCurvePublished = 65;
constexpr int32_t kDialogScreenWidth = 1368;

intptr_t Ask(int32_t mail, uint16_t op, intptr_t data) {
  HObject asker;
  return asker.SendMail(HBGrayCurveTarget::kTransmitter, mail, op, data);
}

int32_t Number(HEditText* edit) {
  const char* t = edit ? edit->GetText() : nullptr;
  return t && *t ? std::atoi(t) : 0;
}

void ShowNumber(HEditText* edit, int32_t value) {
  if (!edit) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  edit->SetText(text);
}

// The engine's index of the current B image; -1 without one.
int32_t CurrentImageIndex() {
  HObject asker;
  const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(
      asker.SendMail(HBGrayCurveTarget::kTransmitter, IMG_MAIL_QUERY_PROXY, 0, 0));
  return proxy ? proxy->GetImgIndex() : -1;
}

}  // namespace

// ------------------------------------------------------------ target

bool HBGrayCurveTarget::Read(Record& out) {
  const auto* curve = reinterpret_cast<const uint8_t*>(Ask(kCurveMail, kCurveQueryOp, 0));
  if (!curve) return false;
  std::memcpy(out.curve.data(), curve, out.curve.size());
  out.rejection = static_cast<int32_t>(Ask(kRejectionMail, kCurveQueryOp, 0));
  out.gamma = static_cast<int32_t>(Ask(kGammaMail, kCurveQueryOp, 0));
  return true;
}

void HBGrayCurveTarget::SetCurve(const uint8_t* curve) {
  if (curve) Ask(kCurveMail, kCurveSetOp, reinterpret_cast<intptr_t>(curve));
}
void HBGrayCurveTarget::SetRejection(int32_t value) { Ask(kRejectionMail, kCurveSetOp, value); }
void HBGrayCurveTarget::SetGamma(int32_t value) { Ask(kGammaMail, kCurveSetOp, value); }
void HBGrayCurveTarget::ResetToLinear() { Ask(kCurveMail, kCurveLinearOp, 0); }

bool HBGrayCurveTarget::ReadPalette(std::array<uint32_t, 256>& out) {
  const int32_t index = CurrentImageIndex();
  if (index < 0) return false;
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  const HBeImgRecord* r = engine->GetRecord(index);
  if (!r) return false;
  out = r->grayPalette;
  return true;
}

void HBGrayCurveTarget::WritePalette(const std::array<uint32_t, 256>& palette) {
  const int32_t index = CurrentImageIndex();
  if (index < 0) return;
  {
    HBeImgParam* engine = HBeImgParam::GetInstance();
    HBeImgParamLock lock(engine);
    HBeImgRecord* r = engine->GetRecord(index);
    if (!r) return;
    r->grayPalette = palette;
  }
  // A frozen picture is drawn again with the new palette.
  HCinePlayParaTable::Instance().OnTableChanged(index);
}

void HBGrayCurveTarget::ApplyPalette() {
  // The image draws its palette from the edited map itself (through the
  // map's gamma and rejection, and its tint when on); a frozen picture is
  // drawn again with it.
  std::array<uint32_t, 256> palette{};
  if (ReadPalette(palette)) WritePalette(palette);
}

bool HGrayTransValueVerifier::IsTextValid(const char* text) {
  if (text && std::strchr(text, '-')) return false;
  return HIntVerifier::IsTextValid(text);
}

// ------------------------------------------------------------ dialog

HGrayTransDlg::HGrayTransDlg(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HBaseDialog(parent, id, x, y, kWidth, kHeight, GetDialogFactory(0)) {
  Build();
}

HGrayTransDlg::~HGrayTransDlg() { UnsubscribeMail(HBGrayCurveTarget::kCurveChange, HBGrayCurveTarget::kTransmitter); }

void HGrayTransDlg::Build() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Gray Curve"));
  m_graph = new HGrayTransGraph(this, kCurveGraph, 10, 30, 192, 192, 256, 9);
  m_graph->Show();
  for (int32_t i = 0; i < 2; ++i) {
    HLabel* label = f->CreateLabel(this, -1, 10 + 125 * i, 225, 20, 20);
    label->SetText(i == 0 ? "X" : "Y");
    label->Show();
    HEditText* edit = f->CreateEditText(this, kXEdit + i, 35 + 125 * i, 225, 40, 20);
    edit->SetVerifier(new HGrayTransValueVerifier);
    edit->SetMaxLength(3);
    edit->Show();
    (i == 0 ? m_x : m_y) = edit;
  }
  struct Choice {
    const char* caption;
    int32_t y, id, count, dropHeight;
    HComboBox** combo;
  };
  const Choice choices[] = {{"Gamma", 257, kGammaCombo, 4, 80, &m_gamma},
                            {"Rejection", 282, kRejectionCombo, 6, 120, &m_rejection}};
  for (const Choice& c : choices) {
    HLabel* label = f->CreateLabel(this, -1, 10, c.y, 97, 20);
    label->SetText(Translate(c.caption));
    label->Show();
    HComboBox* combo = f->CreateComboBox(this, c.id, 100, c.y, 100, 20);
    combo->SetDropDownHeight(static_cast<int16_t>(c.dropHeight));
    for (int32_t n = 0; n < c.count; ++n) combo->InsertItem(std::to_string(n).c_str(), -1, n, nullptr, 0);
    combo->Show();
    *c.combo = combo;
  }
  struct Key {
    int32_t id, x, width;
    const char* text;
  };
  const Key keys[] = {{kLinear, 5, 80, "Linear_Trans"}, {DIALOG_OK_ID, 85, 50, "OK"}, {DIALOG_CANCEL_ID, 135, 70, "Cancel"}};
  for (const Key& k : keys) {
    HButton* button = f->CreateButton(this, k.id, k.x, 312, k.width, 20);
    button->SetText(Translate(k.text));
    button->Show();
  }
  SubscribeMail(HBGrayCurveTarget::kCurveChange, HBGrayCurveTarget::kTransmitter);
}

void HGrayTransDlg::Initialise(const uint8_t* curve) {
  if (m_initialised || !curve) return;
  m_initialised = true;
  int32_t levels[9];
  std::copy(std::begin(kControlLevels), std::end(kControlLevels), levels);
  if (!m_loadDefaults) {
    // The stored map's control points, when the store keeps any for it.
    uint8_t x[HGrayMapStore::kPoints] = {}, y[HGrayMapStore::kPoints] = {};
    HGrayMapStore::Instance().GetControlPoints(x, y);
    bool ascending = x[HGrayMapStore::kPoints - 1] > x[0];
    for (int32_t i = 0; i + 1 < HGrayMapStore::kPoints; ++i) ascending = ascending && x[i + 1] > x[i];
    if (ascending)
      for (int32_t i = 0; i < 9; ++i) levels[i] = x[i];
  }
  m_graph->SetMap(curve, levels);
  m_rejection->SetCurSel(static_cast<int16_t>(std::clamp<intptr_t>(Ask(HBGrayCurveTarget::kRejectionMail, kCurveQueryOp, 0), 0, 5)));
  m_gamma->SetCurSel(static_cast<int16_t>(std::clamp<intptr_t>(Ask(HBGrayCurveTarget::kGammaMail, kCurveQueryOp, 0), 0, 3)));
}

void HGrayTransDlg::OnMail(HMessage& record) {
  if (record.mailId == HBGrayCurveTarget::kCurveChange) {
    if ((record.param & 0xFF) == kCurvePublished) Initialise(reinterpret_cast<const uint8_t*>(record.data));
    return;
  }
  HBaseDialog::OnMail(record);
}

void HGrayTransDlg::OnPointChanged(int32_t index, intptr_t data) {
  // The ends of the curve keep their levels: only their outputs change.
  m_x->SetEnabled(index != 0 && index != 8);
  ShowNumber(m_x, static_cast<int32_t>((data >> 16) & 0xFFFF));
  ShowNumber(m_y, static_cast<int32_t>(data & 0xFFFF));
}

void HGrayTransDlg::CommitX() {
  int32_t lo = -1, hi = -1;
  m_graph->GetSelectedRange(lo, hi);
  if (lo >= hi) return;
  const int32_t level = std::clamp(Number(m_x), lo, hi);
  ShowNumber(m_x, level);
  m_graph->SetSelectedX(level);
}

void HGrayTransDlg::CommitY() {
  if (m_graph->GetSelected() < 0) return;
  const int32_t output = std::clamp(Number(m_y), 0, 255);
  ShowNumber(m_y, output);
  m_graph->SetSelectedY(output);
}

void HGrayTransDlg::OnChildMail(HChildMessage& record) {
  switch (record.senderId) {
    case kCurveGraph:
      if (record.mailId == HGrayTransGraph::kCurveChanged) {
        HBGrayCurveTarget::SetCurve(reinterpret_cast<const uint8_t*>(record.data));
        HBGrayCurveTarget::ApplyPalette();
      } else if (record.mailId == HGrayTransGraph::kPointChanged) {
        OnPointChanged(record.param, record.data);
      }
      return;
    case kLinear:
      if (record.mailId != WN_CLICK) break;
      // The reset's own change initialises the curve again, at the default
      // control levels.
      m_initialised = false;
      m_loadDefaults = true;
      HBGrayCurveTarget::ResetToLinear();
      HBGrayCurveTarget::ApplyPalette();
      m_loadDefaults = false;
      return;
    case kGammaCombo:
    case kRejectionCombo:
      if (record.mailId != COMBO_MAIL_CHOSEN) break;
      if (record.senderId == kGammaCombo)
        HBGrayCurveTarget::SetGamma(m_gamma->GetCurSel());
      else
        HBGrayCurveTarget::SetRejection(m_rejection->GetCurSel());
      HBGrayCurveTarget::ApplyPalette();
      return;
    case kXEdit:
      if (record.mailId == WN_FOCUS_LOST) CommitX();
      return;
    case kYEdit:
      if (record.mailId == WN_FOCUS_LOST) CommitY();
      return;
    default:
      break;
  }
  HBaseDialog::OnChildMail(record);
}

// ------------------------------------------------------------ opener

intptr_t RunGrayCurveDialog() {
  HBGrayCurveTarget::Record before;
  std::array<uint32_t, 256> palette{};
  if (!HBGrayCurveTarget::Read(before) || !HBGrayCurveTarget::ReadPalette(palette)) return DIALOG_CANCEL;
  HGrayTransDlg dialog(nullptr, HGrayTransDlg::kId, kDialogScreenWidth - HGrayTransDlg::kWidth,
                       Layout("MUF_FOOTER_POSI_Y") - HGrayTransDlg::kHeight);
  // The opener's own change record: the dialog starts from the map as it is.
  HMessage first(nullptr, HGrayTransDlg::kId, HBGrayCurveTarget::kCurveChange, kCurvePublished,
                 reinterpret_cast<intptr_t>(before.curve.data()));
  dialog.OnMail(first);
  const intptr_t result = dialog.DoModal();
  if (result != DIALOG_OK) {
    HBGrayCurveTarget::SetCurve(before.curve.data());
    HBGrayCurveTarget::SetRejection(before.rejection);
    HBGrayCurveTarget::SetGamma(before.gamma);
    HBGrayCurveTarget::WritePalette(palette);
  }
  return result;
}

void HGrayCurveEditor::OnMail(HMessage& record) {
  if (record.mailId == IMG_MAIL_GRAY_MAP) {
    // Pressed twice while open, the second press finds the dialog there.
    if (!FindObjectById(HGrayTransDlg::kId)) RunGrayCurveDialog();
    return;
  }
  HObject::OnMail(record);
}
