/*
 * Lets the user bend the gray curve of the image on screen, with each edit sent to the image at
 * once. RunGrayCurveDialog first copies the curve, rejection, gamma and palette through
 * HGrayCurveTarget, then runs HGrayTransDlg; unless that ends with OK, it sends the copies back.
 * The dialog takes its first curve from a change record, passes graph and combo edits on through
 * the target and keeps its histogram and colour band in step. HGrayMapSaveAsDlg asks for a number
 * to store under, and HGrayCurveEditor turns an incoming mail into the mode to edit.
 */
#include "zivudid/application/colormap/HGrayTransDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zivudid/application/colormap/HGrayCurveGraphs.h"
#include "zivudid/application/colormap/HGrayMapStore.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/views/HCinePlayParaTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/IMeasImgFacade.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr uint16_t kCurveSetOp = 4, kCurveQueryOp = 9, kCurveLinearOp = 12, kCurveStoreOp = 51,
                   kCurvePublished = 65;
constexpr int32_t kDialogScreenWidth = 1368, kDialogScreenHeight = 768;
constexpr int32_t kQueryProxyParam = 10;
// Three seconds: the 2-D thread answers between two frames.
constexpr int32_t kImageDataTicks = 300;
constexpr const char* kStoreTip = "Press [Set] to Save Current Trans Curve";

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
  // Without a curve nothing is written to out. Otherwise the bytes are copied, not pointed to,
  // because RunGrayCurveDialog needs the curve as it was before the edits to undo them.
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
  // A mode without an engine palette succeeds with zeros, so RunGrayCurveDialog does not refuse to
  // open for it. WritePalette returns early for such a mode, so the zeros go nowhere.
  if (!m_mode.enginePalette) return true;
  const int32_t index = CurrentImageIndex(m_mode.transmitter);
  if (index < 0) return false;
  HBeImgParam* engine = HBeImgParam::GetInstance();
  // The lock object lives until the method returns, so it covers both the record lookup and the
  // copy of its palette.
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
  HDscParamFacade::GetInstance()->SetPostProcessGrayMap(index, &palette);
  // A frozen picture is drawn again with the new palette.
  HCinePlayParaTable::Instance().OnTableChanged(index);
}

bool HGrayCurveTarget::Store(const HGrayMapSaveRecord& record) const {
  return Ask(m_mode.curveMail, kCurveStoreOp, reinterpret_cast<intptr_t>(&record)) != 0;
}

void HGrayCurveTarget::ShowBand(uint32_t colour, int32_t start, int32_t end) const {
  // The band goes to the image before ApplyPalette has a frozen picture drawn again. Colour 0 over
  // 0 to 255 is how the destructor takes a band away.
  const HGrayLevelBand band{colour, start, end};
  Ask(IMG_MAIL_GRAY_BAND, 0, reinterpret_cast<intptr_t>(&band));
  ApplyPalette();
}

int32_t HGrayCurveTarget::ShownMapNumber() const {
  // 0 when the mode has no mail for it. Build uses the number as a column, and column 0 makes
  // GetMapNumber answer 0, which leaves Save disabled.
  return m_mode.numberMail ? static_cast<int32_t>(Ask(m_mode.numberMail, kCurveQueryOp, 0)) : 0;
}

void HGrayCurveTarget::ApplyPalette() const {
  // The image draws its palette from the edited map itself (through the
  // map's gamma and rejection, and its tint when on); a frozen picture is
  // drawn again with it.
  std::array<uint32_t, 256> palette{};
  if (m_mode.enginePalette && ReadPalette(palette)) WritePalette(palette);
}

bool HGrayTransValueVerifier::IsTextValid(const char* text) {
  // Levels and outputs run from 0 to 255, so a minus sign anywhere refuses the text before the
  // integer check.
  if (text && std::strchr(text, '-')) return false;
  return HIntVerifier::IsTextValid(text);
}

// ------------------------------------------------------------ dialog

HGrayTransDlg::HGrayTransDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const HGrayCurveMode& mode)
    : HBaseDialog(parent, id, x, y, kWidth, kHeight, GetDialogFactory(0)), m_target(mode) {
  Build();
}

HGrayTransDlg::~HGrayTransDlg() {
  // Unsubscribing comes first, so that no curve change reaches Initialise while the dialog is
  // being taken down.
  UnsubscribeMail(m_target.Mode().curveChange, m_target.Mode().transmitter);
  // A band of colour stays on the picture only while the histogram it was
  // chosen over is there.
  if (BandChosen()) m_target.ShowBand(0, 0, 255);
}

HLabel* HGrayTransDlg::AddLabel(int32_t x, int32_t y, int32_t width, int32_t height, const char* text) {
  HLabel* label = GetDialogFactory(0)->CreateLabel(this, -1, x, y, width, height);
  label->SetText(text);
  label->Show();
  return label;
}

void HGrayTransDlg::GetHistogramRegion(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
  x = y = width = height = 0;
  HObject asker;
  if (const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(
          asker.SendMail(m_target.Mode().transmitter, IMG_MAIL_QUERY_PROXY, kQueryProxyParam, 0))) {
    x = proxy->GetRectX();
    y = proxy->GetRectY();
    width = proxy->GetRectWidth();
    height = proxy->GetRectHeight();
  }
}

void HGrayTransDlg::Build() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Gray Curve"));
  // The nine control points are also counted in Initialise, as levels[9], and in OnPointChanged,
  // where index 8 is the last; change them together.
  m_graph = new HGrayTransGraph(this, kCurveGraph, 10, 30, 192, 192, 256, 9);
  m_graph->Show();
  for (int32_t i = 0; i < 2; ++i) {
    HLabel* label = f->CreateLabel(this, -1, 10 + 125 * i, 225, 20, 20);
    label->SetText(i == 0 ? "X" : "Y");
    label->Show();
    // The ids are counted up from kXEdit, so kYEdit must be the one after it for OnChildMail to
    // tell the boxes apart.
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
    // Entry n stands for value n, so OnChildMail can pass GetCurSel on as the value. The counts 4
    // and 6 go with the clamps to 3 and 5 in Initialise.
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
  // The store's number of the shown map: Save stores under it, and the
  // curve starts from the levels stored with it.
  HGrayMapStore& store = HGrayMapStore::Instance();
  HObject asker;
  // The shown map number serves as the column of the lookup, beside the exam key and the mode's
  // row; 0 means no stored map. It must be known before BuildStoreKeys, which enables Save by it
  // and shows it.
  m_currentNumber = store.GetMapNumber(QueryExamKey(asker), m_target.ShownMapNumber(), m_target.Mode().storeRow);
  if (SendMail(IMAGING_SYSTEM_ID, kStoreRightQuery, 0, 0) != 0) BuildStoreKeys();
  // Last, because a change record leads to Initialise, which uses the graph and both combos
  // without a test.
  SubscribeMail(m_target.Mode().curveChange, m_target.Mode().transmitter);
}

void HGrayTransDlg::BuildStoreKeys() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetHeight(kStoreHeight);
  const int32_t count = HGrayMapStore::Instance().GetMapCount(m_target.Mode().storeRow);
  m_save = f->CreateButton(this, kSave, 5, 340, 50, 20);
  m_save->SetText(Translate("Save"));
  m_saveAs = f->CreateButton(this, kSaveAs, 60, 340, 70, 20);
  m_saveAs->SetText(Translate("Save As#01"));
  for (HButton* button : {m_save, m_saveAs}) {
    button->SetToolTipText(Translate(kStoreTip));
    button->Show();
  }
  // Without a stored map behind the shown one there is nothing to save
  // over; without any stored map, nothing to save to.
  m_save->SetEnabled(m_currentNumber >= 1);
  m_saveAs->SetEnabled(count >= 1);
  AddLabel(135, 340, 50, 20, "Total:");
  AddLabel(135, 363, 30, 20, "No:");
  AddLabel(190, 340, 20, 20, std::to_string(count).c_str());
  AddLabel(190, 363, 20, 20, std::to_string(m_currentNumber).c_str());
  // The histogram box is made only for a mode that has a histogram and while the picture is
  // frozen. Without the box ShowHistogram is not called, and m_source stays empty.
  if (!m_target.Mode().histogram || SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FROZEN_QUERY, 0, 0) == 0) return;
  m_histogramBox = f->CreateCheckBox(this, kHistogramBox, 7, 390, 190, 20);
  m_histogramBox->SetText("Show Hist Graph");
  m_histogramBox->SetCheck(false);
  m_histogramBox->Show();
  // The frozen picture as the 2-D thread draws it again into its copy of
  // the screen, before the dialog's histogram panel can cover any of it: a
  // copy someone left is let go first, and this one once it is read.
  IMeasImgFacade* engine = GetMeasImgFacade();
  if (!engine) return;
  engine->EndImageData(kImageDataTicks);
  const uint8_t* copy = nullptr;
  int32_t width = 0, height = 0;
  // Only a copy of exactly 1368 x 768 is taken, because RecomputeHistogram passes these constants
  // as the size of m_source. With another size m_source stays empty.
  if (engine->BeginImageData(kImageDataTicks) && engine->GetDisplayBuffer(&copy, &width, &height) &&
      width == kDialogScreenWidth && height == kDialogScreenHeight) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(copy);
    m_source.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  engine->EndImageData(kImageDataTicks);
}

void HGrayTransDlg::RecomputeHistogram(const uint8_t* curve) {
  // Does nothing while the panel is closed, so callers need not test for it. Without a picture
  // copy the count is asked for with a null image of height 0.
  if (!m_histogram || !curve) return;
  int32_t x = 0, y = 0, w = 0, h = 0;
  GetHistogramRegion(x, y, w, h);
  std::array<int32_t, 256> counts{};
  ComputeGrayHistogram(x, y, w, h, m_source.empty() ? nullptr : m_source.data(), kDialogScreenWidth,
                       m_source.empty() ? 0 : kDialogScreenHeight, curve, counts);
  m_histogram->SetHistogram(counts);
}

void HGrayTransDlg::ShowHistogram() {
  if (m_histogram) return;
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  MoveTo(GetX(), 5);
  SetHeight(kHistogramHeight);
  m_histogram = new HHistGraphForCurve(this, kHistogramGraph, 10, 415, 192, 192);
  m_histogram->Show();
  HGrayCurveTarget::Record now;
  if (m_target.Read(now)) RecomputeHistogram(now.curve.data());
  m_histogramLabels = {AddLabel(10, 610, 120, 20, Translate("Start Gray Level")),
                       AddLabel(10, 635, 120, 20, Translate("End Gray Level")),
                       AddLabel(10, 660, 120, 20, Translate("Pseudo Color Val"))};
  for (int32_t i = 0; i < 2; ++i) {
    HEditText* edit = f->CreateEditText(this, kStartEdit + i, 130, 610 + 25 * i, 45, 17);
    edit->SetVerifier(new HGrayTransValueVerifier);
    edit->SetMaxLength(3);
    edit->SetText(i == 0 ? "0" : "255");
    edit->Show();
    (i == 0 ? m_start : m_end) = edit;
  }
  m_pseudoColour = f->CreateComboBox(this, kPseudoColourCombo, 130, 660, 75, 20);
  m_pseudoColour->SetDropDownHeight(100);
  // The order must match kBandColours, which is indexed by this selection; entry 0, Off, is what
  // BandChosen treats as no band.
  for (const char* name : {"Off", "Red", "Green", "Blue", "Brown"})
    m_pseudoColour->InsertItem(Translate(name), -1, 0, nullptr, 0);
  m_pseudoColour->SetCurSel(0);
  m_pseudoColour->Show();
}

void HGrayTransDlg::HideHistogram() {
  if (!m_histogram) return;
  // The band is switched off while the combo and the level boxes still exist, since
  // ApplyPseudoColour reads all three.
  m_pseudoColour->SetCurSel(0);
  ApplyPseudoColour();
  std::vector<HGraphObject*> gone{m_histogram, m_start, m_end, m_pseudoColour};
  gone.insert(gone.end(), m_histogramLabels.begin(), m_histogramLabels.end());
  for (HGraphObject* object : gone) {
    object->Hide();
    delete object;
  }
  // The pointers must be cleared after the deletes: m_histogram and m_pseudoColour are what the
  // other methods test to know whether the panel is open.
  m_histogram = nullptr;
  m_start = m_end = nullptr;
  m_pseudoColour = nullptr;
  m_histogramLabels.clear();
  MoveTo(GetX(), GetY() + 245);
  SetHeight(kStoreHeight);
}

void HGrayTransDlg::ApplyPseudoColour() {
  if (!m_pseudoColour) return;
  const int32_t choice = std::clamp<int32_t>(m_pseudoColour->GetCurSel(), 0, 4);
  m_target.ShowBand(kBandColours[choice], Number(m_start), Number(m_end));
}

bool HGrayTransDlg::BandChosen() const { return m_pseudoColour && m_pseudoColour->GetCurSel() > 0; }

void HGrayTransDlg::CommitLevels() {
  int32_t start = Number(m_start), end = Number(m_end);
  // A reversed pair is replaced by the whole range, not swapped: 200 and 100 become 0 and 255. The
  // boxes are corrected first because ApplyPseudoColour reads them again.
  if (end < start) {
    start = 0;
    end = 255;
    ShowNumber(m_start, start);
    ShowNumber(m_end, end);
  }
  m_histogram->SetLevels(start, end);
  ApplyPseudoColour();
}

void HGrayTransDlg::SaveUnder(int32_t number) {
  HGrayMapSaveRecord record;
  record.number = number;
  m_graph->GetLevels(record.levels);
  // Number 0 is the way to ask for Save As. The number is then set, and the record stored, by the
  // OnOK of that dialog.
  if (number >= 1) {
    m_target.Store(record);
    return;
  }
  HGrayMapSaveAsDlg dialog(kSaveAsDialog, GetX(), GetY(), m_currentNumber, m_target.Mode(), record);
  // m_saveAsDialog points to a local object, so it is cleared as soon as DoModal returns.
  m_saveAsDialog = &dialog;
  dialog.DoModal();
  m_saveAsDialog = nullptr;
}

void HGrayTransDlg::Initialise(const uint8_t* curve) {
  // Only the first curve is taken; later change records leave the graph and the combos alone until
  // the linear key clears the flag.
  if (m_initialised || !curve) return;
  m_initialised = true;
  int32_t levels[9];
  std::copy(std::begin(kControlLevels), std::end(kControlLevels), levels);
  if (!m_loadDefaults) {
    // The stored map's control points, when the store keeps any for it.
    uint8_t x[HGrayMapStore::kPoints] = {}, y[HGrayMapStore::kPoints] = {};
    if (!HGrayMapStore::Instance().GetStoredLevels(m_target.Mode().storeRow, m_currentNumber, x))
      HGrayMapStore::Instance().GetControlPoints(x, y);
    // Each level must lie above the one before. A run such as 0, 32, 32 fails, as do nine zeros,
    // and the graph then gets kControlLevels.
    bool ascending = x[HGrayMapStore::kPoints - 1] > x[0];
    for (int32_t i = 0; i + 1 < HGrayMapStore::kPoints; ++i) ascending = ascending && x[i + 1] > x[i];
    if (ascending)
      for (int32_t i = 0; i < 9; ++i) levels[i] = x[i];
  }
  m_graph->SetMap(curve, levels);
  m_rejection->SetCurSel(static_cast<int16_t>(std::clamp(m_target.Rejection(), 0, 5)));
  m_gamma->SetCurSel(static_cast<int16_t>(std::clamp(m_target.Gamma(), 0, 3)));
  RecomputeHistogram(curve);
  if (BandChosen()) ApplyPseudoColour();
}

void HGrayTransDlg::OnMail(HMessage& record) {
  if (record.mailId == m_target.Mode().curveChange) {
    // Only the low byte of param is the op: 0x0141 counts as 65. Other ops of this mail are
    // dropped and do not go to the base class.
    if ((record.param & 0xFF) == kCurvePublished) Initialise(reinterpret_cast<const uint8_t*>(record.data));
    return;
  }
  HBaseDialog::OnMail(record);
}

void HGrayTransDlg::OnPointChanged(int32_t index, intptr_t data) {
  // The ends of the curve keep their levels: only their outputs change.
  m_x->SetEnabled(index != 0 && index != 8);
  // The level is in the upper 16 bits and the output in the lower: 0x00400080 shows 64 and 128.
  ShowNumber(m_x, static_cast<int32_t>((data >> 16) & 0xFFFF));
  ShowNumber(m_y, static_cast<int32_t>(data & 0xFFFF));
  if (!m_histogram) return;
  HGrayCurveTarget::Record now;
  if (m_target.Read(now)) RecomputeHistogram(now.curve.data());
  if (BandChosen()) ApplyPseudoColour();
}

void HGrayTransDlg::OnChildNotify(HChildMessage& record) {
  if (record.senderId == kHistogramGraph && record.mailId == HHistGraphForCurve::kLevelNotice) {
    // Param 0 means the start level. The box is filled first, since ApplyPseudoColour takes the
    // range from the boxes.
    ShowNumber(record.param == 0 ? m_start : m_end, static_cast<int32_t>(record.data));
    if (BandChosen()) ApplyPseudoColour();
    return;
  }
  HBaseDialog::OnChildNotify(record);
}

void HGrayTransDlg::CommitX() {
  // Both stay -1 when the graph gives no range, and equal or crossed limits leave the point no
  // room, so nothing is done. With limits 33 and 95 a typed 120 becomes 95, in the box as well.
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
  // A case that returns has dealt with the mail; one that breaks goes on to the base class, as do
  // the OK and Cancel buttons.
  switch (record.senderId) {
    case kCurveGraph:
      if (record.mailId == HGrayTransGraph::kCurveChanged) {
        // The image must have the new curve before ApplyPalette has it drawn again; histogram and
        // band follow from the same curve.
        m_target.SetCurve(reinterpret_cast<const uint8_t*>(record.data));
        m_target.ApplyPalette();
        RecomputeHistogram(reinterpret_cast<const uint8_t*>(record.data));
        if (BandChosen()) ApplyPseudoColour();
      } else if (record.mailId == HGrayTransGraph::kPointChanged) {
        OnPointChanged(record.param, record.data);
      }
      return;
    case kLinear:
      if (record.mailId != WN_CLICK) break;
      // The reset's own change initialises the curve again, at the default
      // control levels.
      m_initialised = false;
      // Up only until the end of this case, so it works for a change record that arrives while
      // ResetToLinear runs. Initialise then skips the stored levels.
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
      if (BandChosen()) ApplyPseudoColour();
      return;
    case kPseudoColourCombo:
      if (record.mailId != COMBO_MAIL_CHOSEN) break;
      ApplyPseudoColour();
      return;
    case kHistogramBox:
      if (record.mailId != WN_CHECK_TOGGLED) break;
      if (record.param != 0)
        ShowHistogram();
      else
        HideHistogram();
      return;
    case kSave:
    case kSaveAs:
      if (record.mailId != WN_CLICK) break;
      SaveUnder(record.senderId == kSave ? m_currentNumber : 0);
      return;
    case kStartEdit:
    case kEndEdit:
      // CommitLevels uses m_histogram without a test, so the check belongs here. Waiting for the
      // focus to leave keeps half-typed numbers from being applied.
      if (record.mailId == WN_FOCUS_LOST && m_histogram) CommitLevels();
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

// ------------------------------------------------------------ save as

HGrayMapSaveAsDlg::HGrayMapSaveAsDlg(int32_t id, int32_t x, int32_t y, int32_t currentNumber,
                                     const HGrayCurveMode& mode, HGrayMapSaveRecord& record)
    : HBaseDialog(nullptr, id, x, y, kWidth, kHeight, GetDialogFactory(0)), m_target(mode), m_record(record) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Save Cur Gray Map As"));
  struct Text {
    int32_t x, y, width;
    const char* text;
  };
  for (const Text& t : {Text{10, 30, 150, "Save Cur Gray Map"}, Text{110, 50, 50, "to No."}}) {
    HLabel* label = f->CreateLabel(this, -1, t.x, t.y, t.width, 20);
    label->SetText(Translate(t.text));
    label->Show();
  }
  m_number = f->CreateComboBox(this, kNumberCombo, 165, 35, 50, 20);
  m_number->SetDropDownHeight(100);
  const int32_t count = HGrayMapStore::Instance().GetMapCount(mode.storeRow);
  for (int32_t n = 1; n <= count; ++n) m_number->InsertItem(std::to_string(n).c_str(), -1, n, nullptr, 0);
  // Map n is entry n - 1, so a current map 7 selects entry 6. With no current map, or one beyond
  // the count, the first entry is chosen.
  m_number->SetCurSel(static_cast<int16_t>(currentNumber >= 1 && currentNumber <= count ? currentNumber - 1 : 0));
  m_number->Show();
  struct Key {
    int32_t id, x, width;
    const char* text;
  };
  for (const Key& k : {Key{DIALOG_OK_ID, 10, 50, "OK"}, Key{DIALOG_CANCEL_ID, 85, 70, "Cancel"}}) {
    HButton* button = f->CreateButton(this, k.id, k.x, 80, k.width, 20);
    button->SetText(Translate(k.text));
    button->Show();
  }
}

void HGrayMapSaveAsDlg::OnOK() {
  // Only a number the list offers, one of the maps the store holds.
  const int32_t choice = m_number->GetCurSel();
  // With an empty list this fails and nothing is stored, but the dialog still closes.
  if (choice >= 0 && choice < m_number->GetCount()) {
    m_record.number = choice + 1;
    m_stored = m_target.Store(m_record);
  }
  HBaseDialog::OnOK();
}

// ------------------------------------------------------------ opener

intptr_t RunGrayCurveDialog(const HGrayCurveMode& mode) {
  const HGrayCurveTarget target(mode);
  HGrayCurveTarget::Record before;
  std::array<uint32_t, 256> palette{};
  // Nothing is opened without a curve and palette to go back to; the caller gets the same answer
  // as for Cancel.
  if (!target.Read(before) || !target.ReadPalette(palette)) return DIALOG_CANCEL;
  HGrayTransDlg dialog(nullptr, mode.dialogId, kDialogScreenWidth - HGrayTransDlg::kWidth,
                       Layout("MUF_FOOTER_POSI_Y") - HGrayTransDlg::kHeight, mode);
  // The opener's own change record: the dialog starts from the map as it is.
  HMessage first(nullptr, mode.dialogId, mode.curveChange, kCurvePublished,
                 reinterpret_cast<intptr_t>(before.curve.data()));
  // Handed straight to OnMail before DoModal, so the graph and combos are filled before the user
  // can act on them.
  dialog.OnMail(first);
  const intptr_t result = dialog.DoModal();
  // The edits are already in the image, so OK needs no work and any other ending sends the old
  // values back. The palette goes last, when its redraw finds them restored. Maps stored meanwhile
  // stay stored. The dialog object still lives here: a chosen band is removed after this, by its
  // destructor.
  if (result != DIALOG_OK) {
    target.SetCurve(before.curve.data());
    target.SetRejection(before.rejection);
    target.SetGamma(before.gamma);
    target.WritePalette(palette);
  }
  return result;
}

bool HGrayCurveEditor::TraceControlled() {
  // Any missing link gives false: no proxy, no object with its id, or one that is not an HImg. The
  // image must also be both shown and current.
  const auto* proxy =
      reinterpret_cast<const HImgQueryProxy*>(SendMail(M_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, kQueryProxyParam, 0));
  const auto* trace = proxy ? dynamic_cast<const HImg*>(FindObjectById(proxy->GetImgId())) : nullptr;
  return trace && trace->IsShown() && trace->IsCurrent();
}

void HGrayCurveEditor::OnMail(HMessage& record) {
  const HGrayCurveMode* mode = nullptr;
  // Data equal to the volume section's transmitter picks that mode; failing that, TraceControlled
  // decides between kMGrayCurve and kBGrayCurve.
  if (record.mailId == IMG_MAIL_GRAY_MAP)
    mode = record.data == kVolumeSectionGrayCurve.transmitter ? &kVolumeSectionGrayCurve
           : TraceControlled()                                ? &kMGrayCurve
                                                              : &kBGrayCurve;
  else if (record.mailId == M_MAIL_GRAY_CURVE_DIALOG)
    mode = &kMGrayCurve;
  else if (record.mailId == AM_MAIL_GRAY_CURVE_DIALOG)
    mode = &kAMGrayCurve;
  else if (record.mailId == PW_MAIL_GRAY_CURVE_DIALOG)
    mode = &kPwGrayCurve;
  else if (record.mailId == CW_MAIL_GRAY_CURVE_DIALOG)
    mode = &kCwGrayCurve;
  else if (record.mailId == TVD_MAIL_GRAY_CURVE_DIALOG)
    mode = &kTvdGrayCurve;
  // The mail counts as handled even when the dialog is already open. RunGrayCurveDialog returns
  // only after the dialog closes, so this method can be entered again meanwhile, and the lookup by
  // id stops a second dialog.
  if (mode) {
    // Pressed twice while open, the second press finds the dialog there.
    if (!FindObjectById(mode->dialogId)) RunGrayCurveDialog(*mode);
    return;
  }
  HObject::OnMail(record);
}
