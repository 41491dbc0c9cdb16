#pragma once
// Object and mail ids the display modes reach outside themselves.
#include <cstdint>



namespace DispModeIds {
constexpr int32_t kIsUnfreezing = 25087, kRestartInMode = 25259;
// A display's own "image it again" (the panorama from its frames, a volume
// within a box set again), sent to the display's object.
constexpr int32_t kReImagingMail = 25036;
// The parameter transmitters that reach the current image of a kind.
constexpr int32_t kAMTransmitter = 3884, kEcgTransmitter = 3810;
constexpr uint16_t kSetOp = 4, kQueryOp = 9, kDefaultQueryOp = 24;
// Asked up the parent chain: the image list locked (data 1) while a display
// sweeps or captures, unlocked (0) after.
constexpr int32_t kImageListLockNotice = 4042;
// Asked up the parent chain: the image (data) took new values, which the
// application's record of it follows.
constexpr int32_t kImageParamNotice = 4120;
// Function items some displays put away while they stand: "Dual Live" and
// "Contrast".
constexpr int32_t kDualLiveItem = 0xD092, kContrastItem = 0xD10A;
// The zoom key's item: its lamp is lit while a zoom holds the trackball and
// the knob.
constexpr int32_t kZoomKeyItem = 0xD01C;
// The imaging root's lists of the function items a volume mode locks, asked
// up the parent chain with parameter 2 and an HFuncItemList to fill: every
// volume mode; the preview; the preview while it captures; the render
// display, and the render display of a reviewed file; the ROI reset; the
// wide view's capture display, ready and while it captures.
namespace ModeItemList {
constexpr int32_t kVolumeModes = 4106, kPreview = 4107, kPreviewCapture = 4108, kRender = 4109,
                  kRenderReview = 4110, kResetRoi = 4111, kWideViewReady = 4053, kWideViewCapture = 4054,
                  kWideViewResult = 4050, kWideViewBrowse = 4052;
// Answered as well, though no display of this system asks for them: the
// mode, store and live-cine keys, and B's scan keys.
constexpr int32_t kModeAndStoreKeys = 4051, kBScanKeys = 4055;
constexpr uint16_t kAskOp = 2;
}  // namespace ModeItemList
}  // namespace DispModeIds
