#pragma once
// The VOI drawn on the section images of the rendered volume while the user
// adjusts it: on each section shown, the VOI's rectangle in that section, in
// the style of the VOI finding's state (solid; dashed while moving; with a
// handle on each corner while sizing; not drawn while the 3D view turns),
// its curved side, where the scene names one, in its own colour; on the 3D
// view, brackets at the corners of the VOI's box as the view shows it and
// two dots. The render image keeps these areas while adjusting lasts.
// Each view of the render view has an area that carries its corner
// indicator; a section's also the other sections' cut lines and the
// centre dot where they cross. Application thread only.
#include <array>
#include <cstdint>
#include <functional>

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeViewFinds.h"
#include "zivudid/component/imaging/views/HScanViewFinder.h"
#include "zivudid/framework/simulator/HGraphObject.h"

class HCircleDot;
class HColorChangableWidget;
class HVolumeImageAxis;
class HCorner;
class HQuadrateDot;
class HSinglePtn;
class HVolumeRenderImgQueryProxy;
struct HVolumeScene;

// A rectangle of an image on the screen.
class HImageWindow {
 public:
  virtual ~HImageWindow() = default;
  virtual HRect GetRect() const = 0;
};

class HVoiViewFinder : public HImageViewFinderBase {
 public:
  static constexpr int32_t kFindingId = VolumeFindMail::kVoiFindingId, kFindingStateMail = FINDER_STATE_QUERY,
                           kFindingChanged = FINDER_CHANGE_STATE;
  static constexpr uint32_t kFrameColour = 0xFFFFF7, kCurveColour = 0x00FF00;
  enum State : int32_t { kInactive = 0, kMoving = 1, kSizing = 2, kRotating = 3, kBending = 4 };

  // The VOI's rectangle of a section in the section image, moved by the
  // graph object's top-left corner.
  class HVoiViewFinderWindow : public HImageWindow {
   public:
    HVoiViewFinderWindow(const HVolumeRenderImgQueryProxy* proxy, int32_t section, const HGraphObject* graph)
        : m_proxy(proxy), m_section(section), m_graph(graph) {}
    HRect GetRect() const override;
    const HVolumeRenderImgQueryProxy* Proxy() const { return m_proxy; }
    int32_t Section() const { return m_section; }
    const HGraphObject* Graph() const { return m_graph; }

   private:
    const HVolumeRenderImgQueryProxy* m_proxy;
    int32_t m_section;
    const HGraphObject* m_graph;
  };

  // colours: the state colours (inactive and bending, moving, sizing).
  HVoiViewFinder(HObject* parent, int32_t id, int32_t section, HGraphObject* graph,
                 const HVolumeRenderImgQueryProxy* proxy, int32_t identity, int32_t findingId,
                 const std::array<uint32_t, 3>& colours);
  ~HVoiViewFinder() override;
  const char* GetClassName() const override { return "HVoiViewFinder"; }
  // The straight sides and the curved one; a finder turning the 3D view
  // draws nothing.
  void Redraw() override;
  const HVoiViewFinderWindow& Window() const { return m_window; }
  HSinglePtn* FramePattern() const { return GetPattern(); }
  HSinglePtn* CurvePattern() const { return m_curve; }

 protected:
  HRect GetBoxRect() const override { return m_window.GetRect(); }

 private:
  // The curved side from a to b into the curve pattern, through the
  // control pixel the proxy gives; gradually dashed about it when dashed.
  void DrawCurvedSide(int32_t side, HPoint a, HPoint b, bool dashed);
  HVoiViewFinderWindow m_window;
  HSinglePtn* m_curve;
};

// One view's area of the render view, at its render rectangle, with its
// corner indicator: filled in the active colour while the area is the
// selected view, dark otherwise. The render image keeps the areas while it
// renders.
class HVolumeRenderArea : public HGraphGroup {
 public:
  static constexpr uint32_t kActiveColour = 0x73A2BF, kInactiveColour = 0x292929, kLetterColour = 0xFFFFFF;
  static constexpr int32_t kIndicatorSize = 20, kCornerBoxSize = 24;
  HVolumeRenderArea(HObject* parent, int32_t index, const HVolumeRenderImgQueryProxy* proxy, int32_t x, int32_t y,
                    int32_t width, int32_t height);
  ~HVolumeRenderArea() override;
  // The 24-pixel box of the indicator in an area of the layout (0 single, 1
  // dual, 2 quad), in the area's own pixels: in the corner nearest the
  // middle of the image area, bottom right in single; at the origin for an
  // unknown layout.
  static HRect CornerBox(int32_t layout, int32_t index, int32_t width, int32_t height);
  // Whether the area stands in the image area's left column.
  static bool IsLeftColumn(int32_t layout, int32_t index);
  int32_t Index() const { return m_index; }
  void SetIndicatorRect(const HRect& box);
  // The selected area carries the distance scale (made on activation,
  // dropped on deactivation); activating again refreshes it.
  void Activate();
  void Deactivate();
  bool IsActivated() const { return m_active; }
  HColorChangableWidget* Indicator() const { return m_indicator; }
  HVolumeImageAxis* Axis() const { return m_axis; }
  // The scale drawn again when the volume's size on the screen changed
  // since (a volume the engine took after the area was made).
  void RefreshStaleAxis();
  // What moved with the view: its crossing, its VOI, its settings.
  virtual void OnAreaChanged() {}
  // A press or a touch on the area asks the render view find to make its
  // view the one worked on, in one change batch.
  void OnLButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  // The whole rectangle is the area's, not only what it draws itself.
  bool HitTest(const HMessage& mail) override;

 protected:
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  const HVolumeRenderImgQueryProxy* m_proxy;

 private:
  void SelectThisView();
  int32_t m_index;
  bool m_active = false;
  HColorChangableWidget* m_indicator;
  HVolumeImageAxis* m_axis = nullptr;
};

// A section image's area (section 1 to 3): where the other two sections cut
// it (two lines in those sections' colours, solid or only their end pieces
// by the slice mark style, with arrows on the side each plane is viewed
// from) while the slice marks are shown, the centre dot at their crossing,
// and, while its view's find adjusts the VOI, the section's VOI finder with
// its two handle dots. The area follows its view's find: it asks the
// render view find for it when made and each time the finds are rebuilt,
// and hears when the VOI's find comes and goes and when the find itself
// goes.
class HVolumeSectionArea : public HVolumeRenderArea {
 public:
  static constexpr uint32_t kVoiColour = 0x73A2BF, kHandleColour = 0x67FF09;
  static constexpr int32_t kSquareSize = 7, kCircleSize = 10, kCentreSize = 3;
  static constexpr int32_t kArrowLong = 14, kArrowShort = 8;
  // The section's own colour (section 1 to 3; 0 otherwise).
  static uint32_t SectionColour(int32_t section);
  // The colours of the horizontal and the vertical cut line of a section.
  static uint32_t LineColour(int32_t section, bool vertical);
  HVolumeSectionArea(HObject* parent, int32_t section, const HVolumeRenderImgQueryProxy* proxy, int32_t x, int32_t y,
                     int32_t width, int32_t height);
  ~HVolumeSectionArea() override;
  const char* GetClassName() const override { return "HVolumeSectionArea"; }
  void OnMail(HMessage& record) override;
  // The finder, then the lines.
  void OnAreaChanged() override;
  // While the bound find has a VOI find, the finder made when absent and
  // drawn again; otherwise the finder gone. Then the handle dots.
  void UpdateVoiFinder();
  // The find of this section's view, asked of the render view find; the
  // one held is let go first when another (or none) comes.
  void BindViewFind();
  void UnbindViewFind();
  HRefPlaneViewFind* BoundViewFind() const { return m_bound; }
  // The cut lines made or dropped by the slice marks' switch and laid out;
  // the centre dot to the crossing.
  void UpdateCutLines();
  // The crossing and the VOI drawn again where the view's scale (the zoom,
  // the fit, the engine's volume) has moved them since.
  void RefreshStaleMarks();
  HVoiViewFinder* VoiFinder() const { return m_finder; }
  int32_t Section() const { return Index(); }
  // Cleared when the area goes, whoever deletes it.
  void SetOwnerSlot(HVolumeSectionArea** slot) { m_slot = slot; }
  // The horizontal (0) and vertical (1) cut line and the arrow tabs (0 and
  // 1 on the horizontal line, 2 and 3 on the vertical one); null while the
  // slice marks are off.
  HSinglePtn* CutLine(int32_t i) const { return i == 0 || i == 1 ? m_lines[static_cast<size_t>(i)] : nullptr; }
  HSinglePtn* ArrowTab(int32_t i) const { return i >= 0 && i < 4 ? m_arrows[static_cast<size_t>(i)] : nullptr; }
  HQuadrateDot* CentreDot() const { return m_centre; }
  HQuadrateDot* SquareHandle() const { return m_square; }
  HCircleDot* CircleHandle() const { return m_circle; }

 private:
  void LayoutCutLines();
  void DropCutLines();
  void PlaceHandleDots();
  void OnVoiFindCreated();
  void OnVoiFindDropped();
  void Unsubscribe();
  HRefPlaneViewFind* m_bound = nullptr;
  HVoiViewFinder* m_finder = nullptr;
  std::array<HSinglePtn*, 2> m_lines{};
  std::array<HSinglePtn*, 4> m_arrows{};
  HQuadrateDot* m_centre;
  HQuadrateDot* m_square = nullptr;
  HCircleDot* m_circle = nullptr;
  HVolumeSectionArea** m_slot = nullptr;
  // Where the crossing and the VOI rectangle were last drawn.
  std::array<int32_t, 2> m_drawnCross{};
  std::array<int32_t, 4> m_drawnVoi{};
};

// The 3D view's area of the render view while the VOI is adjusted: the
// VOI's box as the view shows it, marked by four corner brackets, and a
// square and a round dot on the two sides the view rotation puts first.
class H3DRenderArea : public HVolumeRenderArea {
 public:
  static constexpr uint32_t kDotColour = 0x67FF09, kCornerColour = 0x73A2BF;
  static constexpr int32_t kSquareSize = 7, kCircleSize = 10, kCornerSize = 14;
  H3DRenderArea(HObject* parent, const HVolumeRenderImgQueryProxy* proxy, int32_t x, int32_t y, int32_t width,
                int32_t height);
  ~H3DRenderArea() override;
  const char* GetClassName() const override { return "H3DRenderArea"; }
  // The VOI's changes, its adjusting switch and the view's direction and
  // rotation, from the image's transmitter: the marks drawn again by the
  // refresh the view gives.
  void OnMail(HMessage& record) override;
  void SetMarksRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
  // The VOI (normalised, x, y, z pairs) of a volume of the sides (voxels)
  // in the scene's 3D view; the marks made when absent and moved.
  void UpdateVoiMarks(const HVolumeScene& scene, const std::array<int32_t, 3>& sides, const float (&voi)[6],
                      int32_t viewRotation);
  // The marks gone (the VOI is no longer adjusted).
  void DropVoiMarks();
  // The VOI's box in the area, (x0, y0, x1, y1), as last marked.
  const HRect& VoiBox() const { return m_box; }
  HQuadrateDot* SquareDot() const { return m_square; }
  HCircleDot* CircleDot() const { return m_circle; }
  HCorner* Corner(int32_t i) const { return i >= 0 && i < 4 ? m_corners[static_cast<size_t>(i)] : nullptr; }
  void SetOwnerSlot(H3DRenderArea** slot) { m_slot = slot; }

 private:
  HRect m_box;
  HQuadrateDot* m_square = nullptr;
  HCircleDot* m_circle = nullptr;
  std::array<HCorner*, 4> m_corners{};
  H3DRenderArea** m_slot = nullptr;
  std::function<void()> m_refresh;
};
