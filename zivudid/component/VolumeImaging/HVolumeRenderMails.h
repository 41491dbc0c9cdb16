#pragma once
// The addresses of the rendered volume image that the display modes, the
// cine tools and the image itself share: the image, its parameter
// transmitter, the mails that start and stop its rendering, and the capture
// mode the capture parameters answer.
#include <cstdint>

#include "zivudid/component/VolumeImaging/HVolumeRoi.h"

namespace VolumeRenderMail {
constexpr int32_t kRenderImageId = 3472;
constexpr int32_t kRenderTransmitterId = 3481;
// Asked of the image when a hand's sweep over the B scan ends without the
// preview: it writes B's scan and the sweep's values into the volume's
// description (answer 1 when B's scan was there to place the frames by).
constexpr int32_t kDescribeHandSweepMail = 24952;
// Start (after the geometry), stop, fit on start, rotate the render view by
// the float[3] the data points to (channel: the render selection, 0 to 3).
constexpr int32_t kStartRendering = 24866, kStopRendering = 24867, kFitOnStart = 24863, kRotateView = 24870;
// The engine's level, in hundredths (the render view find sends 100 while
// the VOI is adjusted, else 50).
constexpr int32_t kRenderLevelMail = 24852;
// The scene is driven from outside (data 1: each turn renders in full, no
// working copy), sent to the image itself.
constexpr int32_t kExternalScene = 24879;
// The scene kept around a 4D cine review: taken, and put back (data 1: and
// the kept one dropped, so that the next puts back the scene of the start).
constexpr int32_t kSnapshotScene = 24868, kRestoreScene = 24869;
// The look put back (the view in the parameter's high byte): view 0 with
// negative data fits the scene again (zoom 100, no turn, the sections'
// origin as it was first); view 2 puts the sections through the volume's
// middle. The render view finding's reset sends them as the state asks.
constexpr int32_t kCoordinateReset = 24844, kResetView = 24907;
// The render keys' "Return": the display-mode context hands it to the
// current state as the way back to the preview.
constexpr int32_t kReturnToPreviewMail = 24914;
// The same way in for "Restart Imaging" ([Update]) and "ReSet ROI".
constexpr int32_t kRestartImagingMail = 24913, kResetRoiMail = 24915;
// The preview's "Start" and "Stop" keys go the same way as [Update] with
// this data: the one only starts a sweep, the other only ends one ([Update]
// itself, data 0, does either).
constexpr int32_t kStartSweepOnly = 1, kEndSweepOnly = 2;
// The texture's whole settings record (op 9 its address, op 4 loads one).
constexpr int32_t kTextureRecord = 24890;
// The section colours: the colour map (0 to the number of section maps,
// wrapping) and its on flag; a section move (high parameter byte 1 to 3,
// the data the three 32-bit pixel deltas).
constexpr int32_t kSectionMap = 24918, kSectionMapChanged = 2214, kSectionColourOn = 24917,
                  kSectionColourOnChanged = 2213, kSectionMove = 24845;
// Whether the VOI is being adjusted, and the picture worked on (0 the 3D
// view, 1 to 3 sections A to C), with their changes.
constexpr int32_t kAdjustingVoiMail = 24905, kAdjustingVoiChanged = 2207;
constexpr int32_t kRenderSelectMail = 24906, kRenderSelectChanged = 2208;
// The render display's arrangement: 0 single, 1 dual, 2 quad, and its
// change (2216); the views shown, placed again (2153).
constexpr int32_t kLayoutSelectMail = 24920, kLayoutSelectChanged = 2216, kArrangementChanged = 2153;
// The change each new table of the render image's colours is told with
// (the colours themselves answer IMG_MAIL_CURRENT_MAP, the view in the
// parameter's high byte: 0 the 3D view, 1 to 3 a section).
constexpr int32_t kPseudoColourChanged = 2293;
// Whether the sections show where the others cut them, and the lines'
// style (0 solid, 1 end pieces only, 2 none).
constexpr int32_t kShowSliceMarkMail = 24946, kSliceMarkStyleMail = 24922, kSliceMarkStyleChanged = 2217;
// The X, Y and Z rotation keys' object and mails (a step turns the volume
// about that axis).
constexpr int32_t kRotationOnRenderId = 3501, kRotateXMail = 24895, kRotateYMail = 24896, kRotateZMail = 24897;
// The render display's rotation soft keys, which take the knob for the axis
// of the key pressed (while the display's key pad lasts).
constexpr int32_t kRotationSoftKeysId = 3505;
// A view's valid flag and rectangle (channel: the view, 0 the 3D view, 1 to
// 3 the sections).
constexpr int32_t kViewValid = 24898, kViewRect = 24899;
// The capture parameters' object and their mode mail (2: freehand).
constexpr int32_t kCaptureModeId = 3526, kCaptureModeMail = 24892, kFreehandCapture = 2;
// The first B cine partition, which keeps the body-mark blocks of a volume
// made of its frames (the body-mark layer's store and load mails).
constexpr int32_t kFirstBCineId = 3746;
// The capture box on the preview and its region mail. The same mail to the
// rendered volume (op 4, an HVolumeBoxSetAgain) fits its VOI to a box set
// again over the volume it shows.
constexpr int32_t kCaptureBoxId = 3503, kCaptureBoxRoiMail = 24885;
// The VOI's curve in the capture box: its value (three floats with
// parameter 79), its change, and the command that takes the first curve back.
constexpr int32_t kCaptureBoxCurveMail = 24873, kCaptureBoxCurveChanged = 2178, kCaptureBoxResetCurve = 24936;
// The trackball's binding to the box: data 0 takes it, other data gives it up.
constexpr int32_t kCaptureBoxFindId = 3488, kCaptureBoxFindMail = 2167;
// The render display's function selection and its mail (op 4 selects the
// data's function, any other op answers the selected one).
constexpr int32_t kFunctionSelectionId = 3504, kFunctionSelectMail = 24941;
// The texture's settings: mode, set, the texture value and levels M, A, B
// and C of the current group, the whole record.
constexpr int32_t kTextureMode = 24881, kTextureSet = 24945, kTextureValue = 24888, kLevelM = 24886,
                  kLevelA = 24887, kLevelB = 24882, kLevelC = 24889;
// The captured volume's rate (a float, answered by its address); the
// changes of the captured values (the capture mode, splay angle, scan
// quality and rate), the texture and the zoom.
constexpr int32_t kCaptureRateMail = 24916;
constexpr int32_t kCapturedModeChanged = 2196, kCapturedSplayChanged = 2197, kCapturedQualityChanged = 2198,
                  kCapturedRateChanged = 2164, kRenderTextureChanged = 2183, kRenderZoomChanged = 2195;
// The preview image and its parameter transmitter.
constexpr int32_t kPreviewImageId = 3508, kPreviewTransmitterId = 3482;
}  // namespace VolumeRenderMail

// The box a volume was captured in and the box set again over it, both as
// fractions of the scan.
struct HVolumeBoxSetAgain {
  HVolumeRectF captured;
  HVolumeRectF box;
};

// The preview's values through its transmitter.
namespace VolumePreviewMail {
// The parameters: package (its select, object 3483), capture mode, splay
// angle, scan quality, and their changes.
constexpr int32_t kPackageSelectId = 3483;
constexpr int32_t kPackage = 24900, kCaptureMode = 24942, kSplayAngle = 24943, kScanQuality = 24944;
constexpr int32_t kPackageChanged = 2200, kCaptureModeChanged = 2233, kSplayChanged = 2234, kQualityChanged = 2235;
// The preview takes the default package of its own capture mode (sent by
// the preview display as a volume is to be framed afresh).
constexpr int32_t kTakeOwnCaptureModeMail = 24978;
// The freehand sweep: type, angle, range, the clip's objects that keep them
// for the volume, and their changes.
constexpr int32_t kSwingType = 24902, kSwingAngle = 24903, kSwingRange = 24904;
constexpr int32_t kSwingTypeId = 3485, kSwingAngleId = 3486, kSwingRangeId = 3487;
constexpr int32_t kSwingTypeChanged = 2203, kSwingAngleChanged = 2204, kSwingRangeChanged = 2205;
// The texture's two surface settings the preview shows, and their changes.
constexpr int32_t kSurfaceA = 24947, kSurfaceB = 24884;
constexpr int32_t kSurfaceAChanged = 2185, kSurfaceBChanged = 2186;
// The texture's pseudo-colour on flag and its colour map.
constexpr int32_t kPseudoColourOn = 24883, kPseudoColourMap = 24948;
}  // namespace VolumePreviewMail

// The cut history of the rendered image and the cut function's controller.
namespace VolumeCutMail {
constexpr int32_t kHistoryId = 3558, kHistoryMail = 24857, kHistoryChanged = 2174;
// Sent to the transmitter with parameter 0; a region's mails carry the
// address of an HVolumeCutRegion.
constexpr int32_t kConfirmClear = 24856, kRefresh = 24858, kClearAll = 24859, kDiscardPreview = 24860,
                  kPreview = 24861, kCutAtOnce = 24862, kUndo = 24910, kRedo = 24911, kUndoAll = 24912,
                  kAccept = 24921;
constexpr int32_t kControllerId = 3493;
// The view-finding component, which holds the cut controller where it is
// built and answers kConfirmClear for it.
constexpr int32_t kViewFindingId = 3480;
// The function items the controller greys.
constexpr int32_t kUndoItem = 53657, kRedoItem = 53658, kUndoAllItem = 53659, kAcceptItem = 53695,
                  kCutDepthItem = 53661;
}  // namespace VolumeCutMail

// The read side of the rendered volume image, for its readers below the
// screens that own it: the image's query-proxy mail with kind 6 answers it.
class IVolumeRenderQuery {
 public:
  static constexpr uint16_t kProxyKind = 6;
  static constexpr int32_t kTextureWords = 74;
  virtual ~IVolumeRenderQuery() = default;
  // The 3D texture settings as the words of their record: the mode first,
  // the nine words of each of the eight groups, the set last.
  virtual void GetTextureWords(int32_t (&words)[kTextureWords]) const = 0;
  virtual int32_t GetRenderSelect() const = 0;
  // How the shown volume was captured: 0 static 3D, 1 4D, 2 freehand.
  virtual int32_t GetCaptureMode() const = 0;
  virtual int32_t GetLayoutSelect() const = 0;
  virtual int32_t GetViewDirection() const = 0;
  virtual int32_t GetViewRotation() const = 0;
  virtual int32_t GetZoom() const = 0;
  // False for a view outside 0 to 3.
  virtual bool IsRenderValid(int32_t view) const = 0;
  // The view's rectangle (left, top, right, bottom); all 0 and false for a
  // view outside 0 to 3.
  virtual bool GetRenderRect(int32_t view, int32_t (&out)[4]) const = 0;
  // The value a parameter mail of the image holds; false (out 0) for a mail
  // it does not answer.
  virtual bool QueryValue(int32_t mailId, int32_t* out) const = 0;
  // The captured volume's rate (frames a second; 0 where none was kept).
  virtual float GetCaptureRate() const { return 0.0F; }
};

// The auto rotation of the rendered volume: its controller, the values and
// commands of its menu, and what it reports of them.
namespace AutoRotationMail {
constexpr int32_t kControllerId = 3500;
constexpr int32_t kAxisMail = 24925, kSetMail = 24926, kFinishMail = 24927, kBackAndForthMail = 24928,
                  kLeftRightMail = 24929, kUpDownMail = 24930, kStepMail = 24931, kSpeedMail = 24932,
                  kRunningMail = 24933, kPassToCineMail = 24934;
constexpr int32_t kAxisChanged = 2224, kBackAndForthChanged = 2225, kStepChanged = 2226, kSpeedChanged = 2227,
                  kRunningChanged = 2170, kLeftRightChanged = 2171, kUpDownChanged = 2172;
// The view finds' auto-rotation switch (op 4, 1 while the controller lives).
constexpr int32_t kSwitchId = 3556, kSwitchMail = 24853;
// To the render display mode's object: parameter 1 with {frames, rate} makes
// the player over the recorded frames the cinema's; parameter 0 drops it.
constexpr int32_t kRenderModeId = 3519, kFakeCineMail = 2173;
struct HFakeCineRecord {
  int32_t frames;
  float rate;
};
// The auto-rotation menu's kind among the image menus.
constexpr int32_t kRotationMenu = 36;
// The child query that saves the cine (answered at the imaging root).
constexpr int32_t kSaveCineQuery = 4112;
}  // namespace AutoRotationMail
