#pragma once
// The measurement views: one transparent group over each image area, on
// which the calipers of that area live. A view knows its area (id,
// rectangle, kind of image) and the scales and display values the image
// side describes it with, answers the calipers' geometry questions from
// them, and drops its calipers whenever one of the values their geometry
// stands on changes. The layer keeps one view per area and a joint view
// over the two halves of a matching dual layout.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/presets/HMeasAreaList.h"
#include "zivudid/framework/simulator/HGraphObject.h"

class HMeasView;
class HSinglePtn;
class HWidget;

// The view kinds: grey B, M, colour B, spectrum, external image, volume,
// none.
enum HMeasViewKind : int32_t {
  MEAS_VIEW_GREY_B = 0,
  MEAS_VIEW_M = 1,
  MEAS_VIEW_COLOUR_B = 2,
  MEAS_VIEW_SPECTRUM = 3,
  MEAS_VIEW_EXTERNAL = 4,
  MEAS_VIEW_VOLUME = 5,
  MEAS_VIEW_NONE = 6,
};
// The kind of view an area needs; MEAS_VIEW_NONE for a type outside 0..4.
int32_t MeasViewKindOfArea(const HMeasAreaDesc& area);
// Whether a view of the kind can stay over the area.
bool MeasViewFitsArea(int32_t kind, const HMeasAreaDesc& area);
// Floats the views compare: equal strictly within 1e-6.
inline bool MeasScaleEqual(float a, float b) { return (a > b ? a - b : b - a) < 1e-6f; }

// Every live caliper of every view, oldest first.
std::vector<HRuler*>& MeasRulerList();

// The mails and queries the views take part in.
enum HMeasViewMail : int32_t {
  MEAS_VIEW_TOUCH_BUTTON_CHILD = 1381,
  MEAS_VIEW_NOTIFY_TOUCH_UP = 117,
  // Child notice of a view's ruler: the area id at the point in the data.
  MEAS_LAYER_NOTIFY_AREA_AT = 26426,
  MEAS_VIEW_NOTIFY_MOVE_RULER = 26427,
  MEAS_VIEW_NOTIFY_RULER_FINISHED = 26594,
  MEAS_VIEW_NOTIFY_ANY_STARTED = 26637,
  MEAS_VIEW_NOTIFY_STOP_FOR_RULER = 26640,
  MEAS_VIEW_NOTIFY_RESUME_FOR_RULER = 26641,
  MEAS_VIEW_QUERY_SCALE = 27361,
  MEAS_VIEW_QUERY_TIME_SCALE = 27362,
  MEAS_VIEW_QUERY_VELOCITY_SCALE = 27363,
  MEAS_VIEW_QUERY_BASELINE = 27364,
  MEAS_VIEW_QUERY_ALL_LIVE = 27365,
  MEAS_VIEW_QUERY_COLOUR_VALUES = 27366,
  MEAS_VIEW_QUERY_BLOCK = 27369,
  MEAS_VIEW_QUERY_OFFSET = 27372,
  MEAS_VIEW_QUERY_KIND = 27373,
  MEAS_VIEW_QUERY_VALUE_F = 27374,
  MEAS_VIEW_QUERY_DEPTH = 27375,
  MEAS_VIEW_QUERY_SCAN_SHAPE = 27376,
  MEAS_VIEW_QUERY_ROTATION = 27378,
  MEAS_VIEW_QUERY_SPECTRUM_KIND = 27379,
  // To the layer: the touch button's point; the view that took a touch.
  MEAS_LAYER_MAIL_PAD_MOVE_FINE = 26620,
  MEAS_VIEW_MAIL_TOUCH_OWNER = 26623,
  // To the manager: whether the current item waits for a caliper, start it,
  // start the current item again.
  MEAS_VIEW_MAIL_WAITS_FOR_RULER = 26403,
  MEAS_VIEW_MAIL_START_WAITING = 26404,
  MEAS_MAIL_FINISHED = 26374,
  // Published with the key (data) of a ruler being drawn that the layer let
  // go: its measurement starts the step again.
  MEAS_MAIL_RULER_REMOVED = 3432,
  // To the touch manager: a press on the image (parameter 1 a touch); with
  // parameter 0 from the manager it hides the measurement page.
  MEAS_MAIL_TOUCH_PANEL = 23891,
};
// The start's parameter when a pointer move asked for it: it starts only a
// ruler that still waits when it arrives.
constexpr uint16_t MEAS_START_IF_WAITING = 1;

// A finished ruler as the runtime keeps it to draw it again: its
// measurement, method, area, letter (1 to 8 for "A" to "H", 0 none) and the
// points set, at most eight (the 32 bytes a record holds; a larger count
// is cut to them), and the controller it reports to.
struct HMeasRulerRecord {
  static constexpr int32_t kMaxPoints = 8;
  int32_t key = 0;
  int32_t methodCode = 0;
  int32_t areaId = 0;
  int16_t labelIndex = 0;
  int32_t pointCount = 0;
  int16_t points[2 * kMaxPoints] = {};
  HBasicControllerInterface* owner = nullptr;
  // A ruler the layer drew already from a saved still's shapes: the owner
  // takes it over in place of one drawn from the points.
  HRuler* restored = nullptr;
};
static_assert(sizeof(HMeasRulerRecord::points) == 32, "a record holds 32 bytes of points");

// The record takes the ruler's method, letter and points (at most the
// record's eight).
void DescribeRulerInto(HRuler& ruler, HMeasRulerRecord& record);

// What a saved frame keeps of one measurement (mail 26484): its prompt,
// operation, number and measurement id, and each of its rulers.
struct HFrmControllerRecord {
  // The measurement's controller, when the runtime describes it.
  int32_t key = 0;
  std::string prompt;
  int32_t operationId = -1;
  int32_t number = -1;
  int32_t measurementId = -1;
  std::vector<HMeasRulerRecord> rulers;
};

class HMeasView : public HGraphGroup, public HRulerView {
 public:
  static constexpr int32_t kCursorPlain = 0, kCursorMeasure = 13;
  HMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t areaId);
  ~HMeasView() override;
  const char* GetClassName() const override { return "HMeasView"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override { m_pointerInside = false; }
  // Without a ruler, a pointer that really moved starts the ruler the
  // current item waits for.
  void OnMouseMove(HMessage& mail) override;
  void OnTouchEnter(HMessage& mail) override;
  void OnTouchLeave() override { m_pointerInside = false; }
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;

  // --- the calipers' view of the area ---
  HRect GetImageRegion() override { return GetRect(); }
  float GetMmPerPixel() override { return 0.0f; }
  int32_t GetViewKind() override { return m_kind; }
  bool IsImageFrozen() override { return m_frozen; }
  void OnRulerFinished(HRuler* ruler) override;

  // --- what the family adds ---
  int32_t GetMeasKind() const { return m_kind; }
  void SetKind(int32_t kind);
  // Leaves measuring: results only; the caliper being drawn stays as it is.
  virtual void LeaveMeasure();
  virtual void EnterMeasure();
  virtual bool CanMeasure() const { return true; }
  // Takes the other view's area, state and values (the joint view takes its
  // reference half's).
  virtual void CopySettings(const HMeasView& other);
  // Method codes that stand for "the distance" or "the trace" of the kind.
  virtual int32_t ResolveMethodCode(int32_t code) const { return code; }
  virtual void OnKindChanged() {}
  // The area's values, by its type; a change of a value the calipers stand
  // on drops them.
  virtual void ApplyArea(const HMeasAreaDesc& area);

  bool AcceptsMethod(int32_t methodCode) const;
  // A caliper for the request; false when this view cannot draw it. A
  // caliper the trackball will drive starts without the pointer over the
  // view.
  bool StartRuler(const HRulerRequest& request, bool byTrackball = false);
  // The picture's own geometry (its scan lines, depth figure and the scales
  // its axes show), which the calipers of this view then ask in place of the
  // area's described values; null: the area's values. Not owned.
  void SetImageSource(HRulerView* source) { m_source = source; }
  HRulerView* GetImageSource() const { return m_source; }
  // The joint view spans both halves of a dual layout: its calipers move
  // within its own rectangle, whatever one half's picture spans.
  void SetJoint(bool joint) { m_joint = joint; }
  bool IsJoint() const { return m_joint; }
  void DiscardCurrentRuler();
  // The ruler being drawn stops and goes; the plain cursor shows.
  void StopRuler();
  // The ruler being drawn takes the trackball again; false without one.
  bool ResumeRuler();
  // Drops every caliper of the view; unless silent, the key of the one being
  // drawn is published (MEAS_MAIL_RULER_REMOVED).
  void ClearRulers(bool silent);
  void RemoveRuler(int32_t key, bool finished);
  // Drops the calipers of colour-only methods; true when the one being drawn
  // was among them.
  bool DropUnfitRulers();
  void SetRulerColour(int32_t key, uint32_t colour);
  // A finished ruler drawn again from its record; null when the method has
  // no ruler. The view owns it as it owns the ones drawn on it.
  HRuler* RecreateRuler(const HMeasRulerRecord& record);
  // Fills the record (area, method, letter, points) from this view's ruler
  // of the record's measurement; false when the view holds none.
  bool DescribeRuler(HMeasRulerRecord& record) const;
  // The ruler being drawn lets go of the trackball for a while (a dialog
  // of its own opens), and takes it again.
  void StopForRuler();
  void ResumeForRuler();
  void SetFrozen(bool frozen);
  bool HasCurrentRuler() const { return m_current != nullptr; }
  bool HasStartedRuler() const { return m_current && m_current->IsStarted(); }
  HRuler* GetCurrentRuler() const { return m_current; }
  // The calipers of this view in the list, oldest first.
  std::vector<HRuler*> Rulers() const;

  // --- touch and pointer input ---
  void AskRestart();
  void OnDeviceNotice(uint16_t flags, const char* device);
  // Where the touch button puts the caliper's point: the touch mark's screen
  // position, x low and y high.
  intptr_t SetPointByTouch();
  // The pad moved the touch mark by the displacement in the data (dx low,
  // dy high); the data becomes the mark's new screen position.
  void OnTouchMoveMail(HMessage& record);
  void OnTouchReleaseMail();
  HSinglePtn* GetTouchMark() const { return m_touchMark; }
  HWidget* GetTouchButton() const { return m_touchButton; }

  // --- fields ---
  int32_t GetAreaId() const { return m_areaId; }
  void SetAreaId(int32_t id) { m_areaId = id; }
  int32_t GetState() const { return m_state; }
  bool IsFrozen() const { return m_frozen; }
  bool IsCurrent() const { return m_currentArea; }
  void SetCurrent(bool current) { m_currentArea = current; }
  bool IsAllLive() const { return m_allLive; }
  void SetAllLive(bool allLive) { m_allLive = allLive; }
  bool IsPointerInside() const { return m_pointerInside; }
  void SetPointerInside(bool inside) { m_pointerInside = inside; }
  bool IsTouchDown() const { return m_touchDown; }
  const HRect& GetViewRect() const { return m_viewRect; }
  bool GetFlagA() const { return m_flagA; }
  bool GetFlagB() const { return m_flagB; }
  // Display flag B: the picture shown upside down (a spectrum: inverted).
  bool IsImageFlipped() override { return m_flagB; }

 protected:
  void CreateTouchControls();
  // Sets the value; a change drops the calipers (with notice).
  template <class T>
  void SetClearing(T& field, T value) {
    if (field == value) return;
    field = value;
    ClearRulers(false);
  }
  void SetClearing(float& field, float value) {
    if (MeasScaleEqual(field, value)) return;
    field = value;
    ClearRulers(false);
  }
  void HideTouchControls();

  HSinglePtn* m_touchMark = nullptr;
  HWidget* m_touchButton = nullptr;
  bool m_touchDown = false;
  int16_t m_lastTouch[2] = {};
  int32_t m_state = 0;
  HRuler* m_current = nullptr;
  HRect m_viewRect;
  int32_t m_areaId;
  bool m_frozen = false;
  bool m_flagA = false, m_flagB = false;
  int32_t m_wordC = 0, m_wordD = 0, m_wordE = 0;
  bool m_currentArea = false;
  bool m_allLive = false;
  int32_t m_kind = MEAS_VIEW_NONE;
  bool m_pointerInside = false;
  int16_t m_lastPointerX = -1, m_lastPointerY = -1;  // where the pointer last entered or moved

 private:
  class SourceGeometry;
  HRulerView* m_source = nullptr;
  bool m_joint = false;
  std::unique_ptr<SourceGeometry> m_geometry;

 public:
  // What the view's calipers ask for their geometry.
  HRulerView* Geometry() const;
};

// A 2-D image, grey or colour.
class HBMeasView : public HMeasView {
 public:
  HBMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t areaId);
  const char* GetClassName() const override { return "HBMeasView"; }
  void OnChildNotify(HChildMessage& record) override;
  float GetMmPerPixel() override { return m_pixelScale * 10.0f; }
  bool GetColorScaleLimits(float& va, float& vb) override;
  bool CanMeasure() const override { return !m_blocked; }
  void CopySettings(const HMeasView& other) override;
  int32_t ResolveMethodCode(int32_t code) const override;
  void ApplyArea(const HMeasAreaDesc& area) override;
  float GetPixelScale() const { return m_pixelScale; }
  int32_t GetRotation() const { return m_rotation; }
  // The depth of a screen point: its distance from the start of its scan
  // line, by the pixel scale; -9999 without a point, without the image
  // interface, or when the interface cannot place the point.
  float DepthAtPoint(const HPoint* point);
  int32_t GetScanShape() override { return m_scanShape; }
  bool IsImageRotated() override { return m_rotation != 0; }
  float GetOffset() const { return m_offset; }

 protected:
  float m_pixelScale = 0.2f;
  int32_t m_rotation = 0;
  bool m_blocked = false;
  float m_offset = 10.0f;
  uint8_t m_block[256] = {};
  float m_colour[2] = {};
  int32_t m_scanShape = 0;
};

// An M line.
class HMMeasView : public HMeasView {
 public:
  HMMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t areaId);
  const char* GetClassName() const override { return "HMMeasView"; }
  void OnChildNotify(HChildMessage& record) override;
  float GetMmPerPixel() override { return m_depthScale * 10.0f; }
  float GetMsPerPixel() override { return m_timeScale; }
  int32_t ResolveMethodCode(int32_t code) const override;
  void ApplyArea(const HMeasAreaDesc& area) override;

 protected:
  float m_depthScale = 0.2f;
  float m_timeScale = 1.0f;
  float m_offset = 0.0f;
};

// A spectrum.
class HDMeasView : public HMeasView {
 public:
  HDMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t areaId);
  const char* GetClassName() const override { return "HDMeasView"; }
  void OnChildNotify(HChildMessage& record) override;
  float GetVelocityPerPixel() override { return m_velocityScale; }
  int32_t GetBaselineRow() override { return m_baselineRow; }
  bool IsDisplayInverted() override { return m_flagB; }
  float GetMsPerPixel() override { return m_timeScale; }
  void ApplyArea(const HMeasAreaDesc& area) override;

 protected:
  float m_velocityScale = 0.5f;
  float m_timeScale = 1.0f;
  int32_t m_baselineRow = 230;
  int32_t m_valueF = 0;
  float m_velocity[2] = {};
  int32_t m_spectrumKind = 4;
};

// A picture from outside: its size is its own; a change of the size it is
// told drops the calipers.
class HExtImgMeasView : public HBMeasView {
 public:
  HExtImgMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t areaId);
  const char* GetClassName() const override { return "HExtImgMeasView"; }
  void SetWidth(int32_t w) override;
  void SetHeight(int32_t h) override;
  void ApplyArea(const HMeasAreaDesc& area) override;

 protected:
  static constexpr int16_t kUnseen = static_cast<int16_t>(0xFFFF);
  int16_t m_seen[4] = {kUnseen, kUnseen, kUnseen, kUnseen};
};

// A volume's plane.
class HVolumeMeasView : public HExtImgMeasView {
 public:
  HVolumeMeasView(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t areaId);
  const char* GetClassName() const override { return "HVolumeMeasView"; }
  void ApplyArea(const HMeasAreaDesc& area) override;
  bool GetVolumeFlag() const { return m_volumeFlag; }
  void SetVolumeFlag(bool flag) { m_volumeFlag = flag; }

 protected:
  bool m_volumeFlag = false;
};
