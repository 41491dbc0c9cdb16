/*
 * Shows two modal dialogs that edit words of the preset record in a grid of two rows of combo
 * boxes. HPresetTableDlg holds what they share: it builds the grid, centres and runs the dialog,
 * and writes the selected codes back on OK. Each derived constructor picks its first word by mode,
 * sets the final size, calls BuildGrid and then selects the stored codes, so the dialog is
 * complete before Run.
 */
#include "zivudid/application/preset/imgpreset/HPresetStateDlgs.h"

#include <cstdlib>
#include <string>

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr int32_t kCellHeight = 40;
constexpr int32_t kModes = 4;
constexpr int32_t kStateWords[kModes] = {520, 586, 555, 617};
constexpr int32_t kIpWords[kModes] = {504, 570, 539, 601};
constexpr int32_t kCenteredText = 1;

// A mode outside 0 to 3 is treated as mode 0: among the state words, mode 2 gives 555 and mode 7
// gives 520.
int32_t ModeWord(const int32_t (&words)[kModes], int32_t mode) {
  return mode >= 0 && mode < kModes ? words[mode] : words[0];
}

// The id is taken by reference and advanced, so successive captions get successive ids.
HLabel* AddCaption(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t& id, int32_t x, int32_t y, int32_t w,
                   const char* text, bool centred) {
  HLabel* label = f->CreateLabel(parent, id++, x, y, w, kCellHeight);
  label->SetText(text);
  if (centred) label->SetTextAlign(kCenteredText, kCenteredText);
  label->Show();
  return label;
}

}  // namespace

// Only stores its arguments. The grid waits for the derived constructor, which knows the rows and
// captions.
HPresetTableDlg::HPresetTableDlg(HObject* parent, int32_t id, int32_t width, int32_t height, ImgPresetRecord* record,
                                 int32_t mode, int32_t columns, int32_t firstWord)
    : HBaseDialog(parent, id, 0, 0, width, height, GetDialogFactory(0)),
      m_record(record),
      m_mode(mode),
      m_columns(columns),
      m_firstWord(firstWord) {
}

// Meant to be called once, since cells are appended to m_cells. The captions must number at least
// m_columns, because they are indexed without a check.
void HPresetTableDlg::BuildGrid(const Row (&rows)[2], const std::vector<std::string>& captions, int32_t labelWidth,
                                int32_t firstX, int32_t stepX, int32_t cellWidth, int32_t okX) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // Buttons 120 wide set 140 apart leave a gap of 20. With okX 260 Cancel ends at 520 in a dialog
  // 540 wide, and with 580 at 840 in one 860 wide.
  const struct {
    int32_t id;
    const char* text;
    const char* tip;
    int32_t x;
  } kButtons[] = {{kOk, "OK", "Press [Set] to save the setup", okX},
                  {kCancel, "Cancel", "Press [Set] to cancel the setup", okX + 140}};
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 260, 120, kCellHeight);
    button->SetText(Translate(b.text));
    button->SetToolTipText(Translate(b.tip));
    button->Show();
  }
  // With three columns the empty corner takes 0x8000, the column captions 0x8001 to 0x8003 and the
  // row labels 0x8004 and 0x8005.
  int32_t labelId = 0x8000;
  AddCaption(f, this, labelId, 20, 40, labelWidth, "", false);
  for (int32_t k = 0; k < m_columns; ++k)
    AddCaption(f, this, labelId, firstX + stepX * k, 40, cellWidth, captions[static_cast<size_t>(k)].c_str(), true);
  for (int32_t row = 0; row < 2; ++row) {
    // The cells keep their row's descriptor by address.
    m_rows[row] = rows[row];
    AddCaption(f, this, labelId, 20, rows[row].y, labelWidth, Translate(rows[row].label), false);
    for (int32_t k = 0; k < m_columns; ++k) {
      // Cells are numbered and stored row by row: with three columns, row 1 column 2 has id
      // kFirstCell + 5. A fixed list is also kept by address, so it must outlive the cell's
      // refills.
      auto cell = std::make_unique<HCBoxParam>(this, f, kFirstCell + m_columns * row + k, firstX + stepX * k,
                                               rows[row].y, cellWidth, kCellHeight, &m_rows[row].cells,
                                               rows[row].fixedList);
      // Focus indices start at 1 and follow the same order, through the whole upper row and then
      // the lower one.
      cell->GetCombo()->SetFocusIndex(1 + m_columns * row + k);
      cell->GetCombo()->Show();
      m_cells.push_back(std::move(cell));
    }
  }
}

intptr_t HPresetTableDlg::Run() {
  // Centred here and not in the constructor, because the derived constructors change the size
  // after the base one has run.
  MoveTo((kScreenWidth - GetWidth()) / 2, (kScreenHeight - GetHeight()) / 2);
  return DoModal();
}

void HPresetTableDlg::OnOK() {
  // Without a record there is nothing to write and OK simply goes on to the base class.
  if (m_record)
    for (int32_t k = 0; k < m_columns; ++k)
      for (int32_t row = 0; row < 2; ++row) {
        // A cell without a list or a selection leaves its word as stored.
        int32_t code = 0;
        if (BoxValue(Cell(row, k), code)) m_record->SetWord(Word(row, k), code);
      }
  HBaseDialog::OnOK();
}

void HPresetTableDlg::OnChildMail(HChildMessage& r) {
  // The two grid buttons are tried first; a notice that is not theirs goes on to the base dialog.
  if (EndByButtons(r, kOk, kCancel)) return;
  HBaseDialog::OnChildMail(r);
}

// ------------------------------------------------------------ flow states

int32_t HCBloodFlowPresetDlg::TableWord(int32_t mode) { return ModeWord(kStateWords, mode); }

// Finds the code nearest to the value; an empty list returns the value unchanged. The difference
// is taken in 64 bits, since two 32-bit numbers can lie further apart than 32 bits hold.
int32_t HCBloodFlowPresetDlg::Snap(const std::vector<int32_t>& codes, int32_t value) {
  if (codes.empty()) return value;
  const auto distance = [&](int32_t code) { return std::llabs(static_cast<long long>(code) - value); };
  const bool positive = value > 0;
  const size_t n = codes.size();
  // The starting end decides ties, because a later code must be strictly nearer to win. In an
  // ascending list they go away from zero: 15 between 10 and 20 gives 20, and -15 between -20 and
  // -10 gives -20.
  int32_t best = positive ? codes[n - 1] : codes[0];
  for (size_t i = 1; i < n && distance(best) != 0; ++i) {
    const int32_t code = positive ? codes[n - 1 - i] : codes[i];
    if (distance(code) < distance(best)) best = code;
  }
  return best;
}

HCBloodFlowPresetDlg::HCBloodFlowPresetDlg(HObject* parent, int32_t id, ImgPresetRecord* record,
                                           const ParamBoxInfo& scales, int32_t mode)
    : HPresetTableDlg(parent, id, 480, 320, record, mode, 3, TableWord(mode)) {
  SetWidth(540);
  SetHeight(320);
  SetTitle(Translate(mode >= 2 ? "Tissue State" : "Flow State"));
  // HCScale's cells show the page's scale steps; HCWallFilter's its own list.
  const Row rows[2] = {{"Scale(cm/s)", 100, {3625, 24400, "cm/s", 0, nullptr}, &scales},
                       {"Filter", 180, {3627, 24384, "", 0, nullptr}, nullptr}};
  BuildGrid(rows, {Translate("L"), Translate("M#01"), Translate("H")}, 110, 140, 130, 120, 260);
  if (!m_record) return;
  // A stored scale missing from the page's list moves to the nearest step, and the record gets
  // that step right here, before Run. With an empty list the word stays as stored and nothing is
  // selected.
  for (int32_t k = 0; k < m_columns; ++k) {
    ParamBoxInfo& scale = Cell(0, k);
    if (!scale.itemValues.empty()) {
      const int32_t snapped = Snap(scale.itemValues, m_record->Word(Word(0, k)));
      if (snapped != m_record->Word(Word(0, k))) m_record->SetWord(Word(0, k), snapped);
      SelectBoxValue(scale, snapped);
    }
    // The filter is not snapped: a code its list lacks shows as the first entry, which OK then
    // stores.
    SelectBoxValue(Cell(1, k), m_record->Word(Word(1, k)));
  }
}

// ------------------------------------------------------------ IP presets

int32_t HCIPDlg::TableWord(int32_t mode) { return ModeWord(kIpWords, mode); }

HCIPDlg::HCIPDlg(HObject* parent, int32_t id, ImgPresetRecord* record, int32_t mode)
    : HPresetTableDlg(parent, id, 668, 446, record, mode, 8, TableWord(mode)) {
  SetWidth(860);
  SetHeight(320);
  static const char* const kTitles[kModes] = {"Color IP", "Power IP", "TVI IP", "TEI IP"};
  // An unknown mode gets the first title, matching the fallback in TableWord.
  SetTitle(Translate(kTitles[mode >= 0 && mode < kModes ? mode : 0]));
  std::vector<std::string> captions;
  // One caption for each of the eight columns, "IP 1" to "IP 8", as BuildGrid requires.
  for (int32_t k = 1; k <= m_columns; ++k) captions.push_back("IP " + std::to_string(k));
  // HCSmooth and HCFrameCorr, each with its own list.
  const Row rows[2] = {{"Smooth", 100, {3641, 24414, "", 0, nullptr}, nullptr},
                       {"Persistence", 180, {3642, 24415, "", 0, nullptr}, nullptr}};
  // The last cell starts at 130 + 7 * 90 = 760 and ends at 840, level with the Cancel button and
  // 20 short of the dialog's width.
  BuildGrid(rows, captions, 100, 130, 90, 80, 580);
  if (!m_record) return;
  // As with the filter, a stored code that is not listed selects the first entry, and the record
  // changes only on OK.
  for (int32_t k = 0; k < m_columns; ++k)
    for (int32_t row = 0; row < 2; ++row) SelectBoxValue(Cell(row, k), m_record->Word(Word(row, k)));
}
