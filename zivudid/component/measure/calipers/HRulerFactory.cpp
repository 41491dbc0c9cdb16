/*
 * Turns a numeric method code from a start request into the caliper ruler object that measures it.
 * One constant table ties each code to a ruler kind and a class name, and both public functions
 * look the code up there through Find, so they agree on which codes exist. RulerClassForCode only
 * reports the name; CreateCaliperRuler switches on the kind and constructs the object, passing
 * parent, view and request on to it. Nothing here changes after start-up, so calls can come in any
 * order. A null result means an unknown code, a view the ruler cannot measure on, or a failed
 * allocation.
 */
#include "zivudid/component/measure/calipers/HRulerFactory.h"

#include <new>

#include "zivudid/component/measure/calipers/HFoldLineDrawer.h"
#include "zivudid/component/measure/calipers/HPISARuler.h"
#include "zivudid/component/measure/calipers/HParallelDrawer.h"
#include "zivudid/component/measure/calipers/HRulerDialog.h"
#include "zivudid/component/measure/calipers/HRulerEndocardiumTripoints.h"
#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"
#include "zivudid/component/measure/calipers/HIMTROIRuler.h"
#include "zivudid/component/measure/calipers/HRulerIMT.h"
#include "zivudid/component/measure/calipers/HRulerJoint.h"
#include "zivudid/component/measure/calipers/HRulerShortAxis.h"
#include "zivudid/component/measure/calipers/HRulerSpall.h"
#include "zivudid/component/measure/calipers/HSplineDrawer.h"
#include "zivudid/component/measure/calipers/HRulerVasTrace.h"
#include "zivudid/component/measure/calipers/HRulerLV.h"
#include "zivudid/component/measure/calipers/HZivudidRulers.h"

namespace {

// Internal kinds, numbered by position and unrelated to the method codes: RULER_ELLIPSE has the
// value 1, while method code 1 is a line and the ellipse is code 5. They are used by name only, so
// their order carries no meaning within this code. A new ruler needs an enumerator here, a row in
// kRulers and a case in CreateCaliperRuler.
enum RulerKind : int32_t {
  RULER_LINE,
  RULER_ELLIPSE,
  RULER_TRACE,
  RULER_BILINE,
  RULER_DEPTH,
  RULER_CROSS_DIST,
  RULER_CROSS_AREA,
  RULER_VELO,
  RULER_VELO_C,
  RULER_ACCELERATION,
  RULER_PW_TRACE,
  RULER_AUTO_PW_MARK,
  RULER_SPLINE_PW,
  RULER_SLOPE,
  RULER_DISTANCE,
  RULER_MR_INTEGRAL,
  RULER_MV_DCT,
  RULER_MV_PHT,
  RULER_TIME,
  RULER_RI,
  RULER_HR,
  RULER_BODY,
  RULER_LMP,
  RULER_BBT,
  RULER_PSA,
  RULER_RAP,
  RULER_LV_TRACE,
  RULER_PISA,
  RULER_IMT,
  RULER_JOINT,
  RULER_SHORT_AXIS,
  RULER_DIA_VAS_TRACE,
  RULER_SY_VAS_TRACE,
  RULER_DIA_ENDO_TRACE,
  RULER_SY_ENDO_TRACE,
  RULER_DIA_ENDO_TRIPOINTS,
  RULER_SY_ENDO_TRIPOINTS,
  RULER_HIST_ELLIPSE,
  RULER_HIST_TRACE,
  RULER_PROFILE_LINE,
  RULER_PARALLEL,
  // Builds the same class as RULER_PARALLEL; the separate kind exists so that the switch can pass
  // a different last argument to the constructor.
  RULER_PARALLEL_M,
  RULER_RECTANGLE,
  RULER_HIST_RECTANGLE,
  RULER_SPALL,
  RULER_SPLINE,
  RULER_SPLINE_L,
  RULER_HIST_SPLINE,
  RULER_FOLD_LINE,
  RULER_IMT_ROI,
  RULER_LV_SPLINE,
  RULER_ECG_HR
};

// One method code and what it starts. Several rows may share a kind, but a code should appear
// once, because Find stops at the first match and a later duplicate would never be reached.
struct RulerRow {
  // Compared with HRulerStartInfo::methodCode. The rows are not in numeric order, so a lookup has
  // to scan rather than bisect.
  int32_t code;
  RulerKind kind;
  // A string literal that nothing ties to the class the switch constructs, so the two must be kept
  // in step by hand. For code 75 it is the same text that HRulerDiaEndocardiumTrace_tripoints
  // returns from GetClassName.
  const char* className;
};

// The methods with a ruler of their own. A code of a family whose ruler
// cannot draw yet stays out of the table, so it starts nothing rather than a
// ruler that would measure wrongly.
constexpr RulerRow kRulers[] = {
    {1, RULER_LINE, "HRulerLine"},   // Dist(B)
    {29, RULER_LINE, "HRulerLine"},  // Dist
    {64, RULER_LINE, "HRulerLine"},  // Line#2
    {2, RULER_BILINE, "HRulerBiLine"},  // Angle
    {3, RULER_BILINE, "HRulerBiLine"},  // Ratio#2
    {4, RULER_BILINE, "HRulerBiLine"},  // DSR
    {5, RULER_ELLIPSE, "HRulerEllipse"},  // Ellipse
    {6, RULER_TRACE, "HRulerTrace"},      // Trace#02
    {21, RULER_DEPTH, "HRulerDepth"},     // Depth Measure#2
    {15, RULER_CROSS_DIST, "HRulerCrossDist"},  // Cross
    {16, RULER_CROSS_AREA, "HRulerCrossArea"},  // Cross
    {18, RULER_VELO, "HRulerVelo"},                   // Vel
    {20, RULER_VELO_C, "HRulerVeloC"},                // Color Vel
    {19, RULER_ACCELERATION, "HRulerAcceleration"},   // Accel
    {32, RULER_PW_TRACE, "HRulerPWTrace"},            // Manual
    {33, RULER_SPLINE_PW, "HRulerSplinePW"},          // Spline
    {34, RULER_AUTO_PW_MARK, "HRulerAutoPWMark"},     // Auto
    {35, RULER_MR_INTEGRAL, "HRulerMRIntegral"},      // MR-dt#2
    {36, RULER_MV_DCT, "HRulerMVDct"},                // Slope(D)
    {37, RULER_MV_PHT, "HRulerMVPht"},                // PHT#2
    {9, RULER_TIME, "HRulerTime"},                    // Time
    {11, RULER_TIME, "HRulerTime"},                   // Heart Rate
    {87, RULER_TIME, "HRulerTime"},                   // Manual#01
    {10, RULER_SLOPE, "HRulerSlope"},                 // Slope(M)
    {8, RULER_DISTANCE, "HRulerDistance"},            // Dist(M)
    {24, RULER_RI, "HRulerRI"},                       // PS/ED
    {43, RULER_RI, "HRulerRI"},                       // 2 PT
    {25, RULER_HR, "HRulerHR"},                       // Input
    {26, RULER_BODY, "HRulerBody"},                   // Key In
    {22, RULER_LMP, "HRulerLMP"},                     // Key In
    {23, RULER_BBT, "HRulerBBT"},                     // Key In
    {27, RULER_PSA, "HRulerPSA"},                     // Key In
    {28, RULER_RAP, "HRulerRAP"},                     // Key In
    {39, RULER_LV_TRACE, "HRulerLVSimpsonTrace"},     // Trace#02
    {40, RULER_LV_SPLINE, "HRulerLVSimpsonSpline"},   // Spline
    {88, RULER_ECG_HR, "HECGHRRuler"},                // ECG#01
    {81, RULER_PISA, "HPISARuler"},                   // PISA
    {17, RULER_IMT, "HRulerIMT"},                     // IMT
    {14, RULER_JOINT, "HRulerJoint"},                 // Joint#2
    {77, RULER_SHORT_AXIS, "HRulerShortAxisAutoDetection"},  // Auto Trace
    {73, RULER_DIA_VAS_TRACE, "HRulerDiaVasTrace"},   // Auto Trace
    {74, RULER_SY_VAS_TRACE, "HRulerSyVasTrace"},     // Auto Trace
    {71, RULER_DIA_ENDO_TRACE, "HRulerDiaEndocardiumTrace"},  // Auto Trace
    {72, RULER_SY_ENDO_TRACE, "HRulerSyEndocardiumTrace"},    // Auto Trace
    {75, RULER_DIA_ENDO_TRIPOINTS, "HRulerDiaEndocardiumTrace_tripoints"},  // TriPoint Auto Trace
    {76, RULER_SY_ENDO_TRIPOINTS, "HRulerSyEndocardiumTrace_tripoints"},    // TriPoint Auto Trace
    {59, RULER_HIST_ELLIPSE, "HRulerHistEllipse"},    // Ellipse (B-Hist)
    {58, RULER_HIST_TRACE, "HRulerHistTrace"},        // Trace#02 (B-Hist)
    {62, RULER_PROFILE_LINE, "HRulerProfileLine"},    // Dist (Profil B)
    {12, RULER_PARALLEL, "HRulerParallel"},           // Parallel
    {13, RULER_PARALLEL_M, "HRulerParallel"},         // Parallel (M mode)
    {7, RULER_RECTANGLE, "HRulerRectangle"},          // Rect#2
    {61, RULER_HIST_RECTANGLE, "HRulerHistRectangle"},  // Rect#2 (B-Hist)
    {90, RULER_SPALL, "HRulerSpall"},                 // Dist(B), to the external device
    {30, RULER_SPLINE, "HRulerSpline"},               // Spline (closed)
    {31, RULER_SPLINE_L, "HRulerSplineL"},            // Spline (open)
    {60, RULER_HIST_SPLINE, "HRulerHistSpline"},      // Spline (B-Hist)
    {83, RULER_FOLD_LINE, "HRulerFoldLine"},          // FoldLine
    {82, RULER_IMT_ROI, "HIMTRuler"},                 // ROI(B)
};

// Scans the table from the top for the code. The pointer returned is into a constant table that
// lives as long as the program, so callers may keep it and never free it.
const RulerRow* Find(int32_t code) {
  for (const RulerRow& r : kRulers)
    if (r.code == code) return &r;
  // An unlisted code, such as 0 or 38, is an ordinary outcome and not an error; both callers turn
  // it into a null result.
  return nullptr;
}

}  // namespace

// Answers from the table alone, without a view and without building anything. A name therefore
// does not promise that a ruler can start: code 9 gives "HRulerTime" even when CreateCaliperRuler
// would refuse the view for lack of a time scale.
const char* RulerClassForCode(int32_t code) {
  const RulerRow* row = Find(code);
  return row ? row->className : nullptr;
}

// Returns a new ruler, or null, which callers must check for. The nothrow form of new yields null
// only when memory runs out; an exception thrown by a constructor still passes through to the
// caller.
HRuler* CreateCaliperRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request) {
  const RulerRow* row = Find(request.methodCode);
  // Must come before the switch, which reads the kind through row.
  if (!row) return nullptr;
  // Selects by kind, so codes that share a ruler share a case: 9, 11 and 87 all reach RULER_TIME.
  // The request is handed on whole, so its methodCode still tells them apart. There is no default
  // label, which lets a compiler that checks enum switches report a kind without a case.
  switch (row->kind) {
    case RULER_LINE:
      return new (std::nothrow) HRulerLine(parent, view, request);
    case RULER_ELLIPSE:
      return new (std::nothrow) HRulerEllipse(parent, view, request);
    case RULER_TRACE:
      return new (std::nothrow) HRulerTrace(parent, view, request);
    case RULER_BILINE:
      return new (std::nothrow) HRulerBiLine(parent, view, request);
    case RULER_DEPTH:
      return new (std::nothrow) HRulerDepth(parent, view, request);
    case RULER_CROSS_DIST:
      return new (std::nothrow) HRulerCrossDist(parent, view, request);
    case RULER_CROSS_AREA:
      return new (std::nothrow) HRulerCrossArea(parent, view, request);
    case RULER_VELO:
      return new (std::nothrow) HRulerVelo(parent, view, request);
    case RULER_VELO_C:
      return new (std::nothrow) HRulerVeloC(parent, view, request);
    case RULER_ACCELERATION:
      return new (std::nothrow) HRulerAcceleration(parent, view, request);
    case RULER_PW_TRACE:
      return new (std::nothrow) HRulerPWTrace(parent, view, request);
    case RULER_AUTO_PW_MARK:
      return new (std::nothrow) HRulerAutoPWMark(parent, view, request);
    case RULER_DISTANCE:
      return new (std::nothrow) HRulerDistance(parent, view, request);
    // Needs a time scale just as RULER_TIME does: with no view, or with 0 ms per pixel, code 10
    // yields null. The view is tested first so that GetMsPerPixel is not called on a null pointer.
    case RULER_SLOPE:
      return view && view->GetMsPerPixel() > 0 ? new (std::nothrow) HRulerSlope(parent, view, request) : nullptr;
    case RULER_SPLINE_PW:
      return new (std::nothrow) HRulerSplinePW(parent, view, request);
    case RULER_MR_INTEGRAL:
      // Without both levels on the spectrum there is nothing to measure.
      return CanMeasureMRIntegral(view) ? new (std::nothrow) HRulerMRIntegral(parent, view, request) : nullptr;
    case RULER_MV_DCT:
      return new (std::nothrow) HRulerMVDct(parent, view, request);
    case RULER_MV_PHT:
      return new (std::nothrow) HRulerMVPht(parent, view, request);
    case RULER_TIME:
      // On a view without a time scale (the M strip's is not reached yet) it
      // would measure every time as none.
      return view && view->GetMsPerPixel() > 0 ? new (std::nothrow) HRulerTime(parent, view, request) : nullptr;
    case RULER_RI:
      return new (std::nothrow) HRulerRI(parent, view, request);
    case RULER_HR:
      return new (std::nothrow) HRulerHR(parent, view, request);
    case RULER_BODY:
      return new (std::nothrow) HRulerBody(parent, view, request);
    case RULER_LMP:
      return new (std::nothrow) HRulerLMP(parent, view, request);
    case RULER_BBT:
      return new (std::nothrow) HRulerBBT(parent, view, request);
    case RULER_PSA:
      return new (std::nothrow) HRulerPSA(parent, view, request);
    case RULER_RAP:
      return new (std::nothrow) HRulerRAP(parent, view, request);
    case RULER_LV_TRACE:
      return new (std::nothrow) HRulerLVSimpsonTrace(parent, view, request);
    case RULER_LV_SPLINE:
      return new (std::nothrow) HRulerLVSimpsonSpline(parent, view, request);
    case RULER_ECG_HR:
      return new (std::nothrow) HECGHRRuler(parent, view, request);
    case RULER_PISA:
      return new (std::nothrow) HPISARuler(parent, view, request);
    case RULER_IMT:
      return new (std::nothrow) HRulerIMT(parent, view, request);
    case RULER_JOINT:
      return new (std::nothrow) HRulerJoint(parent, view, request);
    case RULER_SHORT_AXIS:
      return new (std::nothrow) HRulerShortAxisAutoDetection(parent, view, request);
    case RULER_DIA_VAS_TRACE:
      return new (std::nothrow) HRulerDiaVasTrace(parent, view, request);
    case RULER_SY_VAS_TRACE:
      return new (std::nothrow) HRulerSyVasTrace(parent, view, request);
    case RULER_DIA_ENDO_TRACE:
      return new (std::nothrow) HRulerDiaEndocardiumTrace(parent, view, request);
    case RULER_SY_ENDO_TRACE:
      return new (std::nothrow) HRulerSyEndocardiumTrace(parent, view, request);
    // The constructor of this class passes phase 1, diastole, to the base it shares with the
    // systolic ruler.
    case RULER_DIA_ENDO_TRIPOINTS:
      return new (std::nothrow) HRulerDiaEndocardiumTrace_tripoints(parent, view, request);
    // The same base with phase 0, systole.
    case RULER_SY_ENDO_TRIPOINTS:
      return new (std::nothrow) HRulerSyEndocardiumTrace_tripoints(parent, view, request);
    case RULER_HIST_ELLIPSE:
      return new (std::nothrow) HRulerHistEllipse(parent, view, request);
    case RULER_HIST_TRACE:
      return new (std::nothrow) HRulerHistTrace(parent, view, request);
    case RULER_PROFILE_LINE:
      return new (std::nothrow) HRulerProfileLine(parent, view, request);
    // One class for both kinds, with the last argument telling them apart: code 12 passes true,
    // and code 13, the M mode one, passes false.
    case RULER_PARALLEL:
    case RULER_PARALLEL_M:
      return new (std::nothrow) HRulerParallel(parent, view, request, row->kind == RULER_PARALLEL);
    case RULER_RECTANGLE:
      return new (std::nothrow) HRulerRectangle(parent, view, request);
    case RULER_HIST_RECTANGLE:
      return new (std::nothrow) HRulerHistRectangle(parent, view, request);
    case RULER_SPALL:
      return new (std::nothrow) HRulerSpall(parent, view, request);
    case RULER_SPLINE:
      return new (std::nothrow) HRulerSpline(parent, view, request);
    case RULER_SPLINE_L:
      return new (std::nothrow) HRulerSplineL(parent, view, request);
    case RULER_HIST_SPLINE:
      return new (std::nothrow) HRulerHistSpline(parent, view, request);
    case RULER_FOLD_LINE:
      return new (std::nothrow) HRulerFoldLine(parent, view, request);
    // The only case that also hands over a field of the request, rulerParam, as an argument of its
    // own.
    case RULER_IMT_ROI:
      return new (std::nothrow) HIMTRuler(parent, view, request, request.rulerParam);
  }
  // Reached only by a kind that has no case above; such a row then starts nothing, just like an
  // unlisted code.
  return nullptr;
}
