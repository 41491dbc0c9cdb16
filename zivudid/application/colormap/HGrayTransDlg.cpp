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

// The engine's index of the transmitter's current image; -1 without one.
int32_t CurrentImageIndex(int32_t transmitter) {
  HObject asker;
  const auto* proxy =
      reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(transmitter, IMG_MAIL_QUERY_PROXY, 0, 0));
  return proxy ? proxy->GetImgIndex() : -1;
}

}  // namespace

// ------------------------------------------------------------ target

intptr_t HGrayCurveTarget::Ask(int32_t mail, uint16_t op, intptr_t data) const {
  HObject asker;
  return asker.SendMail(m_mode.transmitter, mail, op, data);
}

bool HGrayCurveTarget::Read(Record& out) const {
  const auto* curve = reinterpret_cast<const uint8_t*>(Ask(m_mode.curveMail, kCurveQueryOp, 0));
  if (!curve) return false;
  std::memcpy(out.curve.data(), curve, out.curve.size());
  out.rejection = Rejection();
  out.gamma = Gamma();
  return true;
}

void HGrayCurveTarget::SetCurve(const uint8_t* curve) const {
  if (curve) Ask(m_mode.curveMail, kCurveSetOp, reinterpret_cast<intptr_t>(curve));
}
void HGrayCurveTarget::SetRejection(int32_t value) const { Ask(m_mode.rejectionMail, kCurveSetOp, value); }
void HGrayCurveTarget::SetGamma(int32_t value) const { Ask(m_mode.gammaMail, kCurveSetOp, value); }
void HGrayCurveTarget::ResetToLinear() const { Ask(m_mode.curveMail, kCurveLinearOp, 0); }
int32_t HGrayCurveTarget::Rejection() const {
  return static_cast<int32_t>(Ask(m_mode.rejectionMail, kCurveQueryOp, 0));
}
int32_t HGrayCurveTarget::Gamma() const { return static_cast<int32_t>(Ask(m_mode.gammaMail, kCurveQueryOp, 0)); }

bool HGrayCurveTarget::ReadPalette(std::array<uint32_t, 256>& out) const {
  out.fill(0);
  if (!m_mode.enginePalette) return true;
  const int32_t index = CurrentImageIndex(m_mode.transmitter);
  if (index < 0) return false;
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  const HBeImgRecord* r = engine->GetRecord(index);
  if (!r) return false;
  out = r->grayPalette;
  return true;
}

void HGrayCurveTarget::WritePalette(const std::array<uint32_t, 256>& palette) const {
  if (!m_mode.enginePalette) return;
  const int32_t index = CurrentImageIndex(m_mode.transmitter);
  if (index < 0) return;
  {
    HBeImgParam* engine = HBeImgParam::GetInstance();
    HBeImgParamLock lock(engine);
    HBeImgRecord* r = engine->GetRecord(index);
    if (!r) return;
    r->grayPalette = palette;
    r->WriteDisplayMap();
  }
  // A frozen picture is drawn again with the new palette.
  HCinePlayParaTable::Instance().OnTableChanged(index);
}

void HGrayCurveTarget::ApplyPalette() const {
  // The image draws its palette from the edited map itself (through the
  // map's gamma and rejection, and its tint when on); a frozen picture is
  // drawn again with it.
  std::array<uint32_t, 256> palette{};
  if (m_mode.enginePalette && ReadPalette(palette)) WritePalette(palette);
}

bool HGrayTransValueVerifier::IsTextValid(const char* text) {
  if (text && std::strchr(text, '-')) return false;
  return HIntVerifier::IsTextValid(text);
}

// ------------------------------------------------------------ dialog

HGrayTransDlg::HGrayTransDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const HGrayCurveMode& mode)
    : HBaseDialog(parent, id, x, y, kWidth, kHeight, GetDialogFactory(0)), m_target(mode) {
  Build();
}

HGrayTransDlg::~HGrayTransDlg() { UnsubscribeMail(m_target.Mode().curveChange, m_target.Mode().transmitter); }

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
  SubscribeMail(m_target.Mode().curveChange, m_target.Mode().transmitter);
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
  m_rejection->SetCurSel(static_cast<int16_t>(std::clamp(m_target.Rejection(), 0, 5)));
  m_gamma->SetCurSel(static_cast<int16_t>(std::clamp(m_target.Gamma(), 0, 3)));
}

void HGrayTransDlg::OnMail(HMessage& record) {
  if (record.mailId == m_target.Mode().curveChange) {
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
        m_target.SetCurve(reinterpret_cast<const uint8_t*>(record.data));
        m_target.ApplyPalette();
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
      m_target.ResetToLinear();
      m_target.ApplyPalette();
      m_loadDefaults = false;
      return;
    case kGammaCombo:
    case kRejectionCombo:
      if (record.mailId != COMBO_MAIL_CHOSEN) break;
      if (record.senderId == kGammaCombo)
        m_target.SetGamma(m_gamma->GetCurSel());
      else
        m_target.SetRejection(m_rejection->GetCurSel());
      m_target.ApplyPalette();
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

intptr_t RunGrayCurveDialog(const HGrayCurveMode& mode) {
  const HGrayCurveTarget target(mode);
  HGrayCurveTarget::Record before;
  std::array<uint32_t, 256> palette{};
  if (!target.Read(before) || !target.ReadPalette(palette)) return DIALOG_CANCEL;
  HGrayTransDlg dialog(nullptr, mode.dialogId, kDialogScreenWidth - HGrayTransDlg::kWidth,
                       Layout("MUF_FOOTER_POSI_Y") - HGrayTransDlg::kHeight, mode);
  // The opener's own change record: the dialog starts from the map as it is.
  HMessage first(nullptr, mode.dialogId, mode.curveChange, kCurvePublished,
                 reinterpret_cast<intptr_t>(before.curve.data()));
  dialog.OnMail(first);
  const intptr_t result = dialog.DoModal();
  if (result != DIALOG_OK) {
    target.SetCurve(before.curve.data());
    target.SetRejection(before.rejection);
    target.SetGamma(before.gamma);
    target.WritePalette(palette);
  }
  return result;
}

void HGrayCurveEditor::OnMail(HMessage& record) {
  const HGrayCurveMode* mode = nullptr;
  if (record.mailId == IMG_MAIL_GRAY_MAP)
    mode = record.data == kVolumeSectionGrayCurve.transmitter ? &kVolumeSectionGrayCurve : &kBGrayCurve;
  else if (record.mailId == AM_MAIL_GRAY_CURVE_DIALOG)
    mode = &kAMGrayCurve;
  else if (record.mailId == PW_MAIL_GRAY_CURVE_DIALOG)
    mode = &kPwGrayCurve;
  else if (record.mailId == CW_MAIL_GRAY_CURVE_DIALOG)
    mode = &kCwGrayCurve;
  else if (record.mailId == TVD_MAIL_GRAY_CURVE_DIALOG)
    mode = &kTvdGrayCurve;
  if (mode) {
    // Pressed twice while open, the second press finds the dialog there.
    if (!FindObjectById(mode->dialogId)) RunGrayCurveDialog(*mode);
    return;
  }
  HObject::OnMail(record);
}
