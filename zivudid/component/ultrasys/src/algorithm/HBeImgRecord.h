#pragma once
// The back end's record of one B/colour image area: the published
// scan-conversion and compounding tables, the area's view transform and the
// values the scan converter reads per frame. The system-control side writes
// the tables under the block's lock (and the table lock around the
// conversion tables); the 2-D thread reads them under the table lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The display picture every B/colour area is converted into.
constexpr int32_t DSC_WIDTH = 800;
constexpr int32_t DSC_HEIGHT = 480;
constexpr int32_t DSC_PIXELS = DSC_WIDTH * DSC_HEIGHT;
// Acquired frames: at most 256 lines of at most 512 samples, one line every
// 512 bytes.
constexpr int32_t DSC_MAX_LINES = 256;
constexpr int32_t DSC_LINE_PITCH = 512;
constexpr int32_t DSC_AREAS = 8;
constexpr int32_t DSC_B_SLOTS = 3;
// One frame of the cine memory: a 32-byte header and 512 KiB of frame data.
constexpr int32_t DSC_CINE_FRAME_BYTES = 32 + 512 * 1024;

// One display pixel of a scan-conversion table: the pixel and the four
// samples around it. Weights are in units of 1/255 and the four of an entry
// add up to 255, so a constant input converts to itself.
// The colour codes of a picture with colour on: 0x80 (slowest) to 0xBF
// (fastest) for flow away from the probe, 0xC0 to 0xFF for flow towards it;
// with power shown, 0x80 (weakest) to 0xFF (strongest) whatever the way.
constexpr uint32_t kColourAwayFirst = 0x80, kColourTowardsFirst = 0xC0, kColourCodesPerSide = 64;
// The tuning file's values: every "=" starts one, running to the line's end
// or the data's; the first count are stored, and the number stored comes
// back. A value that is not a number is 0.
int32_t ParseVelocityTuning(const char* data, size_t bytes, float* values, int32_t count);

// The velocity map's base line, 0..16: of the sixteen parts of the pulse
// rate's velocity span, how many lie on the side of flow away from the
// probe (8: the span shared evenly, zero in the middle of the bar).
constexpr int32_t kColourBaseLineCentre = 8, kColourBaseLineTop = 16;
// The legend of a colour palette as a bar shows it from its last entry at
// the top to its first at the bottom: the fastest flow towards the probe
// on top, zero at the base line (in the middle by default), the fastest
// flow away at the bottom; a power palette's legend runs from no flow at
// the bottom to the strongest on top. Over an inverted velocity map the
// bar reads the other way up: flow away on top, in the colours the
// inverted map gives it.
std::array<uint32_t, 256> ColourLegend(const std::array<uint32_t, 256>& colourPalette, bool power = false,
                                       int32_t baseLine = kColourBaseLineCentre, bool inverted = false);
// The palette colour flow is shown in (velocity or power) where no colour
// map was chosen from the colour-map store.
const std::array<uint32_t, 256>& AuthoredColourPalette(bool power);
// The palette of a colour map's line as the store orders it (velocity:
// entries 0 to 127 flow towards the probe, slow to fast, 255 down to 128
// flow away, slow to fast; power: 0 none to 255 the strongest), over the
// authored palette's grey part below the colour codes.
std::array<uint32_t, 256> ColourPaletteOfMapLine(const uint32_t* line256, bool power);
// The style a colour map's name gives it by its first letters: "D" 3
// (directional power), "P" 2, "Q" 5, "VR" 1, "VV" 4, any other "V" 0;
// other when the name does not decide it.
int32_t ColourMapStyleOfName(std::string_view name, int32_t other = 0);
// A colour palette inverted: a velocity palette shows flow towards the
// probe in the colours of flow away and the other way round; a power
// palette runs its ramp the other way.
void InvertColourPalette(std::array<uint32_t, 256>& palette, bool power);

// A power palette spread over a dynamic range of 10..70 dB: the code of
// power p takes the colour the map gives p x (2.25 - range / 40), so 50
// leaves the map as it is, a narrower range reaches the map's strongest
// colour at weaker flow and a wider one uses only the map's lower part.
// A range outside 10..70 (a record that never held one) leaves the
// palette; the answer is whether the palette was spread.
// A velocity palette with its base line moved: each velocity code (its
// phase shift, a sixteenth of the span per step) is shown as the velocity
// the base line puts it at, a flow faster than its side holds wrapping
// round to the other side, and each side's colours spread over that side's
// part of the span. The centre, or a base line outside 0..16, leaves the
// palette; the answer is whether it moved.
bool ShiftVelocityBaseLine(std::array<uint32_t, 256>& palette, int32_t baseLine);

constexpr int32_t kPowerDynamicLowest = 10, kPowerDynamicHighest = 70, kPowerDynamicAsStored = 50;
bool StretchPowerPalette(std::array<uint32_t, 256>& palette, int32_t dynamicRange);

// The colour-over-grey priority table: one byte for each class of the
// flow (its size, 0..127, >> 3), of the second and third colour layers and
// of the grey under it (>> 4 each); bit 0 set lets the flow over that grey.
constexpr int32_t kPriorityLutBytes = 16 * 16 * 16 * 16;
constexpr int32_t kPriorityIndBytes = 32768;
constexpr int32_t PriorityLutIndex(int32_t flowClass, int32_t v2Class, int32_t v0Class, int32_t greyClass) {
  return flowClass * 4096 + v2Class * 256 + v0Class * 16 + greyClass;
}
// The size (0..127) of the flow a picture's colour code shows: a
// velocity's by its half steps on either side, a power's by its value.
constexpr int32_t ColourCodeSize(uint8_t code, bool power) {
  return power ? (code ^ 0x80) >> 1 : (code & 0x3F) << 1;
}
// A priority of 0..1 lets flow over grey below p x 127 x p: the rule of the
// 2-D picture and of the anatomical M strip alike.
bool ColourOverGrey(float priority, int32_t greyClass);
// The table a priority makes: the grey class alone decides.
std::vector<uint8_t> ColourPriorityLut(float priority);

struct DscCoefEntry {
  int32_t dst = 0;
  uint16_t line = 0;
  uint16_t sample = 0;
  uint8_t w00 = 0;  // (line, sample)
  uint8_t w01 = 0;  // (line, sample + 1)
  uint8_t w10 = 0;  // (line + 1, sample)
  uint8_t w11 = 0;  // (line + 1, sample + 1)
};
static_assert(sizeof(DscCoefEntry) == 12);

// The weighted sum of four samples with 1/255 weights, rounded: exact for
// every sum up to 255 * 257.
inline uint32_t DscDiv255(uint32_t sum) {
  uint32_t t = sum + 128;
  return (t + (t >> 8)) >> 8;
}

// One position of a compounding table: where it lies in a steered frame.
struct SpatCoefEntry {
  int16_t line = 0;
  int16_t sample = 0;
  int16_t w00 = 0;
  int16_t w01 = 0;
  int16_t w10 = 0;
  int16_t w11 = 0;
};
static_assert(sizeof(SpatCoefEntry) == 12);
constexpr int32_t SPAT_SLOT_ENTRIES = 256 * 512;

// The area's spatial-compounding settings as the front end gave them.
struct HBSpatCompPara {
  uint8_t m_bSpatComp = 0;
  int32_t m_nScanAngleNum = 0;
  int32_t m_SpatCompType = 0;
  float m_ScanAngle[3] = {};
  float m_SteerOffsetAngle[3] = {};
  float m_SteerOffsetDist[3] = {};
  uint8_t m_Win_Len_L[3] = {};
  uint8_t m_Win_Len_R[3] = {};
  float m_Frame_Weight[3] = {};
  // The geometry the sub-frames were made with: the B line's sample-rate
  // divider, the sound speed (m/s), the element pitch (mm) and the line
  // density step.
  int32_t m_SSR = 0;
  int32_t m_C = 0;
  float m_ElePitch = 0.0f;
  int32_t m_Density = 0;
  int16_t m_BeforeLineCount = 0;
  int16_t m_LineCount = 0;
  int16_t m_DotPerLine = 0;
  bool operator==(const HBSpatCompPara&) const = default;
};

// The post-processing values that change lists bring an area, by change
// kind: 1 (the colour dots per uploaded line) and 9 are halfwords, 2 (the B
// enhancement), 3 (the compounding settings) and 4 (the 2-D post-processing
// switches) blocks of little-endian words. They are kept as they came; the
// area's compounding and enhancement are still set from their own records.
struct HBePostParams {
  static constexpr int32_t kBlock2Bytes = 152;
  static constexpr int32_t kBlock3Bytes = 104;
  static constexpr int32_t kBlock4Bytes = 52;
  using Block2 = std::array<uint8_t, kBlock2Bytes>;
  using Block3 = std::array<uint8_t, kBlock3Bytes>;
  using Block4 = std::array<uint8_t, kBlock4Bytes>;
  uint16_t value1 = 0;
  Block2 block2{};
  Block3 block3{};
  // Two switches on, then the words 2, 7 and 3.
  Block4 block4{1, 1, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 3};
  uint16_t value9 = 0;
  bool operator==(const HBePostParams&) const = default;
};

// The enhancement parameter block handed whole to the enhancement library:
// the fields this side reads (byte offsets, 32-bit little-endian integers
// but for the two flag bytes); the rest is the library's.
constexpr int32_t ENH_BLOCK_BYTES = 128;
constexpr int32_t ENH_BLOCK_WIDTH = 0;   // the library's block across a line, bytes
constexpr int32_t ENH_BLOCK_HEIGHT = 4;  // and down, lines
// Four pairs of minimum block counts (across, down).
constexpr int32_t ENH_BLOCK_MIN_PAIRS[4] = {16, 24, 32, 56};
// The level the user chose (1 weakest), for the library.
constexpr int32_t ENH_BLOCK_LEVEL = 64;
constexpr int32_t ENH_BLOCK_ENABLED = 108;
constexpr int32_t ENH_BLOCK_DOUBLING = 109;

// The first line of an area that has not been given its lines yet.
constexpr int32_t kNoScanLine = 65535;

// The displayed lines of an area.
struct HLineRange {
  int32_t first = 0;
  int32_t last = 0;
  float firstLine = 0.0f;
  float lastLine = 0.0f;
};

struct HDscRowSpan {
  int16_t first = 0;
  int16_t last = -1;
};

// One pixel of the zoomed colour re-sampling: the source pixel and its four
// neighbours' weights in units of 1/1024.
struct HZoomEntry {
  uint16_t x = 0;
  uint16_t y = 0;
  int16_t wy0x0 = 0;
  int16_t wy1x0 = 0;
  int16_t wy0x1 = 0;
  int16_t wy1x1 = 0;
};

struct HColourWindow {
  int32_t firstSample = 0;
  int32_t lastSample = 0;
  float firstLine = 0.0f;
  float lastLine = 0.0f;
  bool operator==(const HColourWindow&) const = default;
};

struct HViewRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = DSC_WIDTH;
  int32_t bottom = DSC_HEIGHT;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const HViewRect&) const = default;
};

// No screen area at all, where a rectangle says what to keep: the default
// rectangle is the whole view.
inline constexpr HViewRect kNoViewArea{0, 0, 0, 0};

class HBeImgRecord {
 public:
  // Starting values of a fresh area: a full 800 x 480 view, a gray palette,
  // no tables, the velocity tuning pair (0.5, 0.8) or the values the tuning
  // file "C:\VelTDI.txt" gives.
  HBeImgRecord& SetDefaults();
  // The colour velocity rendering's factor.
  float VelocityTuningProduct() const { return velocityTuning[0] * velocityTuning[1]; }
  // Gives back the tables and pictures; their users allocate them again.
  void ReleaseBuffers();
  // Overrides the tuning pair from the tuning file, when there is one.
  void LoadVelocityTuning();

  bool active = false;
  int32_t imageId = 0;
  bool colourOn = false;
  int32_t colourMapMode = 0;
  bool powerDisplay = false;
  HViewRect imageRect;
  std::array<uint32_t, 256> grayPalette{};
  // What the picture is shown through while colour is on: the gray of the
  // 7-bit B picture below 128, the colour codes from 128 up.
  std::array<uint32_t, 256> colourPalette{};
  // The image drew the palette from the colour map it chose: a scan-mode
  // change keeps it.
  bool colourPaletteChosen = false;
  // Power's dynamic range: the picture's power codes are coloured through
  // the palette spread by it, while the bar keeps showing the map itself.
  int32_t powerDynamicRange = kPowerDynamicAsStored;
  // The velocity map's base line: the picture and the bar show velocities
  // about it, the palette itself stays the map's.
  int32_t colourBaseLine = kColourBaseLineCentre;
  // The velocity map is inverted: its bar stands the other way up.
  bool colourInverted = false;
  // The B picture under the colour flow: shown, or black so that the flow
  // stands alone.
  bool greyUnderColour = true;
  float velocityTuning[2] = {0.5f, 0.8f};
  // The display map of the scan-conversion record as the grey map and the
  // colour bar are written into it: entries 0 to 127 the grey map's, 128 to
  // 255 the colour bar's, laid out by the bar's type (2: one-sided, in
  // order; any other: two-sided, its first half reversed on top). A picture
  // with colour (the 7-bit B picture below its flow codes) is shown through
  // it; the 8-bit B picture alone through the grey palette, whose every
  // second entry the map's grey half holds.
  std::array<uint32_t, 256> blackMap{};
  std::array<uint32_t, 256> displayMap{};
  int32_t colorBarType = 0;
  // From 256 entries of 8 bytes (the colour in the first 4): every second
  // entry into the grey map's 128, which the display map takes.
  void SetDscBlackMap(const uint8_t* source);
  // From 128 entries of 8 bytes: the colour bar into display entries 128 to
  // 255, after the grey map's 128.
  void SetDscColorMap(const uint8_t* source);
  // The grey map, colour bar and bar type that the two palettes give the
  // display map, as its writers take them.
  struct DisplayMapSource {
    std::array<uint8_t, 256 * 8> grey{};
    std::array<uint8_t, 128 * 8> bar{};
    int32_t type = 0;
  };
  DisplayMapSource DisplayMapOfPalettes() const;
  // Lays the palettes out in the display map (the caller holds the block's
  // lock), for writers of the palettes that are no image of their own.
  void WriteDisplayMap();

  // The B enhancement's block: off, in blocks of 4 bytes by 2 lines, at
  // least 4 blocks each way.
  std::array<uint8_t, ENH_BLOCK_BYTES> enhanceBlock{};

  // Acquisition: B samples per line, the steering index of the newest
  // sub-frame and the scan kind (4: three steering directions averaged).
  uint16_t bSamplesPerLine = 512;
  // The first selects the compounding slot (modulo 3).
  std::array<int32_t, 4> subFrameIndex{3, 3, 3, 0};
  int32_t scanKind = 0;
  // The imaging start gives every area its lines; until the image shows its
  // own, the picture converts every line a frame can hold.
  HLineRange lineRange{kNoScanLine, 0, 0.0f, static_cast<float>(DSC_MAX_LINES - 1)};
  // The B degree value of the image, carried for the service's dump.
  float bDegree = 1.0f;
  // Carried beside the values the converter reads, as the system side
  // gives them and the service's dump shows them: the image's trigger type,
  // the colour's transparency over the B picture, the B grey stretch, the
  // shifts (velocity, power, variance, directional power) and offsets
  // (velocity, power, variance, B) of the colour and B data, and the
  // display time interval (30 until the system side gives one).
  struct GrayStretch {
    bool on = false;
    float slope = 0.0f;
    float intercept = 0.0f;
  };
  uint8_t trigType = 0;
  bool colourTransparent = false;
  GrayStretch grayStretch;
  std::array<uint8_t, 4> dataShift{3, 4, 4, 4};
  std::array<int32_t, 4> dataOffset{};
  int32_t displayTimeInterval = 30;

  // Scan-conversion tables, one B table per steering slot.
  std::array<std::vector<DscCoefEntry>, DSC_B_SLOTS> bTables;
  int32_t bTableCapacity = 0;
  std::array<std::array<int32_t, DSC_MAX_LINES>, DSC_B_SLOTS> bLineCounts{};
  // A new stamp at every publication of a slot's table or line counts (0:
  // none published through the engine), so that the converter knows when
  // the display-order copy it keeps of a slot is out of date.
  std::array<uint32_t, DSC_B_SLOTS> bTableStamps{};
  std::vector<DscCoefEntry> colourTable;
  std::array<int32_t, DSC_MAX_LINES> colourLineCounts{};
  // A new stamp at every publication of the colour table or its line
  // counts, as the B slots have.
  uint32_t colourTableStamp = 0;
  std::array<HDscRowSpan, DSC_HEIGHT> colourRowRanges{};
  uint8_t dscUpdated = 0;

  // Compounding.
  HBSpatCompPara spatCompPara;
  std::array<std::vector<SpatCoefEntry>, DSC_B_SLOTS> spatTables;
  // A new stamp at every publication of a slot's compounding table, so
  // that the compounding knows when the tables its sum was made through
  // were replaced.
  std::array<uint32_t, DSC_B_SLOTS> spatTableStamps{};
  HBePostParams postParams;

  // View transform.
  int32_t zoomWindow[4] = {0, 0, DSC_WIDTH, DSC_HEIGHT};
  // The part of the pan across (scan-image units) that the window could not
  // take without leaving the picture: a view narrower than the window shows
  // its part of the window moved by it, so the picture moves sideways in
  // its view.
  int32_t viewShift = 0;
  int32_t mirrorV = 0;
  int32_t mirrorH = 0;
  float rotation = 0.0f;
  uint8_t transformNeeded = 0;

  // Colour.
  // Until a colour box is laid out, the whole of a colour frame: the dots
  // and lines it can hold.
  HColourWindow colourWindow{0, 255, 0.0f, static_cast<float>(DSC_MAX_LINES - 1)};
  bool colourWindowChanged = false;
  int32_t colourSampleCount = 256;
  int32_t colourThreshold = 0;
  float colourPriority = 1.0f;
  // What the picture draws by: the table (kPriorityLutBytes) the priority
  // made, or the one the system side set; and the priority index table.
  std::vector<uint8_t> priorityLut = ColourPriorityLut(1.0f);
  std::vector<uint8_t> priorityInd = std::vector<uint8_t>(kPriorityIndBytes, 0);
  // The priority and the table it makes, together.
  void SetColourPriority(float p);
  // Set once the images have given a priority: a colour restart keeps it.
  bool colourPriorityChosen = false;
  float blendAlpha = 0.0f;
  float blendBeta = 0.0f;
  std::array<HDscRowSpan, DSC_HEIGHT> rowSpans{};
  std::vector<HZoomEntry> zoomTable;
  HViewRect viewRect;
  bool zoomed = false;

  // The last three converted pictures of a three-direction scan.
  std::array<std::vector<uint8_t>, 3> ring;

  // The copy of the current cine frame (made on the first copy, one
  // frame's size) and how many of its bytes hold the frame; the system side
  // marks it valid before it copies.
  std::vector<uint8_t> cineFrame;
  int32_t cineBytes = 0;
  bool cineValid = false;
  // One byte a display pixel of the scan conversion's geometry.
  std::vector<uint8_t> pixelMap = std::vector<uint8_t>(DSC_PIXELS, 0);
};
