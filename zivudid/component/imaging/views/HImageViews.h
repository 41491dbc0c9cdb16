#pragma once
// The image views of the imaging screen: one per shown image, holding the
// image's area and the decorations around it (parameter areas, axes, bars,
// marks). A view builds them while its image has something to show and
// takes them down when it has not; it follows its image through change
// interests that it registers while built and drops when it takes its parts
// down, so a rebuilt view never hears a change twice.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/Para/HMiti.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/component/imaging/views/HCineProgressGraph.h"
#include "zivudid/component/imaging/views/HComboColorBar.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HSTCGraph.h"
#include "zivudid/component/imaging/views/HScanViewFinder.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/imaging/views/HViewLayoutRecords.h"
#include "zivudid/framework/simulator/HRectView.h"
#include "src/kernel/HUiObjectIds.h"

// Changes of an image that the views follow (the image's id is the object).
enum HImageChange : int32_t {
  IMG_CHANGE_ACOUSTIC_POWER = 1955,
  IMG_CHANGE_MI_TI = HMiti::kChangeId,
  IMG_CHANGE_OPTIMIZE = 2030,
  IMG_CHANGE_CINE_CURSOR = 2247,
  IMG_CHANGE_CURRENT = 2315,
  IMG_CHANGE_SHOWN = 2316,
  IMG_CHANGE_SYNC_RESET = 2451,
};

// Child notifications inside a view.
constexpr int32_t VIEW_NOTIFY_CLOSING = 4121;
// Told to a view's parent: the current image's acoustic power as text
// (data: the NUL-terminated text, as "100%") and its probe's model name
// (data: the NUL-terminated name, at most 16 characters).
constexpr int32_t VIEW_NOTIFY_ACOUSTIC_POWER = 4087;
constexpr int32_t VIEW_NOTIFY_PROBE_NAME = 4088;
// Told to a view's parent: the current image's safety indices (data: an
// HMitiRecord, the four values and their text).
constexpr int32_t VIEW_NOTIFY_MITI = 4089;
// Asked of a time-line or anatomical M view's parent: non-zero when the
// parent looks after the optimisation key itself.
constexpr int32_t VIEW_NOTIFY_OPTIMIZE_KEY = 4096;

// The group over the image rectangle; marks drawn on the image are its
// children and ask it (4012) which image they lie on.
class HImageArea : public HChangeInterestedGraphGroup {
 public:
  HImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy);
  const char* GetClassName() const override { return "HImageArea"; }
  void OnChildNotify(HChildMessage& record) override;
  // Redraws what the mode draws over the image (the graph object's own
  // Refresh repaints and stays as it is).
  virtual void RefreshOverlay() = 0;
  const HViewImgQuery* GetProxy() const { return m_proxy; }
  int32_t GetImgId() const { return m_imageId; }

 private:
  const HViewImgQuery* m_proxy;
  int32_t m_imageId;
};

class HImageParameterItem;

// A parameter area beside the image, made from a description and docked
// into the parameter column; placed where the column puts it. It shows its
// caption and the separators between split rows; its rows come with it.
class HParaArea : public HChangeInterestedDockGraphGroup {
 public:
  HParaArea(HObject* parent, int32_t id, const HItemSpecRecord& spec, HDockGraphGroup* dock);
  const char* GetClassName() const override { return "HParaArea"; }
  // Shows the image's present values.
  virtual void RefreshValues() = 0;
  const HItemSpecRecord& GetSpec() const { return m_spec; }
  HColorChangableWidget* GetCaption() const { return m_caption; }
  // A transparent row lets the pointer through to what lies beneath; a row
  // never set is transparent.
  bool IsPointerTransparent(const HObject* item) const;

 protected:
  // A transparent row ends its adjusting first.
  void SetPointerTransparent(HImageParameterItem* row, bool transparent);
  // The adjustable rows take the pointer only while the image is live.
  void ApplyLiveAccess(std::initializer_list<HImageParameterItem*> rows, bool live);

 private:
  HItemSpecRecord m_spec;
  HColorChangableWidget* m_caption = nullptr;
  std::map<const HObject*, bool> m_transparent;
};

class HImageView : public HChangeInterestedGraphGroup {
 public:
  HImageView(HObject* parent, int32_t id, int32_t imageId);
  ~HImageView() override;
  const char* GetClassName() const override { return "HImageView"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  virtual void DockDecorations(HDockGraphGroup* dock) = 0;
  virtual HImageArea* CreateImageArea() = 0;
  virtual void CreateDecorations() = 0;
  virtual void RefreshDecorations() = 0;
  virtual void DestroyDecorations() = 0;
  virtual const HViewLayoutHead& GetViewLayout() const = 0;

  // Builds or takes down the area and decorations by whether the image has
  // anything to show, then refreshes what stands.
  void Update();
  void AddInterestPairs(const int32_t* mailIds, int32_t count, int32_t objectId);
  // The one-key optimisation's function item lights while the current
  // image's optimisation is on (B: the tissue equalisation; PW: the
  // spectrum's optimisation parameter) and goes dark otherwise, unless the
  // parent looks after it.
  static constexpr int32_t kOptimizeFunction = IMG_FUNC_OPTIMIZE;
  static constexpr int32_t kPwOptimiseParameter = PW_OPTIMISE_PARAMETER_ID, kPwOptimiseMail = PW_OPTIMISE_MAIL;
  void UpdateOptimizeKey();
  bool PwOptimising();
  // Tell the parent the image's acoustic power, probe name and safety
  // indices, for the kinds that show them and only while the image is
  // current.
  void ReportAcousticPower();
  void ReportProbeName();
  void ReportMiTi();
  // The player whose review the view's progress graph shows: its image's own.
  virtual const HViewCinePlayer* GetShownCinePlayer() const;

  int32_t GetImgId() const { return m_imageId; }
  const HViewImgQuery* GetProxy() const { return m_proxy; }
  HImageArea* GetImageArea() const { return m_area; }
  HCineProgressGraph* GetCineProgress() const { return m_cineProgress; }
  bool IsBuilt() const { return m_built; }

 private:
  void BuildArea();
  // The image is current and of a kind whose values the layer shows.
  bool ReportsToLayer() const;
  // The review cursor of the image's player came on (param set) or went off.
  void OnCineCursor(const HMessage& record);
  void ShowCineProgress(bool on);
  void DeleteCineProgress();
  void TearDown();
  void RegisterInterests();
  void UnregisterInterests();

  int32_t m_imageId;
  const HViewImgQuery* m_proxy;
  HImageArea* m_area = nullptr;
  HCineProgressGraph* m_cineProgress = nullptr;
  bool m_closing = false;
  bool m_built = false;
  bool m_interestsRegistered = false;
  struct Interest {
    int32_t mailId;
    int32_t objectId;
  };
  std::vector<Interest> m_interests;
};

// The view kinds, each built from its kind's layout record. So far each
// docks the parameter areas its record describes, and the kinds with a
// colour legend show it; axes and marks come with their views.
template <class Layout>
class HLayoutImageView : public HImageView {
 public:
  HLayoutImageView(HObject* parent, int32_t id, const Layout& layout, int32_t imageId)
      : HImageView(parent, id, imageId), m_layout(layout) {}
  const char* GetClassName() const override;
  void DockDecorations(HDockGraphGroup* dock) override;
  HImageArea* CreateImageArea() override;
  void CreateDecorations() override;
  void RefreshDecorations() override;
  void DestroyDecorations() override;
  const HViewLayoutHead& GetViewLayout() const override { return m_layout; }
  const Layout& GetLayout() const { return m_layout; }
  HComboColorBar* GetColorLegend() const { return m_legend; }

 protected:
  Layout& MutableLayout() { return m_layout; }

 private:
  Layout m_layout;
  HComboColorBar* m_legend = nullptr;
};

class HBCImgQueryProxy;
class HSinglePtn;
class HCinePlayer;
class HTouchScreenResApplicant;
class HBImageAxis;
class HBParaArea;
class HBSpallAxis;
class HColorParaArea;
class HMarkParaAreaShowing;
class HVolumePreviewParaArea;
class HZoomParaArea;
class HCoordiConvert;
class HPicture;
class HFocusMark;
class HSTCGraph;
struct HScanGeometry;

// The view of a B or colour image: around the image its depth and spall
// axes, its colour bar and the B parameter area; for its parts the
// converters between screen and scan of the B scan, the colour box and the
// Doppler line, kept in step with every change that moves them.
class HBImageView : public HLayoutImageView<HBImageViewLayout> {
 public:
  // The converters, in the order the view keeps them.
  enum Converter : int32_t { CONV_B = 0, CONV_COLOR, CONV_M_LINE, CONV_DOPPLER_LINE, CONV_CW_LINE, CONV_COUNT };
  // Changes the spall axis follows from the measurement package.
  static constexpr int32_t kSpallToggleMail = 2279;
  static constexpr int32_t kSpallFirstTickMail = 2280;
  // Objects the view asks and tells while the image is touched.
  static constexpr int32_t kDispModeContextId = DISP_MODE_CONTEXT_ID;
  static constexpr int32_t kDisplayCodeMail = DISP_MODE_MAIL_CODE;
  static constexpr int32_t kSoftKeyBarId = SOFTKEY_BAR_ID;
  static constexpr int32_t kSoftKeyBarMail = 25281;
  static constexpr int32_t kColorFinderId = COLOR_BOX_FINDER_ID;
  static constexpr int32_t kAMMarkControlId = AM_MARK_CONTROL_ID;
  static constexpr int32_t kDragMail = 2469;
  static constexpr int32_t kMarkMoveFunction = IMG_FUNC_MARK_MOVE;
  static constexpr int32_t kTouchableMail = IMG_VIEW_MAIL_TOUCHABLE;
  static constexpr int32_t kFooterNotify = 4086;
  // The moves of a drag that are passed on: one per 100 ms, every one while
  // a mark is dragged.
  static constexpr int64_t kMoveIntervalMs = 100;
  // The two B images of the two-B display.
  static constexpr int32_t kFirstBImageId = HBackendControllers::kFirstBImageId;
  static constexpr int32_t kSecondBImageId = HBackendControllers::kSecondBImageId;

  HBImageView(HObject* parent, int32_t id, const HBImageViewLayout& layout, int32_t imageId);
  ~HBImageView() override;
  const char* GetClassName() const override { return "HBImageView"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void DockDecorations(HDockGraphGroup* dock) override;
  // The B image's area with its overlays (scan regions, finders, icons).
  HImageArea* CreateImageArea() override;
  void CreateDecorations() override;
  void RefreshDecorations() override;
  void DestroyDecorations() override;
  const HViewCinePlayer* GetShownCinePlayer() const override;
  // A mouse click on the view closes what the soft-key bar has open.
  intptr_t HandleMailA(HMessage& record, uint8_t phase) override;
  // Touch: a press inside the image takes the touch screen, moves drag the
  // colour box or a mark line, the release gives the screen back.
  intptr_t HandleMailB(HMessage& record, uint8_t phase) override;
  // While the view holds the touch, its moves are the view's alone.
  intptr_t RouteMailB(HMessage& record) override;

  // Whether a press at the point starts a drag on this image.
  bool HitTouchPoint(int32_t x, int32_t y);
  // The point lies on the image (edges included).
  bool IsOnImage(int32_t x, int32_t y) const;
  void DragTouch(int32_t x, int32_t y);
  // Of the two B images, the one whose player has stored more frames (the
  // second on a tie); none when neither has a player.
  static const HCinePlayer* PickBImage();
  // The moves clock begins again at the next move (program start).
  static void RestartMoveClock();

  const HBCImgQueryProxy* GetBProxy() const { return m_bProxy; }
  HCoordiConvert* GetConverter(Converter which) const;
  HBImageAxis* GetDepthAxis() const { return m_depthAxis; }
  HBSpallAxis* GetSpallAxis() const { return m_spallAxis; }
  HBParaArea* GetBParaArea() const { return m_bParaArea; }
  HColorParaArea* GetColorParaArea() const { return m_colorParaArea; }
  HZoomParaArea* GetZoomParaArea() const { return m_zoomParaArea; }
  HMarkParaAreaShowing* GetMarkParaShowing() const { return m_markParaShowing; }
  HImageParameterItem* GetAngleItem() const { return m_angleItem; }
  HVolumePreviewParaArea* GetVolumePreviewParaArea() const { return m_volumePreview; }
  HFocusMark* GetFocusMark() const { return m_focusMark; }
  HSTCGraph* GetTgcGraph() const { return m_tgcGraph; }
  bool IsTouchHeld() const { return m_held; }
  int32_t GetDisplayCode() const { return m_displayCode; }

 private:
  // The parameter areas where the view's rule wants them: created (and
  // refreshed) when missing, refreshed when asked, deleted when unwanted.
  void EnsureParaAreas(bool refresh);
  bool WantsParaArea(const HItemSpecRecord& spec, int32_t selector) const;
  void OnFooterNotice(intptr_t data);
  void OnImageSetChanged(HMessage& record);
  // The current mark's area and the angle row, while the layout asks for
  // them.
  void EnsureMarkParaShowing();
  // The volume preview's area comes and goes with the preview.
  void ShowVolumePreview(bool on);
  void RegisterBInterests();
  void RefillGeometry(Converter which);
  // The steer, in degrees, the Doppler line is drawn with.
  int32_t PwSteerDeg() const;
  void RefreshGeometries(int32_t mailId);
  void RefreshAxes();
  void CreateTgcGraph(intptr_t data);

  const HBCImgQueryProxy* m_bProxy = nullptr;
  std::unique_ptr<HScanGeometry> m_geometries[CONV_COUNT];
  std::unique_ptr<HCoordiConvert> m_converters[CONV_COUNT];
  HBImageAxis* m_depthAxis = nullptr;
  HBSpallAxis* m_spallAxis = nullptr;
  HBParaArea* m_bParaArea = nullptr;
  HColorParaArea* m_colorParaArea = nullptr;
  HZoomParaArea* m_zoomParaArea = nullptr;
  HMarkParaAreaShowing* m_markParaShowing = nullptr;
  HImageParameterItem* m_angleItem = nullptr;
  HVolumePreviewParaArea* m_volumePreview = nullptr;
  HFocusMark* m_focusMark = nullptr;
  HSTCGraph* m_tgcGraph = nullptr;
  HTgcLevelsSeen m_tgcSeen;
  HDockGraphGroup* m_paramDock = nullptr;
  bool m_spallShown = false;
  // Touch state: the display code last read, the press taken, a mark line
  // dragged, the last point passed on and the image's rectangle at
  // construction (edges inclusive).
  int32_t m_displayCode = 4353;
  bool m_held = false;
  bool m_markDrag = false;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  HRect m_touchRect;
  HTouchScreenResApplicant* m_touchApplicant = nullptr;
};

// The class of view a layout record makes.
template <class Layout>
struct HViewOf {
  using type = HLayoutImageView<Layout>;
};
template <>
struct HViewOf<HBImageViewLayout> {
  using type = HBImageView;
};
// The time-line views (HTimeLineViews.h).
class HMImageView;
class HPwImageView;
class HCwImageView;
template <>
struct HViewOf<HMImageViewLayout> {
  using type = HMImageView;
};
template <>
struct HViewOf<HPwImageViewLayout> {
  using type = HPwImageView;
};
template <>
struct HViewOf<HCwImageViewLayout> {
  using type = HCwImageView;
};
class HAMImageView;
template <>
struct HViewOf<HAMImageViewLayout> {
  using type = HAMImageView;
};
using HEcgImageView = HLayoutImageView<HEcgImageViewLayout>;
// The rendered volume's view keeps the render image's areas, which live
// with the volume screens above the views: they install what makes it.
// None installed, the view shows only its parameter area and colour bar.
using HVolumeRenderViewMaker = HImageView* (*)(HObject* parent, int32_t id, const HVolumeRenderImageViewLayout& layout,
                                                int32_t imageId);
void SetVolumeRenderViewMaker(HVolumeRenderViewMaker maker);
class HPansweepImageView;
template <>
struct HViewOf<HPansweepImageViewLayout> {
  using type = HPansweepImageView;
};

// Makes a view of that kind under the parent, unless its layout is not
// visible; docks its parameter areas into dock when docking is asked for.
template <class Layout>
void CreateImageView(HObject* parent, int32_t id, const Layout& layout, int32_t imageId, HDockGraphGroup* dock,
                     bool docked);

// The two zoom navigation views that every display format has; what they
// show comes with the zoom controls.
constexpr int32_t POST_ZOOM_VIEW_ID = 3852;
constexpr int32_t SCAN_ZOOM_VIEW_ID = 3853;

// The display zoom's navigation view over the thumbnail's place: corner
// brackets around the thumbnail and the finder of the part of the whole
// picture the zoomed display shows, while the current B picture is zoomed.
// The finder's rectangle is published whole, for whoever cuts the zoomed
// part out of the whole picture.
// The touch screen's handle over the navigation thumbnail: a drag on it
// pans the zoomed picture, the finger's travel four times over (a pointer
// drag six times), as the trackball's pan does. A finger that moves two
// pixels or less each way has not moved; its travel counts at the next
// move that passes.
class HZoomImageViewRect : public HRectView {
 public:
  static constexpr int32_t kMouseGain = 6, kTouchGain = 4, kTouchStill = 2;
  HZoomImageViewRect(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HZoomImageViewRect"; }
  void Paint(HPainter& painter) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnMouseMove(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  bool IsTouchDragging() const { return m_touchDrag; }

 private:
  // One pan of the current B image, in a change batch of its own.
  static void Pan(int32_t dx, int32_t dy);

  bool m_touchDrag = false;
  bool m_mouseDrag = false;
  int32_t m_lastX = 0, m_lastY = 0;
};

// The touch screen's picture buttons live in a library above the views:
// it installs what makes one (a 40 x 40 button at x, y of parent, showing
// the named picture, its clicks the parent's WN_CLICK child mails). None
// installed, the zoom view has no buttons.
using HZoomNaviButtonMaker = HWidget* (*)(HObject* parent, int32_t id, int32_t x, int32_t y, const char* picture);
void SetZoomNaviButtonMaker(HZoomNaviButtonMaker maker);

class HPostZoomImageView : public HChangeInterestedGraphGroup {
 public:
  // The touch buttons: leave zoom, zoom in, zoom out.
  static constexpr int32_t kExitButton = 0x8000, kZoomInButton = 0x8001, kZoomOutButton = 0x8002;
  static constexpr int32_t kButtonSize = 40;
  // The brackets stand this far outside the thumbnail; the view reaches
  // further still, for the touch buttons.
  static constexpr int32_t kBracketOffset = 15, kViewMargin = 55;
  struct FinderRect {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FinderRect&) const = default;
  };
  explicit HPostZoomImageView(HObject* parent);
  ~HPostZoomImageView() override;
  const char* GetClassName() const override { return "HPostZoomImageView"; }
  // A zoom, pan or other geometry change of a B image: shown with the
  // finder while the current B is zoomed, hidden otherwise.
  void OnMail(HMessage& record) override;
  void Update();
  // The thumbnail's rectangle on the screen.
  static HRect Thumbnail();
  // The finder of a zoom window (the whole picture's units, left, top,
  // right, bottom) on a thumbnail: the thumbnail shows the picture's
  // middle at its height, and a corner beyond it stands on its edge (one
  // pixel inside at the left and top).
  static FinderRect FinderOf(const int32_t window[4], const HRect& thumbnail, bool clamp);
  static FinderRect PublishedFinder();
  HSinglePtn* GetFrame() const { return m_frame; }
  HSinglePtn* GetFinder() const { return m_finder; }
  // With the touch screen, the handle over the thumbnail; else none.
  HZoomImageViewRect* GetNavigationRect() const { return m_navigationRect; }
  // With the touch screen, its buttons (by id); else none.
  HWidget* GetButton(int32_t id) const;
  // A button's click: leave the zoom, or a zoom step, each in a change
  // batch of its own.
  void OnChildMail(HChildMessage& record) override;
  bool IsZoomShown() const { return m_shown; }

 private:
  // Over the thumbnail, reaching past it above and below for the brackets.
  void PlaceOverThumbnail();
  // The frame's layer, and with the touch screen the handle over the
  // thumbnail; made once.
  void CreateNavigationControls();
  void DrawFrame();
  // The part of the picture the current B image's zoomed view shows;
  // false when there is no zoom window or it holds the whole picture.
  static bool CurrentZoomWindow(int32_t window[4]);
  void DrawFinder(const int32_t window[4]);

  HSinglePtn* m_frame = nullptr;
  HSinglePtn* m_finder = nullptr;
  HZoomImageViewRect* m_navigationRect = nullptr;
  std::array<HWidget*, 3> m_buttons{};
  bool m_shown = false;
};

// While the current B image scans its zoom box alone, a rounded frame
// stands around the thumbnail's place, and in it the whole field in small
// with the zoom box's outline, which follows the box as the trackball moves
// it; the display zoom's view stays away.
class HScanZoomImageView : public HChangeInterestedGraphGroup {
 public:
  static constexpr int32_t kCornerRadius = 15;
  static constexpr uint32_t kFrameColour = 0x373737;
  // The outline of the whole field on the thumbnail.
  static constexpr uint32_t kFieldColour = 0x808080;
  explicit HScanZoomImageView(HObject* parent);
  ~HScanZoomImageView() override;
  const char* GetClassName() const override { return "HScanZoomImageView"; }
  void OnMail(HMessage& record) override;
  // Shown, the frame, the field and the box are made anew; hidden, they go.
  void SetShown(bool on);
  bool IsZoomShown() const { return m_shown; }
  HSinglePtn* GetFrame() const { return m_frame; }
  HSinglePtn* GetField() const { return m_field; }
  HZoomNaviBoxFinder* GetBoxFinder() const { return m_finder; }
  // Whether the current B image is in scan zoom.
  static bool CurrentIsScanZoom();
  // The picture kept from the last frame of the whole field, in small.
  HPicture* GetKeptPicture() const { return m_picture; }
  const std::vector<uint32_t>& GetKeptPixels() const { return m_thumbPixels; }

 private:
  void DrawRoundedFrame();
  // The whole field's geometry at the thumbnail, its outline and the box's.
  void RebuildNavigation();
  void DropNavigation();
  // The current B image's picture as the screen's imaging layers show it,
  // with the geometry it was drawn with.
  void KeepWholeField();
  // The kept picture at the thumbnail: each of its points takes the kept
  // pixel of the same place in the scan; outside the field, black.
  void DrawKeptField();

  HSinglePtn* m_frame = nullptr;
  HSinglePtn* m_field = nullptr;
  HPicture* m_picture = nullptr;
  HZoomNaviBoxFinder* m_finder = nullptr;
  std::unique_ptr<HScanGeometry> m_geometry;
  std::unique_ptr<HCoordiConvert> m_convert;
  // The kept picture: its screen rectangle, pixels and geometry there.
  HRect m_keptRect;
  std::vector<uint32_t> m_keptPixels;
  std::unique_ptr<HScanGeometry> m_keptGeometry;
  std::unique_ptr<HCoordiConvert> m_keptConvert;
  std::vector<uint32_t> m_thumbPixels, m_picturePixels;
  bool m_shown = false;
};
