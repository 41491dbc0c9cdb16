#pragma once
// The automatic calculation of a spectral image's last cycle: while a
// spectrum is shown and the calculation is switched on, the cycle the
// imaging side found is read along its envelope and its values (PS, ED, MD,
// TAMAX, the gradients, VTI, the ratios, the times and the heart rate) are
// handed to the measurement runtime, whose automatic-calculation controller
// shows them. The image-to-layer processor feeds it the image notices.
// With a layer to draw on and a cycle named by its screen points, the
// cycle's two columns, its envelope and X marks at its peak, minimum and
// end stand over the spectrum.
// Application thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zivudid/component/measure/presets/HMeasAreaList.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/calipers/HPWAutoTrace.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/simulator/HBitPattern.h"

class HObject;
class HPWAutoCalcEngine;

// Published when a spectrum's region changed and settled: parameter 2, the
// region (an HMeasAreaDesc) as data. The image-to-layer processor has the
// engine calculate and draw it then.
constexpr int32_t MEAS_MAIL_REGION_SETTLED = 2898;
constexpr uint16_t MEAS_REGION_SETTLED_BY_TIMER = 2;

// Holds the drawing back while a spectrum's region keeps changing: each
// change starts it anew, and one second after the last one the spectrum's
// display is drawn again and the region is published as settled, so the
// cycle is drawn once where the region came to rest.
class HAutoDrawTimer : public HAsyncTimerForUISC {
 public:
  static constexpr uint32_t kPeriodMs = 1000;
  HAutoDrawTimer() = default;
  // Keeps the region and (re)starts the second.
  void Start(const HMeasAreaDesc& region);
  void StopIfRunning();
  // Not counting down: the engine draws and erases as it calculates.
  bool IsIdle() const { return m_idle; }
  void OnTimer() override;

 private:
  bool m_running = false;
  bool m_idle = true;
  std::optional<HMeasAreaDesc> m_region;
};

// The pattern group over the spectrum that one of the engine's drawers
// draws into and reports to. The layer owns it like any child; when the
// layer goes first, the engine hears of it and lets its drawer go.
class HAuotPWMarkHandler : public HBitPtnGroup, public IShapeDrawerEventHandler {
 public:
  HAuotPWMarkHandler(HObject* layer, const HRect& area, HPWAutoCalcEngine* engine);
  ~HAuotPWMarkHandler() override;
  const char* GetClassName() const override { return "HAuotPWMarkHandler"; }
  void Forget() { m_engine = nullptr; }

 private:
  HPWAutoCalcEngine* m_engine;
};

// Sent to the image-to-layer processor: an image was loaded again (data 1:
// the results go, else the image side's switch counts), and the source of
// the PW parameters (data).
constexpr int32_t MEAS_MAIL_IMAGE_RELOADED = 3464;
constexpr int32_t MEAS_MAIL_PARAMETER_SOURCE = 26544;

// One calculation: state -1 none, 0 calculated; the values in the order
// PS (its second copy, shown as "PV#04"), PS, ED, MD, TAMAX, PPG, MPG, VTI,
// AT, DT, HR, S/D, D/S, PI, RI, each 1e16 when it has none.
struct HPWAutoResult {
  static constexpr int32_t kValues = 15;
  enum Index : int32_t { PV, PS, ED, MD, TAMAX, PPG, MPG, VTI, AT, DT, HR, SD, DS, PI, RI };
  int32_t state = -1;
  float values[kValues] = {1e16f, 1e16f, 1e16f, 1e16f, 1e16f, 1e16f, 1e16f, 1e16f,
                           1e16f, 1e16f, 1e16f, 1e16f, 1e16f, 1e16f, 1e16f};
};

// One reported item: its value (the 16th item's an integer), state 3 no
// value or 0 valid, whether the user shows it, its unit and name.
struct HDAutoCalcDef {
  int32_t itemId = 0;
  float value = 0;
  int32_t state = 3;
  int32_t shown = 0;
  int32_t unit = 0;
  std::string name;
};

// How the runtime takes the results: null definitions clear them. Without
// one, results go nowhere and a clear is published as mail 3461 alone.
using HAutoResultsPublisher = void (*)(HObject& sender, const std::vector<HDAutoCalcDef>* definitions);
void SetAutoResultsPublisher(HAutoResultsPublisher publisher);

class HPWAutoCalcEngine {
 public:
  // The 15 regular items and the 16th (the region's extra value).
  static constexpr int32_t kDefinitions = 16;
  // Ticks of 10 ms between two refreshes of a live region.
  static constexpr int32_t kTicksPerRefresh = 50;

  // The trace's colour and the marks' colour over the spectrum.
  static constexpr uint32_t kTraceColour = 0xffff00;
  static constexpr uint32_t kMarkColour = 0x00ff00;

  HPWAutoCalcEngine();
  // The results leave the windows; the drawers and their groups go.
  ~HPWAutoCalcEngine();
  HPWAutoCalcEngine(const HPWAutoCalcEngine&) = delete;
  HPWAutoCalcEngine& operator=(const HPWAutoCalcEngine&) = delete;

  // The first spectrum of the list becomes the region (none: the results
  // are cleared); with auto on it is calculated at once.
  void SetRegionFromList(const HMeasAreaList& list);
  // The region changes; with auto on it is calculated again at once, or,
  // with startTimer, drawn and calculated when the region has stood still
  // for a second (the draw timer publishes it as settled).
  void UpdateRegion(const HMeasAreaDesc& region, bool startTimer);
  const HAutoDrawTimer& DrawTimer() const { return m_drawTimer; }
  void SetLive(bool live);
  // The region's image among the frozen ones stops being live and is
  // calculated once more; 0 without a region.
  int32_t OnFrozen(const int32_t* ids, int32_t count);
  // Idle ticks: a live region is calculated every 50 (500 ms) with auto on.
  void OnTick(int32_t ticks);
  // Off clears the results.
  void SetAutoOn(bool on);
  // The user's choice of shown values is read again and the cycle
  // calculated.
  void OnParametersChanged();
  // An image loaded again: data 1 clears the results and leaves auto on;
  // anything else takes auto on from the image side.
  void OnImageReloaded(intptr_t data);
  // Publishes the clear of the automatic results.
  void ClearGraphics();
  bool IsLive() const { return m_region && m_region->live; }
  bool HasRegion() const { return m_region.has_value(); }
  bool IsAutoOn() const { return m_autoOn; }
  // The region's rectangle (left, top, right, bottom); false without one.
  bool GetRegionRect(int32_t rect[4]) const;
  void SetParameterSource(int32_t value) { m_parameterSource = value; }
  int32_t GetParameterSource() const { return m_parameterSource; }
  const std::vector<HDAutoCalcDef>& Definitions() const { return m_definitions; }
  // The measurement layer the cycle is drawn on; none: nothing is drawn.
  void SetLayer(HObject* layer) { m_layer = layer; }
  // The drawers while a region with auto on has them; null otherwise.
  const HAutoCalcDrawer* TraceDrawer() const { return m_traceDrawer.get(); }
  const HAutoPWLabelMarker* MarkDrawer() const { return m_markDrawer.get(); }
  // A handler deleted by its layer takes its drawer with it.
  void OnHandlerGone(HAuotPWMarkHandler* handler);

  // The envelope levels of a cycle's columns (negative where none) of the
  // kind the segment names. The dominant envelope (kind 3) takes in every
  // column whichever side holds more flow there, so a quiet column of the
  // cycle's diastole can give the other side's noise, below the zero line
  // of flow that runs above it: the cycle is read on the side whose flow
  // is the larger over all its columns, that side's own envelope, as the
  // image side's cycle detection chooses its side. A fade at the cycle's
  // end is passed over (PassOverEndFade, with the column after the end).
  // False when the image side cannot read the columns.
  static bool ReadCycleEnvelope(HMeasImgInterface& image, const HPWAutoTraceSegment& segment,
                                const HMeasAreaDesc& region, std::vector<int16_t>& levels);
  // A fade at the cycle's end, up to kFadeLines lines whose flow lies at
  // half or less of that of the line before them and of the column after
  // the cycle (following, negative when unknown), stands at the lower of
  // the two; a dip from flow of less than kFadeFloor levels is the noise's
  // own and stays. zero: the zero line's level.
  static constexpr int32_t kFadeLines = 3;
  static constexpr int32_t kFadeFloor = 4;
  static void PassOverEndFade(std::vector<int16_t>& levels, int16_t following, int32_t zero);
  // The strip's envelope levels (negative where none) as rows of the
  // region, counted from its top, on the region's own velocity scale.
  static void LevelsToRegionRows(std::vector<int16_t>& levels, const HMeasAreaDesc& region);
  // The values of a cycle: xs the screen columns, rows its envelope's
  // screen rows (negative where none), over the region's scales.
  static HPWAutoResult Calculate(const std::vector<int16_t>& xs, const std::vector<int16_t>& rows,
                                 const HMeasAreaDesc& region);
  // The screen columns of a cycle from its start to its end; a cycle that
  // ends left of its start wraps at the region's right edge.
  static std::vector<int16_t> CycleColumns(int32_t startX, int32_t endX, const HMeasAreaDesc& region);
  // The 16 items of a result with the shown flags given.
  static std::vector<HDAutoCalcDef> BuildDefinitions(const HPWAutoResult& result, const HPWParameterValues& shown,
                                                     int32_t extraValue);

 private:
  // The cycle the image side found, calculated and published; drawn when
  // the image side asks for its curve or the caller forces it.
  void Refresh(bool forced = false);
  void Publish(const HPWAutoResult& result);
  void ReadShownValues();
  // New drawers (and groups) over the region, with its zero line's level.
  void RebuildDrawers();
  void DeleteDrawers();
  void EraseDrawers();
  // The cycle's columns, its envelope (levels) and its marks.
  void Draw(const std::vector<int16_t>& xs, const std::vector<int16_t>& levels);

  int32_t m_tickSum = 0;
  bool m_autoOn = false;
  std::optional<HMeasAreaDesc> m_region;
  HPWAutoTraceSegment m_segment;
  HPWParameterValues m_shown;
  std::vector<HDAutoCalcDef> m_definitions;
  int32_t m_parameterSource = 0;
  HObject* m_layer = nullptr;
  HAuotPWMarkHandler* m_traceHandler = nullptr;
  HAuotPWMarkHandler* m_markHandler = nullptr;
  std::unique_ptr<HAutoCalcDrawer> m_traceDrawer;
  std::unique_ptr<HAutoPWLabelMarker> m_markDrawer;
  HAutoDrawTimer m_drawTimer;
};
