#pragma once
// The body-mark page of Setup: for one exam mode at a time, the exam mode's
// own body-mark library — its name, which pictograms it offers and in which
// order, which one is laid first, and where each one's probe marker sits.
// Changes stay on the page until Apply; the library and the exam mode's
// preset file change only then.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/application/preset/HBodyMarkDrawingDlg.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/application/preset/HPresetPageParts.h"
#include "zivudid/framework/widgets/HListItem.h"

class HMultiEncoderResApplicant;

// A list row's cell that shows a body mark's outline, centred in the row,
// instead of a name; a definition that is gone draws nothing. Rows sort by
// the marks' ids.
class HBodyMarkListCell : public HListCell {
 public:
  // The list colour the outline is drawn in.
  static constexpr int32_t kColourRole = 97;
  HBodyMarkListCell(HListItem* owner, int32_t definitionId);
  int32_t DefinitionId() const { return m_id; }
  bool IsOwnerDrawn() override { return true; }
  void Paint(int32_t x, int32_t y, int32_t width, HPainter& painter, uint32_t textColour, uint32_t backColour) override;
  bool IsLess(HListCell* other) override;

 private:
  int32_t m_id;
};

class HBodyMarkPresetDlg : public HListPresetPage {
 public:
  enum Control : int32_t {
    kAddSelected = 32768,
    kAddAll = 32769,
    kRemoveAll = 32772,
    kRemoveSelected = 32773,
    kMoveUp = 32774,
    kMoveDown = 32775,
    kApply = 32778,
    kAvailableList = 32780,
    kSelectedList = 32781,
    kLoadFactory = 32782,
    kLibraryCombo = 32783,
    kNameEdit = 32784,
    kDefault = 32790,
    kUserDefined = 17158,
    kExamCombo = 17153,
  };
  static constexpr int32_t kNameChars = 18;
  static constexpr int32_t kProbeMarker = 16399;
  // The marker tells the page it was put down.
  static constexpr int32_t kMarkerPlaced = 3790;
  static constexpr uint32_t kPreviewColour = 0xC8C8C8;
  static constexpr int32_t kPreviewX = 716, kPreviewY = 480;
  // The lists' rows hold a mark's outline each.
  static constexpr int32_t kRowHeight = 70;
  using HProbeCtrl = HBodyMarkDrawingDlg::HProbeCtrl;

  // An exam mode the list does not hold opens the first one.
  HBodyMarkPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y, int32_t examMode);
  ~HBodyMarkPresetDlg() override;
  const char* GetClassName() const override { return "HBodyMarkPresetDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  // Apply: false (with the warning shown) for an empty name or one another
  // library bears.
  bool Save() override;
  // The mark laid first.
  int32_t DefaultItem() const { return m_defaultId; }
  // Standard marks of the exam mode's library that this system does not
  // offer: not listed, saved back as they were.
  const std::vector<int32_t>& HiddenItems() const { return m_hidden; }
  // The picture of the first selected mark (hidden without a selection),
  // and its probe marker when the mark has one.
  HSinglePtn* Preview() const { return m_preview; }
  HProbeCtrl* Marker() const { return m_marker; }
  // The library the available items come from (0 when none).
  int32_t ShownLibrary() const;
  // Where the marker stands on a mark's picture and which way it points.
  bool Placement(int32_t id, BodyMarkRefInLib& out) const;

 private:
  void SelectExamMode(int32_t index) override;
  void FillAvailable() override;
  void FillSelected(int32_t selectRow) override;
  void UpdateButtons() override;
  void RemoveItems(bool all) override;
  void OnOtherClick(int32_t id) override;
  bool AskToSave();
  void ToggleDefault();
  void ShowPreview();
  void MarkerPlaced();

  std::map<int32_t, BodyMarkRefInLib> m_placements;
  std::vector<int32_t> m_hidden;
  int32_t m_defaultId = -1;
  HSinglePtn* m_preview = nullptr;
  HProbeCtrl* m_marker = nullptr;
  // What the preview shows: a mark's id, -1 nothing, kNoPreview not yet
  // drawn for the exam mode.
  static constexpr int32_t kNoPreview = -2;
  int32_t m_previewId = kNoPreview;
  HMultiEncoderResApplicant* m_knob = nullptr;
};

// Adds the page to the Setup tree.
void RegisterBodyMarkPresetPage();
