#pragma once
// The arrangements of the rendered volume's four pictures inside the image
// area: area 0 is the 3D render, 1 to 3 the sections A, B and C. Single
// shows one picture over the whole area, dual a section on the left half
// and the 3D render on the right, quad the sections in three quarters and
// the 3D render bottom right. The layouting parameter holds the
// arrangement in force and publishes it (2153) only when it changes.
#include <array>
#include <cstdint>

#include <memory>
#include <optional>

#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

struct HArrangeEntry {
  bool shown = false;
  HRect rect;
};

struct HArrange {
  std::array<HArrangeEntry, 4> entries{};
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t kind = 0;  // 0 quad, 1 dual, 2 single
  // Rectangles count as equal when both are empty.
  bool operator==(const HArrange& o) const;
};

// The rectangles of the area w x h (halves truncate).
HRect GetVolumeSingleRect(int32_t w, int32_t h);
HRect GetVolumeDualRect(int32_t index, int32_t w, int32_t h);
HRect GetVolumeQuadRect(int32_t index, int32_t w, int32_t h);
// The same from the layout file's image area, read again at every call
// (a missing key reads 0): the area on the screen, the area at (0, 0), its
// halves (0 left, 1 right) and its quarters (0 top left, 1 top right, 2
// bottom left, 3 bottom right).
HRect GetImageAreaRect();
HRect GetImageAreaLocalRect();
HRect GetHalfRect(int32_t index);
HRect GetQuadrantRect(int32_t index);
// The wire cage's rectangle on screen from the layout keys, or its own
// place at the bottom right when they give no width or height.
HRect GetWireCageRect();
// The area and the cage under the names the render screens know them by.
inline HRect GetVolumeImageAreaRect() { return GetImageAreaRect(); }
inline HRect GetVolumeWireCageRect() { return GetWireCageRect(); }

class HVolumeRenderLayout {
 public:
  virtual ~HVolumeRenderLayout() = default;
  // Shows the area; true when anything changed.
  virtual bool Select(int32_t index) = 0;
  const HArrange& Arrange() const { return m_arrange; }

 protected:
  void Show(int32_t index, bool on) { m_arrange.entries[static_cast<size_t>(index & 3)].shown = on; }
  // Moves the one shown area kept in shown to index; false when it is there.
  bool MoveShown(int32_t& shown, int32_t index) {
    if (shown == index) return false;
    Show(shown, false);
    shown = index & 3;
    Show(shown, true);
    return true;
  }
  HArrange m_arrange;
  int32_t m_renderIndex = 0;
};

class HVolumeRenderSingle : public HVolumeRenderLayout {
 public:
  HVolumeRenderSingle(int32_t w, int32_t h, int32_t renderIndex = 0);
  bool Select(int32_t index) override;
};

class HVolumeRenderDual : public HVolumeRenderLayout {
 public:
  HVolumeRenderDual(int32_t w, int32_t h, int32_t renderIndex = 0, int32_t sectionIndex = 1);
  bool Select(int32_t index) override;

 private:
  int32_t m_sectionIndex;
};

class HVolumeRenderQuad : public HVolumeRenderLayout {
 public:
  HVolumeRenderQuad(int32_t w, int32_t h, int32_t renderIndex = 0, int32_t sectionIndex = 0);
  bool Select(int32_t index) override;

 private:
  int32_t m_sectionIndex;
};

template <>
struct HVolumeSameValue<HArrange> {
  static bool Same(const HArrange& a, const HArrange& b) { return a == b; }
};

namespace VolumeLayoutControls {
// Layout select: 0 single, 1 dual, 2 quad (first), wrapping; render
// select: the area to work on, wrapping.
inline constexpr HVolumeIntControl kLayoutSelect{24920, 2216, {2, 0, 2, 1, true}};
inline constexpr HVolumeIntControl kRenderSelect{VolumeRenderMail::kRenderSelectMail, VolumeRenderMail::kRenderSelectChanged,
                                                 {0, 0, 3, 1, true}};
constexpr int32_t kLayoutSelectId = 3475, kRenderSelectId = 3484, kArrangeChanged = VolumeRenderMail::kArrangementChanged;
}  // namespace VolumeLayoutControls

// The render selection: the picture worked on (0 the 3D view, 1 to 3
// sections A to C), which is also the engine's view option; its list
// answers the sections first.
class HVolumeRenderSelect : public HVolumeIntControlParameter {
 public:
  HVolumeRenderSelect(HObject* parent, IVolumeRenderInterface& facade)
      : HVolumeIntControlParameter(parent, VolumeLayoutControls::kRenderSelect, VolumeLayoutControls::kRenderSelectId),
        m_facade(facade) {}
  const char* GetClassName() const override { return "HVolumeRenderSelect"; }
  void Apply() override { m_facade.SetArgument(&HVolumeRenderArgumentSet::ViewOption, Value()); }

 protected:
  const int32_t* AllowedValues() const override {
    static constexpr int32_t kSectionsFirst[] = {4, 1, 2, 3, 0};
    return kSectionsFirst;
  }

 private:
  IVolumeRenderInterface& m_facade;
};

// Entering the single arrangement shows the 3D view (a file under review
// keeps its picture); leaving it brings back the picture chosen before. Only
// while the rendered image is active.
class HVolumeSingleRenderStatus {
 public:
  explicit HVolumeSingleRenderStatus(HVolumeIntParameter& renderSelect) : m_select(renderSelect) {}
  void Activate(int32_t layout);
  void Deactivate() { m_active = false; }
  void OnLayoutChanged(int32_t layout);
  bool IsActive() const { return m_active; }

 private:
  void SaveAndSelectRender();
  void RestoreSelection();
  HVolumeIntParameter& m_select;
  std::optional<int32_t> m_saved;
  bool m_active = false;
};

// The arrangement in force. Its two selects are children: a change of the
// render select moves every layout, a change of the layout select picks
// which one is published; a burst of them is one facade update.
class HVolumeRenderLayoutting : public HVolumeBeParameter<HArrange> {
 public:
  HVolumeRenderLayoutting(HObject* parent, IVolumeRenderInterface& facade, int32_t w, int32_t h);
  void OnChildNotify(HChildMessage& record) override;
  // The image area changed size: the layouts are made anew for it, keeping
  // the selections.
  void SetAreaSize(int32_t w, int32_t h);
  void ResetSelections();
  // The rendered image became active (or stopped being so).
  void UpdateSingleRenderStatus() { m_single->Activate(m_layoutSelect->Value()); }
  void ClearSingleRenderStatus() { m_single->Deactivate(); }
  HVolumeRenderLayout& CurrentLayout();
  HVolumeIntControlParameter& LayoutSelect() { return *m_layoutSelect; }
  HVolumeIntControlParameter& RenderSelect() { return *m_renderSelect; }

 private:
  void Build(int32_t w, int32_t h);
  void Publish();
  IVolumeRenderInterface& m_facade;
  std::array<std::unique_ptr<HVolumeRenderLayout>, 3> m_layouts;
  HVolumeIntControlParameter* m_layoutSelect;
  HVolumeRenderSelect* m_renderSelect;
  std::unique_ptr<HVolumeSingleRenderStatus> m_single;
  int32_t m_depth = 0;
};
