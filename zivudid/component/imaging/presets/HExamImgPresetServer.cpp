#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <utility>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/imaging/presets/HImgPresetTagMaps.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

HImgPresetHooks g_hooks;

// The exam-mode node answers its exam mode.
constexpr int32_t kNotifyExamModeId = 4033;
constexpr uint8_t kStartValueQuery = 24;

// The running parameters the record keeps: the parameter object, the mail
// that asks its value, the mail by which it asks for its start value, the
// record word (two words when wide) and the colour kind the mails name in
// their data and parameter (-1: none). Both directions read this one table,
// so what "Record Current" takes is what a starting mode is given. A field
// with a first value of its own starts a new record with it where its
// parameter is not running, instead of a zero nobody chose.
constexpr int32_t kKeepField = INT32_MIN;
// A field that is taken from the running value but answers no start value.
constexpr int32_t kTakenOnly = -1;
struct LiveField {
  int32_t object;
  int32_t valueMail;
  int32_t startMail;
  int32_t word;
  bool wide;
  int32_t kind;
  int32_t whenMissing = kKeepField;
  // A zero names no value (a record kept before the field was): the
  // parameter starts from its own.
  bool noneWhenZero = false;
  // The word the value goes to while ordinary imaging runs harmonic (-1:
  // the same word), whose row of B's processing the running value is then.
  int32_t harmonicWord = -1;
  // Contrast imaging runs a value of its own (B's harmonic row, whichever
  // the THI key stands at): not taken while it runs, so that neither of
  // ordinary imaging's words gets a value it never ran with.
  bool ownInContrast = false;
};
// B's processing rows (B_IP_PARAMETER_ID), one for each imaging, each
// answering its values by the mails its preset values come by: the
// fundamental row's dynamic range and persistence, then the harmonic row's.
struct RowWord {
  int32_t mail, word;
};
constexpr RowWord kBRowWords[] = {{24344, ImgPresetWord::kBDynamic},
                                  {24347, ImgPresetWord::kBFrameAverage},
                                  {24585, ImgPresetWord::kThiDynamic},
                                  {24586, ImgPresetWord::kThiFrameAverage}};
// The colour and power values live in the colour kinds' switch, which
// answers them per kind.
constexpr int32_t kColourKinds = 3650, kColour = 0, kPower = 1, kTvi = 2, kTei = 3;
constexpr LiveField kLiveFields[] = {
    {3565, 24343, 24343, ImgPresetWord::kDepth, false, -1},          // B depth level
    // B's gain of each band of transmit frequencies as the gain keeps it
    // (the band in use its running value): the fundamental band's, the
    // harmonic band's (the B page's THI gain) and the third band's. A zero
    // in the latter two is a record kept before they were: the band starts
    // at the first band's gain, not at the table's darkest.
    {3569, 24511, 24511, ImgPresetWord::kBGain, false, -1},
    {3569, 24512, 24512, ImgPresetWord::kThiGain, false, -1, kKeepField, true},
    {3569, 24485, 24485, ImgPresetWord::kContBGain, false, -1, kKeepField, true},
    {3604, 24413, 24413, ImgPresetWord::kAcousticPower, false, -1},  // acoustic power
    {3581, 24356, 24356, ImgPresetWord::kTsi, false, -1},            // tissue kind
    // B's frequency index of ordinary imaging and of contrast imaging.
    {3633, 24497, 24497, ImgPresetWord::kFrequency, false, -1},
    {3633, 24499, 24499, ImgPresetWord::kContrastFrequency, false, -1},
    // B's dynamic range, the harmonic row's while ordinary imaging runs
    // harmonic (the B page's THI dynamic range, which that row starts from).
    {3566, 24344, 24344, ImgPresetWord::kBDynamic, true, -1, kKeepField, false, ImgPresetWord::kThiDynamic, true},
    {3585, 24417, 24417, ImgPresetWord::kImageEnhance, true, -1},    // B enhancement
    // B's first focal zone and persistence as ordinary imaging runs with
    // them: the contrast switch answers them, and keeps them aside while
    // contrast imaging runs. The persistence is the harmonic row's while
    // ordinary imaging is harmonic, as the B page keeps it.
    {3707, 24395, 24573, ImgPresetWord::kFocus, false, -1},
    {3707, 24347, 24347, ImgPresetWord::kBFrameAverage, true, -1, kKeepField, false, ImgPresetWord::kThiFrameAverage},
    {3673, 24443, 24443, ImgPresetWord::kMSweepSpeed, false, -1},    // the one sweep speed, which modes start from
    {3673, 24443, kTakenOnly, ImgPresetWord::kPwSweepSpeed, false, -1},  // and its twin
    {3570, 24349, 24349, ImgPresetWord::kMGain, false, -1},          // M gain
    {3574, 24359, 24359, ImgPresetWord::kMDynamic, true, -1},        // M dynamic range
    {3601, 24386, 24386, ImgPresetWord::kMSoften, true, -1},         // M line correlation
    {3678, 24447, 24447, ImgPresetWord::kPwWallFilter, false, -1},   // PW wall filter
    // The spectra's front-end values. The PW and tissue Doppler sets'
    // scale, wall filter and resolution are kept by the tissue switch,
    // which answers each set's whichever runs and hands them to the
    // parameters as it starts; a scale of 0 is a record kept before scales
    // were taken (the lowest level, a few cm/s, nobody chose).
    {3720, 24369, 24369, ImgPresetWord::kPwScale, false, -1, kKeepField, true},
    {3720, 24503, 24503, ImgPresetWord::kPwResolution, false, -1},
    {3720, 24507, 24507, ImgPresetWord::kTvdScale, false, -1, kKeepField, true},
    {3720, 24508, 24508, ImgPresetWord::kTvdWallFilter, false, -1},
    {3720, 24519, 24519, ImgPresetWord::kTvdResolution, false, -1},
    {3649, 24420, 24420, ImgPresetWord::kPwHprf, false, -1},
    // Whether PW+B runs B and the spectrum together (duplex).
    {3647, 24547, 24547, ImgPresetWord::kPwDuplex, false, -1},
    {3598, 24382, 24382, ImgPresetWord::kPwSteer, false, -1},
    // The transmit frequency's index in PW's slot and in the tissue slot.
    {3628, 24509, 24509, ImgPresetWord::kPwFrequency, false, -1},
    {3628, 24510, 24510, ImgPresetWord::kTvdFrequency, false, -1},
    {3719, 24505, 24505, ImgPresetWord::kTvdHrs, false, -1},
    {3674, 24444, 24444, ImgPresetWord::kCwScale, false, -1, kKeepField, true},
    {3677, 24448, 24448, ImgPresetWord::kCwWallFilter, false, -1},
    {3718, 24504, 24504, ImgPresetWord::kCwResolution, false, -1},
    // The ECG trace: whether scanning takes it (the switch asks what was
    // stored), its place in the window of the ECG image the display shows
    // (also asked by the trace's own mail), the trigger settings' delays,
    // interval and AT value (also asked by the AT's own mail) and its gain
    // (0 to 30). An interval of 0 is none the trigger settings hold: a
    // record kept before it was leaves their own.
    {3669, 24441, 24441, ImgPresetWord::kEcgScanOn, false, -1},
    {3810, 25214, 25214, ImgPresetWord::kEcgPosition, true, -1},
    {3810, 25214, 31153, ImgPresetWord::kEcgPosition, true, -1},
    {3696, 24362, 24362, ImgPresetWord::kEcgDelay1, true, -1},
    {3696, 24363, 24363, ImgPresetWord::kEcgDelay2, true, -1},
    {3696, 24364, 24364, ImgPresetWord::kEcgTimerInterval, true, -1, kKeepField, true},
    {3696, 24563, 24563, ImgPresetWord::kEcgAtDelay, true, -1},
    {3696, 24563, 31151, ImgPresetWord::kEcgAtDelay, true, -1},
    {3696, 24393, 24393, ImgPresetWord::kEcgGain, true, -1},
    {kColourKinds, 24379, 24379, ImgPresetWord::kCPacketSize, false, kColour},
    {kColourKinds, 24379, 24379, ImgPresetWord::kPowerPacketSize, false, kPower},
    {kColourKinds, 24383, 24383, ImgPresetWord::kCGain, false, kColour},
    {kColourKinds, 24383, 24383, ImgPresetWord::kPowerGain, false, kPower},
    {kColourKinds, 24385, 24385, ImgPresetWord::kCPriority, false, kColour},
    {kColourKinds, 24385, 24385, ImgPresetWord::kPowerPriority, false, kPower},
    {kColourKinds, 24409, 24409, ImgPresetWord::kPowerDynamic, false, kPower},
    // The tissue kinds' own words, as their preset pages store them.
    {kColourKinds, 24379, 24379, 529, false, kTvi},  // packet size
    {kColourKinds, 24373, 24373, 530, false, kTvi},  // line density
    {kColourKinds, 24383, 24383, 531, false, kTvi},  // gain
    {kColourKinds, 24385, 24385, 532, false, kTvi},  // priority
    {kColourKinds, 24416, 24416, 533, false, kTvi},  // IP number
    {kColourKinds, 24379, 24379, 593, false, kTei},
    {kColourKinds, 24373, 24373, 594, false, kTei},
    {kColourKinds, 24383, 24383, 595, false, kTei},
    {kColourKinds, 24385, 24385, 596, false, kTei},
    {kColourKinds, 24416, 24416, 597, false, kTei},
    {kColourKinds, 24409, 24409, 598, false, kTei},  // dynamic range
    // The volume render's words, as the 3D/4D page stores them; a record
    // made without volume imaging running starts from the parameters' own
    // first values: one view, the cut tool 5, the whole depth, entire
    // section help lines.
    {3481, 24920, 24920, 342, false, -1, 0},  // display format
    {3491, 24909, 24909, 343, false, -1, 5},  // cut type
    {3497, 24922, 24922, 344, false, -1, 0},  // section help line
    {3492, 24849, 24849, 345, false, -1, 100}, // cut depth in percent
    // Contrast imaging's values. The destruction's time and power live
    // under the destructer; a zero is below either's range. The contrast
    // switch answers the set contrast imaging runs with, also while
    // ordinary imaging keeps it aside. The contrast picture's gain starts
    // from B's where the record names none, not from the table's darkest.
    {3704, 24543, 24543, ImgPresetWord::kContDestructTime, false, -1, kKeepField, true},
    {3704, 24542, 24542, ImgPresetWord::kContDestructPower, false, -1, kKeepField, true},
    {3707, 24482, 24482, ImgPresetWord::kContAcousticPower, false, -1},
    {3707, 24483, 24483, ImgPresetWord::kContDensity, false, -1},
    {3707, 24486, 24486, ImgPresetWord::kContFocus, false, -1},
    {3707, 24520, 24520, ImgPresetWord::kContFrameCorrelation, false, -1},
    {3708, 24551, 24551, ImgPresetWord::kContGain, false, -1, kKeepField, true},
};
constexpr uint32_t kValueQuery = 9;

// What the colour pages keep of each colour kind's map selection (its map,
// inversion and base line) under the mail the image asks its start value
// with, and the kind that asks (power's and TEI's selections are asked as
// kind 1; their base lines, which stand fixed in the middle, are answered
// as colour's and TVI's). A capture takes them from the B picture, which
// keeps every kind's selection whether colour is shown or not
// (kColourSelections). A base line of a new record starts at the preset
// file's reset value, the middle: a zero there would put the whole velocity
// span on one side of it, which nobody chose. The B and M pages' grey maps
// and tints, the M trace's time marks and the THI key's switch are answered
// here too, the maps, tints and marks taken from the images that show them
// (kImageMapFields), the switch with B's map. They are asked by the images'
// own keys whatever the kind (-1); B asks its THI map with its own key when
// the preset's frequency is a harmonic one, and the panorama asks B's tint
// with a key of its own. A grey map of 0 is one the page never chose (they
// count from 1), which leaves the image's own default. The contrast
// pictures' maps, tints and tint switches and the dual live display are
// asked by the display-mode context as an exam starts (kContrastFields).
// The heart rate's switch, which no running parameter holds, is asked by
// the heart-rate mark each time it shows.
struct PageField {
  int32_t startMail;
  int32_t word;
  int32_t kind;
  bool resetWhenNew;
  bool noneWhenZero = false;
  bool wide = false;
};
constexpr PageField kPageFields[] = {
    {24986, ImgPresetWord::kBGrayMap, -1, false, true},  {25085, ImgPresetWord::kThiGrayMap, -1, false, true},
    {24975, ImgPresetWord::kBColorize, -1, false},       {25032, ImgPresetWord::kBColorize, -1, false},
    {24987, ImgPresetWord::kMGrayMap, -1, false, true},  {24976, ImgPresetWord::kMColorize, -1, false},
    {24977, ImgPresetWord::kMTimeMark, -1, false},       {25029, ImgPresetWord::kMColorizeSwitch, -1, false},
    {24429, ImgPresetWord::kThiSwitch, -1, false},       // the THI key
    // B's harmonic row, which its processing starts from when harmonic: the
    // B page's dynamic range (a zero is none stored) and persistence, and
    // the one enhancement both rows start from. The focal zone is also
    // asked by the focus's own mail.
    {24585, ImgPresetWord::kThiDynamic, -1, false, true, true},
    {24586, ImgPresetWord::kThiFrameAverage, -1, false, false, true},
    {24587, ImgPresetWord::kImageEnhance, -1, false, false, true},
    {24395, ImgPresetWord::kFocus, -1, false},
    {31152, ImgPresetWord::kEcgHeartRateShown, -1, false},  // the rate beside the heart
    // The B page's left/right and up/down flips of the probe's picture.
    {24990, ImgPresetWord::kLeftRightFlip, -1, false},   {24991, ImgPresetWord::kUpDownFlip, -1, false},
    {25010, ImgPresetWord::kCMap, kColour, false},      {24995, ImgPresetWord::kCInvert, kColour, false},
    {24996, ImgPresetWord::kCBaseLine, kColour, true},  {25011, ImgPresetWord::kPowerMap, kPower, false},
    {24997, ImgPresetWord::kPowerInvert, kPower, false}, {25133, 527, kColour, false},  // TVI map
    {25135, 173, kColour, false},                        // TVI inversion
    {25134, 172, kColour, true},                         // TVI base line
    {25138, 592, kPower, false},                         // TEI map
    {25140, 179, kPower, false},                         // TEI inversion
    {24998, ImgPresetWord::kCBaseLine, kPower, false},   {25139, 172, kPower, false},
    {25111, ImgPresetWord::kContTissueGrayMap, -1, false, true},
    {25112, ImgPresetWord::kContGrayMap, -1, false, true},
    {25113, ImgPresetWord::kContTissueColorize, -1, false, false, true},
    {25114, ImgPresetWord::kContColorize, -1, false, false, true},
    {25115, ImgPresetWord::kContTissueColorizeSwitch, -1, false},
    {25028, ImgPresetWord::kContTissueColorizeSwitch, -1, false},
    {25116, ImgPresetWord::kContColorizeSwitch, -1, false},
    // The contrast picture's processing set in force: 0 is none chosen.
    {24516, ImgPresetWord::kContHemoIpLevel, -1, false, true},
    // A new record opens contrast with both pictures live, as the context
    // does with no preset: a zero there is no choice anyone made.
    {25097, ImgPresetWord::kContDualLive, -1, true},
    // Whether the mode keys enter M, PW and CW at once (the cursor shows in
    // single B from the start) rather than first showing the cursor: asked
    // by the imaging root for the marking, the M line's start and the image
    // menu. No page writes it on this unit; a preset file carries it.
    {31145, ImgPresetWord::kOtherEnter1D, -1, false},
    // The display format an exam opens in (0 single, 1 dual, 2 quad B):
    // asked by the display-mode context whenever it starts again in its
    // default mode. The "Other" page only shows it; a preset file carries it.
    {31144, ImgPresetWord::kOtherDisplayMode, -1, false},
    // The anatomical M lines on as they are first placed (the middle one
    // when none is): asked by the lines' controller. No page writes them on
    // this unit; a preset file carries them.
    {2366, ImgPresetWord::kAmLine1Shown, -1, false},
    {2367, ImgPresetWord::kAmLine2Shown, -1, false},
    {2368, ImgPresetWord::kAmLine3Shown, -1, false},
    // The layouts of PW+B, CW+B, M+B and anatomical M+B (0 side by side, 1
    // and 2 one above the other), asked by the display-mode context as an
    // exam starts (kDisplayFormats). A record that names none keeps the
    // layout the user last chose.
    {25057, ImgPresetWord::kPwDisplayFormat, -1, false},
    {25058, ImgPresetWord::kCwDisplayFormat, -1, false},
    {25059, ImgPresetWord::kMDisplayFormat, -1, false},
    {25145, ImgPresetWord::kAmDisplayFormat, -1, false},
};

// The layouts "Record Current" takes from the display-mode context, which
// keeps each mode's while another runs. A 3 is the trace alone, which the
// context never keeps as a layout: the word keeps its own then.
struct DisplayFormatField {
  int32_t mail, word;
};
constexpr DisplayFormatField kDisplayFormats[] = {
    {25059, ImgPresetWord::kMDisplayFormat},
    {25145, ImgPresetWord::kAmDisplayFormat},
    {25057, ImgPresetWord::kPwDisplayFormat},
    {25058, ImgPresetWord::kCwDisplayFormat},
};
constexpr int32_t kTraceAloneFormat = 3;

// The colour kinds' map selections a capture takes, each by the mail that
// asks the B picture for it and the kind its start value is asked as: from
// the B picture while imaging has one (object 3737), else the start value
// the record in force gives (a field it gives none of keeps its word).
constexpr int32_t kFirstBImage = 3737, kPresetProxy = 3563;
struct ColourSelectionField {
  int32_t mail, word, kind;
};
constexpr ColourSelectionField kColourSelections[] = {
    {25010, ImgPresetWord::kCMap, kColour},      {25133, 527, kColour},
    {25011, ImgPresetWord::kPowerMap, kPower},   {25138, 592, kPower},
    {24996, ImgPresetWord::kCBaseLine, kColour}, {25134, 172, kColour},
    {24995, ImgPresetWord::kCInvert, kColour},   {25135, 173, kColour},
    {24997, ImgPresetWord::kPowerInvert, kPower}, {25140, 179, kPower},
};

// The grey maps, tints, time marks and B's flips "Record Current" takes
// from the images showing them: the role that hands the mail to its image, the mail
// its value is asked with, and the record word. B's grey map is the THI
// map's word while harmonic imaging is on; in contrast imaging it is
// neither, as contrast keeps maps of its own. The M trace's role keeps its
// image outside the M modes, whose values are what M shows once entered; a
// role left without an image (B's between modes) names nothing, and its
// words keep what the page stored. The M trace's tint switch follows its
// tint (no key switches it alone), and is kept beside it.
constexpr int32_t kBImageRole = 3794, kMImageRole = 3795;
constexpr int32_t kBGrayMapMail = 24986;
struct ImageMapField {
  int32_t role, valueMail, word;
  // Over the contrast display B's role serves the contrast picture: B's own
  // value is then the one the display-mode context keeps for the B picture
  // to show again, or (not kept) what the page stored stays.
  bool keptByContext = false;
};
constexpr ImageMapField kImageMapFields[] = {
    {kBImageRole, 24975, ImgPresetWord::kBColorize, true},
    // The left/right and up/down flips of the probe's picture.
    {kBImageRole, 24990, ImgPresetWord::kLeftRightFlip},
    {kBImageRole, 24991, ImgPresetWord::kUpDownFlip},
    {kMImageRole, 24976, ImgPresetWord::kMColorize},
    {kMImageRole, 24987, ImgPresetWord::kMGrayMap},
    {kMImageRole, 24977, ImgPresetWord::kMTimeMark},
    {kMImageRole, 25029, ImgPresetWord::kMColorizeSwitch},
};
// The spectra's display values the PW page keeps (and the CW and tissue
// sets the record holds beside them), taken from the image of the role that
// runs them while it has one (outside the spectral modes the words keep
// what the page stored): the role, the mail that asks the value and by
// which the image asks its start value, the record word, the image kind
// answered (the CW image asks the same mails for its own values, the PW
// image the tissue set's by mails of their own; -1: any kind, the sound's
// volume being both images'), the least value a record names (below it is
// a record kept before these were taken: its zeros would start PW at the
// darkest gain, with the base line at the bottom, no sound, no trace area,
// or below the dynamic range's span; a switch's zero is off), the value a
// new record starts with while the mode does not run, the image's own, and
// how the answer is kept. Gains are kept as their step (0 to 30), as the
// images count them; the CW image answers its gain as a percentage.
constexpr int32_t kPwImageKind = 2, kCwImageKind = 3;
enum class SpectrumAnswer : uint8_t { kAsIs, kSwitch, kPercentGain };
struct SpectrumField {
  int32_t role, mail, word, kind, leastNamed, firstValue;
  SpectrumAnswer answer = SpectrumAnswer::kAsIs;
};
constexpr int32_t kPwRole = PW_TRANSMITTER_ID, kCwRole = CW_TRANSMITTER_ID;
constexpr SpectrumAnswer kSwitchAnswer = SpectrumAnswer::kSwitch;
constexpr SpectrumField kSpectrumFields[] = {
    {kPwRole, 25206, ImgPresetWord::kPwGain, kPwImageKind, 1, 15},
    {kPwRole, 25193, ImgPresetWord::kPwBaseLine, kPwImageKind, 1, 4},
    {kPwRole, 25208, ImgPresetWord::kPwDynamic, kPwImageKind, 24, 48},
    {kPwRole, 24322, ImgPresetWord::kPwVolume, -1, 1, 50},
    {kPwRole, 24999, ImgPresetWord::kPwTraceMax, kPwImageKind, 0, 0, kSwitchAnswer},
    {kPwRole, 25000, ImgPresetWord::kPwTraceMean, kPwImageKind, 0, 0, kSwitchAnswer},
    {kPwRole, 25021, ImgPresetWord::kPwInvert, kPwImageKind, 0, 0, kSwitchAnswer},
    {kPwRole, 25002, ImgPresetWord::kPwTraceArea, kPwImageKind, 1, 3},
    {kPwRole, 25189, ImgPresetWord::kPwTraceSensitivity, kPwImageKind, 1, 2},
    {kPwRole, 25190, ImgPresetWord::kPwTraceSmooth, kPwImageKind, 1, 2},
    {kPwRole, 25092, ImgPresetWord::kPwAutoCalc, kPwImageKind, 0, 0, kSwitchAnswer},
    // The correction angle, -80 to 80 degrees, which both spectral images
    // keep as one: a zero is no correction.
    {kPwRole, 24993, ImgPresetWord::kPwAngle, -1, -80, 0},
    // The time marks, tints (0 none) with their switches, and grey maps (0
    // none chosen: they count from 1) of the spectra.
    {kPwRole, 25003, ImgPresetWord::kPwTimeMark, kPwImageKind, 0, 0, kSwitchAnswer},
    {kPwRole, 24994, ImgPresetWord::kPwColorize, kPwImageKind, 0, 0},
    {kPwRole, 25030, ImgPresetWord::kPwColorizeSwitch, kPwImageKind, 0, 0, kSwitchAnswer},
    {kPwRole, 25155, ImgPresetWord::kPwGrayMap, -1, 1, 0},
    {kPwRole, 25162, ImgPresetWord::kTvdColorizeMap, -1, 0, 0},
    {kPwRole, 25163, ImgPresetWord::kTvdColorize, -1, 0, 0, kSwitchAnswer},
    {kPwRole, 25161, ImgPresetWord::kTvdGrayMap, -1, 1, 0},
    {kCwRole, 25003, ImgPresetWord::kCwTimeMark, kCwImageKind, 0, 0, kSwitchAnswer},
    {kCwRole, 24994, ImgPresetWord::kCwColorizeMap, kCwImageKind, 0, 0},
    {kCwRole, 25030, ImgPresetWord::kCwColorize, kCwImageKind, 0, 0, kSwitchAnswer},
    {kCwRole, 25201, ImgPresetWord::kCwGrayMap, -1, 1, 0},
    // The tissue set, which the PW image runs in tissue Doppler.
    {kPwRole, 25207, ImgPresetWord::kTvdGain, kPwImageKind, 1, 15},
    {kPwRole, 25210, ImgPresetWord::kTvdBaseLine, kPwImageKind, 1, 4},
    {kPwRole, 25209, ImgPresetWord::kTvdDynamic, kPwImageKind, 24, 48},
    {kPwRole, 25212, ImgPresetWord::kTvdVolume, kPwImageKind, 1, 50},
    {kPwRole, 25180, ImgPresetWord::kTvdTraceMax, kPwImageKind, 0, 0, kSwitchAnswer},
    {kPwRole, 25182, ImgPresetWord::kTvdTraceMean, kPwImageKind, 0, 0, kSwitchAnswer},
    {kPwRole, 25179, ImgPresetWord::kTvdInvert, kPwImageKind, 0, 0, kSwitchAnswer},
    {kPwRole, 25181, ImgPresetWord::kTvdTraceArea, kPwImageKind, 1, 3},
    {kPwRole, 25217, ImgPresetWord::kTvdTraceSensitivity, kPwImageKind, 1, 2},
    {kPwRole, 25211, ImgPresetWord::kTvdTraceSmooth, kPwImageKind, 1, 2},
    {kPwRole, 25191, ImgPresetWord::kTvdAutoCalc, kPwImageKind, 0, 0, kSwitchAnswer},
    {kCwRole, 25206, ImgPresetWord::kCwGain, kCwImageKind, 1, 15, SpectrumAnswer::kPercentGain},
    {kCwRole, 25193, ImgPresetWord::kCwBaseLine, kCwImageKind, 1, 4},
    {kCwRole, 25208, ImgPresetWord::kCwDynamic, kCwImageKind, 24, 48},
    {kCwRole, 24999, ImgPresetWord::kCwTraceMax, kCwImageKind, 0, 0, kSwitchAnswer},
    {kCwRole, 25000, ImgPresetWord::kCwTraceMean, kCwImageKind, 0, 0, kSwitchAnswer},
    {kCwRole, 25021, ImgPresetWord::kCwInvert, kCwImageKind, 0, 0, kSwitchAnswer},
    {kCwRole, 25002, ImgPresetWord::kCwTraceArea, kCwImageKind, 1, 3},
    {kCwRole, 25189, ImgPresetWord::kCwTraceSensitivity, kCwImageKind, 1, 2},
    {kCwRole, 25190, ImgPresetWord::kCwTraceSmooth, kCwImageKind, 1, 2},
    {kCwRole, 25092, ImgPresetWord::kCwAutoCalc, kCwImageKind, 0, 0, kSwitchAnswer},
};
constexpr int32_t kGainSteps = 30;
// A gain percentage as its step, the step whose percentage it is (none: 0).
int32_t GainStepOf(int32_t percent) {
  for (int32_t i = 0; i <= kGainSteps; ++i)
    if (i * 100 / kGainSteps == percent) return i;
  return 0;
}
// The PW gate as the PW page keeps it: its centre in tenths of the depth
// set (both gates start from it: the CW gate asks it by a mail of its own)
// and its length in hundredths of a cm, both taken from the gate while PW
// runs (each answers its float's address; the depth parameter writes the
// depth set, cm, where it is told). A zero names none: the gate starts in
// the middle of the depth, at its own length.
struct AskedValueMail {
  int32_t object, mail;
};
constexpr AskedValueMail kGateLength{3589, 24372}, kGateCentre{3588, 24371}, kDepthSet{3565, 24343};
constexpr uint32_t kDepthSetQuery = 79;
constexpr int32_t kGatePlaceMails[] = {24329, 24325};
constexpr int32_t kGateTenthsFirst = 5;

// A running value the capture goes by: its parameter object and the mail
// that asks it (object 0: the role asked about).
struct AskedValue {
  int32_t object, mail;
};
// Ordinary imaging's switch, off in contrast imaging; harmonic imaging's;
// and the harmonic switch the contrast switch keeps for ordinary imaging
// while contrast imaging, always harmonic, runs.
constexpr AskedValue kOrdinaryImaging{3707, 24545}, kHarmonicImaging{3634, 24429}, kKeptHarmonic{3707, 24564};
// An image answers its reading face for any kind; a role without an image
// answers none.
constexpr AskedValue kImageFace{0, 24951};
constexpr uint16_t kAnyImageFace = 10;

// The contrast pictures' post-processing, which the display-mode context
// answers for both (the tissue picture's, then the contrast picture's):
// what the pictures show while the contrast display runs, what they showed
// once it was left, else what the preset gave them. Their tints are taken
// whatever the imaging; their grey maps and the dual live display only in
// contrast imaging, whose maps they are, as B's are taken only outside it.
constexpr int32_t kDisplayModeContext = 3803;
struct ContrastField {
  int32_t valueMail, word;
  bool wide, contrastOnly;
};
constexpr ContrastField kContrastFields[] = {
    {25113, ImgPresetWord::kContTissueColorize, true, false},
    {25114, ImgPresetWord::kContColorize, true, false},
    {25115, ImgPresetWord::kContTissueColorizeSwitch, false, false},
    {25116, ImgPresetWord::kContColorizeSwitch, false, false},
    {25097, ImgPresetWord::kContDualLive, false, true},
    {25111, ImgPresetWord::kContTissueGrayMap, false, true},
    {25112, ImgPresetWord::kContGrayMap, false, true},
};

// The contrast picture's processing sets (1 to 8): the set object answers
// its level and, with 24518, the address of its table, six columns of eight
// (dynamic range, smoothing, two values the sets do not use, enhancement,
// noise rejection); the set in force runs with the four values of its
// children, which the user may have moved. The record keeps each set as a
// row of twelve words, its dynamic range, smoothing, enhancement and noise
// rejection 32-bit at the word offsets below; the sets' users ask the rows
// as six 32-bit values each (31155) and the level (24516).
constexpr AskedValue kHemoIpLevel{3724, 24516}, kHemoIpTable{3724, 24518};
constexpr int32_t kHemoIpSets = 8, kHemoIpColumns = 6, kHemoIpRowWords = 12;
struct HemoIpValue {
  int32_t object, mail, column, wordOffset;
};
constexpr HemoIpValue kHemoIpValues[] = {
    {3721, 24513, 0, 0},  // dynamic range
    {3722, 24514, 1, 2},  // smoothing
    {3725, 24517, 4, 8},  // enhancement
    {3723, 24515, 5, 10}, // noise rejection
};

// The colour kinds' blood-flow tables (colour, power, TVI, TEI): per state
// (low, medium, high) a scale level and a wall filter (asked for with 24578),
// and the state chosen (24467).
constexpr int32_t kFlowKinds = 4;
constexpr int32_t kFlowRowWords[kFlowKinds] = {520, 586, 555, 617};
constexpr int32_t kFlowStateWords[kFlowKinds] = {500, 566, 534, 599};

// The thermal indices' display switches, asked TIB, TIC, TIS in turn.
constexpr int32_t kTiShownFirst = 31148;

// The preset file's own records: a marker, then the record set holding
// the exam mode's fields and one group per probe, each field under its tag.
constexpr uint32_t kMarkerTag = 0x808000, kMarkerValue = 0x8FFFFFFF;
constexpr uint32_t kRecordSetTag = 0x808007, kExamFieldsTag = 0x808002, kProbeListTag = 0x808003,
                   kProbeTag = 0x808004, kProbeIdTag = 0x808005, kElementIndexTag = 0x808006;
// A set with known probes is filled with spare entries to this size.
constexpr size_t kSetEntries = 32;
constexpr int16_t kSpareProbe = -1, kFallbackProbe = 147;

void PutLE16(uint8_t* at, int32_t value) {
  const auto v = static_cast<uint16_t>(value);
  at[0] = static_cast<uint8_t>(v & 0xFF);
  at[1] = static_cast<uint8_t>(v >> 8);
}

// The probe record's contrast B arrays (one per level list) and the user
// volume presets, with the values a reset preset holds in them.
constexpr size_t kContrastBArrays[] = {432, 624};
constexpr size_t kContrastBLevels = 8, kContrastBElementBytes = 24;
constexpr size_t kVolumePresets = 832, kVolumePresetCount = 5, kVolumePresetBytes = 336, kVolumePresetNameBytes = 16;
constexpr const char* kVolumePresetNames[kVolumePresetCount] = {"User Default", "User Define 1", "User Define 2",
                                                                "User Define 3", "User Define 4"};
// Byte offset in a preset's general part, value.
constexpr std::pair<size_t, int32_t> kVolumeGeneralResets[] = {
    {18, 3}, {22, 50}, {24, 50}, {26, 25}, {28, 1}, {30, 80}, {32, 60}, {34, 2}, {36, 45}, {38, 2}, {40, 45}};
constexpr size_t kVolumePackageAt = 332;
// The grey and the inverted rendering property sets, four of each.
constexpr size_t kVolumePropertyLists[] = {44, 188};
constexpr size_t kVolumePropertySets = 4, kVolumePropertyBytes = 36;
struct PropertyReset {
  int32_t gammaBias, gammaPos, smooth;
  uint8_t colorize;
  int32_t colorMap, loThreshold, transparency;
};
constexpr PropertyReset kPropertyResets[kVolumePropertySets] = {
    {50, 24, 2, 1, 1, 25, 40}, {28, 70, 2, 1, 1, 25, 40}, {100, 0, 0, 1, 1, 25, 40}, {50, 24, 2, 1, 1, 25, 40}};

// The rendered volume's texture (its mode, its tint switch, its whole
// record) and the preview's package select; where the grey property set
// keeps each of the texture's settings, by the setting's mail.
constexpr AskedValue kVolumeTextureMode{3481, 24881}, kVolumeTint{3481, 24883}, kVolumeTextureRecord{3481, 24890},
    kVolumePackage{3483, 24900};
constexpr std::pair<size_t, int32_t> kVolumePropertyMails[] = {
    {0, 24947}, {4, 24884}, {8, 24888}, {16, 24948}, {24, 24887}, {28, 24882}};

ImgPresetRecord MakeResetValues() {
  ImgPresetRecord r;
  const HImpTagMapTable& maps = HImpTagMapTable::GetInstance();
  maps.ResetRecord(HImpTagMapTable::kExModeMap, r.bytes.data() + kImgPresetBlockAOffset);
  maps.ResetRecord(HImpTagMapTable::kProbeMap, r.bytes.data() + kImgPresetBlockBOffset);
  uint8_t* probe = r.bytes.data() + kImgPresetBlockBOffset;
  for (const size_t array : kContrastBArrays)
    for (size_t level = 0; level < kContrastBLevels; ++level) {
      uint8_t* e = probe + array + level * kContrastBElementBytes;
      PutLE32(e + 0, 65);  // dynamic range
      PutLE32(e + 4, 1);   // smoothing
      PutLE32(e + 20, 2);  // noise
    }
  for (size_t k = 0; k < kVolumePresetCount; ++k) {
    uint8_t* preset = probe + kVolumePresets + k * kVolumePresetBytes;
    // The names are the language's, cut to their field.
    const char* name = Translate(kVolumePresetNames[k]);
    std::memcpy(preset, name, std::min(std::strlen(name), kVolumePresetNameBytes));
    for (const auto& [at, value] : kVolumeGeneralResets) PutLE16(preset + at, value);
    PutLE16(preset + kVolumePackageAt, 1);
    for (const size_t list : kVolumePropertyLists)
      for (size_t set = 0; set < kVolumePropertySets; ++set) {
        uint8_t* p = preset + list + set * kVolumePropertyBytes;
        const PropertyReset& v = kPropertyResets[set];
        PutLE32(p + 0, static_cast<uint32_t>(v.gammaBias));
        PutLE32(p + 4, static_cast<uint32_t>(v.gammaPos));
        PutLE32(p + 8, static_cast<uint32_t>(v.smooth));
        p[12] = v.colorize;
        PutLE32(p + 16, static_cast<uint32_t>(v.colorMap));
        PutLE32(p + 24, static_cast<uint32_t>(v.loThreshold));
        PutLE32(p + 28, static_cast<uint32_t>(v.transparency));
      }
  }
  return r;
}

bool WriteWord(HIOBuffer& s, uint32_t tag, uint32_t value) {
  uint8_t b[4];
  PutLE32(b, value);
  return WritePresetRecord(s, tag, 4, b);
}

// The fields of a record in the map's order; an array is a group of its
// elements, each after its index.
bool WriteFields(HIOBuffer& s, HTagUnitMap& map, const uint8_t* record) {
  for (const HTagItemMap* item = map.First(); item; item = map.Next()) {
    const auto* field = static_cast<const HTagCommonMap*>(item);
    const auto* array = item->GetKind() == HTagItemMap::kArray ? static_cast<const HTagArrayMap*>(item) : nullptr;
    if (!array) {
      if (!WritePresetRecord(s, item->GetTag(), static_cast<uint32_t>(field->GetWidth()), record + field->GetOffset()))
        return false;
      continue;
    }
    HTagUnitMap& element = *array->GetElementMap();
    if (!WritePresetGroupStart(s, item->GetTag())) return false;
    for (int32_t i = 0; i < array->GetCount(); ++i)
      if (!WriteWord(s, kElementIndexTag, static_cast<uint32_t>(i)) ||
          !WriteFields(s, element, record + array->GetOffset() + i * element.GetRecordSize()))
        return false;
    if (!WritePresetEndRecord(s, item->GetTag())) return false;
  }
  return true;
}

// A 4-byte value; a longer one keeps its first four bytes, a shorter one
// its own.
bool ReadWord(HIOBuffer& s, uint32_t length, uint32_t& value) {
  if (length == kPresetGroupLength) return false;
  uint8_t b[4] = {};
  const uint32_t own = length < 4 ? length : 4;
  if (!ReadPresetBytes(s, own, b)) return false;
  value = GetLE32(b);
  return own == length || SkipPresetRecord(s, length - own);
}

bool ReadFields(HIOBuffer& s, HTagUnitMap& map, uint32_t groupTag, uint8_t* record, int32_t depth);

// One record of a group read with map into record: a field no longer than
// its width fills the field's start, an array group its elements; what the
// map does not know, or knows as the other kind, is passed over.
bool ReadField(HIOBuffer& s, HTagUnitMap& map, uint32_t tag, uint32_t length, uint8_t* record, int32_t depth) {
  const HTagItemMap* item = map.FindItem(tag);
  const bool group = length == kPresetGroupLength;
  if (!item || group != (item->GetKind() == HTagItemMap::kArray)) return SkipPresetRecord(s, length);
  if (!group) {
    const auto* field = static_cast<const HTagCommonMap*>(item);
    if (length > static_cast<uint32_t>(field->GetWidth())) return SkipPresetRecord(s, length);
    return ReadPresetBytes(s, length, record + field->GetOffset());
  }
  const auto* array = static_cast<const HTagArrayMap*>(item);
  HTagUnitMap& element = *array->GetElementMap();
  int32_t index = -1;
  for (;;) {
    uint32_t t = 0, len = 0;
    if (!ReadPresetRecordHeader(s, t, len)) return false;
    if (len == 0 && t == tag) return true;
    if (t == kElementIndexTag && len != kPresetGroupLength) {
      uint32_t value = 0;
      if (!ReadWord(s, len, value)) return false;
      index = static_cast<int32_t>(value);
      continue;
    }
    const bool inside = index >= 0 && index < array->GetCount();
    if (!(inside ? ReadField(s, element, t, len, record + array->GetOffset() + index * element.GetRecordSize(), depth + 1)
                 : SkipPresetRecord(s, len)))
      return false;
  }
}

bool ReadFields(HIOBuffer& s, HTagUnitMap& map, uint32_t groupTag, uint8_t* record, int32_t depth) {
  // The maps nest three deep; a file nesting further is not one of ours.
  if (depth > 4) return false;
  for (;;) {
    uint32_t tag = 0, length = 0;
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (length == 0 && tag == groupTag) return true;
    if (!ReadField(s, map, tag, length, record, depth)) return false;
  }
}

// Reads group records until the group's end, each with read (which
// consumes the record); false when the bytes end first.
template <class Read>
bool ReadGroup(HIOBuffer& s, uint32_t groupTag, Read read) {
  for (;;) {
    uint32_t tag = 0, length = 0;
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (length == 0 && tag == groupTag) return true;
    if (!read(tag, length)) return false;
  }
}

}  // namespace

void SetImgPresetHooks(const HImgPresetHooks& hooks) { g_hooks = hooks; }
int16_t MapImgPresetProbe(int32_t probe) {
  return g_hooks.mapProbe ? g_hooks.mapProbe(probe) : static_cast<int16_t>(probe);
}

namespace {
// The wireless probe terminal's parameter code of the probe's preset block.
constexpr uint16_t kProbePresetCode = 86;
int32_t ProbeLinkType() { return g_hooks.linkType ? g_hooks.linkType() : 0; }
// The probes the terminal reaches keep their presets themselves; the cart's
// own probes (no such link) and the USB probes the manager runs (4, 5)
// take theirs from the set.
bool ProbeKeepsItsPresets() {
  const int32_t link = ProbeLinkType();
  return link == 2 || link == 3;
}
intptr_t NewBlockOf(const ImgPresetRecord& record) {
  auto* block = new uint8_t[kImgPresetRecordBytes];
  std::memcpy(block, record.bytes.data(), kImgPresetRecordBytes);
  return reinterpret_cast<intptr_t>(block);
}
}  // namespace

ImgPresetRecord HExamImgPresetServer::FetchFromProbe() {
  ImgPresetRecord record;
  int16_t examMode = ExamMode();
  const auto* block = reinterpret_cast<const uint8_t*>(
      SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_READ, kProbePresetCode, reinterpret_cast<intptr_t>(&examMode)));
  if (block)
    for (const ImgPresetTerminalSpan& span : kImgPresetTerminalSpans)
      std::memcpy(record.bytes.data() + span.record, block + span.block, span.bytes);
  return record;
}

HExamImgPresetServer::HExamImgPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("EXAMIMGPARA_DATA");
  SetFolderName("ImgPara\\");
  SetFileName("ImgPreset.PSD");
  ResetData();
  Load();
}

const ImgPresetRecord& HExamImgPresetServer::ResetValues() {
  // Made once for each language loaded: the volume presets' names are its
  // translations.
  static ImgPresetRecord values;
  static uint32_t language = 0;
  static bool made = false;
  if (!made || language != DictionaryGeneration()) {
    language = DictionaryGeneration();
    values = MakeResetValues();
    made = true;
  }
  return values;
}

bool HExamImgPresetServer::IsStored(const ImgPresetRecord& entry) const { return m_storedProbes.count(entry.Probe()) != 0; }

void HExamImgPresetServer::ResetData() {
  std::vector<int32_t> known;
  if (g_hooks.knownProbes) g_hooks.knownProbes(known);
  const int16_t examMode = ExamMode();
  m_records.clear();
  m_storedProbes.clear();
  const auto add = [&](int32_t probe) {
    m_records.push_back(ResetValues());
    m_records.back().SetHeader(examMode, probe);
  };
  if (known.empty()) {
    add(kFallbackProbe);
    return;
  }
  for (const int32_t probe : known) add(probe);
  while (m_records.size() < kSetEntries) add(kSpareProbe);
}

// The probe's entry, else the first spare entry, else (the set alone with
// the fallback probe has no spares) a new entry while the set holds fewer
// than a full set's entries, so that what was stored there is read back;
// none beyond.
ImgPresetRecord* HExamImgPresetServer::EntryFor(std::vector<ImgPresetRecord>& set, int16_t probe) {
  for (ImgPresetRecord& r : set)
    if (r.Probe() == probe) return &r;
  for (ImgPresetRecord& r : set)
    if (r.Probe() == kSpareProbe) return &r;
  if (set.size() >= kSetEntries) return nullptr;
  set.push_back(ResetValues());
  return &set.back();
}

size_t HExamImgPresetServer::GetSpareCount() const {
  size_t spares = 0;
  for (const ImgPresetRecord& r : m_records) spares += r.Probe() == kSpareProbe ? 1 : 0;
  return spares;
}

bool HExamImgPresetServer::MergeProbes(const std::vector<int16_t>& probes) {
  bool taken = false;
  for (const int16_t probe : probes) {
    if (probe == kSpareProbe || Find(probe)) continue;
    for (ImgPresetRecord& r : m_records) {
      if (r.Probe() != kSpareProbe) continue;
      r.CopyBlockB(ResetValues());
      r.SetWord(ImgPresetWord::kProbe, probe);
      taken = true;
      break;
    }
  }
  return taken;
}

void HExamImgPresetServer::OnBlockRead() {
  // A file of this system names its stored presets by their whole records;
  // in a file holding the record set alone, a group that holds other than
  // the reset values is a stored preset.
  if (!m_wholeRecordsRead)
    for (const int16_t probe : m_readProbes)
      if (const ImgPresetRecord* r = Find(probe);
          r && (!r->SameBlockA(ResetValues()) || !r->SameBlockB(ResetValues())))
        m_storedProbes.insert(probe);
  m_readProbes.clear();
  m_wholeRecordsRead = false;
  std::vector<int16_t> configured;
  if (g_hooks.configuredProbes) g_hooks.configuredProbes(ExamMode(), configured);
  if (MergeProbes(configured)) Save();
}

int16_t HExamImgPresetServer::ExamMode() { return static_cast<int16_t>(NotifyParentData(kNotifyExamModeId, 0)); }

const ImgPresetRecord* HExamImgPresetServer::Find(int16_t probe) const {
  if (probe == kSpareProbe) return nullptr;
  for (const ImgPresetRecord& r : m_records)
    if (r.Probe() == probe) return &r;
  return nullptr;
}

bool HExamImgPresetServer::Put(const ImgPresetRecord& record) {
  ImgPresetRecord* entry = record.Probe() == kSpareProbe ? nullptr : EntryFor(m_records, record.Probe());
  if (!entry) return false;
  *entry = record;
  m_storedProbes.insert(record.Probe());
  for (ImgPresetRecord& r : m_records) r.CopyBlockA(record);
  return true;
}

ImgPresetRecord HExamImgPresetServer::Fetch(int16_t probe) {
  const ImgPresetRecord* entry = Find(probe);
  if (entry && IsStored(*entry)) return *entry;
  // No factory presets come with this system: until a probe's preset is
  // stored its record starts from what imaging runs with, so that a page
  // shows (and Apply keeps) those values rather than values nobody chose.
  // The exam mode's own values stay once any probe's preset was stored.
  ImgPresetRecord fresh;
  // The user volume presets have no running values to start from: a new
  // record holds their defaults (names, settings, property sets), so that
  // the volume page lists them and a first store keeps them.
  const size_t volume = kImgPresetBlockBOffset + kVolumePresets;
  std::memcpy(fresh.bytes.data() + volume, ResetValues().bytes.data() + volume, kVolumePresetCount * kVolumePresetBytes);
  bool ownBlockA = false;
  for (const ImgPresetRecord& r : m_records) ownBlockA = ownBlockA || IsStored(r);
  if (ownBlockA) fresh.CopyBlockA(m_records.front());
  if (!ownBlockA)
    for (const LiveField& f : kLiveFields)
      if (f.whenMissing != kKeepField) fresh.SetWord(f.word, f.whenMissing);
  for (const SpectrumField& f : kSpectrumFields)
    if (!ownBlockA || static_cast<size_t>(f.word) * 2 >= kImgPresetBlockBOffset) fresh.SetWord(f.word, f.firstValue);
  fresh.SetWord(ImgPresetWord::kPwGatePosition, kGateTenthsFirst);
  // A probe's own words are new in every fresh record, the exam mode's only
  // while it has none stored.
  for (const PageField& f : kPageFields)
    if (f.resetWhenNew && (!ownBlockA || static_cast<size_t>(f.word) * 2 >= kImgPresetBlockBOffset))
      fresh.SetWord(f.word, ResetValues().Word(f.word));
  // Both of B's rows as imaging runs with them: the capture takes only the
  // row of the imaging in force, and the other's words would hold a zero
  // nobody chose (its box showing the least range, which B then starts at).
  if (FindObjectById(B_IP_PARAMETER_ID))
    for (const RowWord& w : kBRowWords)
      fresh.SetLong(w.word, static_cast<int32_t>(SendMailPackParam(B_IP_PARAMETER_ID, w.mail, 0, kValueQuery, 0)));
  Capture(fresh, ownBlockA);
  fresh.SetHeader(ExamMode(), probe);
  return fresh;
}

// The parameters take their own first values, which stand in for the
// factory presets, until the current probe's preset is stored: the reset
// values are no preset anyone chose (a B gain of 0 among them).
const ImgPresetRecord* HExamImgPresetServer::StoredEntry() const {
  const ImgPresetRecord* r = Find(MapImgPresetProbe(g_hooks.currentProbe ? g_hooks.currentProbe() : 0));
  return r && IsStored(*r) ? r : nullptr;
}

bool HExamImgPresetServer::AnswerStartValue(int32_t mailId, int32_t kind, intptr_t& value) {
  // The colour page's slowest and fastest scale (mails 24548 and 24549):
  // floats, answered by address; a record that never had them leaves the
  // front end's own range.
  if (mailId == 24548 || mailId == 24549) {
    const ImgPresetRecord* r = StoredEntry();
    if (!r) return false;
    const bool low = mailId == 24548;
    const auto bits =
        static_cast<uint32_t>(r->Long(low ? ImgPresetWord::kCMinScaleFloat : ImgPresetWord::kCMaxScaleFloat));
    float& limit = m_scaleLimits[low ? 0 : 1];
    std::memcpy(&limit, &bits, sizeof limit);
    if (!(limit > 0.0f)) return false;
    value = reinterpret_cast<intptr_t>(&limit);
    return true;
  }
  // Whether the screen shows the bone, cranial and soft-tissue thermal
  // index beside the MI (31148 to 31150): the B page's choice. A record
  // with none chosen shows the soft-tissue index, as the page shows it.
  if (mailId >= kTiShownFirst && mailId < kTiShownFirst + 3) {
    const ImgPresetRecord* r = StoredEntry();
    if (!r) return false;
    const int16_t tib = r->Word(ImgPresetWord::kTib), tic = r->Word(ImgPresetWord::kTic),
                  tis = r->Word(ImgPresetWord::kTis);
    const int16_t shown[] = {tib, tic, static_cast<int16_t>(tis != 0 || (tib == 0 && tic == 0))};
    value = shown[mailId - kTiShownFirst] != 0 ? 1 : 0;
    return true;
  }
  // The contrast picture's processing sets (31155), answered by address.
  if (mailId == 31155) {
    const ImgPresetRecord* r = StoredEntry();
    if (!r) return false;
    for (int32_t set = 0; set < kHemoIpSets; ++set) {
      int32_t* row = &m_contrastIpRows[static_cast<size_t>(set * kHemoIpColumns)];
      std::fill(row, row + kHemoIpColumns, 0);
      for (const HemoIpValue& v : kHemoIpValues)
        row[v.column] = r->Long(ImgPresetWord::kContHemoIpRows + set * kHemoIpRowWords + v.wordOffset);
      // A set without a dynamic range is one nobody stored (a record kept
      // before the sets were): the shipped sets stand.
      if (row[0] == 0) return false;
    }
    value = reinterpret_cast<intptr_t>(m_contrastIpRows.data());
    return true;
  }
  if (mailId == 24578 || mailId == 24467) {
    if (kind < 0 || kind >= kFlowKinds) return false;
    const ImgPresetRecord* r = StoredEntry();
    if (!r) return false;
    if (mailId == 24467) {
      // A record that never had a state chosen leaves the shipped one.
      const int16_t state = r->Word(kFlowStateWords[kind]);
      if (state < 1 || state > 3) return false;
      value = state;
      return true;
    }
    auto& rows = m_flowRows[static_cast<size_t>(kind)];
    bool any = false;
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i] = r->Word(kFlowRowWords[kind] + static_cast<int32_t>(i));
      any = any || rows[i] != 0;
    }
    // All zeros is a table nobody filled: the shipped rows stand.
    if (!any) return false;
    value = reinterpret_cast<intptr_t>(rows.data());
    return true;
  }
  if (std::find(std::begin(kGatePlaceMails), std::end(kGatePlaceMails), mailId) != std::end(kGatePlaceMails) ||
      mailId == kGateLength.mail) {
    const ImgPresetRecord* r = StoredEntry();
    if (!r) return false;
    const int16_t stored = r->Word(mailId == kGateLength.mail ? ImgPresetWord::kPwGateSize : ImgPresetWord::kPwGatePosition);
    if (stored < 1) return false;
    if (mailId != kGateLength.mail) {
      value = stored;
      return true;
    }
    m_gateSize = static_cast<float>(stored) / 100.0f;
    value = reinterpret_cast<intptr_t>(&m_gateSize);
    return true;
  }
  for (const SpectrumField& f : kSpectrumFields) {
    if (f.mail != mailId || (f.kind >= 0 && f.kind != kind)) continue;
    const ImgPresetRecord* r = StoredEntry();
    if (!r || r->Word(f.word) < f.leastNamed) return false;
    value = r->Word(f.word);
    return true;
  }
  for (const LiveField& f : kLiveFields) {
    if (f.startMail != mailId || (f.kind >= 0 && f.kind != kind)) continue;
    const ImgPresetRecord* r = StoredEntry();
    if (!r || (f.noneWhenZero && r->Word(f.word) == 0)) return false;
    value = f.wide ? r->Long(f.word) : r->Word(f.word);
    return true;
  }
  for (const PageField& f : kPageFields) {
    if (f.startMail != mailId || (f.kind >= 0 && f.kind != kind)) continue;
    const ImgPresetRecord* r = StoredEntry();
    if (!r || (f.noneWhenZero && r->Word(f.word) == 0)) return false;
    value = f.wide ? r->Long(f.word) : r->Word(f.word);
    return true;
  }
  return false;
}

void HExamImgPresetServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case IMG_PRESET_MAIL_FETCH:
      r.result = ProbeKeepsItsPresets() ? NewBlockOf(FetchFromProbe())
                                        : NewBlock(MapImgPresetProbe(static_cast<int32_t>(r.data)));
      return;
    case IMG_PRESET_MAIL_CAPTURE: {
      auto* block = reinterpret_cast<uint8_t*>(r.data);
      r.result = 0;
      if (!block) return;
      ImgPresetRecord record;
      std::memcpy(record.bytes.data(), block, kImgPresetRecordBytes);
      Capture(record);
      std::memcpy(block, record.bytes.data(), kImgPresetRecordBytes);
      r.result = r.data;
      return;
    }
    case IMG_PRESET_MAIL_TAKE_LIVE: {
      r.result = 0;
      const auto examMode = static_cast<int16_t>(r.param);
      if (examMode == -1 || r.data == 0) return;
      ImgPresetRecord record = Fetch(MapImgPresetProbe(static_cast<int32_t>(r.data)));
      Capture(record);
      r.result = Put(record) && Save() ? 1 : 0;
      return;
    }
    case MAIL_PRESET_RESTORE_BLOCK: r.result = ReadFactorySet(MapImgPresetProbe(static_cast<int32_t>(r.data))); return;
    case IMG_PRESET_MAIL_END_FACTORY: EndFactorySet(r.data != 0); return;
    case IMG_PRESET_MAIL_OPEN_PANEL: NotifyParent(IMG_PRESET_NOTIFY_OPEN_PANEL, 0, 0); return;
    case IMG_PRESET_MAIL_EXAM_ENTRY_CHANGED: {
      std::vector<int16_t> probes;
      if (r.data && g_hooks.entryProbes) g_hooks.entryProbes(r.data, probes);
      if (MergeProbes(probes)) Save();
      return;
    }
    case IMG_PRESET_MAIL_STORE: {
      const auto* block = reinterpret_cast<const uint8_t*>(r.data);
      if (!block) {
        r.result = 0;
        return;
      }
      ImgPresetRecord record;
      std::memcpy(record.bytes.data(), block, kImgPresetRecordBytes);
      // A wireless probe takes the preset as it was given, before the set.
      if (ProbeLinkType() == 2 && record.ExamMode() >= 0 && MapImgPresetProbe(record.Probe()) >= 0) {
        alignas(8) std::array<uint8_t, kImgPresetRecordBytes> given = record.bytes;
        SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, kProbePresetCode, reinterpret_cast<intptr_t>(given.data()));
      }
      record.SetWord(ImgPresetWord::kProbe, MapImgPresetProbe(record.Probe()));
      r.result = Put(record) && Save() ? 1 : 0;
      return;
    }
    case kVolumeTextureRecord.mail: {
      // The 3D view's texture record: its eight groups (at byte 4) take the
      // grey then the inverted rendering property sets of the current
      // probe's first user volume preset; nothing without the probe's entry.
      auto* texture = reinterpret_cast<uint8_t*>(r.data);
      const ImgPresetRecord* entry = Find(MapImgPresetProbe(g_hooks.currentProbe ? g_hooks.currentProbe() : 0));
      if (!texture || !entry) return;
      // The grey sets and the inverted ones lie one after the other, as the
      // texture's groups do.
      const uint8_t* preset = entry->bytes.data() + kImgPresetBlockBOffset + kVolumePresets;
      std::memcpy(texture + 4, preset + kVolumePropertyLists[0], 2 * kVolumePropertySets * kVolumePropertyBytes);
      return;
    }
    case MAIL_PRESET_SAVE:
    case MAIL_PRESET_RELOAD:
    case MAIL_PRESET_HAS_FACTORY: HDataServerBase::OnMail(r); return;
    default: break;
  }
  if ((r.param & 0xFF) == kStartValueQuery) {
    intptr_t value = 0;
    if (AnswerStartValue(r.mailId, r.param >> 8, value)) {
      if (auto* found = reinterpret_cast<int32_t*>(r.data)) *found = 1;
      r.result = value;
    }
  }
}

intptr_t HExamImgPresetServer::NewBlock(int16_t probe) { return NewBlockOf(Fetch(probe)); }

void HExamImgPresetServer::Capture(ImgPresetRecord& record, bool probeValuesOnly) {
  const bool harmonic = OrdinaryHarmonicOn(), contrast = InContrastImaging();
  for (const LiveField& f : kLiveFields) {
    if (contrast && f.ownInContrast) continue;
    const int32_t word = harmonic && f.harmonicWord >= 0 ? f.harmonicWord : f.word;
    if (probeValuesOnly && static_cast<size_t>(word) * 2 < kImgPresetBlockBOffset) continue;
    // A parameter that is not there names no value: its field stays.
    if (!FindObjectById(f.object)) continue;
    const auto value =
        static_cast<int32_t>(SendMailPackParam(f.object, f.valueMail, 0, kValueQuery, f.kind >= 0 ? f.kind : 0));
    if (f.wide)
      record.SetLong(word, value);
    else
      record.SetWord(word, value);
  }
  CaptureImageMaps(record, probeValuesOnly);
  CaptureColourSelections(record, probeValuesOnly);
  CaptureSpectrum(record, probeValuesOnly);
  CaptureGate(record);
  CaptureVolumeProperties(record);
}

void HExamImgPresetServer::CaptureVolumeProperties(ImgPresetRecord& record) {
  if (!FindObjectById(kVolumeTextureMode.object) || !FindObjectById(kVolumePackage.object)) return;
  const auto ask = [this](int32_t object, int32_t mail) {
    return static_cast<int32_t>(SendMailPackParam(object, mail, 0, kValueQuery, 0));
  };
  uint8_t* presets = record.bytes.data() + kImgPresetBlockBOffset + kVolumePresets;
  // The package in force is the n-th preset that holds one; past the last
  // the preset after as many as hold one.
  const int32_t package = ask(kVolumePackage.object, kVolumePackage.mail);
  size_t k = kVolumePresetCount, held = 0;
  for (size_t i = 0; i < kVolumePresetCount; ++i) {
    if (GetLE16(presets + i * kVolumePresetBytes + kVolumePackageAt) == 0) continue;
    if (static_cast<int32_t>(held++) == package) k = i;
  }
  if (k == kVolumePresetCount) k = held;
  const int32_t mode = ask(kVolumeTextureMode.object, kVolumeTextureMode.mail);
  if (k >= kVolumePresetCount || mode < 0 || mode >= static_cast<int32_t>(kVolumePropertySets)) return;
  uint8_t* set = presets + k * kVolumePresetBytes + kVolumePropertyLists[0] + static_cast<size_t>(mode) * kVolumePropertyBytes;
  for (const auto& [at, mail] : kVolumePropertyMails) PutLE32(set + at, static_cast<uint32_t>(ask(kVolumeTextureMode.object, mail)));
  set[12] = ask(kVolumeTint.object, kVolumeTint.mail) != 0 ? 1 : 0;
}

void HExamImgPresetServer::CaptureGate(ImgPresetRecord& record) {
  if (!RoleHasImage(kPwRole)) return;
  // The products in single precision, the rounding's half added in double.
  const auto rounded = [](float x) { return static_cast<int32_t>(static_cast<double>(x) + 0.5); };
  const auto answered = [this](const AskedValueMail& asked, float& value) {
    if (!FindObjectById(asked.object)) return false;
    const auto* at = reinterpret_cast<const float*>(SendMailPackParam(asked.object, asked.mail, 0, kValueQuery, 0));
    if (!at) return false;
    std::memcpy(&value, at, sizeof value);
    return true;
  };
  float length = 0.0f, centre = 0.0f, depth = 0.0f;
  if (answered(kGateLength, length)) record.SetWord(ImgPresetWord::kPwGateSize, rounded(length * 100.0f));
  if (!answered(kGateCentre, centre) || !FindObjectById(kDepthSet.object)) return;
  SendMailPackParam(kDepthSet.object, kDepthSet.mail, 0, kDepthSetQuery, reinterpret_cast<intptr_t>(&depth));
  if (depth > 0.0f) record.SetWord(ImgPresetWord::kPwGatePosition, rounded(1.0f / depth * 10.0f * centre));
}

void HExamImgPresetServer::CaptureSpectrum(ImgPresetRecord& record, bool probeValuesOnly) {
  const bool shown[] = {RoleHasImage(kPwRole), RoleHasImage(kCwRole)};
  for (const SpectrumField& f : kSpectrumFields) {
    if (!shown[f.role == kPwRole ? 0 : 1]) continue;
    if (probeValuesOnly && static_cast<size_t>(f.word) * 2 < kImgPresetBlockBOffset) continue;
    auto value = static_cast<int32_t>(SendMailPackParam(f.role, f.mail, 0, kValueQuery, 0));
    if (f.answer == SpectrumAnswer::kSwitch) value = value != 0 ? 1 : 0;
    if (f.answer == SpectrumAnswer::kPercentGain) value = GainStepOf(value);
    record.SetWord(f.word, value);
  }
}

void HExamImgPresetServer::CaptureColourSelections(ImgPresetRecord& record, bool probeValuesOnly) {
  const bool fromPicture = FindObjectById(kFirstBImage) && RoleHasImage(kBImageRole);
  // The picture's role answers the value; the preset proxy the start value,
  // asked with the kind in the high byte.
  const int32_t asked = fromPicture ? kBImageRole : kPresetProxy;
  for (const ColourSelectionField& f : kColourSelections) {
    if (probeValuesOnly && static_cast<size_t>(f.word) * 2 < kImgPresetBlockBOffset) continue;
    int32_t found = fromPicture ? 1 : 0;
    const intptr_t value =
        fromPicture ? SendMailPackParam(asked, f.mail, 0, kValueQuery, 0)
                    : SendMailPackParam(asked, f.mail, static_cast<uint32_t>(f.kind), kStartValueQuery,
                                        reinterpret_cast<intptr_t>(&found));
    if (found) record.SetWord(f.word, static_cast<int32_t>(value));
  }
}

// Without the switch there is no contrast imaging to be in.
bool HExamImgPresetServer::InContrastImaging() {
  return FindObjectById(kOrdinaryImaging.object) &&
         SendMailPackParam(kOrdinaryImaging.object, kOrdinaryImaging.mail, 0, kValueQuery, 0) == 0;
}

// The THI key's switch, or in contrast imaging (always harmonic) the one
// the contrast switch keeps for ordinary imaging to go back to.
bool HExamImgPresetServer::OrdinaryHarmonicOn() {
  const AskedValue& v = InContrastImaging() ? kKeptHarmonic : kHarmonicImaging;
  return FindObjectById(v.object) && SendMailPackParam(v.object, v.mail, 0, kValueQuery, 0) != 0;
}

bool HExamImgPresetServer::RoleHasImage(int32_t role) {
  return FindObjectById(role) && SendMail(role, kImageFace.mail, kAnyImageFace, 0) != 0;
}

void HExamImgPresetServer::CaptureImageMaps(ImgPresetRecord& record, bool probeValuesOnly) {
  const auto ask = [this](int32_t object, int32_t mail) {
    return static_cast<int32_t>(SendMailPackParam(object, mail, 0, kValueQuery, 0));
  };
  const auto running = [&](const AskedValue& v, int32_t absent) {
    return FindObjectById(v.object) ? ask(v.object, v.mail) : absent;
  };
  const auto take = [&](int32_t word, int32_t value, bool wide = false) {
    if (probeValuesOnly && static_cast<size_t>(word) * 2 < kImgPresetBlockBOffset) return;
    if (wide)
      record.SetLong(word, value);
    else
      record.SetWord(word, value);
  };
  const bool contrast = InContrastImaging();
  for (const ImageMapField& f : kImageMapFields) {
    // The contrast picture's tint goes to the contrast pair's words.
    if (contrast && f.role == kBImageRole) {
      if (!f.keptByContext || !FindObjectById(kDisplayModeContext)) continue;
      if (const int32_t kept = ask(kDisplayModeContext, f.valueMail); kept >= 0) take(f.word, kept);
      continue;
    }
    if (RoleHasImage(f.role)) take(f.word, ask(f.role, f.valueMail));
  }
  if (FindObjectById(kDisplayModeContext)) {
    for (const ContrastField& f : kContrastFields)
      if (contrast || !f.contrastOnly) take(f.word, ask(kDisplayModeContext, f.valueMail), f.wide);
    for (const DisplayFormatField& f : kDisplayFormats)
      if (const int32_t format = ask(kDisplayModeContext, f.mail); format != kTraceAloneFormat) take(f.word, format);
  }
  CaptureContrastSets(contrast, take);
  if (contrast) {
    // The THI key is on over the agent: the preset's switch is the one
    // ordinary imaging goes back to.
    if (FindObjectById(kKeptHarmonic.object))
      take(ImgPresetWord::kThiSwitch, ask(kKeptHarmonic.object, kKeptHarmonic.mail));
    return;
  }
  if (!RoleHasImage(kBImageRole)) return;
  take(ImgPresetWord::kThiSwitch, running(kHarmonicImaging, 0) != 0 ? 1 : 0);
  // B's reset picks its grey maps by the recorded frequency, not by the THI
  // key (this front end is harmonic by the frequency index): the map goes
  // where that reset will look, or a map recorded with the key and the
  // frequency set apart would be lost.
  const bool harmonicMaps = IsHarmonicFrequencyIndex(record.Word(ImgPresetWord::kFrequency));
  take(harmonicMaps ? ImgPresetWord::kThiGrayMap : ImgPresetWord::kBGrayMap, ask(kBImageRole, kBGrayMapMail));
}

void HExamImgPresetServer::CaptureContrastSets(bool contrast, const std::function<void(int32_t, int32_t, bool)>& take) {
  if (!FindObjectById(kHemoIpTable.object)) return;
  const auto* table =
      reinterpret_cast<const int32_t*>(SendMailPackParam(kHemoIpTable.object, kHemoIpTable.mail, 0, kValueQuery, 0));
  const auto rowWord = [](int32_t set, int32_t offset) {
    return ImgPresetWord::kContHemoIpRows + set * kHemoIpRowWords + offset;
  };
  // Every set as the sets run with them, so that a record never holds
  // sets nobody chose; the set in force as its values are now, while the
  // contrast picture shows them.
  if (table)
    for (int32_t set = 0; set < kHemoIpSets; ++set)
      for (const HemoIpValue& v : kHemoIpValues)
        take(rowWord(set, v.wordOffset), table[v.column * kHemoIpSets + set], true);
  if (!contrast) return;
  const auto level = static_cast<int32_t>(SendMailPackParam(kHemoIpLevel.object, kHemoIpLevel.mail, 0, kValueQuery, 0));
  take(ImgPresetWord::kContHemoIpLevel, level, false);
  if (level < 1 || level > kHemoIpSets) return;
  for (const HemoIpValue& v : kHemoIpValues)
    if (FindObjectById(v.object))
      take(rowWord(level - 1, v.wordOffset),
           static_cast<int32_t>(SendMailPackParam(v.object, v.mail, 0, kValueQuery, 0)), true);
}

// The factory copy of the store's block read into a set of its own, which
// answers until it is kept or dropped; the stored set waits beside it.
// Without a factory copy, or with one that does not read, the stored set
// stays and there is none.
intptr_t HExamImgPresetServer::ReadFactorySet(int16_t probe) {
  if (!HasFactoryFile()) return 0;
  if (!m_factoryActive) {
    m_stored = m_records;
    m_storedProbesAside = m_storedProbes;
  }
  m_factoryActive = true;
  ResetData();
  if (!RestoreBlockFromFactory()) {
    EndFactorySet(false);
    return 0;
  }
  return NewBlock(probe);
}

void HExamImgPresetServer::EndFactorySet(bool keep) {
  if (!m_factoryActive) return;
  if (!keep) {
    m_records = m_stored;
    m_storedProbes = m_storedProbesAside;
  }
  m_stored.clear();
  m_factoryActive = false;
}

bool HExamImgPresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  // The marker's value has no meaning on reading.
  if (tag == kMarkerTag) return SkipPresetRecord(s, length);
  if (tag == kRecordSetTag && length == kPresetGroupLength) return ReadRecordSet(s);
  if (tag != kImgPresetRecordTag) return HDataServerBase::ReadRecord(s, tag, length);
  // A record of another size is not one of ours: skipped, not guessed at.
  if (length != kImgPresetRecordBytes) return SkipPresetRecord(s, length);
  ImgPresetRecord record;
  if (!ReadPresetBytes(s, length, record.bytes.data())) return false;
  PlaceRecord(record);
  return true;
}

void HExamImgPresetServer::PlaceRecord(const ImgPresetRecord& record) {
  if (record.Probe() == kSpareProbe) return;
  ImgPresetRecord* entry = EntryFor(m_records, record.Probe());
  if (!entry) return;
  *entry = record;
  m_storedProbes.insert(record.Probe());
  m_wholeRecordsRead = true;
}

// Read into a copy, so that a file that breaks off changes nothing. Fields
// the file lacks keep what the store held.
bool HExamImgPresetServer::ReadRecordSet(HIOBuffer& s) {
  HImpTagMapTable& maps = HImpTagMapTable::GetInstance();
  std::vector<ImgPresetRecord> records = m_records;
  ImgPresetRecord exam;
  if (!records.empty()) exam.CopyBlockA(records.front());
  bool examRead = false;
  std::set<int16_t> readProbes;
  const int16_t examMode = ExamMode();
  const auto readProbe = [&](uint32_t tag, uint32_t length) {
    if (tag != kProbeTag || length != kPresetGroupLength) return SkipPresetRecord(s, length);
    ImgPresetRecord* target = nullptr;
    return ReadGroup(s, kProbeTag, [&](uint32_t t, uint32_t len) {
      if (t == kProbeIdTag && len != kPresetGroupLength) {
        uint32_t value = 0;
        if (!ReadWord(s, len, value)) return false;
        const auto probe = static_cast<int16_t>(value);
        target = probe == kSpareProbe ? nullptr : EntryFor(records, probe);
        if (target) target->SetHeader(examMode, probe);
        if (target) readProbes.insert(probe);
        return true;
      }
      if (!target) return SkipPresetRecord(s, len);
      return ReadField(s, *maps.GetMap(HImpTagMapTable::kProbeMap), t, len,
                       target->bytes.data() + kImgPresetBlockBOffset, 0);
    });
  };
  const bool read = ReadGroup(s, kRecordSetTag, [&](uint32_t tag, uint32_t length) {
    if (tag == kExamFieldsTag && length == kPresetGroupLength) {
      examRead = true;
      return ReadFields(s, *maps.GetMap(HImpTagMapTable::kExModeMap), kExamFieldsTag,
                        exam.bytes.data() + kImgPresetBlockAOffset, 0);
    }
    if (tag == kProbeListTag && length == kPresetGroupLength) return ReadGroup(s, kProbeListTag, readProbe);
    return SkipPresetRecord(s, length);
  });
  if (!read) return false;
  // Block A belongs to the exam mode: every probe's record carries it.
  if (examRead)
    for (ImgPresetRecord& r : records) r.CopyBlockA(exam);
  m_records = std::move(records);
  m_readProbes.insert(readProbes.begin(), readProbes.end());
  return true;
}

bool HExamImgPresetServer::WriteOwnRecords(HIOBuffer& s) {
  HImpTagMapTable& maps = HImpTagMapTable::GetInstance();
  const ImgPresetRecord& exam = m_records.empty() ? ResetValues() : m_records.front();
  if (!WriteWord(s, kMarkerTag, kMarkerValue) || !WritePresetGroupStart(s, kRecordSetTag) ||
      !WritePresetGroupStart(s, kExamFieldsTag) ||
      !WriteFields(s, *maps.GetMap(HImpTagMapTable::kExModeMap), exam.bytes.data() + kImgPresetBlockAOffset) ||
      !WritePresetEndRecord(s, kExamFieldsTag) || !WritePresetGroupStart(s, kProbeListTag))
    return false;
  for (const ImgPresetRecord& r : m_records)
    if (!WritePresetGroupStart(s, kProbeTag) ||
        !WriteWord(s, kProbeIdTag, static_cast<uint32_t>(static_cast<int32_t>(r.Probe()))) ||
        !WriteFields(s, *maps.GetMap(HImpTagMapTable::kProbeMap), r.bytes.data() + kImgPresetBlockBOffset) ||
        !WritePresetEndRecord(s, kProbeTag))
      return false;
  if (!WritePresetEndRecord(s, kProbeListTag) || !WritePresetEndRecord(s, kRecordSetTag)) return false;
  // The whole records of the stored presets follow: this system keeps
  // values at places of the record that no field of the maps covers (the
  // physio page's words among them), which the record set alone would lose.
  // Read last, they stand over the set's fields.
  for (const ImgPresetRecord& r : m_records)
    if (r.Probe() != kSpareProbe && IsStored(r) && !WritePresetRecord(s, kImgPresetRecordTag, kImgPresetRecordBytes, r.bytes.data())) return false;
  return true;
}
