#pragma once
// A ruler is the on-image object of one running measurement: it owns the
// drawers that turn the trackball and the keys into caliper marks, turns
// their shapes into values by the image's scale and hands them to the
// controller that asked for it. A finished ruler stays on the image in the
// inactive colour until its view drops it.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/calipers/HShapeDrawer.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasResults.h"
#include "zivudid/framework/simulator/HRegion.h"

class HBitPtnGroup;
class HInGroupPtn;
class HMouseResApplicant;
class HSinglePtn;
class HMultiEncoderResApplicant;
class HRuler;

// To the measurement layer: with the joint view in use, the rectangles of
// the two halves, in the two rectangles the data points to; result 1
// (otherwise 0, nothing written).
constexpr int32_t MEAS_LAYER_MAIL_HALF_RECTS = 26398;

// What a ruler asks of the view of the image it measures on.
class HRulerView {
 public:
  virtual ~HRulerView() = default;
  // Right and bottom exclusive, screen pixels.
  virtual HRect GetImageRegion() = 0;
  // 0 when the image has no scale.
  virtual float GetMmPerPixel() = 0;
  // The ruler finished: the view keeps it as a mark.
  virtual void OnRulerFinished(HRuler* ruler) { (void)ruler; }
  // 1 when the screen point lies on the scanned image, 0 when not, and the
  // point becomes the depth origin the scan gives it; -1 without a scan.
  virtual int32_t QueryPointOnImage(HPoint* point) {
    (void)point;
    return -1;
  }
  // The spectrum's scales where the view shows one: cm/s one pixel spans
  // (0 on a view without a spectrum), the row of zero velocity, whether
  // the display is turned over, the ms one column spans and the spectrum's
  // correction angle in degrees.
  virtual float GetVelocityPerPixel() { return 0.0f; }
  virtual int32_t GetBaselineRow() { return 0; }
  virtual bool IsDisplayInverted() { return false; }
  virtual float GetMsPerPixel() { return 0.0f; }
  virtual int32_t GetZivudidAngle() { return 0; }
  // Which kind of spectrum the view shows; 0 without one.
  virtual int32_t GetZivudidSubKind() { return 0; }
  // Whether the image stands still (measurements that need it refuse a
  // running one).
  virtual bool IsImageFrozen() { return true; }
  // Whether the image is shown turned over or rotated (measurements that
  // read the image's own columns refuse it).
  virtual bool IsImageFlipped() { return false; }
  virtual bool IsImageRotated() { return false; }
  // The scan's shape: 0 fan, 1 parallelogram, 2 trapezium, -1 unknown.
  // Without a scan geometry of its own the view is a linear probe's.
  virtual int32_t GetScanShape() { return 1; }
  // The ultrasound beam through a screen point, from the probe towards
  // the depth: the line a colour velocity is measured along. Without a scan
  // geometry of its own the view gives the vertical of a linear probe.
  virtual bool GetBeamLine(HPoint p, HLine& line) {
    line = HLine(HPoint(p.x, p.y - 100), p);
    return true;
  }
  // The colour scale's two velocity limits, cm/s, the upper one first;
  // false on an image without colour.
  virtual bool GetColorScaleLimits(float& va, float& vb) {
    va = vb = 0.0f;
    return false;
  }
  // The measurement settings' choice of the envelope the automatic
  // spectral trace follows (see AutoTraceMode).
  virtual int32_t GetTraceSetting() { return 0; }
  // The depth the image is scanned to, in centimetres as the screen shows
  // it; 0 when the view has none.
  virtual float GetDepthFigure() { return 0.0f; }
  // The code of the display mode the image stands in; 0 when unknown.
  virtual int32_t GetDisplayModeCode() { return 0; }
  // Where lines measured from the view's own mark start (the first tick of
  // its axis); false on a view without one.
  virtual bool GetReferencePoint(HPoint& point) {
    (void)point;
    return false;
  }
  // What the view shows: 0 a grey B image, 1 an M strip, 2 a colour B
  // image, 3 a spectrum, 4 an outside image, 5 a volume, 6 nothing.
  virtual int32_t GetViewKind() { return GetVelocityPerPixel() > 0.0f ? 3 : 0; }
  // Whether column x shows the spectrum.
  virtual bool IsInSpectralRegion(int32_t x) {
    const HRect r = GetImageRegion();
    return x >= r.left && x < r.right;
  }
  // The cursor of a ruler measuring a spectrum stands inside (true) or
  // beside (false) its spectral region: the view shows the ruler's cursor
  // only inside.
  virtual void OnSpectralRegionState(bool inside) { (void)inside; }
};

// One value of a ruler: its meaning, unit code and value.
struct HRulerValue {
  int32_t meaning;
  int32_t unit;
  float value;
};

class HRuler : public HObject, public IShapeDrawerEventHandler {
 public:
  // The value that stands for "no value".
  static constexpr float kNoValue = 1e16f;
  // The help bar's text while a spectrum's ruler stands beside the spectrum.
  static constexpr const char* kRegionPrompt = "Please place the cursor in the spectral region";
  // A point's value where the point is off the scanned image: no value
  // either, never a number to show or keep.
  static constexpr float kOffImage = -9999.0f;

  HRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  ~HRuler() override;
  const char* GetClassName() const override { return "HRuler"; }
  void OnMail(HMessage& record) override;
  // The trackball's moves and buttons as the pointer manager hands them on.
  intptr_t HandleMailA(HMessage& record, uint8_t phase) override;

  virtual bool AcquireTrackball();
  void ReleaseTrackball();
  // 0 no claim, 1 waiting, 2 holding the trackball.
  int32_t TrackballState() const;
  // The knob's steps turn the current drawer's shape while the ruler holds
  // it; it takes the knob with the trackball when its drawer turns.
  void OnBroadcast(HMessage& record) override;
  int32_t KnobState() const;
  // A knob step for the ruler's drawer; false for any other mail.
  bool TurnByKnob(HMessage& record);
  // The [Set] key at (x, y): takes the trackball with the first point.
  void SetPoint(int32_t x, int32_t y);
  // As SetPoint without taking the trackball or nudging the cursor.
  void SetPointQuietly(int32_t x, int32_t y);
  // A point set by a touch: as SetPointQuietly, refused outside a
  // spectrum's spectral region.
  void SetPointFromPointer(int32_t x, int32_t y);
  // A finished ruler hands the set to its controller again (a chart's
  // window asks for the values it was drawn from); nothing before.
  virtual void ResendResults(const HMeasResultSet& set);
  // Whether the cursor steps off the point just set: the one-shot a drawer
  // state may set, which then returns to the ruler's default.
  virtual bool ShouldNudgeCursor();
  // The controller hears an empty result set: the values go blank.
  void ClearAndReport();
  // Before the first [Set] the values follow the cursor: the depth under it
  // on a picture, the spectrum's velocity and gradient under it, and "no
  // value" for every other value asked for, so the result window names
  // what the next [Set] starts to measure.
  virtual void UpdateResultsAt(HPoint p);
  // The values a cursor that has set nothing yet stands for (see above).
  virtual void AddStandardResults(std::vector<HRulerValue>& set);
  // A ruler's last word on those values before they are sent.
  virtual void AdjustCursorResults(std::vector<HRulerValue>& set) { (void)set; }
  // The cursor's velocity is no peak, minimum or gradient yet: those
  // meanings become "no value".
  static void BlankZivudidPeakResults(std::vector<HRulerValue>& set);
  // A trackball move to (x, y); ignored outside the image. report: before
  // the first [Set] the values at the cursor go to the controller.
  void MoveTo(int32_t x, int32_t y, bool report = true);
  // A touch move to (x, y), written back as the drawer adjusts it; false
  // (and nothing changed) when input is off or the point lies outside the
  // image.
  bool PointerMove(int32_t& x, int32_t& y);
  // The marks back in the screen's pattern list after something took them
  // out; already there, they stay once.
  void ReattachMarks();
  // The points the user set, in the order set (the drawer's anchors), at
  // most max of them; the count written.
  int32_t DescribePoints(HPoint* points, int32_t max) const;
  // Sets the points again as the user did, quietly, and stands finished
  // whatever the drawer made of them; false without a drawer.
  bool RestorePoints(const HPoint* points, int32_t count);
  // Whether every point set lies in the rectangle (left and top inside,
  // right and bottom outside); false with none set.
  bool LiesIn(const HRect& rect) const;
  // A finished ruler changes hands: the view, its geometry and the parent
  // of its marks, which stay where they stand on the screen.
  void MoveToView(HObject* view, HRulerView* geometry);
  void Back();
  // The [Change] key: taken (true) by a ruler being drawn, whose drawer
  // switches what it moves; mail 78 taken is marked handled.
  bool Change();
  void OnChangeKey(HMessage& record);

  // Whether a [Set] may go on to the drawer now (a ruler may refuse it and
  // say why).
  virtual bool AcceptsSet() { return true; }
  // Whether the values go to the listener by meaning rather than in the
  // order of the method's results: a ruler that a family of methods shares
  // reports what the family's items ask, beyond its own method's row.
  virtual bool ReportsByMeaning() const { return false; }
  // A ruler whose values stand before its first [Set] reports every move.
  virtual bool IsReadyAtStart() const { return false; }
  virtual void FillResults(std::vector<HRulerValue>& set) { (void)set; }
  virtual void FillFinalResults(std::vector<HRulerValue>& set) { FillResults(set); }
  // Whether the last values reported while drawing stand as the result, so
  // nothing is sent at the end: true unless the measurement asks for what
  // only a finished shape gives (a grey-level curve, a volume) or is one
  // of the grey-level methods.
  virtual bool SkipsFinalResults() const;
  virtual void ShowInactive();
  // The drawers' shapes as an image file keeps them, in drawer order.
  virtual std::vector<std::unique_ptr<HShapePersistObject>> CreatePersistShapes() const;
  // Draws kept shapes again as a finished measurement that takes no input.
  virtual void RestoreShapes(const std::vector<const HShapePersistObject*>& shapes);
  bool IsInsideImage(int32_t x, int32_t y) const;
  bool IsInSpectralRegion(int32_t x) const { return m_view ? m_view->IsInSpectralRegion(x) : false; }
  // Where the cursor goes after a point is set near (x, y).
  static HPoint NudgedPosition(HPoint p, const HRect& region);

  bool IsStarted() const { return m_started; }
  // Waiting for its first [Set].
  virtual bool IsNotStarted() const { return !m_started; }
  // The drawer takes a [Set] where the cursor last stood, as it remembers.
  void SetAtLastPosition();
  // After a move: a cursor that went into the spectral region shows the
  // kept help text again, one that left it asks to be put back.
  void UpdateSpectralRegionFlag();
  // The spectral rulers' shared steps: beside the spectrum the cursor
  // stands for no value at all and the view hears on which side of the
  // region's edge it stands; a ruler is in progress only while its cursor
  // stands on the spectrum.
  void UpdateResultsAtInRegion(HPoint p);
  bool IsInProgressInRegion() const { return IsStarted() && IsInSpectralRegion(GetCursor().x); }
  // The cursor the view shows for the ruler as it starts: the current
  // drawer's, which the drawer keeps and the ruler draws from then on;
  // none without a drawer.
  virtual HCursorStrategy* CreateCursorStrategy();
  // As CreateCursorStrategy while the cursor stands on the spectrum; beside
  // it none, and the drawer keeps what it had.
  HCursorStrategy* CreateCursorStrategyInRegion();
  bool IsCursorInRegion() const { return m_cursorInRegion; }
  // A ruler not started yet takes its controller's next item: the start
  // record filled again, its letter (none stays none), caliper style and
  // result id; false once started, or when the controller has gone.
  bool ReloadFromController();
  bool IsFinished() const { return m_finished; }
  int32_t GetMethod() const { return m_request.methodCode; }
  int32_t GetKey() const { return m_request.reference; }
  // The operation the ruler measures for (its low 15 bits).
  int32_t GetOperationId() const { return m_request.operationId; }
  // The fetus the ruler was started for (1 to 15), -1 for none.
  int32_t GetFetus() const { return m_request.fetus; }
  // What the ruler last handed its listener: one result per meaning, the
  // last value of each standing, with its unit; values that are none are
  // left out.
  const HMeasResultSet& GetResultSet() const { return m_results; }
  HPoint GetCursor() const { return m_cursor; }
  const HRect& GetRegion() const { return m_region; }
  float GetMmPerPixel() const { return m_mmPerPixel; }
  float GetDepthFigure() const { return m_view ? m_view->GetDepthFigure() : 0.0f; }
  HShapeDrawer* GetDrawer() const { return m_drawer; }
  uint32_t GetMarkColor() const;
  void SetMarkColor(uint32_t colour);
  int32_t GetGroup() const { return m_request.group; }
  int32_t GetOperation() const { return m_request.operation; }
  // The layout's colours of marks being drawn and finished marks.
  // A pattern of the ruler's own over its marks' area, drawn in a colour of
  // its own (the marks share one): it moves, hides and shows with the marks
  // and goes with the ruler.
  HSinglePtn* CreateOwnPattern();
  static uint32_t ActiveColour();
  // A colour of the layout file, else the fallback.
  static uint32_t LayoutColour(const char* key, uint32_t fallback);
  static uint32_t InactiveColour();
  // The values the method asks for, in its order (no value: NaN).
  std::vector<float> MethodValues(const HMeasResultSet& set, std::vector<int32_t>* units = nullptr) const;
  const std::string& GetHelpText() const { return m_help; }
  // The controller that asked for this ruler while it lasts; none once it
  // has gone (the ruler stays on the image after its controller).
  HBasicControllerInterface* Controller() const { return m_controllerLink.expired() ? nullptr : m_controller; }
  // A ruler read back from a saved still is handed to the measurement the
  // runtime made for it: the key becomes that controller's (its number and
  // operation too, as the controller tells them), and the ruler reaches it
  // from now on.
  void TakeController(int32_t key, HBasicControllerInterface* controller);

  // IShapeDrawerEventHandler
  void OnDrawerFinished() override;
  void OnDrawerBackAtStart(bool beyond) override;
  void OnShapeChanged() override;
  // Kept, and shown on the help bar while the ruler is being drawn.
  void ShowHelpText(const std::string& text) override;
  std::string GetLabel() override { return m_label; }
  // A new letter for the calipers: drawn again where the drawer puts it,
  // or taken away when empty.
  void SetLabel(const std::string& label);
  void MoveCursorTo(int32_t x, int32_t y) override;
  void SetNudgeCursor(bool nudge) override { m_nudgeOnce = nudge; }
  HObject* GetKnobOwner() override { return this; }
  int32_t QueryPointOnImage(HPoint* point) override { return m_view ? m_view->QueryPointOnImage(point) : -1; }
  // The image the ruler measures on, in screen points; empty without a view.
  HRect GetImageRegion() const { return m_view ? m_view->GetImageRegion() : HRect(); }

 protected:
  // The drawer becomes the current one and starts.
  void SetDrawer(HShapeDrawer* drawer);
  // Every drawer a ruler makes takes the cursor marks of its caliper's
  // style, unless the ruler gave it its own.
  void ApplyCursorShapesTo(HShapeDrawer* drawer) const;
  // The drawer takes the input from now on, in whatever state it is.
  void SetCurrentDrawer(HShapeDrawer* drawer);
  // Back before the first [Set]: the ruler waits for a new start.
  void GoIdle();
  const HRulerStartInfo& Request() const { return m_request; }
  HBitPtnGroup* Marks() const { return m_marks; }
  bool Asks(int32_t meaning) const;
  // As Asks, but a request without a list asks for everything the ruler
  // measures: a ruler that a family of methods shares yields more than its
  // own method's row names, and its controller keeps what its items take.
  bool AsksOrUnlisted(int32_t meaning) const { return m_request.meanings.empty() || Asks(meaning); }
  void FinishMeasurement();
  HRulerView* View() const { return m_view; }
  // Whether the cursor steps off each point set unless a drawer says.
  void SetNudgeDefault(bool nudge) { m_nudgeDefault = m_nudgeOnce = nudge; }
  // After every trackball move, the cursor standing where it was put.
  virtual void OnCursorMoved() {}

 private:
  bool HandleInput(HMessage& record);
  void ShowPromptText(const std::string& text);
  // The result set's image-mode word: which picture its values are of.
  int32_t ImageModeOfView() const;
  // A preview (the cursor before the first [Set]) reaches the controller
  // as a result set only: its rows take no measured value from it.
  void SendResults(const std::vector<HRulerValue>& set, bool preview = false);
  // Whether every value of the set stands in the last reported set as it is.
  bool AlreadyReported(const std::vector<HRulerValue>& set) const;
  void DrawCursor();

  HRulerView* m_view;
  HRulerStartInfo m_request;
  HBasicControllerInterface* m_controller = nullptr;
  std::weak_ptr<const void> m_controllerLink;
  HMeasResultSet m_results;
  std::string m_label;
  HShapeDrawer* m_drawer = nullptr;
  std::unique_ptr<HMouseResApplicant> m_trackball;
  std::unique_ptr<HMultiEncoderResApplicant> m_knob;
  HBitPtnGroup* m_marks = nullptr;  // a child of the parent; owned
  std::vector<HSinglePtn*> m_ownPatterns;  // beside the marks; owned
  HInGroupPtn* m_cursorMark = nullptr;
  HRect m_region;
  float m_mmPerPixel = 0;
  HPoint m_cursor;
  HPoint m_drawnCursor;
  const HCursorShapeRecord* m_drawnShape = nullptr;
  std::string m_help;
  bool m_started = false;
  bool m_finished = false;
  bool m_helpShown = false;  // this ruler's request holds the help bar
  bool m_inputEnabled = true;
  bool m_cursorInRegion = true;
  bool m_nudgeOnce = true;
  bool m_nudgeDefault = true;
};

// The measured lines are dotted, the gaps between dots about 5 mm long on
// an image scanned less than 5 cm deep and 10 mm on a deeper one, by the
// image's scale (a pixel counted a millimetre without one).
void SetRulerLineStep(const HRuler& ruler, HShapeDrawer& drawer);

// A ruler with one drawer.
class HSingleShapeDrawerRuler : public HRuler {
 public:
  using HRuler::HRuler;
  ~HSingleShapeDrawerRuler() override;
  const char* GetClassName() const override { return "HSingleShapeDrawerRuler"; }
  void OnDrawerFinished() override;

 protected:
  void Install(HShapeDrawer* drawer);

 private:
  std::unique_ptr<HShapeDrawer> m_owned;
};

// The rulers of one two-anchor line: its ends, its length in millimetres.
class HRulerLineBase : public HSingleShapeDrawerRuler {
 public:
  using HSingleShapeDrawerRuler::HSingleShapeDrawerRuler;
  const char* GetClassName() const override { return "HRulerLineBase"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  // The ends of the line the drawer's state holds; the screen's middle
  // without one.
  HPoint GetStartPoint() const;
  HPoint GetEndPoint() const;
  // Whether the finished line stays drawn follows the measurement presets'
  // line setting (kept without presets).
  void ApplyKeepLineSetting();
  static bool IsKeepLineSettingOn();

 private:
  const HLine* CurrentLine() const;
};

// The straight line between two points.
class HRulerLine : public HRulerLineBase {
 public:
  HRulerLine(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerLine"; }
};

// The vertical distance on an M strip: the depth between two points of one
// column, in millimetres.
class HRulerDistance : public HSingleShapeDrawerRuler {
 public:
  HRulerDistance(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerDistance"; }
  void FillResults(std::vector<HRulerValue>& set) override;
};

// The depth of the point under the cursor below the skin line, in
// millimetres; no value while the point is off the scanned image.
class HRulerDepth : public HSingleShapeDrawerRuler {
 public:
  HRulerDepth(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerDepth"; }
  bool IsReadyAtStart() const override { return true; }
  void FillResults(std::vector<HRulerValue>& set) override;
};

// The ellipse: area, circumference and the axes by the image's scale.
class HRulerEllipse : public HSingleShapeDrawerRuler {
 public:
  HRulerEllipse(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerEllipse"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  // The values of axes L1 and L2 pixels long at s millimetres a pixel.
  static void EllipseValues(float l1, float l2, float s, std::vector<HRulerValue>& out);
};

// The hand-drawn outline: closed when its area or circumference is asked
// for, then its area by the pixels it encloses and its perimeter; open, its
// length alone.
class HRulerTrace : public HSingleShapeDrawerRuler {
 public:
  HRulerTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerTrace"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  HPoint GetStartPoint() const;
  HPoint GetEndPoint() const;
  bool IsInProgress() const;
};

// Two perpendicular lines: the cross's rulers are in progress once the
// first line is complete.
class HRulerCross : public HSingleShapeDrawerRuler {
 public:
  using HSingleShapeDrawerRuler::HSingleShapeDrawerRuler;
  const char* GetClassName() const override { return "HRulerCross"; }
  bool IsInProgress() const;
  bool IsShapeInside(const HRect& rect) const;
};

// The two perpendicular distances of the cross by the image's scale.
class HRulerCrossDist : public HRulerCross {
 public:
  HRulerCrossDist(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerCrossDist"; }
  void FillResults(std::vector<HRulerValue>& set) override;
};

// The cross with the ellipse whose axes its lines are: the ellipse's
// circumference and the pixels inside it by the image's scale, the two lines'
// lengths, and the grey levels inside when the method asks for them.
class HRulerCrossArea : public HRulerCross {
 public:
  HRulerCrossArea(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerCrossArea"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  void FillFinalResults(std::vector<HRulerValue>& set) override;
};

// A ruler made of up to four shapes drawn one after the other: each finished
// shape hands the input to the next; backing out of a shape's first point
// goes back to the end point of the one before.
class HMultipleShapeDrawerRuler : public HRuler {
 public:
  static constexpr int32_t kMaxDrawers = 4;
  using HRuler::HRuler;
  ~HMultipleShapeDrawerRuler() override;
  const char* GetClassName() const override { return "HMultipleShapeDrawerRuler"; }
  void OnDrawerFinished() override;
  void OnDrawerBackAtStart(bool beyond) override;
  std::vector<std::unique_ptr<HShapePersistObject>> CreatePersistShapes() const override;
  void RestoreShapes(const std::vector<const HShapePersistObject*>& shapes) override;
  // Drawing the last shape, past its first point.
  bool IsInProgress() const;
  HShapeDrawer* Drawer(int32_t i) const {
    return i >= 0 && i < kMaxDrawers ? m_drawers[static_cast<size_t>(i)].get() : nullptr;
  }
  int32_t IndexOf(const HShapeDrawer* drawer) const;

 protected:
  // Takes the drawers over (the last ones may be null); the first starts.
  void SetDrawers(HShapeDrawer* d0, HShapeDrawer* d1, HShapeDrawer* d2, HShapeDrawer* d3);
  void SwapDrawers(int32_t a, int32_t b) { std::swap(m_drawers[static_cast<size_t>(a)], m_drawers[static_cast<size_t>(b)]); }

 private:
  std::unique_ptr<HShapeDrawer> m_drawers[kMaxDrawers];
};

// Two straight lines: their lengths and the angle between them, or the
// ratio of their lengths, and their difference as a share of the longer.
class HRulerBiLine : public HMultipleShapeDrawerRuler {
 public:
  HRulerBiLine(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerBiLine"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  // [Change] twice on the second line goes back to edit the first.
  bool HandleRepeatedChange(HShapeDrawer* drawer) override;
  bool IsShapeInside(const HRect& rect) const;
  // The values of lines l1 and l2 (null: not drawn yet) at s millimetres a
  // pixel, for the meanings asks accepts.
  static void BiLineValues(const HLine* l1, const HLine* l2, float s, const std::function<bool(int32_t)>& asks,
                           std::vector<HRulerValue>& out);
};
