#pragma once
// The outline of a box over a B/colour image (colour box, zoom box, ...),
// drawn in a transparent point layer over its owner in the style of the
// region-of-interest finder's state: solid near-white while the finder is
// not on this image, dashed while it moves or sizes the box (with handles
// at the corners while sizing), solid in the moving colour once placed.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeInterested.h"
#include "zivudid/component/imaging/views/HScanRegions.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

// Asked of a finder with the image's id: 0 when it is not on that image,
// else the mode of its current factor; it posts a change when that changes.
constexpr int32_t FINDER_STATE_QUERY = 25065;
constexpr int32_t FINDER_CHANGE_STATE = 2328;
constexpr uint32_t FINDER_IDLE_COLOR = 0xFFFFF7;
// The finding of the volume's capture box, and the changes its trackball
// binding publishes when it takes the trackball for the box and gives it up.
constexpr int32_t VOLUME_BOX_FINDING_ID = 3538;
constexpr int32_t CH_VOLUME_BOX_ON = 2180;
constexpr int32_t CH_VOLUME_BOX_OFF = 2158;

// The colours of a box's outline: while its finder does not hold the
// trackball for this image, while it drags the box, while it sizes it.
struct HFinderColours {
  uint32_t inactive, dragging, sizing;
};
// A finder box's outline in the finder's style: 0 solid in the inactive
// colour, 1 dashed in the dragging colour, 2 dashed in the sizing colour
// with a 5 x 5 handle on each corner, 4 solid in the sizing colour; 3 (and
// any other) draws nothing. The pattern takes the style's colour.
void DrawFinderOutline(HBitPattern& pattern, HScanRegion& region, const HRangeCorners& corners, int32_t style,
                       const HFinderColours& colours);

// The drawing side of a region-of-interest finder: a point layer over the
// whole of a graph object that shows the finder's box in the style the
// finder answers for the user value (the image the layer is about), drawn
// again at each change the finder announces. A subclass gives the box's
// rectangle on the screen, and may draw its box its own way.
class HImageViewFinderBase : public HObject {
 public:
  HImageViewFinderBase(HObject* parent, int32_t id, HGraphObject* graph, intptr_t userValue, int32_t finderId,
                       const HFinderColours& colours);
  ~HImageViewFinderBase() override;
  const char* GetClassName() const override { return "HImageViewFinderBase"; }
  void OnMail(HMessage& record) override;
  // The rectangle's outline (top left, top right, bottom left, bottom
  // right) as DrawFinderOutline draws it.
  virtual void Redraw();
  HSinglePtn* GetPattern() const { return m_pattern; }

 protected:
  virtual HRect GetBoxRect() const = 0;
  // What the finder answers for the user value: 0 while it does not hold
  // the trackball for it, else its current factor's style.
  int32_t FinderStyle();
  const HFinderColours& Colours() const { return m_colours; }

 private:
  HSinglePtn* m_pattern;
  intptr_t m_userValue;
  int32_t m_finderId;
  HFinderColours m_colours;
};

// Draws the outline of range over the pattern; returns whether it drew
// (a scan shape it has no region for, or a state that draws nothing, does
// not). The pattern is cleared first unless the shape is unknown.
bool DrawScanBox(HBitPattern& pattern, HCoordiConvert* convert, const HScanRange& range,
                 const HMarkImgQuery* proxy, int32_t finderState);

template <class Range, class Proxy = HMarkImgQuery>
class HScanViewFinder : public HChangeInterestedObject {
 public:
  // Extra drawing after the outline.
  class HDecorate {
   public:
    virtual ~HDecorate() = default;
    virtual void Decorate(HBitPattern& pattern, const Range& range, HCoordiConvert* convert, const Proxy* proxy) = 0;
  };

  HScanViewFinder(HObject* parent, int32_t id, HGraphObject* owner, const Proxy* proxy, HCoordiConvert* convert,
                  int32_t finderId, HDecorate* decorate = nullptr)
      : HChangeInterestedObject(parent, id),
        m_convert(convert),
        m_range(proxy),
        m_proxy(proxy),
        m_finderId(finderId),
        m_decorate(decorate) {
    const HRect& r = owner->GetRect();
    m_pattern = new HSinglePtn(owner, -1, 0, 0, r.Width(), r.Height());
    m_pattern->SetColor(static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")));
    // The box spans the picture: a finger on the picture is the view's,
    // which hands its drag to the finder.
    m_pattern->SetMouseTransparent(true);
    m_pattern->Show();
    m_state = AskState();
    AddInterest(FINDER_CHANGE_STATE, m_finderId);
  }
  ~HScanViewFinder() override { delete m_pattern; }
  const char* GetClassName() const override { return "HScanViewFinder"; }

  void Update() {
    if (DrawScanBox(*m_pattern, m_convert, m_range, m_proxy, AskState()) && m_decorate)
      m_decorate->Decorate(*m_pattern, m_range, m_convert, m_proxy);
  }

  void OnMail(HMessage& record) override {
    if (record.mailId != FINDER_CHANGE_STATE) {
      HChangeInterestedObject::OnMail(record);
      return;
    }
    const int32_t state = AskState();
    if (state == m_state) return;
    m_state = state;
    Update();
    if (state == 0) m_pattern->DetachIfAttached();
  }

  HSinglePtn* GetPattern() const { return m_pattern; }
  int32_t GetFinderState() const { return m_state; }

 private:
  int32_t AskState() {
    return static_cast<int32_t>(SendMail(m_finderId, FINDER_STATE_QUERY, 0, m_proxy ? m_proxy->GetImgId() : 0));
  }

  HCoordiConvert* m_convert;
  Range m_range;
  const Proxy* m_proxy;
  HSinglePtn* m_pattern = nullptr;
  int32_t m_finderId;
  int32_t m_state = 0;
  HDecorate* m_decorate;
};

using HColorBoxFinder = HScanViewFinder<HCScanRange>;
using HZoomBoxFinder = HScanViewFinder<HZoomScanRange>;
using HVolumeBoxFinder = HScanViewFinder<H3dCaptureWindow>;
using HZoomNaviBoxFinder = HScanViewFinder<HZoomNaviScanRange>;
