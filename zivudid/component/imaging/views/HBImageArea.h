#pragma once
// The area over a B/colour image and the overlays drawn on it: the valid
// icon, the mark line of the M, PW or CW cursor, the colour-box, zoom-box and
// volume capture box outlines and the transesophageal angle chart. It follows
// the imaging changes that move any of them and passes each to the overlays
// it concerns.
#include <cstdint>

#include "zivudid/component/imaging/views/HAnatomicMMarkLines.h"
#include "zivudid/component/imaging/views/HBTEEAngleChart.h"
#include "zivudid/component/imaging/views/HBValidIcon.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMarkLineShowing.h"
#include "zivudid/component/imaging/views/HPunctureChart.h"
#include "zivudid/component/imaging/views/HScanViewFinder.h"
#include "zivudid/component/imaging/views/HVolumeVoiEdge.h"

// Asked of the view by the area's parts: the converters (colour box, B) and
// the ids of the images whose marks the B image shows.
constexpr int32_t VIEW_NOTIFY_COLOR_CONVERT = 4022;
constexpr int32_t VIEW_NOTIFY_B_CONVERT = 4023;
constexpr int32_t VIEW_NOTIFY_M_IMAGE = 4116;
constexpr int32_t VIEW_NOTIFY_PW_IMAGE = 4117;
constexpr int32_t VIEW_NOTIFY_CW_IMAGE = 4118;

class HBImageArea : public HImageArea {
 public:
  HBImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy);
  ~HBImageArea() override;
  const char* GetClassName() const override { return "HBImageArea"; }
  void OnMail(HMessage& record) override;
  // After every layout: every overlay from the image's present state.
  void RefreshOverlay() override;

  void EnsureColorBoxFinder();
  void EnsureZoomBoxFinder();
  // The volume's capture box, while its finding is on this image.
  void EnsureVolumeBoxFinder();
  void UpdateTeeChart();
  // Draws the anatomical M lines while the anatomical M switch is on.
  void UpdateAmLines();
  // The biopsy guide lines while the image shows its guide.
  void UpdatePunctureChart();
  HPunctureChart* GetPunctureChart() const { return m_punctureChart; }

  HBValidIcon* GetValidIcon() const { return m_validIcon; }
  HBTEEAngleChart* GetTeeChart() const { return m_teeChart; }
  HColorBoxFinder* GetColorBoxFinder() const { return m_colorBoxFinder; }
  HZoomBoxFinder* GetZoomBoxFinder() const { return m_zoomBoxFinder; }
  HVolumeBoxFinder* GetVolumeBoxFinder() const { return m_volumeRoiFinder ? m_volumeRoiFinder->GetFinder() : nullptr; }
  // The VOI's corners inside the capture box (with the box only).
  const HVolumeVoiUpEdge* GetVoiEdge() const { return m_volumeRoiFinder ? &m_volumeRoiFinder->GetVoiEdge() : nullptr; }
  HMarkLineShowing* GetMarkLines() const { return m_markLines; }
  HAnatomicMMarkLineGroup* GetAmLines() const { return m_amLines; }
  HCoordiConvert* GetConverter() const { return m_convert; }

 private:
  void DeleteColorBoxFinder();
  void DeleteZoomBoxFinder();
  void DeleteVolumeBoxFinder();
  void EnsureAmLines();
  void UpdateFinders(bool colourBox, bool zoomBox);
  void MarkUpdate();
  void UpdateValidIcon();

  const HMarkImgQuery* m_proxy;
  HBValidIcon* m_validIcon = nullptr;
  HBTEEAngleChart* m_teeChart = nullptr;
  HColorBoxFinder* m_colorBoxFinder = nullptr;
  HZoomBoxFinder* m_zoomBoxFinder = nullptr;
  HVolumeRoiViewFinder* m_volumeRoiFinder = nullptr;
  HMarkLineShowing* m_markLines = nullptr;
  HAnatomicMMarkLineGroup* m_amLines = nullptr;
  HCoordiConvert* m_convert = nullptr;
  HPunctureChart* m_punctureChart = nullptr;
  int32_t m_mImageId = 0, m_pwImageId = 0, m_cwImageId = 0;
};
