#pragma once
// The rendered volume's view (object 3780): beside its parameter area and
// colour bar it keeps one area for every view of the render image whose
// render is valid, at that view's render rectangle: the 3D view's area for
// index 0 and a section area for A, B and C. It hears the image's
// arrangement, selection and layout from the image's transmitter: an area
// whose rectangle stays is kept through a new arrangement, one whose
// rectangle moved is made anew, one whose render is no longer valid goes;
// a new layout takes every area down until its arrangement comes. The area
// of the render selection is the active one. Application thread only.
#include <array>
#include <cstdint>

#include "zivudid/component/imaging/views/HImageViews.h"

class H3DRenderArea;
class HVolumeRenderArea;
class HVolumeRenderImage;
class HVolumeSectionArea;

class HVolumeRenderImageView : public HLayoutImageView<HVolumeRenderImageViewLayout> {
 public:
  HVolumeRenderImageView(HObject* parent, int32_t id, const HVolumeRenderImageViewLayout& layout, int32_t imageId);
  ~HVolumeRenderImageView() override;
  const char* GetClassName() const override { return "HVolumeRenderImageView"; }
  void OnMail(HMessage& record) override;
  // What the display-mode layout makes for the render image's layout.
  static HImageView* Make(HObject* parent, int32_t id, const HVolumeRenderImageViewLayout& layout, int32_t imageId);

  // The image's arrangement, selection, crossing, slice marks and VOI: the
  // areas made, kept or dropped by it and each drawn again.
  void OnArrangementChanged(const HVolumeRenderImage& image);
  // The image's update (its broadcast, as a re-acquire sends it): the
  // values and colours shown again, each area on its view's rectangle with
  // its lamp and scale as the render view find names the active area,
  // which becomes the selection.
  void Update(const HVolumeRenderImage& image);
  // The 3D view's VOI marks while the VOI is adjusted, none otherwise.
  void UpdateVoiMarks(const HVolumeRenderImage& image);
  // Whether every view with a valid render has its area.
  bool AreasPlaced(const HVolumeRenderImage& image) const;
  // The area of one index made (again) at its render rectangle.
  void CreateArea(const HVolumeRenderImage& image, int32_t index);
  // The area of one index gone (and with it the selection when it was
  // there).
  void DestroyArea(int32_t index);
  // Every area gone, nothing selected.
  void DestroyChildren();
  // An area activated (which refreshes its scale when it was active
  // already) or deactivated; nothing without an area.
  void SetActive(int32_t index, bool on);
  // The area of that index becomes the selection and is activated, the
  // one selected before deactivated; no area there: nothing selected.
  void SelectArea(int32_t index);

  HVolumeRenderArea* Area(int32_t index) const;
  HVolumeSectionArea* SectionArea(int32_t section) const {
    return section >= 1 && section <= 3 ? m_sections[static_cast<size_t>(section - 1)] : nullptr;
  }
  H3DRenderArea* RenderArea3D() const { return m_3d; }
  // -1 when no area is selected.
  int32_t Selection() const { return m_selected; }

 private:
  // Whether the area stands at the view's render rectangle as it is now.
  bool AtRenderRect(const HVolumeRenderImage& image, const HGraphObject* area, int32_t index) const;
  // An area put on its view's render rectangle as it is now, its lamp in
  // the layout's corner, and what it draws over the volume drawn again.
  void UpdateGeometry(const HVolumeRenderImage& image, int32_t index);

  // The render image this view shows, none while it is gone.
  const HVolumeRenderImage* Image() const;

  std::array<HVolumeSectionArea*, 3> m_sections{};
  H3DRenderArea* m_3d = nullptr;
  int32_t m_selected = -1;
};
