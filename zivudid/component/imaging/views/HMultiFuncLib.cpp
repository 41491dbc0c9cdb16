#include "zivudid/component/imaging/views/HMultiFuncLib.h"

#include <algorithm>
#include <span>
#include <iterator>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"
#include "zivudid/component/imaging/dispmode/HContrastPostProc.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

constexpr int32_t kItemReceiver = -20;
// The imaging tree's chief controller and its command for the scale knob.
constexpr int32_t kChiefController = UltraImgSysChiefCtrl::kObjectId;
constexpr int32_t kScaleKnobCommand = 25300;
constexpr int32_t kGainKnobCommand = 25301, kGainKeyCommand = 25302;
// ... and its command for the TDI switch, which announces its value as 2459.
constexpr int32_t kTdiCommand = 25288, kTdiChange = TDI_SWITCH_CHANGED;
// ... and its command for the TGC sliders' positions.
constexpr int32_t kTgcSlidersCommand = 25299;
// The key arbiter: the steer controls reach the steering through it, which
// keeps them stepping the way the picture shows on the screen.
constexpr int32_t kKeyArbiter = IMAGING_KEY_ARBITER_ID;
// Parameters that keep a code and answer what their rows show to another
// question: the spectrum's steer steps and stores its code, and shows the
// code's angle.
struct ShownValueQuery {
  int32_t funcId;
  uint8_t query;
};
constexpr ShownValueQuery kShownValueQueries[] = {{53269, ParaOp::kQueryAlt}};
// The item kind the UI centre translates even while the item is masked.
constexpr int32_t kSliderItemKind = 20;

// The parameters the imaging core has so far: object id, mail, announcement.
struct ParamFunction {
  int32_t funcId;
  const char* name;
  int32_t object, mail, announcement;
  int32_t type;
};
constexpr ParamFunction kParamFunctions[] = {
    {IMG_TOUCH_TSI, "TSI", 3581, 24356, 1902, TOUCH_CELL_CYCLE},
    {IMG_TOUCH_DEPTH, "Depth", 3565, 24343, 1900, TOUCH_CELL_BOTH_SIDES},
    {IMG_TOUCH_THI, "THI", 3634, 24429, 1965, TOUCH_CELL_ON_OFF},
    {IMG_TOUCH_FREQUENCY, "Frequency", 3633, 24406, 1951, TOUCH_CELL_PROGRESS},
    {IMG_TOUCH_ANGLE, "Angle", 3730, 24525, 2031, TOUCH_CELL_PROGRESS},
    {IMG_FUNC_AM, "AM", 3898, 25132, 2372, TOUCH_CELL_ON_OFF},
};
// Functions of parameters that the touch page shows no cell of yet.
constexpr ParamFunction kKnobFunctions[] = {
    // The gain knob and the gain key reach the gain arbiter through the
    // chief: which gain the knob steps follows the scan mode.
    {IMG_FUNC_GAIN, "Gain", kChiefController, kGainKnobCommand, 1892, TOUCH_CELL_BOTH_SIDES},
    {IMG_FUNC_GAIN_KEY, "Gain", kChiefController, kGainKeyCommand, 0, TOUCH_CELL_COMMAND},
    // The main knob (the wheel's first function) while nothing claims it,
    // as menus and lists do: it turns the gain of the mode.
    {KNOB_UNCLAIMED_ITEM, "Gain", kChiefController, kGainKnobCommand, 1892, TOUCH_CELL_BOTH_SIDES},
    {IMG_FUNC_DYNAMIC, "Dynamic Range", 3566, 24344, 1888, TOUCH_CELL_BOTH_SIDES},
    {IMG_FUNC_MB_FORMAT, "Display Format#01", 3836, 25059, 2326, TOUCH_CELL_CHOOSE_ONE},
    {IMG_FUNC_PWB_FORMAT, "Display Format#01", 3834, 25057, 2324, TOUCH_CELL_CHOOSE_ONE},
    {IMG_FUNC_CWB_FORMAT, "Display Format#01", 3835, 25058, 2325, TOUCH_CELL_CHOOSE_ONE},
    {IMG_FUNC_AMB_FORMAT, "Display Format#01", 3899, 25145, 2384, TOUCH_CELL_CHOOSE_ONE},
    {IMG_FUNC_AM_LINE_1, "Show A", 3891, 2366, 2366, TOUCH_CELL_ON_OFF},
    {IMG_FUNC_AM_LINE_2, "Show B", 3891, 2367, 2367, TOUCH_CELL_ON_OFF},
    {IMG_FUNC_AM_LINE_3, "Show C", 3891, 2368, 2368, TOUCH_CELL_ON_OFF},
    {IMG_FUNC_AM_DISPLAY, "Display", 3891, 2369, 2369, TOUCH_CELL_CYCLE},
    {IMG_FUNC_OPTIMIZE, "Optimize", 3652, 24422, 2030, TOUCH_CELL_ON_OFF},
    // A finger's drag over the B picture (or the wireless probe's gate
    // keys) steps the mark the trackball holds, the M line or the PW or CW
    // line and gate, as the trackball would on the screen.
    {IMG_FUNC_MARK_MOVE, "Mark control line move", CURRENT_MARK_CONTROL_ID, MARK_MAIL_MOVE_ROTATED, 0,
     TOUCH_CELL_COMMAND},
    // The frozen panorama turned 5 degrees a step, and its curved scales
    // shown or not: the wide-view image's, through the chief.
    {53442, "Rotation", kChiefController, 25080, 2339, TOUCH_CELL_PROGRESS},
    // The live B picture's expanded (trapezoid) view and its persistence.
    {53296, "expand mode", HBTrapezia::kObjectId, HBTrapezia::kMailId, HBTrapezia::kTargetMailId, TOUCH_CELL_ON_OFF},
    {53301, "Frame Average", HBFrameCorre::kObjectId, HBFrameCorre::kMailId, HBFrameCorre::kTargetMailId,
     TOUCH_CELL_BOTH_SIDES},
    // The tissue equalisation's adjustment, stepped while the equalisation
    // is on (the switch rules grey the key while it is off).
    {53293, "Tunova", HBTeqAjust::kObjectId, HBTeqAjust::kMailId, HBTeqAjust::kTargetMailId, TOUCH_CELL_BOTH_SIDES},
    // The B page's anatomical M key: the same switch as the touch page's,
    // asking the display modes to enter or leave anatomical M.
    {53559, "Tiltway M", 3898, 25132, 2372, TOUCH_CELL_ON_OFF},
    // The live B picture turned a quarter a step.
    {53319, "Rotation", B_TRANSMITTER_ID, HBeGeomTransPara::kRotationMail, 2263, TOUCH_CELL_PROGRESS},
    {53725, "Ruler", kChiefController, 25224, 2449, TOUCH_CELL_ON_OFF},
    // The frozen cine's play speed: a step up from still starts the play,
    // down to nought stops it; the cine announces each speed it takes.
    {53387, "Auto Play", HCinePlayerCtrl::kObjectId, HCineMail::kSpeed, HCineMail::kSpeedShown, TOUCH_CELL_PROGRESS},
    // The panorama's tint, switched and chosen.
    {53430, "Colorize", kChiefController, 25031, 2307, TOUCH_CELL_ON_OFF},
    {53431, "Colorize Map", kChiefController, 25032, 2306, TOUCH_CELL_PROGRESS},
    {IMG_FUNC_SCALE_KNOB, "Scale", kChiefController, kScaleKnobCommand, 0, TOUCH_CELL_BOTH_SIDES},
    {IMG_FUNC_VOLUME_MODE, "Capture Mode", VolumeRenderMail::kPreviewTransmitterId, VolumePreviewMail::kCaptureMode,
     VolumePreviewMail::kCaptureModeChanged, TOUCH_CELL_BOTH_SIDES},
    {IMG_FUNC_VOLUME_QUALITY, "Scan Quality", VolumeRenderMail::kPreviewTransmitterId,
     VolumePreviewMail::kScanQuality, VolumePreviewMail::kQualityChanged, TOUCH_CELL_BOTH_SIDES},
    {IMG_FUNC_VOLUME_SPLAY, "ScanAngle", VolumeRenderMail::kPreviewTransmitterId, VolumePreviewMail::kSplayAngle,
     VolumePreviewMail::kSplayChanged, TOUCH_CELL_BOTH_SIDES},
    {IMG_FUNC_VOLUME_PACKAGE, "Parameter Package Ab.", VolumeRenderMail::kPreviewTransmitterId,
     VolumePreviewMail::kPackage, VolumePreviewMail::kPackageChanged, TOUCH_CELL_BOTH_SIDES},
    {IMG_FUNC_VOLUME_SWING_TYPE, "Swing Type", VolumeRenderMail::kPreviewTransmitterId, VolumePreviewMail::kSwingType,
     VolumePreviewMail::kSwingTypeChanged, TOUCH_CELL_BOTH_SIDES},
    {IMG_FUNC_VOLUME_SWING_ANGLE, "ScanAngle", VolumeRenderMail::kPreviewTransmitterId,
     VolumePreviewMail::kSwingAngle, VolumePreviewMail::kSwingAngleChanged, TOUCH_CELL_BOTH_SIDES},
    // The live 4D sweep's splay angle and scan quality, which sweep the
    // next volumes at once.
    {53630, "ScanAngle", VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail,
     VolumeRenderMail::kCapturedSplayChanged, TOUCH_CELL_BOTH_SIDES},
    {53629, "Scan Quality", VolumeCaptureMail::kQualityId, VolumeCaptureMail::kQualityMail,
     VolumeRenderMail::kCapturedQualityChanged, TOUCH_CELL_BOTH_SIDES},
    // The hand's sweep the shown volume was gathered by: its shape, fan
    // angle and straight length, through the volume's clip (a step gathers
    // the frames again by it).
    {53626, "Swing Type", VolumePreviewMail::kSwingTypeId, VolumePreviewMail::kSwingType,
     VolumePreviewMail::kSwingTypeChanged, TOUCH_CELL_CYCLE},
    {53627, "ScanAngle", VolumePreviewMail::kSwingAngleId, VolumePreviewMail::kSwingAngle,
     VolumePreviewMail::kSwingAngleChanged, TOUCH_CELL_BOTH_SIDES},
    {53628, "Range", VolumePreviewMail::kSwingRangeId, VolumePreviewMail::kSwingRange,
     VolumePreviewMail::kSwingRangeChanged, TOUCH_CELL_BOTH_SIDES},
    // The direction the next volume is to be looked at from, which side of
    // the box the VOI's curve lies on (a box set again renders from it).
    {53589, "View Direction", VolumeRenderMail::kPreviewTransmitterId, VolumeControls::kViewDirection.paraMail,
     VolumeControls::kViewDirection.publishMail, TOUCH_CELL_CYCLE},
    // The VOI's first curve again, and the trackball on the curve.
    {IMG_FUNC_VOLUME_RESET_CURVE, "Reset Curve", VolumeRenderMail::kCaptureBoxId,
     VolumeRenderMail::kCaptureBoxResetCurve, 0, TOUCH_CELL_COMMAND},
    // The rendered VOI's curve back to its start while the VOI is adjusted.
    {IMG_FUNC_VOLUME_RESET_VOI_CURVE, "Reset Curve", VolumeRenderMail::kRenderTransmitterId,
     VolumeRenderMail::kCaptureBoxResetCurve, 0, TOUCH_CELL_COMMAND},
    // The render display's VOI adjustment and the picture it works on
    // (the 3D view, sections A to C, stepping round).
    {53599, "Adjusting VOI", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kAdjustingVoiMail,
     VolumeRenderMail::kAdjustingVoiChanged, TOUCH_CELL_ON_OFF},
    {53600, "Select Window", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail,
     VolumeRenderMail::kRenderSelectChanged, TOUCH_CELL_CYCLE},
    // The render display's "B" keys: the sections' grey map (a slider
    // whose steps go round), its curve dialog, gamma and rejection, and
    // their tint, through the render image's link.
    {53667, "Gray Map", VolumeRenderMail::kRenderTransmitterId, HPostProcess::kNumberMail, HPostProcess::kNumberTarget,
     TOUCH_CELL_PROGRESS},
    {53668, "Curve", VolumeRenderMail::kRenderTransmitterId, IMG_MAIL_GRAY_MAP, 0, TOUCH_CELL_COMMAND},
    {53670, "\x1E", VolumeRenderMail::kRenderTransmitterId, IMG_MAIL_GRAY_GAMMA, IMG_CHANGE_GRAY_GAMMA,
     TOUCH_CELL_BOTH_SIDES},
    {53671, "Gray Rejection", VolumeRenderMail::kRenderTransmitterId, IMG_MAIL_GRAY_REJECTION,
     IMG_CHANGE_GRAY_REJECTION, TOUCH_CELL_BOTH_SIDES},
    {53665, "Colorize", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kSectionColourOn,
     VolumeRenderMail::kSectionColourOnChanged, TOUCH_CELL_ON_OFF},
    {53666, "Colorize Map", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kSectionMap,
     VolumeRenderMail::kSectionMapChanged, TOUCH_CELL_PROGRESS},
    // The rendered volume's texture, through the render image's link: the
    // ray-cast way, the two surface values the parameter area shows, the
    // smoothing, the tint (switched and chosen), and the lowest level
    // drawn and the transparency.
    {53606, "Render Mode", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kTextureMode, 2183,
     TOUCH_CELL_CYCLE},
    // ... which of its two texture sets, the grey or the inverted one.
    {53607, "Inversion", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kTextureSet, 2236,
     TOUCH_CELL_ON_OFF},
    {53602, "Gamma Bias", VolumeRenderMail::kRenderTransmitterId, VolumePreviewMail::kSurfaceA,
     VolumePreviewMail::kSurfaceAChanged, TOUCH_CELL_PROGRESS},
    {53603, "Brightness", VolumeRenderMail::kRenderTransmitterId, VolumePreviewMail::kSurfaceB,
     VolumePreviewMail::kSurfaceBChanged, TOUCH_CELL_PROGRESS},
    {53611, "Smooth", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kTextureValue, 2192,
     TOUCH_CELL_PROGRESS},
    {53621, "Colorize", VolumeRenderMail::kRenderTransmitterId, VolumePreviewMail::kPseudoColourOn, 2187,
     TOUCH_CELL_ON_OFF},
    {53604, "Colorize Map", VolumeRenderMail::kRenderTransmitterId, VolumePreviewMail::kPseudoColourMap, 2188,
     TOUCH_CELL_PROGRESS},
    {53608, "Threshold Min", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kLevelA, 2191,
     TOUCH_CELL_PROGRESS},
    {53610, "Transparency", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kLevelB, 2184,
     TOUCH_CELL_PROGRESS},
    // ... the render display's arrangement (single, dual, quad), the
    // direction the volume is looked at from and its quick turn.
    {53674, "Volume Render Disp Format", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kLayoutSelectMail,
     VolumeRenderMail::kLayoutSelectChanged, TOUCH_CELL_CYCLE},
    {53625, "Direction", VolumeRenderMail::kRenderTransmitterId, 24901, 2202, TOUCH_CELL_CYCLE},
    {53728, "Quick Rot.", VolumeRenderMail::kRenderTransmitterId, 24924, 2223, TOUCH_CELL_CYCLE},
    // ... and, while the volume is swept live, the scan's own: B's
    // frequency, dynamic range, acoustic power and tissue, the same
    // parameters the B page steps.
    {53775, "Frequency#01", 3633, 24406, 1951, TOUCH_CELL_PROGRESS},
    {53776, "Dynamic Range", 3566, 24344, 1888, TOUCH_CELL_PROGRESS},
    {53774, "A.power", 3604, 24413, 1955, TOUCH_CELL_PROGRESS},
    {53778, "TSI", 3581, 24356, 1902, TOUCH_CELL_CYCLE},
    // The render display's look put back (the view finding sends the
    // steps the VOI adjustment asks for).
    {53601, "Reset", VolumeCutMail::kViewFindingId, VolumeRenderMail::kResetView, 0, TOUCH_CELL_COMMAND},
    // How the sections show where the others cut them: whole lines, their
    // end pieces only, or not at all (stepping round).
    {53679, "Section Help Line", VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kSliceMarkStyleMail,
     VolumeRenderMail::kSliceMarkStyleChanged, TOUCH_CELL_CYCLE},
    // The render display's rotation keys: each step turns the volume, and
    // the key pressed takes the multi-function knob for its axis.
    {53757, "X Rotation", VolumeRenderMail::kRotationSoftKeysId, VolumeRenderMail::kRotateXMail, 0, TOUCH_CELL_BOTH_SIDES},
    {53758, "Y Rotation", VolumeRenderMail::kRotationSoftKeysId, VolumeRenderMail::kRotateYMail, 0, TOUCH_CELL_BOTH_SIDES},
    {53759, "Z Rotation", VolumeRenderMail::kRotationSoftKeysId, VolumeRenderMail::kRotateZMail, 0, TOUCH_CELL_BOTH_SIDES},
    // The auto rotation's values: its axis, repeat mode, the two ranges,
    // step, speed and whether it runs.
    {53737, "Direction", AutoRotationMail::kControllerId, AutoRotationMail::kAxisMail, AutoRotationMail::kAxisChanged,
     TOUCH_CELL_CYCLE},
    {53740, "Repeat Mode", AutoRotationMail::kControllerId, AutoRotationMail::kBackAndForthMail,
     AutoRotationMail::kBackAndForthChanged, TOUCH_CELL_CYCLE},
    {53741, "Left Right Rotating Range", AutoRotationMail::kControllerId, AutoRotationMail::kLeftRightMail,
     AutoRotationMail::kLeftRightChanged, TOUCH_CELL_BOTH_SIDES},
    {53742, "Up Down Rotating Range", AutoRotationMail::kControllerId, AutoRotationMail::kUpDownMail,
     AutoRotationMail::kUpDownChanged, TOUCH_CELL_BOTH_SIDES},
    {53743, "Step", AutoRotationMail::kControllerId, AutoRotationMail::kStepMail, AutoRotationMail::kStepChanged,
     TOUCH_CELL_BOTH_SIDES},
    {53744, "Rotating Speed", AutoRotationMail::kControllerId, AutoRotationMail::kSpeedMail,
     AutoRotationMail::kSpeedChanged, TOUCH_CELL_BOTH_SIDES},
    {53745, "Volume Auto Rotation", AutoRotationMail::kControllerId, AutoRotationMail::kRunningMail,
     AutoRotationMail::kRunningChanged, TOUCH_CELL_ON_OFF},
    {IMG_FUNC_VOLUME_SWING_RANGE, "Range", VolumeRenderMail::kPreviewTransmitterId, VolumePreviewMail::kSwingRange,
     VolumePreviewMail::kSwingRangeChanged, TOUCH_CELL_BOTH_SIDES},
    // The render display's cut tool, its depth and full depth.
    {53656, "Cut Mode", 3491, 24909, 2210, TOUCH_CELL_BOTH_SIDES},
    {53661, "Cut Depth", 3492, 24849, 2211, TOUCH_CELL_BOTH_SIDES},
    {53660, "Full Depth", 3498, 24923, 2222, TOUCH_CELL_ON_OFF},
    // The B enhancement's level, off and three steps round.
    {53377, "Purvel", 3585, 24417, 1959, TOUCH_CELL_CYCLE},
    // The contrast touch page's gain: the contrast scan's own, which the
    // gain knob steps there too.
    {53644, "Gain", HContrastHemoGain::kObjectId, HContrastHemoGain::kMailId, HContrastHemoGain::kTargetMailId,
     TOUCH_CELL_PROGRESS},
    // The contrast page's processing: its dynamic range, smoothing, noise
    // resistance, processing set and enhancement.
    {53651, "Dynamic Range", HContrastHemoDynamic::kObjectId, HContrastHemoDynamic::kMailId,
     HContrastHemoDynamic::kTargetMailId, TOUCH_CELL_PROGRESS},
    {53652, "Smooth", HContrastHemoSmooth::kObjectId, HContrastHemoSmooth::kMailId, HContrastHemoSmooth::kTargetMailId,
     TOUCH_CELL_CYCLE},
    {53653, "Noise Reject", HContrastHemoNoiseResist::kObjectId, HContrastHemoNoiseResist::kMailId,
     HContrastHemoNoiseResist::kTargetMailId, TOUCH_CELL_CYCLE},
    {53654, "IP", HContrastHemoIP::kObjectId, HContrastHemoIP::kMailId, HContrastHemoIP::kTargetMailId,
     TOUCH_CELL_PROGRESS},
    {53655, "Purvel", HContrastHemoImgEnhance::kObjectId, HContrastHemoImgEnhance::kMailId,
     HContrastHemoImgEnhance::kTargetMailId, TOUCH_CELL_BOTH_SIDES},
    // The contrast page's own look: the contrast picture's grey map, tint
    // (switched and chosen), gamma and rejection, through the relay that
    // hands a request to that picture and tells its changes apart from the
    // tissue picture's.
    {53633, "Gray Map", 3905, 25168, 2399, TOUCH_CELL_CYCLE},
    {53635, "Colorize", 3905, 25170, 2401, TOUCH_CELL_ON_OFF},
    {53637, "Colorize Map", 3905, 25172, 2403, TOUCH_CELL_CYCLE},
    {53643, "\x1E", 3905, 25176, 2405, TOUCH_CELL_BOTH_SIDES},
    {53650, "Gray Rejection", 3905, 25178, 2407, TOUCH_CELL_BOTH_SIDES},
    // The contrast touch page's tissue picture: its grey map, tint
    // (switched and chosen), gamma and rejection, through the same relay's
    // requests for it.
    {53632, "Gray Map", 3905, 25167, 2398, TOUCH_CELL_CYCLE},
    {53634, "Colorize", 3905, 25169, 2400, TOUCH_CELL_ON_OFF},
    {53636, "Colorize Map", 3905, 25171, 2402, TOUCH_CELL_CYCLE},
    {53640, "\x1E", 3905, 25175, 2404, TOUCH_CELL_BOTH_SIDES},
    {53649, "Gray Rejection", 3905, 25177, 2406, TOUCH_CELL_BOTH_SIDES},
    // ... and the contrast scan's frame-rate limit.
    {53555, "Max FR", 3709, 24481, 2010, TOUCH_CELL_CYCLE},
    // The anatomical M strip's gamma, through the strip's link, and the
    // edited line turned a degree a step, as by the knob.
    {53546, "\x1E", 3884, 25122, 2354, TOUCH_CELL_BOTH_SIDES},
    {53552, "Angle", 3891, 25130, 0, TOUCH_CELL_PROGRESS},
    // The acoustic power of B, colour and M: one transmit power for all.
    {53502, "A.power", 3604, 24413, 1955, TOUCH_CELL_BOTH_SIDES},
    {53503, "A.power", 3604, 24413, 1955, TOUCH_CELL_BOTH_SIDES},
    {53504, "A.power", 3604, 24413, 1955, TOUCH_CELL_BOTH_SIDES},
    // The M trace's time marks, grey map and tint, through the M image's
    // link.
    {53363, "Time Mark", 3795, 24977, 2246, TOUCH_CELL_ON_OFF},
    {53373, "Gray Map", 3795, 24987, 2258, TOUCH_CELL_CYCLE},
    {53362, "Colorize Map", 3795, 24976, 2245, TOUCH_CELL_CYCLE},
    // The M page's sweep speed, through the chief: the one speed of the
    // time-line modes, shown from the M image.
    {53361, "Speed", kChiefController, 25291, 2482, TOUCH_CELL_BOTH_SIDES},
    // The M page's gain (through the key arbiter, which gives the B gain
    // to anatomical M), its dynamic range, and the B frequency and focus
    // the line is scanned with (the focus through the key arbiter, which
    // steps it the way the screen shows the depth).
    {53288, "Gain", kKeyArbiter, 24349, 1893, TOUCH_CELL_BOTH_SIDES},
    {53357, "Dynamic Range", 3574, 24359, 1904, TOUCH_CELL_BOTH_SIDES},
    // The M lines' correlation, which softens the trace along its time.
    {53359, "M Soften", 3601, 24386, 1932, TOUCH_CELL_CYCLE},
    {53500, "Frequency#01", 3633, 24406, 1951, TOUCH_CELL_PROGRESS},
    {53501, "Focus Position", kKeyArbiter, 24395, 1894, TOUCH_CELL_BOTH_SIDES},
    // The B picture's grey map (18, stepping round) and its tint (0 off),
    // through the B image's link.
    {53306, "Gray Map", 3794, 24986, 2259, TOUCH_CELL_CYCLE},
    {53303, "Colorize Map", 3794, 24975, 2244, TOUCH_CELL_CYCLE},
    // The B picture's biopsy kit: Off, each bracket of the probe and each
    // channel, stepping round; a choice moves the live guide.
    {53756, "Biopsy Kit", 3794, 25263, 2457, TOUCH_CELL_CYCLE},
    // The cine page's tint of the image the display mode is about (the M
    // trace in M/B, the spectrum beside B, else the B picture), through the
    // image functions' one address.
    {53468, "Colorize", 3850, 25072, 2333, TOUCH_CELL_ON_OFF},
    {53469, "Colorize Map", 3850, 25073, 2334, TOUCH_CELL_CYCLE},
    // The anatomical M strip's grey map (stepping round) and its tint,
    // switched and chosen, through the strip's link.
    {53539, "Gray Map", 3884, 25119, 2351, TOUCH_CELL_CYCLE},
    {53541, "Colorize", 3884, 25117, 2349, TOUCH_CELL_ON_OFF},
    {53542, "Colorize Map", 3884, 25118, 2350, TOUCH_CELL_CYCLE},
    // The strip's grey rejection, 0 to 5 stepping round.
    {53646, "Gray Rejection", 3884, 25121, 2353, TOUCH_CELL_BOTH_SIDES},
    // The strip's time marks, on or off.
    {53540, "Time Mark", 3884, 25124, 2356, TOUCH_CELL_ON_OFF},
    // The strip's sweep speed: the one speed of the time-line modes,
    // through the chief, shown from the strip's image.
    {53772, "Speed", kChiefController, 25294, 2485, TOUCH_CELL_CYCLE},
    // TDI on or off: the switch asks the mode keys and shows what came of it.
    {53726, "TDI", kChiefController, kTdiCommand, kTdiChange, TOUCH_CELL_ON_OFF},
    {53727, "TDI", kChiefController, kTdiCommand, kTdiChange, TOUCH_CELL_ON_OFF},
    // B spatial compounding on or off.
    {53492, "Strovi", 3691, 24473, 2000, TOUCH_CELL_ON_OFF},
    // The B focal zones: the group's depth (through the key arbiter, which
    // steps it the way the screen shows the depth), and how many zones.
    {53265, "Focus Position", kKeyArbiter, 24395, 1894, TOUCH_CELL_BOTH_SIDES},
    {53295, "Focus Number", 3636, 24405, 1950, TOUCH_CELL_BOTH_SIDES},
    // The B line density, as the colour box's has its own.
    {53331, "Line Density", 3594, 24368, 1914, TOUCH_CELL_CYCLE},
    // The steers, through the key arbiter to the steering's controller: B steering outside
    // compounding, left, straight or right (wrapping); the colour box's (on
    // the colour and the power pages) and the spectrum's, which go together.
    {53268, "B Steer", kKeyArbiter, 24396, 1940, TOUCH_CELL_BOTH_SIDES},
    {53264, "Steer", kKeyArbiter, 24378, 1924, TOUCH_CELL_BOTH_SIDES},
    {53486, "Steer", kKeyArbiter, 24378, 1924, TOUCH_CELL_BOTH_SIDES},
    {53269, "PW Steer", kKeyArbiter, 24382, 1928, TOUCH_CELL_BOTH_SIDES},
    // The ECG trigger, stepping round its five modes; two triggers a beat
    // show their frames side by side.
    {IMG_FUNC_ECG_TRIGGER, "Trigger", 3855, 24365, 1907, TOUCH_CELL_CYCLE},
    // What the trigger modes use, each offered only under the modes that
    // use it: the one-trigger modes' switch that makes the scan wait for
    // the trigger, the delays after the R wave, the AT level, the timer's
    // interval, and the trigger's points marked on the trace.
    {53312, "Trigger On", 3696, 24361, 1908, TOUCH_CELL_ON_OFF},
    {53320, "Delay A", 3696, 24362, 1909, TOUCH_CELL_BOTH_SIDES},
    {53321, "Delay B", 3696, 24363, 1910, TOUCH_CELL_BOTH_SIDES},
    {53699, "AT Level", 3696, 24563, 2052, TOUCH_CELL_BOTH_SIDES},
    {53313, "Interval", 3696, 24364, 1911, TOUCH_CELL_BOTH_SIDES},
    {53735, "Trigger Mark", 3696, 24526, 2032, TOUCH_CELL_ON_OFF},
    // B beside its twin without colour: the display modes' sync switch.
    {IMG_FUNC_DUAL_LIVE, "Dual Live", 3798, 25025, 2298, TOUCH_CELL_ON_OFF},
    // Two moments of the frozen B cine side by side: the compare switch.
    {IMG_FUNC_CINE_COMPARE, "Cine Compare", 3934, 25220, 2446, TOUCH_CELL_ON_OFF},
    // The ECG trace shown or not (frozen or without an ECG strip), or ECG
    // scanning switched, through the trace's key controller.
    {53443, "ECG", 3824, 24971, 2460, TOUCH_CELL_ON_OFF},
    // Where the trace stands in its window, through its image's link.
    {53290, "ECG Position", 3810, 25214, 2242, TOUCH_CELL_PROGRESS},
    // The ECG trace's amplitude, the level the ECG module amplifies with,
    // and the trace's sweep speed, shown from the trace's image (the one
    // speed of the time-line modes, through the chief).
    {53315, "ECG Gain", 3696, 24393, 1939, TOUCH_CELL_PROGRESS},
    {53773, "Speed", kChiefController, 25295, 2486, TOUCH_CELL_CYCLE},
    // The biopsy guide shown or not, through its controller.
    {53419, "Biopsy", 3782, 25004, 2281, TOUCH_CELL_ON_OFF},
    // The contrast agent's destruction: its acoustic power and its time,
    // the destructer's own values.
    {53519, "DestructAP", 3704, 24542, 2047, TOUCH_CELL_BOTH_SIDES},
    {53520, "DestructTime", 3704, 24543, 2048, TOUCH_CELL_BOTH_SIDES},
    // The colour image-processing set (smoothing and frame correlation) of
    // the colour kind in force; the power menu's key.
    {53488, "Power IP", 3643, 24416, 1958, TOUCH_CELL_BOTH_SIDES},
    // How bright the tissue may be for flow to be drawn over it.
    {53342, "Priority", 3600, 24385, 1931, TOUCH_CELL_BOTH_SIDES},
    // The colour flow map of the colour kind in force (velocity, power, TVI,
    // TEI), through the colour keys' transmitter; the keys show its name.
    // Each colour kind's map inverted, through the colour keys' transmitter:
    // velocity, power, TVI, TEI.
    {53345, "Invert", 3906, 24995, 2270, TOUCH_CELL_ON_OFF},
    {53346, "Invert", 3906, 24997, 2272, TOUCH_CELL_ON_OFF},
    {53562, "Invert", 3906, 25135, 2375, TOUCH_CELL_ON_OFF},
    {53563, "Invert", 3906, 25140, 2381, TOUCH_CELL_ON_OFF},
    {53365, "Map", 3906, IMG_MAIL_COLOUR_MAP, 2443, TOUCH_CELL_PROGRESS},
    {53370, "Map", 3906, IMG_MAIL_COLOUR_MAP, 2443, TOUCH_CELL_PROGRESS},
    {53564, "Map", 3906, IMG_MAIL_COLOUR_MAP, 2443, TOUCH_CELL_PROGRESS},
    {53565, "Map", 3906, IMG_MAIL_COLOUR_MAP, 2443, TOUCH_CELL_PROGRESS},
    // The colour processing and colour scan values the colour, power, TVI
    // and TEI pages offer. The flow state and the IP set keep a row per
    // colour kind, so one object serves every kind's key; the gain keys
    // show the colour gain as a percentage (their list value). The scale
    // keys show the velocity the B image works out once the front end has
    // the new pulse rate, so they follow that, not the level.
    {53467, "Vel", COLOUR_SCALE_ID, 24400, COLOUR_SCALE_MAIL_CHANGED, TOUCH_CELL_BOTH_SIDES},
    {53263, "WF", 3627, 24384, COLOUR_WALL_FILTER_MAIL_SHOWN, TOUCH_CELL_BOTH_SIDES},
    {53487, "WF", 3627, 24384, COLOUR_WALL_FILTER_MAIL_SHOWN, TOUCH_CELL_BOTH_SIDES},
    {53456, "Flow State", 3686, 24467, 1998, TOUCH_CELL_BOTH_SIDES},
    {53631, "Tissue State", 3686, 24467, 1998, TOUCH_CELL_BOTH_SIDES},
    {53483, "Frequency C", 3626, 24401, COLOUR_FREQUENCY_MAIL_SHOWN, TOUCH_CELL_BOTH_SIDES},
    {53341, "Packet Size#01", 3591, 24379, 1925, TOUCH_CELL_BOTH_SIDES},
    {53322, "Line Density", 3595, 24373, 1919, TOUCH_CELL_CYCLE},
    {53262, "Color IP", 3643, 24416, COLOUR_IP_MAIL_SHOWN, TOUCH_CELL_BOTH_SIDES},
    {53730, "TVI IP", 3643, 24416, COLOUR_IP_MAIL_SHOWN, TOUCH_CELL_BOTH_SIDES},
    {53731, "TEI IP", 3643, 24416, COLOUR_IP_MAIL_SHOWN, TOUCH_CELL_BOTH_SIDES},
    {53339, "Smooth", 3641, 24414, 1956, TOUCH_CELL_BOTH_SIDES},
    {53340, "Persistence", 3642, 24415, 1957, TOUCH_CELL_BOTH_SIDES},
    // The colour focus within the box, stepped as the B focus is.
    {53338, "Focus Position", kKeyArbiter, 24408, 1952, TOUCH_CELL_BOTH_SIDES},
    // The colour gains through the key arbiter, which keeps them to the
    // colour scan modes and hands them to the volume's rotation while it
    // turns the volume.
    {53284, "Gain", kKeyArbiter, COLOUR_GAIN_MAIL, COLOUR_GAIN_MAIL_SHOWN, TOUCH_CELL_BOTH_SIDES},
    {53283, "Gain", kKeyArbiter, COLOUR_GAIN_MAIL, COLOUR_GAIN_MAIL_SHOWN, TOUCH_CELL_BOTH_SIDES},
    // The velocity map's base line on the colour page, the tissue
    // velocity map's on the TVI page, through the key arbiter (which steps
    // it the way the bar shows it over an inverted map) to the colour keys'
    // transmitter.
    {53491, "BaseLine", kKeyArbiter, 24996, 2271, TOUCH_CELL_BOTH_SIDES},
    {53570, "BaseLine", kKeyArbiter, 25134, 2374, TOUCH_CELL_BOTH_SIDES},
    // The power map's dynamic range, on the power and tissue power pages.
    {53324, "Dynamic Range", 3640, 24409, 1953, TOUCH_CELL_BOTH_SIDES},
    // B shown live beside colour, on each colour kind's page.
    {53366, "B Display", 3607, 24390, 1936, TOUCH_CELL_ON_OFF},
    {53397, "B Display", 3607, 24390, 1936, TOUCH_CELL_ON_OFF},
    {53568, "B Display", 3607, 24390, 1936, TOUCH_CELL_ON_OFF},
    {53569, "B Display", 3607, 24390, 1936, TOUCH_CELL_ON_OFF},
    // B as wide as the colour box, on each colour kind's page.
    {53368, "B/C Wide", 3606, 24389, B_SAME_WIDTH_CHANGED, TOUCH_CELL_ON_OFF},
};

// The spectral image's values: the angle through its controller, the
// inversion through its controller (which turns the base line with it), the
// rest through the PW image's transmitter.
constexpr ParamFunction kSpectralFunctions[] = {
    {53426, "Angle#02", 3940, 24993, 2264, TOUCH_CELL_BOTH_SIDES},
    // The angle knob: its turns are published, and the PW cursor takes them
    // while it shows over the B picture.
    {IMG_FUNC_ANGLE_KNOB, "Angle#02", static_cast<int32_t>(MAIL_PUBLISH), 2267, 2264, TOUCH_CELL_BOTH_SIDES},
    {53458, "Quick Angle", 3811, 25069, 2264, TOUCH_CELL_BOTH_SIDES},
    // The base line, the sound's volume and the automatic calculation of
    // the PW, CW and tissue pages, through the key arbiter to the spectrum
    // the display mode shows (the base line stepping the way the screen
    // shows it, the volume set on both spectra).
    {53489, "BaseLine", kKeyArbiter, 25193, 2430, TOUCH_CELL_BOTH_SIDES},
    {53490, "BaseLine", kKeyArbiter, 25193, 2430, TOUCH_CELL_BOTH_SIDES},
    {53697, "BaseLine", kKeyArbiter, 25210, 2431, TOUCH_CELL_BOTH_SIDES},
    // CW's wall filter, stepping round its seven levels.
    {53496, "WF", 3677, 24448, 1986, TOUCH_CELL_BOTH_SIDES},
    {53444, "Invert", 3895, 25021, 2294, TOUCH_CELL_ON_OFF},
    // The PW page's and the tissue page's inversion, through the same
    // controller (which turns the base line with it).
    {53347, "Invert", 3895, 25021, 2294, TOUCH_CELL_ON_OFF},
    {53675, "Invert", 3895, 25179, 2409, TOUCH_CELL_ON_OFF},
    // The traces and time marks of the PW page and of the CW page (also
    // the B page's cells), through the key arbiter to the spectrum shown.
    {53445, "V Max", kKeyArbiter, 24999, 2274, TOUCH_CELL_ON_OFF},
    {53446, "V Mean", kKeyArbiter, 25000, 2275, TOUCH_CELL_ON_OFF},
    {53448, "Trace Area", kKeyArbiter, 25002, 2277, TOUCH_CELL_CYCLE},
    {53449, "Time Mark", kKeyArbiter, 25003, 2278, TOUCH_CELL_ON_OFF},
    {53423, "Trace Sensitivity", kKeyArbiter, 25189, 2427, TOUCH_CELL_BOTH_SIDES},
    {53424, "Trace Smooth", kKeyArbiter, 25190, 2428, TOUCH_CELL_BOTH_SIDES},
    {53349, "V Max", kKeyArbiter, 24999, 2274, TOUCH_CELL_ON_OFF},
    {53350, "V Mean", kKeyArbiter, 25000, 2275, TOUCH_CELL_ON_OFF},
    {53353, "Trace Area", kKeyArbiter, 25002, 2277, TOUCH_CELL_CYCLE},
    {53355, "Time Mark", kKeyArbiter, 25003, 2278, TOUCH_CELL_ON_OFF},
    {53352, "Trace Sensitivity", kKeyArbiter, 25189, 2427, TOUCH_CELL_BOTH_SIDES},
    {53354, "Trace Smooth", kKeyArbiter, 25190, 2428, TOUCH_CELL_BOTH_SIDES},
    // The spectrum's dynamic range (its compression) on the PW, CW and
    // tissue pages: each page's own image and set.
    {53420, "Dynamic Range", 3811, 25208, 2440, TOUCH_CELL_BOTH_SIDES},
    {53421, "Dynamic Range", 3812, 25208, 2440, TOUCH_CELL_BOTH_SIDES},
    {53710, "Dynamic Range", 3811, 25209, 2441, TOUCH_CELL_BOTH_SIDES},
    // The PW and CW pages' sweep speed, through the chief: one speed drives
    // the front end, each page announces and shows it from its own image.
    {53770, "Speed", kChiefController, 25292, 2483, TOUCH_CELL_BOTH_SIDES},
    {53771, "Speed", kChiefController, 25293, 2484, TOUCH_CELL_BOTH_SIDES},
    // The PW and tissue pages' scale (through the key arbiter, which turns
    // the scale's own steps round), gain (the arbiter takes the tissue gain
    // in the tissue mode) and wall filter (the arbiter's filter row); the
    // sample volume, the frequency and the acoustic power straight to their
    // parameters. The CW page's scale, acoustic power and correction angle
    // (its step through the angle's controller).
    {53465, "Vel", kKeyArbiter, 24369, 1915, TOUCH_CELL_BOTH_SIDES},
    {53286, "Gain", kKeyArbiter, 25206, 2438, TOUCH_CELL_BOTH_SIDES},
    {53495, "WF", kKeyArbiter, 24447, 1985, TOUCH_CELL_BOTH_SIDES},
    {53482, "SV", 3589, 24372, 1918, TOUCH_CELL_BOTH_SIDES},
    {53484, "Frequency PW", 3628, 24403, 1948, TOUCH_CELL_BOTH_SIDES},
    {53505, "A.power", 3604, 24413, 1955, TOUCH_CELL_BOTH_SIDES},
    {53466, "Scale", kKeyArbiter, 24444, 1982, TOUCH_CELL_BOTH_SIDES},
    {53779, "A.power", 3604, 24413, 1955, TOUCH_CELL_BOTH_SIDES},
    {53427, "Angle#02", 3940, 24993, 2264, TOUCH_CELL_BOTH_SIDES},
    {53459, "Quick Angle", 3812, 25069, 2264, TOUCH_CELL_BOTH_SIDES},
    // The PW page's high PRF, on and off (the live item names the same
    // switch as the page's own).
    {53356, "HPRF", 3649, 24420, 1960, TOUCH_CELL_ON_OFF},
    {53535, "HPRF", 3649, 24420, 1960, TOUCH_CELL_ON_OFF},
    // The tissue page's: the PW image's tissue values (only PW has a tissue
    // mode); its calculation through the key arbiter, which takes the tissue
    // one in the tissue mode.
    {53676, "V Max", 3811, 25180, 2410, TOUCH_CELL_ON_OFF},
    {53677, "V Mean", 3811, 25182, 2412, TOUCH_CELL_ON_OFF},
    {53678, "Trace Area", 3811, 25181, 2411, TOUCH_CELL_CYCLE},
    {53692, "Trace Sensitivity", 3811, 25217, 2425, TOUCH_CELL_BOTH_SIDES},
    {53693, "Trace Smooth", 3811, 25211, 2426, TOUCH_CELL_BOTH_SIDES},
    {53694, "Auto Calc", kKeyArbiter, 25092, 2429, TOUCH_CELL_ON_OFF},
    {53508, "Auto Calc", kKeyArbiter, 25092, 2342, TOUCH_CELL_ON_OFF},
    {53509, "Auto Calc", kKeyArbiter, 25092, 2342, TOUCH_CELL_ON_OFF},
    {53720, "Audio#01", kKeyArbiter, 24322, 1933, TOUCH_CELL_BOTH_SIDES},
    {53721, "Audio#01", kKeyArbiter, 24322, 1933, TOUCH_CELL_BOTH_SIDES},
    {53722, "Audio#01", kKeyArbiter, 25212, 2442, TOUCH_CELL_BOTH_SIDES},
    // The spectrum's tint, switched and chosen, through the image's link:
    // PW, PW in its tissue mode, CW.
    {53393, "Colorize", 3811, 25030, 2304, TOUCH_CELL_ON_OFF},
    {53348, "Colorize Map", 3811, 24994, 2269, TOUCH_CELL_CYCLE},
    {53686, "Colorize", 3811, 25163, 2422, TOUCH_CELL_ON_OFF},
    {53685, "Colorize Map", 3811, 25162, 2423, TOUCH_CELL_CYCLE},
    {53451, "Colorize", 3812, 25030, 2304, TOUCH_CELL_ON_OFF},
    {53450, "Colorize Map", 3812, 24994, 2269, TOUCH_CELL_CYCLE},
    // The spectrum's grey map (18, stepping round) and its rejection (0 to
    // 5), through the image's link: PW, PW in its tissue mode, CW.
    {53619, "Gray Map", 3811, 25155, 2392, TOUCH_CELL_CYCLE},
    {53647, "Gray Rejection", 3811, 25158, 2395, TOUCH_CELL_BOTH_SIDES},
    {53683, "Gray Map", 3811, 25161, 2417, TOUCH_CELL_CYCLE},
    {53682, "Rejection", 3811, 25164, 2420, TOUCH_CELL_BOTH_SIDES},
    {53714, "Gray Map", 3812, 25201, 2432, TOUCH_CELL_CYCLE},
    {53713, "Gray Rejection", 3812, 25204, 2435, TOUCH_CELL_BOTH_SIDES},
    // ... and its gamma, the map's remapping table: PW, PW in its tissue
    // mode, CW.
    {53620, "\x1E", 3811, 25157, 2394, TOUCH_CELL_BOTH_SIDES},
    {53684, "\x1E", 3811, 25165, 2418, TOUCH_CELL_BOTH_SIDES},
    {53715, "\x1E", 3812, 25203, 2434, TOUCH_CELL_BOTH_SIDES},
    // Simultaneous PW and B, through its controller.
    {IMG_FUNC_DUPLEX, "Duplex", 3854, 24547, 2045, TOUCH_CELL_ON_OFF},
    // The PW and the CW spectrum's time against frequency resolution: the
    // analysis window's length, stepping round its four levels.
    {53622, "T/F Res", 3717, 24503, 2019, TOUCH_CELL_CYCLE},
    {53623, "T/F Res", 3718, 24504, 2020, TOUCH_CELL_CYCLE},
};

// The render display's cut keys: commands of a fixed mail and data (item
// kind 6). "Cut" and its "Exit" choose the function the render display
// serves; the history's keys go to the cut function's controller.
struct CommandFunction {
  int32_t funcId;
  const char* name;
  int32_t object, mail, data;
  uint16_t param;
};
constexpr uint16_t kCommandSetOp = 4;
// The chief controller's command for the render display's function titles.
constexpr int32_t kVolumeFunctionCommand = 25303;
// The wide view's frozen displays: back to a capture, the sweep's B frames
// and back to the panorama, through the display states' own objects; the
// panorama's actual size and fitted view, the wide-view image's, through
// the chief.
constexpr CommandFunction kWideViewCommands[] = {
    {53441, "Return to Capture", 3839, 25035, 0, 0},
    {53436, "Review Cine", 3839, 25037, 0, 0},
    {53435, "Lorvex_ReImaging", 3840, 25036, 0, 0},
    {53433, "Actual Size", kChiefController, 25033, 0, 0},
    {53434, "Fit Size", kChiefController, 25034, 0, 0},
};
// The frozen cine's keys, to its player's control: the range marks set at
// the frame on show, the jumps to the first and last frame, and one frame on
// or back by hand.
constexpr CommandFunction kCineCommands[] = {
    {53385, "Set First Frame", HCinePlayerCtrl::kObjectId, HCineMail::kMarkStart, 0, 0},
    {53386, "Set End Frame", HCinePlayerCtrl::kObjectId, HCineMail::kMarkEnd, 0, 0},
    {53733, "Jump To First SFR", HCinePlayerCtrl::kObjectId, HCineMail::kFirst, 0, 0},
    {53734, "Jump To Last SFR", HCinePlayerCtrl::kObjectId, HCineMail::kLast, 0, 0},
    {53781, "Manual Play Forward", HCinePlayerCtrl::kObjectId, HCineMail::kStepOne, 0, 0},
    {53782, "Manual Play Backward", HCinePlayerCtrl::kObjectId, HCineMail::kStepBackOne, 0, 0},
};
// The M page's keys that move the M line to the right or left of the
// screen, as the trackball would: on a mirrored picture the lines run the
// other way. A trackball count moves the line a fiftieth of the displayed
// lines in sixteenths of a line, too little to see; a press moves it as
// far in whole lines, so that fifty presses cross the picture.
constexpr int32_t kMarkKeyCounts = 16;
constexpr CommandFunction kMarkCommands[] = {
    {53783, "Move Scan Line To Right", CURRENT_MARK_CONTROL_ID, MARK_MAIL_MOVE_ROTATED, PackStep(kMarkKeyCounts, 0), 0},
    {53784, "Move Scan Line To Left", CURRENT_MARK_CONTROL_ID, MARK_MAIL_MOVE_ROTATED, PackStep(-kMarkKeyCounts, 0),
     0},
};
// The contrast page's curve: the grey curve dialog of the B transmitter's
// picture, which the contrast display makes the contrast picture; the touch
// page's, the same dialog over the tissue picture, which the relay has the
// transmitter serve while it is open.
constexpr CommandFunction kImageCommands[] = {
    {53641, "Curve", GRAY_CURVE_EDITOR_ID, IMG_MAIL_GRAY_MAP, 0, 0},
    {53638, "Curve", HContrastPostProcMsgManager::kObjectId, HContrastPostProcMsgManager::kTissueGrayMap, 0, 0},
};
// The physio menu's title (its menu kind as data) and the physio key,
// through the chief to the physio controller.
constexpr CommandFunction kPhysioCommands[] = {
    {53698, "PHYSIO#01", kChiefController, 25515, 25, kCommandSetOp},
    {53700, "PHYSIO", kChiefController, 25516, 0, kCommandSetOp},
};
// The imaging-mode titles (the soft-key bar's tabs, and keys of the same
// functions): each asks the image menu for its menu kind (the data)
// through the chief; the wide view's title asks it to look again.
constexpr int32_t kMenuKindCommand = 25535, kLorvexTitleCommand = 25534;
constexpr CommandFunction kMenuKindCommands[] = {
    {53378, "B", kChiefController, kMenuKindCommand, 1, kCommandSetOp},
    {53379, "M", kChiefController, kMenuKindCommand, 2, kCommandSetOp},
    {53382, "PW", kChiefController, kMenuKindCommand, 3, kCommandSetOp},
    {53452, "CW", kChiefController, kMenuKindCommand, 5, kCommandSetOp},
    {53380, "C", kChiefController, kMenuKindCommand, 7, kCommandSetOp},
    {53381, "P", kChiefController, kMenuKindCommand, 8, kCommandSetOp},
    {53384, "ECG", kChiefController, kMenuKindCommand, 9, kCommandSetOp},
    {53383, "Freeze#03", kChiefController, kMenuKindCommand, 10, kCommandSetOp},
    {53515, "Contrast", kChiefController, kMenuKindCommand, 16, kCommandSetOp},
    {53556, "Contrast", kChiefController, kMenuKindCommand, 17, kCommandSetOp},
    {53566, "TVI", kChiefController, kMenuKindCommand, 20, kCommandSetOp},
    {53567, "TEI", kChiefController, kMenuKindCommand, 21, kCommandSetOp},
    {53616, "TVD", kChiefController, kMenuKindCommand, 23, kCommandSetOp},
    {53438, "Lorvex", kChiefController, kLorvexTitleCommand, 0, kCommandSetOp},
};
constexpr CommandFunction kVolumeCutCommands[] = {
    // The preview's capture keys: "Start" and "Stop" are [Update]'s two
    // halves (the one only starts a sweep, the other only ends it), and
    // "Exit" gives a sweep up or leaves 3D/4D.
    {53588, "Start", kChiefController, VolumeRenderMail::kRestartImagingMail, VolumeRenderMail::kStartSweepOnly, 0},
    {53680, "Stop", kChiefController, VolumeRenderMail::kRestartImagingMail, VolumeRenderMail::kEndSweepOnly, 0},
    {53587, "Exit", DISP_MODE_CONTEXT_ID, IMG_FUNC_MAIL_VOLUME_LEFT, 0, 0},
    {53748, "Cut", VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 2, kCommandSetOp},
    {53749, "Exit", VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 1, kCommandSetOp},
    // The rendered volume's way back to frame the next one, in a batch of
    // the chief's (what the display queues for after it follows it).
    {53598, "Return", kChiefController, VolumeRenderMail::kReturnToPreviewMail, 0, 0},
    // The ROI set again on the frozen B picture, and from there the volume
    // rendered within it or the way back to frame the next.
    {53664, "ReSet ROI", kChiefController, VolumeRenderMail::kResetRoiMail, 0, 0},
    {53662, "Restart Imaging", kChiefController, VolumeRenderMail::kRestartImagingMail, 0, 0},
    {53663, "Return to 3D/4D", kChiefController, VolumeRenderMail::kReturnToPreviewMail, 0, 0},
    {VolumeCutMail::kUndoItem, "Undo", VolumeCutMail::kControllerId, VolumeCutMail::kUndo, 0, 0},
    {VolumeCutMail::kRedoItem, "Redo", VolumeCutMail::kControllerId, VolumeCutMail::kRedo, 0, 0},
    {VolumeCutMail::kUndoAllItem, "Undo ALL", VolumeCutMail::kControllerId, VolumeCutMail::kUndoAll, 0, 0},
    {VolumeCutMail::kAcceptItem, "Accept Volume Cut Preview", VolumeCutMail::kControllerId, VolumeCutMail::kAccept, 0,
     0},
    // The auto rotation: chosen from the render keys, left by its "Exit";
    // the positions and the hand-over to the cine go to its controller.
    {53736, "Volume Auto Rotation", VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 5,
     kCommandSetOp},
    {53747, "Exit", VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 1, kCommandSetOp},
    {53738, "Set As Start Position", AutoRotationMail::kControllerId, AutoRotationMail::kSetMail, 0, 0},
    {53739, "Set As End Position", AutoRotationMail::kControllerId, AutoRotationMail::kFinishMail, 0, 0},
    {53746, "Save as AVI", AutoRotationMail::kControllerId, AutoRotationMail::kPassToCineMail, 0, 0},
    // The render display's function titles (the soft-key bar's tabs there):
    // each selects its function through the chief controller. "Setting"
    // and "Rot." are never offered; they select the function nobody opens.
    {53762, "B", kChiefController, kVolumeFunctionCommand, 0, kCommandSetOp},
    {53763, "Setting", kChiefController, kVolumeFunctionCommand, 4, kCommandSetOp},
    {53764, "Cut", kChiefController, kVolumeFunctionCommand, 2, kCommandSetOp},
    {53765, "Volumo", kChiefController, kVolumeFunctionCommand, 1, kCommandSetOp},
    {53766, "Static3D", kChiefController, kVolumeFunctionCommand, 1, kCommandSetOp},
    {53767, "4D", kChiefController, kVolumeFunctionCommand, 1, kCommandSetOp},
    {53768, "Freeze#03", kChiefController, kVolumeFunctionCommand, 3, kCommandSetOp},
    {53769, "Rot.", kChiefController, kVolumeFunctionCommand, 4, kCommandSetOp},
};
constexpr int32_t kCommandItemKind = 6;

const HParamToStr* IntText() {
  static const HIntToStr converter;
  return &converter;
}
const HParamToStr* OnOffText() {
  static const HBoolToStr converter("On", "Off");
  return &converter;
}

// The spectrum's functions that have a cell on the B page.
constexpr int32_t kSpectralCells[] = {53445, 53446, 53448, 53508};

void FillBPage(HMultiFuncLib& lib) {
  const auto cell = [&](const ParamFunction& f) {
    lib.AddTouchItem(0, std::make_unique<HTouchFuncItem>(f.funcId, f.type,
                                                         f.type == TOUCH_CELL_ON_OFF ? OnOffText() : IntText(),
                                                         kItemReceiver, true));
  };
  for (const ParamFunction& f : kParamFunctions) cell(f);
  for (const ParamFunction& f : kSpectralFunctions)
    if (std::find(std::begin(kSpectralCells), std::end(kSpectralCells), f.funcId) != std::end(kSpectralCells)) cell(f);
  // 3D/4D is a command: the catalogue's item carries the menu kind.
  lib.AddTouchItem(0, std::make_unique<HTouchFuncItem>(IMG_TOUCH_VOLUME, TOUCH_CELL_COMMAND, nullptr, kItemReceiver, true));
  // Steps that are often taken together, folded into one cell.
  auto group = std::make_unique<HTouchGroupFuncItem>("Image");
  group->AddChild(std::make_unique<HTouchFuncItem>(IMG_TOUCH_TSI, TOUCH_CELL_CYCLE, IntText(), kItemReceiver, true));
  group->AddChild(
      std::make_unique<HTouchFuncItem>(IMG_TOUCH_THI, TOUCH_CELL_ON_OFF, OnOffText(), kItemReceiver, false));
  lib.AddTouchItem(0, std::move(group));
}

}  // namespace

namespace {
int32_t CategoryOf(int32_t type) {
  switch (type) {
    case TOUCH_CELL_CYCLE: case TOUCH_CELL_BOTH_SIDES: case TOUCH_CELL_PROGRESS: case TOUCH_CELL_SCALE: return 0;
    case TOUCH_CELL_ON_OFF: return 1;
    default: return 2;
  }
}

// The ids a library gives a default layout of these probe types and states.
template <class Item>
int32_t CollectIds(const std::vector<std::unique_ptr<Item>>& items, std::vector<int32_t>& out, int32_t probeTypeBits,
                   int32_t freezeBits, bool softKeys) {
  out.clear();
  for (const auto& item : items) {
    if (!item || item->funcId == 0 || item->funcId == FUNC_ID_NONE) continue;
    if (item->resolveMode == FUNC_RESOLVE_NO_DEFAULT) continue;
    if (!(probeTypeBits & item->probeTypeMask) || !(freezeBits & item->freezeMask)) continue;
    // Listed and switch keys are the soft-key builder's own, never a default.
    if (softKeys && (item->type == 2 || item->type == 3)) continue;
    out.push_back(item->funcId);
  }
  return static_cast<int32_t>(out.size());
}
}  // namespace

namespace {
void Fill(HFuncLibItem& item, int32_t id, const HParamToStr* textOf, bool position, int32_t filter, int32_t states,
          int32_t probeTypes, int32_t kind, int32_t resolve) {
  item.type = kind;
  item.resolveMode = resolve;
  item.funcId = id;
  item.converter = textOf;
  item.showPosition = position;
  item.senderFilter = filter;
  item.probeTypeMask = probeTypes;
  item.freezeMask = states;
}
}  // namespace

HMenuFuncItem::HMenuFuncItem(int32_t id, const HParamToStr* textOf, bool position, int32_t filter, int32_t states,
                             int32_t probeTypes, int32_t kind, int32_t resolve) {
  Fill(*this, id, textOf, position, filter, states, probeTypes, kind, resolve);
}

HMultiButtonFuncItem::HMultiButtonFuncItem(int32_t id, const HParamToStr* textOf, int32_t filter, int32_t states,
                                           int32_t probeTypes, int32_t kind, bool position, int32_t resolve) {
  Fill(*this, id, textOf, position, filter, states, probeTypes, kind, resolve);
}

HTouchFuncItem::HTouchFuncItem(int32_t id, int32_t kind, const HParamToStr* textOf, int32_t filter, bool position)
    : HTouchFuncItem(id, kind, textOf, filter, FUNC_STATE_ANY, FUNC_PROBE_ALL, position, FUNC_RESOLVE_NONE) {}

HTouchFuncItem::HTouchFuncItem(int32_t id, int32_t kind, const HParamToStr* textOf, int32_t filter, int32_t states,
                               int32_t probeTypes, bool position, int32_t resolve)
    : type(kind),
      sizeClass(kind == TOUCH_CELL_BOTH_SIDES ? 1 : 0),
      category(CategoryOf(kind)),
      resolveMode(resolve),
      funcId(id),
      converter(textOf),
      showPosition(CategoryOf(kind) == 1 ? false : position),
      senderFilter(filter),
      probeTypeMask(probeTypes),
      freezeMask(states) {}

HMButtonFuncLibBase::HMButtonFuncLibBase() {
  const auto emptyKey = [] {
    return std::make_unique<HMultiButtonFuncItem>(FUNC_ID_NONE, nullptr, 0, FUNC_STATE_ANY, FUNC_PROBE_ALL, 1, false,
                                                  FUNC_RESOLVE_NONE);
  };
  Add(emptyKey());
  defaultItem = emptyKey();
}

HTouchGroupFuncItem::HTouchGroupFuncItem(const char* groupName, int32_t states, int32_t probeTypes)
    : HTouchFuncItem(TOUCH_GROUP_FUNC_ID, TOUCH_CELL_GROUP, nullptr, 0, states, probeTypes, true, FUNC_RESOLVE_NONE),
      name(groupName ? groupName : "") {}

HKPMPageLayout& HKPMPageLayout::operator=(const HKPMPageLayout& other) {
  if (this == &other) return *this;
  page = other.page;
  entries.clear();
  for (const auto& e : other.entries)
    if (e) entries.push_back(std::make_unique<HKPMLayoutEntry>(*e));
  return *this;
}

HKPMLayoutEntry* HKPMPageLayout::FindOrAddEntry(int32_t probeTypeBits, int32_t freezeBits) {
  for (const auto& e : entries)
    if (e && e->probeTypeBits == probeTypeBits && e->freezeBits == freezeBits) return e.get();
  entries.push_back(std::make_unique<HKPMLayoutEntry>());
  entries.back()->probeTypeBits = probeTypeBits;
  entries.back()->freezeBits = freezeBits;
  return entries.back().get();
}

HMultiFuncLib& HMultiFuncLib::Instance() {
  static HMultiFuncLib lib;
  return lib;
}

HMultiFuncLib::HMultiFuncLib() {
  // Page 0's touch panel has the imaging core's functions first.
  m_pages[0].present = true;
  FillBPage(*this);
  FillContents();
}

HMultiFuncLib::~HMultiFuncLib() = default;

const HMultiFuncLib::Page* HMultiFuncLib::PageOf(int32_t page) const {
  if (page < 0 || page >= MULTI_FUNC_PAGES || !m_pages[page].present) return nullptr;
  return &m_pages[page];
}

bool HMultiFuncLib::HasLibraries(int32_t page) const { return PageOf(page) != nullptr; }

const HMenuFuncItem* HMultiFuncLib::FindMenuItem(int32_t funcId, int32_t page) const {
  const Page* p = PageOf(page);
  return p ? p->menu.Find(funcId) : nullptr;
}

const HTouchFuncItem* HMultiFuncLib::FindTouchItem(int32_t funcId, int32_t page) const {
  const Page* p = PageOf(page);
  return p ? p->touch.Find(funcId) : nullptr;
}

const HMultiButtonFuncItem* HMultiFuncLib::FindMButtonItem(int32_t funcId, int32_t page) const {
  const Page* p = PageOf(page);
  if (!p) return nullptr;
  return funcId == FUNC_ID_NONE ? p->softKeys.defaultItem.get() : p->softKeys.Find(funcId);
}

int32_t HMultiFuncLib::GetTouchPageCount(int32_t page) const {
  return page >= 0 && page < MULTI_FUNC_PAGES ? m_pages[page].touchPageCount : 0;
}

int32_t HMultiFuncLib::GetPageProbeTypeMask(int32_t page) const {
  return page >= 0 && page < MULTI_FUNC_PAGES ? m_pages[page].probeTypeMask : 0;
}

int32_t HMultiFuncLib::GetPageFreezeMask(int32_t page) const {
  return page >= 0 && page < MULTI_FUNC_PAGES ? m_pages[page].freezeMask : 0;
}

int32_t HMultiFuncLib::CollectMenuIds(std::vector<int32_t>& out, int32_t page, int32_t probeTypeBits,
                                      int32_t freezeBits) const {
  const Page* p = PageOf(page);
  out.clear();
  return p ? CollectIds(p->menu, out, probeTypeBits, freezeBits, false) : 0;
}

int32_t HMultiFuncLib::CollectSoftKeyIds(std::vector<int32_t>& out, int32_t page, int32_t probeTypeBits,
                                         int32_t freezeBits) const {
  const Page* p = PageOf(page);
  out.clear();
  return p ? CollectIds(p->softKeys, out, probeTypeBits, freezeBits, true) : 0;
}

void HMultiFuncLib::FillLayoutEntry(HKPMLayoutEntry& entry, int32_t page) const {
  CollectMenuIds(entry.menuIds, page, entry.probeTypeBits, entry.freezeBits);
  CollectSoftKeyIds(entry.softKeyIds, page, entry.probeTypeBits, entry.freezeBits);
}

void HMultiFuncLib::AddLayoutEntry(HKPMPageLayout& layout, int32_t probeTypeBits, int32_t freezeBits) const {
  auto entry = std::make_unique<HKPMLayoutEntry>();
  entry->probeTypeBits = probeTypeBits;
  entry->freezeBits = freezeBits;
  FillLayoutEntry(*entry, layout.page);
  if (!entry->IsEmpty()) layout.entries.push_back(std::move(entry));
}

void HMultiFuncLib::BuildDefaultLayouts(HKPMPageLayout& layout) const {
  layout.Clear();
  // The frozen cine review has one layout for every probe; the ECG one live
  // and one frozen; every other page one of each state per probe type.
  if (layout.page == 8) {
    AddLayoutEntry(layout, FUNC_PROBE_ALL, FUNC_STATE_FROZEN);
  } else if (layout.page == 34) {
    AddLayoutEntry(layout, FUNC_PROBE_ALL, FUNC_STATE_LIVE);
    AddLayoutEntry(layout, FUNC_PROBE_ALL, FUNC_STATE_FROZEN);
  } else {
    for (int32_t probe : {1, 2, 4})
      for (int32_t state : {FUNC_STATE_LIVE, FUNC_STATE_FROZEN}) AddLayoutEntry(layout, probe, state);
  }
}

void HMultiFuncLib::AddTouchItem(int32_t page, std::unique_ptr<HTouchFuncItem> item) {
  if (page >= 0 && page < MULTI_FUNC_PAGES) m_pages[page].touch.Add(std::move(item));
}

void HMultiFuncLib::ClearTouchItems(int32_t page) {
  if (page >= 0 && page < MULTI_FUNC_PAGES) m_pages[page].touch.clear();
}

std::vector<HTouchPresetInfo> DefaultBTouchPage() {
  std::vector<HTouchPresetInfo> cells(25);
  auto put = [&](int32_t column, int32_t row, int32_t funcId, int32_t type, int32_t sizeClass = 0) {
    cells[static_cast<size_t>(row * 5 + column)] = HTouchPresetInfo{funcId, type, sizeClass, 1, 1};
  };
  put(0, 0, IMG_TOUCH_TSI, TOUCH_CELL_CYCLE);
  put(1, 0, IMG_TOUCH_DEPTH, TOUCH_CELL_BOTH_SIDES, 1);
  put(2, 0, IMG_TOUCH_THI, TOUCH_CELL_ON_OFF);
  put(3, 0, TOUCH_GROUP_FUNC_ID, TOUCH_CELL_GROUP);
  put(4, 0, IMG_TOUCH_VOLUME, TOUCH_CELL_COMMAND);
  put(0, 4, IMG_TOUCH_FREQUENCY, TOUCH_CELL_PROGRESS);
  put(1, 4, IMG_TOUCH_ANGLE, TOUCH_CELL_PROGRESS);
  put(2, 4, 0, TOUCH_CELL_EMPTY_BOTTOM);
  // Anatomical M is entered from B, so its switch sits on the B page.
  put(0, 1, IMG_FUNC_AM, TOUCH_CELL_ON_OFF);
  // The spectrum's curves and calculation, for PW beside B.
  for (int32_t i = 0; i < 4; ++i)
    put(1 + i, 1, kSpectralCells[i], kSpectralCells[i] == 53448 ? TOUCH_CELL_CYCLE : TOUCH_CELL_ON_OFF);
  // The rest stay empty cells, which make nothing.
  for (HTouchPresetInfo& c : cells)
    if (c.funcId == TOUCH_EMPTY_FUNC_ID) c.type = -1;
  return cells;
}

void RegisterImgTouchFunctionItems() {
  std::vector<HFuncItem> items;
  auto add = [&](const ParamFunction& f) {
    if (GetFuncItemCatalog().Exists(f.funcId)) return;
    HFuncItem item;
    item.Set(f.funcId, 0, 0, f.object, f.mail, f.announcement, 0, 0, f.name, 0, "", 0);
    for (const ShownValueQuery& q : kShownValueQueries)
      if (q.funcId == f.funcId) item.shownValueQuery = q.query;
    items.push_back(item);
  };
  for (const ParamFunction& f : kParamFunctions) add(f);
  for (const ParamFunction& f : kKnobFunctions) add(f);
  for (const ParamFunction& f : kSpectralFunctions) add(f);
  for (const auto& commands : {std::span<const CommandFunction>(kVolumeCutCommands),
                                std::span<const CommandFunction>(kWideViewCommands),
                                std::span<const CommandFunction>(kPhysioCommands),
                                std::span<const CommandFunction>(kCineCommands),
                                std::span<const CommandFunction>(kImageCommands),
                                std::span<const CommandFunction>(kMarkCommands),
                                std::span<const CommandFunction>(kMenuKindCommands)})
    for (const CommandFunction& f : commands) {
      if (GetFuncItemCatalog().Exists(f.funcId)) continue;
      HFuncItem item;
      item.Set(f.funcId, kCommandItemKind, 0, f.object, f.mail, 0, f.data, f.param, f.name, 0, "", 0);
      items.push_back(item);
    }
  // The TGC sliders: the chief controller hands their positions to the
  // depth-gain curve. The item is masked while imaging runs (it is enabled
  // while frozen) and is translated all the same, as kind 20.
  if (!GetFuncItemCatalog().Exists(PANEL_FUNC_TGC_SLIDERS)) {
    HFuncItem item;
    item.Set(PANEL_FUNC_TGC_SLIDERS, kSliderItemKind, 0, kChiefController, kTgcSlidersCommand, 0, 0, 0, "TGC", 0, "", 0);
    items.push_back(item);
  }
  // Every other function of the catalogue and the depth keys, where nothing
  // above or elsewhere gave one.
  const auto given = [&](int32_t id) {
    return GetFuncItemCatalog().Exists(id) ||
           std::any_of(items.begin(), items.end(), [id](const HFuncItem& i) { return i.id == id; });
  };
  for (const HFuncItem& item : CatalogFunctionItems())
    if (!given(item.id)) items.push_back(item);
  GetFuncItemCatalog().AddItems(items);
}
