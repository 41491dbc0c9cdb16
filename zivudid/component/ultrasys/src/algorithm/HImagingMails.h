#pragma once
// Mails between the imaging system's objects whose senders and receivers sit
// in libraries that cannot include one another: parameters and their
// queries, the image models' proxies and records, the display mode's codes,
// the mode keys and the anatomical M lines. Each number is defined here once
// and both ends take it from here.
#include <cstdint>

#include "src/kernel/HStateMails.h"

class HObject;
// A redirection of one of the key arbiter's mails, passed by address with
// KEY_ARBITER_MAIL_REUSE to register it and KEY_ARBITER_MAIL_UNREUSE to
// remove it: while it holds, the mail reaches the receiver under the
// replacement mail, whatever the arbiter would do with it; only its owner
// removes it. The arbiter owns neither object.
struct HKeyReuseSpec {
  int32_t mail = 0;
  HObject* receiver = nullptr;
  int32_t replacementMail = 0;
  HObject* owner = nullptr;
};
constexpr int32_t KEY_ARBITER_MAIL_REUSE = 24494, KEY_ARBITER_MAIL_UNREUSE = 24495;

// A cine or a still to be saved into the patient's study.
// A value asked of an image.
constexpr int32_t IMG_MAIL_GET_VALUE = 52;
// Shows the image menu of the kind the data names.
constexpr int32_t MAIL_IMG_MENU_KIND = 25019;
// Makes a B view's values on the picture take touches (data 1) or not (0).
constexpr int32_t IMG_VIEW_MAIL_TOUCHABLE = 25149;
// Contrast's dual live: both contrast pictures side by side (1) or one.
constexpr int32_t CONTRAST_DUAL_LIVE_MAIL = 25097;
// Published as contrast's dual live and its tissue picture's side change.
constexpr int32_t CONTRAST_DUAL_LIVE_CHANGED = 2347, CONTRAST_SIDE_CHANGED = 2386;
// Published by the menu's Reprise row: the demo player shows the files of
// the demo folder.
constexpr int32_t MEDIA_MAIL_DEMO_START = 1548;
// Freeze (data not 0; param: how) or run again, published or sent to the
// imaging system: a lost probe sends it so that live imaging halts.
constexpr int32_t IMAGING_MAIL_FREEZE_REQUEST = 116;
// Published with the probe: non-zero shows the screen's index panel, zero
// hides it (a probe that reports no indices).
constexpr int32_t MITI_PANEL_MAIL_SHOWN = 3469;
constexpr int32_t SAVE_MAIL_CINE = 1554;
constexpr int32_t SAVE_MAIL_STILL = 1555;
constexpr int32_t ADJUST_MAIL_FINISHED = 2003;
// A B, M or PW image's probe changed; the B trapezoid switched.
constexpr int32_t IMG_MAIL_PROBE_CHANGED = 1977;
constexpr int32_t B_TRAPEZIA_CHANGED = 1901;
// The B values that change how wide the picture is scanned and shown.
constexpr int32_t B_SCAN_RANGE_CHANGED = 1896, B_LINE_DENSITY_CHANGED = 1914, B_SAME_WIDTH_CHANGED = 1935,
                  B_STEER_CHANGED = 1940;
// A volume family left: the imaging items are decided again.
constexpr int32_t IMG_FUNC_MAIL_VOLUME_LEFT = 2240;
// The Zivudid cursors' adjust state (0 adjusting, 1 settling, 2 idle), as
// their owner publishes it.
constexpr int32_t CURSOR_ADJUST_STATE_MAIL = 2029;
constexpr int32_t COLOUR_SCALE_MAIL_CHANGED = 2291;
// A box finder takes the trackball for its box (2308), gives it up (2309)
// and chooses whether the trackball moves or sizes the box (2310).
constexpr int32_t FINDER_MAIL_ACTIVATE = 2308;
constexpr int32_t FINDER_MAIL_DEACTIVATE = 2309;
// The scan zoom's box: its lines and its points asked (each last << 16 |
// first), and its change published.
constexpr int32_t SCAN_ZOOM_MAIL_BOX_LINES = 24456, SCAN_ZOOM_MAIL_BOX_POINTS = 24457;
constexpr int32_t SCAN_ZOOM_MAIL_BOX_CHANGED = 1991;
// Published by the zoom controller just before a scan zoom starts, while the
// picture still shows the whole field: the navigation thumbnail keeps it.
constexpr int32_t SCAN_ZOOM_MAIL_KEEP_FIELD = 2488;
// The zoom key: the display zoom's toggle at the B image, the scan zoom's
// request at its parameter.
constexpr int32_t IMG_MAIL_ZOOM_KEY = 2248;
// A B image's horizontal shift on the screen, in display pixels (positive to
// the right): op 4 sets it, op 9 answers it. The dual-B merge sets it.
constexpr int32_t B_IMAGE_SHIFT_MAIL = 25390;
constexpr int32_t FINDER_MAIL_SELECT = 2310;
constexpr int32_t DISP_MODE_CHANGED_MAIL = 2313;
constexpr int32_t DISP_MODE_MAIL_CHANGING = 2314;
// The display format laid out again in place: 2317 before, 2318 after.
constexpr int32_t DISP_MODE_FORMAT_CHANGING = 2317, DISP_MODE_FORMAT_CHANGED = 2318;
// The TDI and wide-view switches' own mails and their change notices.
constexpr int32_t TDI_SWITCH_MAIL = 25250, TDI_SWITCH_CHANGED = 2459;
constexpr int32_t WIDE_VIEW_SWITCH_MAIL = 25249, WIDE_VIEW_SWITCH_CHANGED = 2458;
// The B key, published: the mode keys take it, and an open report closes on
// it.
constexpr int32_t MODE_MAIL_B_KEY = 2455;
// A probe came or went (data non-zero while one is there), published: the
// machine hands it to imaging as a freeze, an open report closes, the
// soft-key bar's freeze key shows the data as its ring. The USB probe
// manager sends it to the soft-key bar when its probe is lost.
constexpr int32_t PROBE_MAIL_CONNECTION = 2456;
constexpr int32_t IMG_NOTIFY_QUERY_PROXY = 4012;
constexpr int32_t DEPTH_MAIL_LEVEL = 24343;
constexpr int32_t GAIN_MAIL_LEVEL = 24348;
constexpr int32_t B_THI_MAIL = 24429;
// The B focal zones: their mask (published), its steps, the first zone and
// the depth region the zones follow.
constexpr int32_t B_FOCUS_MAIL_CHANGED = 1894;
constexpr int32_t B_FOCUS_MAIL_STEP = 24395;
constexpr int32_t B_FOCUS_MAIL_FIRST_ZONE = 24486;
constexpr int32_t B_FOCUS_MAIL_REGION = 24532;
constexpr int32_t ECG_MAIL_TRIGGER = 24365;
// The ECG trigger on or off, the ECG scan switch and the ECG module's
// presence.
constexpr int32_t ECG_MAIL_TRIGGER_ON = 24361;
constexpr int32_t ECG_MAIL_SWITCH = 24441;
constexpr int32_t ECG_MAIL_PRESENT = 24442;
// To the physio controller: the ECG images' physio display off.
constexpr int32_t PHYSIO_MAIL_DISPLAY_OFF = 25227;
constexpr int32_t PROBE_MAIL_CURRENT = 24434;
// The Exam key's notice, published: the probe slots run the probe and exam
// choice on it (data 255: the USB probe's patient form), and the choice's
// dialog closes on it again.
constexpr int32_t PROBE_MAIL_KEY_EVENT = 1941;
// The Exam key's second notice: the probe slots take it as the first, and
// the patient dialog takes the fields as they stand on either.
constexpr int32_t PROBE_MAIL_KEY_EVENT_B = 2036;
// The Dual Probe key's notice, published: the two-probe switch and the
// probe choice's dialog take it; the imaging root takes the switch's record
// under the same id.
constexpr int32_t PROBE_MAIL_DUAL_KEY = 2437;
// To the chief controller: a probe's exam request (data: its record), which
// the wireless probe posts when it reports its probe.
constexpr int32_t PROBE_MAIL_EXAM_REQUEST = 24463;
// Asked of the current exam parameter (op 9): the exam mode, low word.
constexpr int32_t EXAM_PARAM_MAIL_MODE = 24502;
// Asked of an image object: its cine player (an HImgCinePlayer).
constexpr int32_t IMG_MAIL_CINE_PLAYER = 25231;
// The PW scale (the preset range manager answers its value list too).
constexpr int32_t PW_SCALE_MAIL = 24369;
constexpr int32_t CW_SCALE_MAIL = 24444;
constexpr int32_t COLOUR_SCALE_MAIL_LIMITS = 24465;
constexpr int32_t PW_OPTIMISE_MAIL = 24477;
constexpr int32_t COLOUR_M_SCALE_MAIL = 24489;
constexpr int32_t EXAM_MAIL_POD_GET = 24579;
// The image preset's slowest and fastest colour scale (cm/s), each a float
// the preset proxy answers by address.
constexpr int32_t IMG_PRESET_MAIL_SCALE_MIN = 24548;
constexpr int32_t IMG_PRESET_MAIL_SCALE_MAX = 24549;
// The probe link was lost: the probe slots forget the current probe.
constexpr int32_t PROBE_SLOTS_MAIL_LINK_LOST = 24588;
constexpr int32_t IMAGING_MAIL_FREEZE = 24972;
// The imaging tree's top appends its component menu (the imaging modes'
// menu titles) to the menu package the data points at; the parameter is
// the menu's own index, which the menu does not list.
constexpr int32_t IMAGING_MAIL_COMPONENT_MENU = 22588;
// The volume render display entered (data 1) or left (0).
constexpr int32_t IMAGING_MAIL_VOLUME_RENDER_SHOWN = 2161;
constexpr int32_t IMG_MAIL_QUERY_PROXY = 24951;
// An image's cine put back to its first stored frame (data: the index).
constexpr int32_t IMG_MAIL_SET_CINE_INDEX = 25198;
constexpr int32_t IMG_MAIL_GRAY_MAP = 24988;
// To the zoom controller: the display mode changes, the zoom's input ends.
constexpr int32_t IMG_MAIL_ZOOM_OFF = 25239;
// To the zoom controller: the number of the B image it zooms (its engine
// index + 1), 0 when none.
constexpr int32_t IMG_MAIL_ZOOM_SOURCE = 25071;
constexpr int32_t SPECTRAL_ANGLE_MAIL = 24993;
constexpr int32_t IMG_MAIL_QUERY = 25018;
// To the image layer: the image of this object id goes; its views go first.
constexpr int32_t IMAGE_LAYER_MAIL_DROP_VIEW = 25275;
// From the image layer to the soft-key bar: the probe's name as the image
// record holds it (data: the NUL-terminated name, kept by the layer).
constexpr int32_t SOFTKEY_MAIL_PROBE_NAME = 25280;
constexpr int32_t IMG_MAIL_COLOUR_MAP = 25022;
// An image's pseudo colours in force: the address of its 256 colours
// (0x00RRGGBB); a volume's view in the parameter's high byte.
constexpr int32_t IMG_MAIL_CURRENT_MAP = 25013;
constexpr int32_t MODE_MAIL_M_LINE_KEY = 25041;
constexpr int32_t DISP_MODE_MAIL_RECORD = 25047;
constexpr int32_t DISP_MODE_MAIL_CODE = 25048;
// Asked of the wide-view capture: non-zero while it captures.
constexpr int32_t WIDE_VIEW_MAIL_CAPTURING = 25084;
// Published by the wide-view capture when a sweep starts (data 1) and when
// it ends (data 0); a sweep started over on a new geometry goes on.
constexpr int32_t WIDE_VIEW_MAIL_SWEEPING = 2479;
// Writes the ultrasound regions of the screen shown into the data set (an
// HElement*) that an image file's saver gathers; 1 when a list was written.
constexpr int32_t DISP_MODE_MAIL_US_REGIONS = 25289;
// The display-mode context let its display mode go (before it builds one anew).
constexpr int32_t DISP_MODE_MAIL_RELEASED = 2444;
// The scan-mode parameter's mail (operation 9 asks the scan-mode code).
constexpr int32_t SCAN_MODE_MAIL = 24404;
// The colour-mode parameter's mails of the B (or colour) and the M image's
// colour modes (operation 9 asks them).
constexpr int32_t B_COLOUR_MODE_MAIL = 24487;
constexpr int32_t M_COLOUR_MODE_MAIL = 24488;
// Asked of the imaging system: non-zero while imaging is frozen.
constexpr int32_t IMAGING_MAIL_FROZEN_QUERY = 24973;
constexpr int32_t MB_FORMAT_MAIL = 25059;
constexpr int32_t PWB_FORMAT_MAIL = 25057;
constexpr int32_t CWB_FORMAT_MAIL = 25058;
// Simultaneous PW and B: the switch's mail, and the change its controller
// reports with the PW image's flag.
constexpr int32_t PW_B_SYNC_MAIL = 24547;
constexpr int32_t PW_B_SYNC_CHANGED = 2045;
constexpr int32_t IMG_MAIL_LINK_VALUE = 25064;
constexpr int32_t AM_MAIL_QUERY_LINES = 25126;
constexpr int32_t AM_MAIL_ADJUST = 25127;
constexpr int32_t AM_MAIL_RELEASE = 25128;
constexpr int32_t AM_MAIL_LINES = 25129;
// The edited line turned as by the knob (parameter 2 one way, else the
// other; data the steps).
constexpr int32_t AM_MAIL_ROTATE = 25130;
constexpr int32_t AM_MAIL_REACTIVATE = 25258;
constexpr int32_t AM_MAIL_APPLY_LINES = 25260;
// The B image's gray map record, addressed through its transmitter:
// operation 9 asks (the curve's address, the rejection, the gamma), 4 sets,
// 12 makes the curve linear; a change is published under its change id.
constexpr int32_t IMG_MAIL_GRAY_CURVE = 24980;
constexpr int32_t IMG_MAIL_GRAY_REJECTION = 24981;
constexpr int32_t IMG_MAIL_GRAY_GAMMA = 24982;
constexpr int32_t IMG_CHANGE_GRAY_CURVE = 2251;
constexpr int32_t IMG_CHANGE_GRAY_REJECTION = 2252;
constexpr int32_t IMG_CHANGE_GRAY_GAMMA = 2253;
// A band of the B image's gray levels shown in one colour (data: the
// address of an HGrayLevelBand; colour 0 shows them gray again).
constexpr int32_t IMG_MAIL_GRAY_BAND = 25247;
// The anatomical M strip's gray map record, the same way through its
// transmitter, and the mail that opens its curve dialog.
constexpr int32_t AM_MAIL_GRAY_CURVE = 25120;
constexpr int32_t AM_MAIL_GRAY_REJECTION = 25121;
constexpr int32_t AM_MAIL_GRAY_GAMMA = 25122;
constexpr int32_t AM_MAIL_GRAY_CURVE_DIALOG = 25125;
constexpr int32_t AM_CHANGE_GRAY_CURVE = 2352;
constexpr int32_t AM_CHANGE_GRAY_REJECTION = 2353;
constexpr int32_t AM_CHANGE_GRAY_GAMMA = 2354;
// The M trace's gray map record, the same way through the M link, and the
// mail that opens the trace's curve dialog.
constexpr int32_t M_MAIL_GRAY_CURVE = 24983;
constexpr int32_t M_MAIL_GRAY_REJECTION = 24984;
constexpr int32_t M_MAIL_GRAY_GAMMA = 24985;
constexpr int32_t M_MAIL_GRAY_CURVE_DIALOG = 24989;
constexpr int32_t M_CHANGE_GRAY_CURVE = 2254;
constexpr int32_t M_CHANGE_GRAY_REJECTION = 2255;
constexpr int32_t M_CHANGE_GRAY_GAMMA = 2256;
// The mails that open the PW and the CW spectrum's curve dialogs.
constexpr int32_t PW_MAIL_GRAY_CURVE_DIALOG = 25159;
constexpr int32_t CW_MAIL_GRAY_CURVE_DIALOG = 25218;
// And the PW spectrum's in its tissue mode, whose maps are its own.
constexpr int32_t TVD_MAIL_GRAY_CURVE_DIALOG = 25192;
// The colour gain as the screen shows it (a percentage of its top level),
// published by the gain parameter; the colour values beside the picture
// follow it.
constexpr int32_t COLOUR_GAIN_MAIL_SHOWN = 1929;
// The M, colour and Doppler gains' own mails: the key arbiter passes them on
// by mode, and the volume rotation takes them over while it lasts.
constexpr int32_t M_GAIN_MAIL = 24349, COLOUR_GAIN_MAIL = 24383, ZIVUDID_GAIN_MAIL = 25206;
constexpr int32_t COLOUR_WALL_FILTER_MAIL_SHOWN = 1930;
// The colour image-processing set, as its parameter announces it.
constexpr int32_t COLOUR_IP_MAIL_SHOWN = 1958;
// The colour transmit frequency entry, published by its parameter; the
// colour values beside the picture follow it.
constexpr int32_t COLOUR_FREQUENCY_MAIL_SHOWN = 1946;
// The front end's B colour kind, published by its colour-mode parameter.
constexpr int32_t FE_COLOUR_KIND_SHOWN = 2011;
// The anatomical M image's colour kind, published by its colour mode.
constexpr int32_t AM_COLOUR_KIND_SHOWN = 2461;

// The cursor parameters' own mails (the mark controls step them) and the
// changes they publish: the M/D line (both mails), the PW gate's centre;
// the M line's, the gate centre's and the gate length's changes.
constexpr int32_t CURSOR_M_LINE_MAIL = 24366, CURSOR_D_LINE_MAIL = 24370, CURSOR_PW_GATE_MAIL = 24371;
// What the colour box and the Zivudid cursor are linked by, asked of their owner.
constexpr int32_t CD_LINK_KIND_MAIL = 24530;
constexpr int32_t CURSOR_M_LINE_CHANGED = 1912, CURSOR_PW_GATE_POS_CHANGED = 1917, CURSOR_PW_GATE_SIZE_CHANGED = 1918;
// The CW gate's own mail and its change; the colour box's line and point
// range changes.
constexpr int32_t CURSOR_CW_GATE_MAIL = 24446, CURSOR_CW_GATE_POS_CHANGED = 1984;
constexpr int32_t COLOUR_LINE_RANGE_CHANGED = 1921, COLOUR_POINT_RANGE_CHANGED = 1954;
// The colour line density level changed (its announcement).
constexpr int32_t COLOUR_DENSITY_CHANGED = 1919;
// "B Display" announced (3607): 1 while the B picture shows under the
// colour flow, 0 while the flow stands on black.
constexpr int32_t COLOUR_B_DISPLAY_ID = 3607, COLOUR_B_DISPLAY_CHANGED = 1936;
// The preset's choice that a mode key enters its mode at once (asked with
// the default query).
constexpr int32_t DIRECT_MODE_PRESET_MAIL = 31145;

// The spectra's sound volume step (the PW and the CW image's; the video's
// volume step while a playback runs), and the parameter layer's displays of
// the volume and of the sound switched, PW and tissue Doppler.
constexpr int32_t SPECTRUM_MAIL_AUDIO_VOLUME = 24322;
constexpr int32_t SPECTRUM_SHOWN_VOLUME = 1933, SPECTRUM_SHOWN_TDI_VOLUME = 2442;
constexpr int32_t SPECTRUM_SHOWN_SOUND = 2452, SPECTRUM_SHOWN_TDI_SOUND = 2453;
