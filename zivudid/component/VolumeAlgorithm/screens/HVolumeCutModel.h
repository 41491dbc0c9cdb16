#pragma once
// Cutting parts away from the rendered volume. The cut history lives with
// the render image (object 3558 under it, reached through the image's
// transmitter 3481): a drawn region is first shown as a preview, then
// accepted as a cut step, undone, redone, undone all or cleared, each
// operation carried out by the engine and its step counts read back. The
// cut controller exists while the cut function is selected: it hands the
// cut keys to the history and greys the keys that can do nothing now.
// Application thread only.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

// The area to cut, in pixels of the 3D view from its top-left corner: one
// horizontal run (first and last column) per row entry.
struct HVolumeCutRegion {
  std::vector<std::pair<int32_t, int32_t>> runs;
  std::vector<int32_t> rows;
  // 1: what is inside goes; 0: what is outside goes.
  uint8_t inside = 1;
  bool IsValid() const { return !rows.empty() && rows.size() == runs.size(); }
  void ClearLists() {
    runs.clear();
    rows.clear();
  }
  bool operator==(const HVolumeCutRegion&) const = default;
  // The engine's cut over a width x height view.
  HVolumeCut ToEngineCut(int32_t width, int32_t height) const;
};

struct HVolumeCutHistoryMark {
  int32_t count = 0;
  int32_t position = 0;
  uint8_t withdrawn = 0;
  HVolumeCutRegion region;
  bool IsPreviewPending() const { return region.IsValid() && withdrawn == 0; }
  bool CanUndo() const {
    return IsPreviewPending() || ((withdrawn == 1 || !region.IsValid()) && count > 0 && position > 0);
  }
  bool CanRedo() const { return (count > 0 && position < count) || (withdrawn == 1 && region.IsValid()); }
  bool operator==(const HVolumeCutHistoryMark&) const = default;
};

class HVolumeCutHistory : public HVolumeParaBase {
 public:
  // The 3D view's size, which the regions are drawn over.
  using ViewSize = std::function<std::pair<int32_t, int32_t>()>;
  HVolumeCutHistory(HObject* parent, IVolumeRenderInterface& facade, ViewSize viewSize);
  const char* GetClassName() const override { return "HVolumeCutHistory"; }
  static bool IsHistoryMail(int32_t mail);
  void OnMail(HMessage& record) override;
  const HVolumeCutHistoryMark& Value() const { return m_mark; }
  // Stored and published only when it differs.
  void SetValue(const HVolumeCutHistoryMark& mark);
  void RestoreDefault() override { SetValue(HVolumeCutHistoryMark{}); }

  void Refresh();
  void ClearAll();
  // 1 when the cuts are gone (or there were none), 0 when the user kept them.
  int32_t ConfirmClear();
  void DiscardPreview();
  void Preview(const HVolumeCutRegion& region);
  void CutAtOnce(const HVolumeCutRegion& region);
  void Undo();
  void Redo();
  void UndoAll();
  void AcceptPreview();

 private:
  // The history's value mail: set, query or restore the mark (op in the low byte).
  void OnValueOp(HMessage& record);
  void Count(HVolumeCutHistoryMark& m);
  HVolumeCut Engine(const HVolumeCutRegion& region) const;

  IVolumeRenderInterface& m_facade;
  ViewSize m_viewSize;
  HVolumeCutHistoryMark m_mark;
};

// The cut tools' four values, children of the render image: the cut switch
// (3545), the tool (3491, 0 to 7, wrapping), the depth (3492, 0 to 100 per
// cent in steps of 5) and full depth (3498, on at first; while on, the
// depth's key is greyed). Each change of depth or full depth gives the
// engine the cut depth again.
class HVolumeCutToolkit : public HObject {
 public:
  static constexpr int32_t kSwitchId = 3545, kToolId = 3491, kDepthId = 3492, kFullDepthId = 3498;
  static constexpr int32_t kSwitchMail = 24848, kToolMail = 24909, kDepthMail = 24849, kFullDepthMail = 24923;
  HVolumeCutToolkit(HObject* parent, IVolumeRenderInterface& facade);
  const char* GetClassName() const override { return "HVolumeCutToolkit"; }
  void OnChildNotify(HChildMessage& record) override;
  // Every value back to its first one.
  void Reset();
  HVolumeBoolParameter& Switch() { return *m_switch; }
  HVolumeIntParameter& Tool() { return *m_tool; }
  HVolumeIntParameter& Depth() { return *m_depth; }
  HVolumeBoolParameter& FullDepth() { return *m_fullDepth; }

 private:
  IVolumeRenderInterface& m_facade;
  HVolumeBoolParameter* m_switch;
  HVolumeIntParameter* m_tool;
  HVolumeIntParameter* m_depth;
  HVolumeBoolParameter* m_fullDepth;
};

// The share of the volume a cut reaches: 1 with full depth on (or without
// the toolkit), else the depth in per cent / 100; given to the engine.
float ApplyVolumeCutDepth(IVolumeRenderInterface& facade);

// Whether the cuts may go before a change that drops them: the view
// finding component decides where there is one, else the cut history
// (nothing to clear, or the user agreed: cleared). False keeps the cuts and
// stops the change.
bool ConfirmClearVolumeCuts();

class HVolumeCutTracingPad;

// The cut function's controller (object 3493): the undo, redo, undo-all and
// accept keys go to the history; after each change of the history their
// items are greyed or given back, and the cut depth goes to the engine.
// While it lives the tracing pad covers the 3D view of the render view,
// wherever the arrangement puts it.
class HVolumeCutCtrl : public HObject {
 public:
  HVolumeCutCtrl(HObject* parent, IVolumeRenderInterface& facade, int32_t id = VolumeCutMail::kControllerId);
  ~HVolumeCutCtrl() override;
  const char* GetClassName() const override { return "HVolumeCutCtrl"; }
  void OnMail(HMessage& record) override;
  HVolumeCutTracingPad* Pad() const { return m_pad; }

 private:
  void UpdateItems();
  void PlacePad();
  void DropPad();
  IVolumeRenderInterface& m_facade;
  HVolumeCutTracingPad* m_pad = nullptr;
};
