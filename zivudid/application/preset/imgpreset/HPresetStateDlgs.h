#pragma once
// The two table dialogs of the colour-family preset pages. The flow-state
// dialog edits the velocity scale and wall filter of the low, medium and
// high flow (or tissue) states; the IP dialog the smooth and persistence of
// the eight IP presets. Both edit the page's working record in place: OK
// writes the table, Cancel writes nothing (a stored scale that no scale
// step holds is moved to its nearest step when the dialog opens).
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/preset/imgpreset/HPresetPageBase.h"
#include "zivudid/application/preset/imgpreset/HPresetParamControls.h"
#include "zivudid/component/imaging/presets/HImgPresetRecord.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

// A dialog whose cells are two rows of value boxes over pairs of record
// words: column k's row-0 cell edits word first + 2k, its row-1 cell the
// word after it.
class HPresetTableDlg : public HBaseDialog {
 public:
  enum : int32_t { kOk = 16385, kCancel = 16386, kFirstCell = 16607 };
  // The mode picks the page: 0 colour, 1 power, 2 TVI, 3 TEI.
  HPresetTableDlg(HObject* parent, int32_t id, int32_t width, int32_t height, ImgPresetRecord* record, int32_t mode,
                  int32_t columns, int32_t firstWord);
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  ParamBoxInfo& Cell(int32_t row, int32_t column) { return m_cells[static_cast<size_t>(row * m_columns + column)]->Box(); }
  int32_t GetColumns() const { return m_columns; }
  int32_t GetMode() const { return m_mode; }
  // Opens centred on the screen and runs until OK or Cancel.
  intptr_t Run();

 protected:
  struct Row {
    const char* label;
    int32_t y;
    HCBoxParamDesc cells;  // the imaging parameter whose list a cell shows
    const ParamBoxInfo* fixedList;  // instead of the parameter's own
  };
  // The grid: the row labels, the column captions and one cell per row and
  // column, each filled from its row's parameter.
  void BuildGrid(const Row (&rows)[2], const std::vector<std::string>& captions, int32_t labelWidth, int32_t firstX,
                 int32_t stepX, int32_t cellWidth, int32_t okX);
  int32_t Word(int32_t row, int32_t column) const { return m_firstWord + 2 * column + row; }

  ImgPresetRecord* m_record;
  int32_t m_mode;
  int32_t m_columns;
  int32_t m_firstWord;
  Row m_rows[2] = {};
  std::vector<std::unique_ptr<HCBoxParam>> m_cells;
};

class HCBloodFlowPresetDlg : public HPresetTableDlg {
 public:
  static constexpr int32_t kTeiId = 16605, kTviId = 16612;
  // The scale row shows the page's scale list (codes are scale steps).
  HCBloodFlowPresetDlg(HObject* parent, int32_t id, ImgPresetRecord* record, const ParamBoxInfo& scales,
                       int32_t mode);
  const char* GetClassName() const override { return "HCBloodFlowPresetDlg"; }
  // The first word of the state table of a mode.
  static int32_t TableWord(int32_t mode);
  // The code of a list nearest to a stored value: ties go to the later code
  // for positive values, to the earlier one otherwise.
  static int32_t Snap(const std::vector<int32_t>& codes, int32_t value);
};

class HCIPDlg : public HPresetTableDlg {
 public:
  static constexpr int32_t kId = 16598;
  HCIPDlg(HObject* parent, int32_t id, ImgPresetRecord* record, int32_t mode);
  const char* GetClassName() const override { return "HCIPDlg"; }
  static int32_t TableWord(int32_t mode);
};
