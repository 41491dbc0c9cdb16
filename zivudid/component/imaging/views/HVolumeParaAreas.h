#pragma once
// The volume preview's values beside the B image while the volume panel
// previews a scan: its rows stand where the description puts them; their
// values come with the volume imaging.
#include <cstdint>

#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/dispmode/HComponentAssembly.h"

#include "zivudid/component/imaging/views/HComboColorBar.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HParaAreaSpecs.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"

// The volume preview panel, and the object whose preview comes (2241) and
// goes (2408).
constexpr int32_t VOLUME_PREVIEW_PANEL_ID = VolumePreviewPanel::kAssemblierId;
constexpr int32_t VOLUME_PREVIEW_ID = VolumePreviewPanel::kAssemblyId;
constexpr int32_t VOLUME_CHANGE_PREVIEW_ON = ComponentAssemblyMail::kAssembled;
constexpr int32_t VOLUME_CHANGE_PREVIEW_OFF = ComponentAssemblyMail::kAssemblyGone;
// The preview image tells of its own coming and going with its id as data.
constexpr int32_t VOLUME_PREVIEW_IMAGE_ID = VolumeRenderMail::kPreviewImageId;

// Six lines: the capture mode, the texture's two surface settings, the
// scan quality (the freehand sweep's shape in freehand), the splay angle
// (the sweep's angle or range in freehand) and the render package. Every
// value is asked afresh of the preview's transmitter.
class HVolumePreviewParaArea : public HParaArea {
 public:
  HVolumePreviewParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy,
                         const HVolumePreviewParaAreaSpec& spec, HDockGraphGroup* dock);
  ~HVolumePreviewParaArea() override;
  const char* GetClassName() const override { return "HVolumePreviewParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override { RefreshAll(); }
  void RefreshAll();
  int32_t GetRowCount() const;
  // Line 0 to 5 (none where the layout gave none).
  const HValueItem* GetRow(int32_t line) const { return line >= 0 && line < 6 ? m_rows[line] : nullptr; }

 private:
  void RefreshLine(int32_t line);
  intptr_t Ask(int32_t mail) const;
  HVolumePreviewParaAreaSpec m_volumeSpec;
  HValueItem* m_rows[6] = {};
};

// Eight lines beside the rendered volume: the capture mode, the current
// render mode's two levels, the scan quality (the freehand sweep's shape in
// freehand), the splay angle (the sweep's angle or range), the render mode,
// the volume rate of a 4D capture and the zoom, shown only while it is not
// 100 %. Every value is read from the rendered image's query side.
class HVolumeRenderParaArea : public HParaArea {
 public:
  static constexpr int32_t kRows = 8;
  HVolumeRenderParaArea(HObject* parent, int32_t id, const HVolumeRenderParaAreaSpec& spec, HDockGraphGroup* dock);
  ~HVolumeRenderParaArea() override;
  const char* GetClassName() const override { return "HVolumeRenderParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;
  // Line 0 to 7 (none where the layout gave none).
  HValueItem* GetRow(int32_t line) const { return line >= 0 && line < kRows ? m_rows[line] : nullptr; }
  // The render modes' names (0 "Surface", 1 "Min", 2 "Max", 3 "X-Ray"),
  // translated; empty for another value.
  static const char* RenderModeText(int32_t mode);

 private:
  void RefreshLine(int32_t line);
  const IVolumeRenderQuery* Query();
  int32_t Value(const IVolumeRenderQuery& q, int32_t mail) const;
  HVolumeRenderParaAreaSpec m_volumeSpec;
  HValueItem* m_rows[kRows] = {};
};

// The colours beside the rendered volume: the 3D view's map in the dual
// and quad arrangements, the selected view's alone. It asks the render
// image afresh whenever the arrangement, the selection or a map changes.
class HVolumeRenderPseudoColorBar : public HChangeInterested<HColorMapBar> {
 public:
  HVolumeRenderPseudoColorBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HVolumeRenderPseudoColorBar() override;
  const char* GetClassName() const override { return "HVolumeRenderPseudoColorBar"; }
  void OnMail(HMessage& record) override;
  // The view whose map the bar shows (0 the 3D view).
  int32_t ShownView() const { return GetSource().param >> 8; }
  void ReloadShownMap();
};
