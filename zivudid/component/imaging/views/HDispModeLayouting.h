#pragma once
// Display-format layouting: when the display format changes, the layouting
// of the new format fills the layout record of each view it shows, creates
// the views under their fixed object ids as children of the image layer, and
// stacks their parameter areas in the parameter column. A layouting lives
// from one format change to the next. Application thread only.
#include <cstdint>
#include <memory>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HDockGraphGroup;
class HGraphObject;

// Format codes with a layouting are 0 to 19 except 10.
constexpr int32_t DISP_FORMAT_CODE_LIMIT = 19;

// Fixed ids of the image views.
enum HImageViewId : int32_t {
  VIEW_ID_SINGLE_B = SINGLE_B_VIEW_ID,
  VIEW_ID_DUAL_B_LEFT = 3763,
  VIEW_ID_DUAL_B_RIGHT = 3764,
  VIEW_ID_QUAD_B_FIRST = 3765,
  VIEW_ID_MB_B = 3769,
  VIEW_ID_MB_B_SECOND = 3770,
  VIEW_ID_MB_M = 3771,
  VIEW_ID_MB_M_SECOND = 3772,
  VIEW_ID_SINGLE_M = 3773,
  VIEW_ID_SINGLE_PW = 3774,
  VIEW_ID_TRACE_B = 3775,
  VIEW_ID_TRACE = 3776,
  VIEW_ID_VOLUME = 3780,
  VIEW_ID_SINGLE_CW = 3818,
  VIEW_ID_PANSWEEP = 3833,
  VIEW_ID_ECG = 3841,
  VIEW_ID_ECG_LEFT = 3842,
  VIEW_ID_ECG_RIGHT = 3843,
  VIEW_ID_AMB_B = 3892,
  VIEW_ID_AMB_AM = 3893,
  VIEW_ID_SINGLE_AM = 3894,
};

class HDispModeLayouting {
 public:
  virtual ~HDispModeLayouting() = default;
  HDispModeLayouting(const HDispModeLayouting&) = delete;
  HDispModeLayouting& operator=(const HDispModeLayouting&) = delete;

  // Fills the records, makes the parameter column and the views under the
  // layer, and stacks the docked parameter areas in creation order.
  virtual void Layout(HGraphObject* layer);
  const HDispFormatInfo& GetInfo() const { return m_info; }
  explicit HDispModeLayouting(const HDispFormatInfo& info);

 protected:
  virtual void PrepareViewLayouts() = 0;
  virtual void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) = 0;
  HDockGraphGroup* CreateParamDock(HGraphObject* parent);
  int32_t Slot(int32_t i) const { return m_info.slots[i]; }

 private:
  HDispFormatInfo m_info;
  // The parameter column: x, y and width from the layout file, height 1
  // (the column sizes itself to what it holds).
  int16_t m_dockX;
  int16_t m_dockY;
  uint16_t m_dockWidth;
};

// The layouting of the record's format, or none for a code without one.
std::unique_ptr<HDispModeLayouting> CreateDispModeLayouting(const HDispFormatInfo& info);
// Whether the format shows a B image.
bool FormatHasBImage(int32_t code);
