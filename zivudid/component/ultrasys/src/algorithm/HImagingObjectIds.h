#pragma once
// Fixed ids of the imaging system's objects that the parameter, display-mode,
// cine, model, view and mark libraries address by number. The objects
// themselves live in libraries that cannot all include one another, so their
// ids live here, in the lowest library every one of them links, and each
// owner takes its own id from here too.
#include <cstdint>

#include "src/kernel/HUiObjectIds.h"

constexpr int32_t IMAGING_TREE_ROOT_ID = 3561;
constexpr int32_t CHIEF_CTRL_ID = 3562;
// The current exam mode's image presets (the exam-mode manager re-points it).
constexpr int32_t IMG_PRESET_PROXY_ID = 3563;
constexpr int32_t DEPTH_PARAMETER_ID = 3565;
constexpr int32_t B_GAIN_PARAMETER_ID = 3569;
constexpr int32_t PW_SCALE_ID = 3587;
constexpr int32_t COLOUR_SCALE_ID = 3625;
constexpr int32_t SCAN_MODE_PARAMETER_ID = 3630;
// Harmonic (THI) imaging on or off.
constexpr int32_t B_THI_PARAMETER_ID = 3634;
// B's image-processing rows, one for ordinary and one for harmonic imaging.
constexpr int32_t B_IP_PARAMETER_ID = 3635;
constexpr int32_t B_FOCUS_PARAMETER_ID = 3636;
constexpr int32_t SCAN_ZOOM_PARAMETER_ID = 3667;
// The steering control every steer key and knob reaches the steers through.
constexpr int32_t IMG_STEER_CTRL_ID = 3856;
constexpr int32_t PW_B_SYNC_ID = 3647;
constexpr int32_t PROBE_SLOTS_ID = 3663;
constexpr int32_t COLOUR_MODE_PARAMETER_ID = 3668;
constexpr int32_t ECG_SWITCH_ID = 3669;
constexpr int32_t IMAGING_KEY_ARBITER_ID = 3672;
constexpr int32_t CW_SCALE_ID = 3674;
constexpr int32_t ECG_PARAMS_ID = 3696;
constexpr int32_t FREEZE_DISPLAY_ID = 3697;
constexpr int32_t PW_OPTIMISE_PARAMETER_ID = 3701;
constexpr int32_t COLOUR_M_SCALE_ID = 3712;
constexpr int32_t POST_TRANSMITTER_ID = 3734;
constexpr int32_t M_IMAGE_ID = 3741;
constexpr int32_t IMAGING_SYSTEM_ID = 3761;
// The single B picture's view.
constexpr int32_t SINGLE_B_VIEW_ID = 3762;
// The owner of the colour box and the Zivudid cursor.
constexpr int32_t CD_DISP_RANGE_ID = 3646;
constexpr int32_t GUIDE_CONTROLLER_ID = 3782;
constexpr int32_t HOLDER_MANAGER_ID = 3783;
constexpr int32_t BIOPSY_BRACKET_ID = 3790;
constexpr int32_t B_TRANSMITTER_ID = 3794;
constexpr int32_t IMG_MENU_CTRL_ID = 3796;
constexpr int32_t DISP_MODE_CONTEXT_ID = 3803;
constexpr int32_t COLOUR_CONTROLLER_ID = 3805;
// The finders of the colour box and the zoom box on the B image.
constexpr int32_t COLOR_BOX_FINDER_ID = 3846;
constexpr int32_t ZOOM_BOX_FINDER_ID = 3847;
constexpr int32_t PW_TRANSMITTER_ID = 3811;
// The transmitters that reach the current M and CW images.
constexpr int32_t M_TRANSMITTER_ID = 3795;
constexpr int32_t CW_TRANSMITTER_ID = 3812;
// The wide-view capture (answers whether it is capturing) and the physio
// controller (told whether the physio menu is shown).
constexpr int32_t WIDE_VIEW_CAPTURE_ID = 3838;
constexpr int32_t PHYSIO_CONTROLLER_ID = 3913;
constexpr int32_t BE_EXAM_MODE_ID = 3830;
// The application-side imaging proxy.
constexpr int32_t APP_IMG_PROXY_ID = 4230;
constexpr int32_t MB_FORMAT_PARA_ID = 3836;
constexpr int32_t PWB_FORMAT_PARA_ID = 3834;
constexpr int32_t CWB_FORMAT_PARA_ID = 3835;
constexpr int32_t AM_MARK_CONTROL_ID = 3891;
constexpr int32_t AM_ON_OFF_ID = 3898;
// The switches that show TDI and the wide view on.
constexpr int32_t TDI_SWITCH_ID = 3943;
constexpr int32_t WIDE_VIEW_SWITCH_ID = 3942;
// The anatomical M image's parameter link.
constexpr int32_t AM_IMAGE_TRANSMITTER_ID = 3884;
// The B/colour synchronisation switch of the display modes.
constexpr int32_t BC_SYNC_PARA_ID = 3798;
// The keeper of the body-mark records across layout changes.
constexpr int32_t BODY_MARK_KEEPER_ID = 3832;
// The contrast display's switch: both pictures live side by side.
constexpr int32_t CONTRAST_DUAL_LIVE_ID = 3860;
// The gray curve editor, which opens the B image's gray curve dialog (an
// id of its own: 3798 is the synchronisation switch's).
constexpr int32_t GRAY_CURVE_EDITOR_ID = 3799;
// The live zoom's input: it holds the trackball while the B picture is
// zoomed.
constexpr int32_t IMG_ZOOM_CTRL_ID = 3851;
// The imaging items the scan, the mode and the freeze decide.
constexpr int32_t IMG_FUNC_ENABLE_CTRL_ID = 3911;
