#pragma once
// The image side's way into the scan-conversion inputs of the image areas.
// Each setter stores its value only when it differs from the area's current
// one and then marks the area changed, so that the coefficient control's
// next update of the area rebuilds exactly what the change needs. Runs on
// the application thread.
#include <array>
#include <cstdint>

class HElement;
class HFile;
class HPlatDepBCFrameData;
struct HZivudidProcSet;

// What the facade holds for one B/colour image beside its scan-conversion
// area: the settings the image side pushes that the engine reads per image.
struct HBImageSettings {
  bool inUse = false;
  int32_t bSteer = 0;
  int32_t cSteer = 0;
  int16_t bWindow[2] = {0, 0};
  int16_t cWindow[2] = {0, 0};
  float bLineRange[2] = {0.0f, 0.0f};
  float cLineRange[2] = {0.0f, 0.0f};
  int16_t bPointRange[2] = {0, 0};
  int16_t cPointRange[2] = {0, 0};
  float displayDepth = 0.0f;
  int32_t scanShape = 0;
  int32_t shapeFlag = 0;
  float bSpan = 0.0f;
  float cSpan = 0.0f;
  int32_t colourPriority[2] = {0, 0};  // mode, value
  int32_t colourEncode[3] = {0, 0, 0};  // mode, value, blood status
  bool colourLayer = false;
  float displayScale = 1.0f;
  float viewScale = 1.0f;
  int32_t rect[4] = {0, 0, 0, 0};
  bool active = false;
  int32_t cineMemory = -1;
  int32_t cineIndex = 0;
  bool live = false;
  int32_t guideDisplay = 0;
  // Scan-conversion values by their record tag (101 to 112 and 13 to 15):
  // up to 12 bytes each, as the record holds them.
  static constexpr int32_t kScanTags = 113;
  uint8_t scanValue[kScanTags][12] = {};
};

// Tests follow what really reaches the engine: every stored change and every
// action, one line each ("SetBSteer(1,5)"). Unchanged values write nothing.
using HDscTraceFn = void (*)(void* user, const char* line);

class HDscParamFacade {
 public:
  static HDscParamFacade* GetInstance();
  static constexpr int32_t kBImages = 8;

  void SetTrace(HDscTraceFn fn, void* user);

  // --- per-image settings of the B/colour images ---
  // The first free engine index, -1 when every one is taken.
  int32_t AllocBImgIndex();
  void ReleaseBImgIndex(int32_t image);
  // Null for an index that is not allocated.
  const HBImageSettings* GetBImage(int32_t image) const;
  // The B and the colour lines' steering angles in whole degrees (positive
  // towards the picture's right), which the image's area converts them
  // along (the B lines while they are not compounded).
  void SetBSteer(int32_t image, int32_t degrees);
  void SetCSteer(int32_t image, int32_t degrees);
  void SetBScanWindow(int32_t image, int16_t first, int16_t last);
  void SetCScanWindow(int32_t image, int16_t first, int16_t last);
  void SetBLineRange(int32_t image, float first, float last);
  void SetCLineRange(int32_t image, float first, float last);
  void SetBPointRange(int32_t image, int16_t first, int16_t last);
  void SetCPointRange(int32_t image, int16_t first, int16_t last);
  // The engine colours the flow only inside the image's colour box: its
  // window takes the box's lines and points, in the colour scan's lines
  // and samples of the area as it now stands. An image without a box takes
  // the box the front end scans colour in; with none there either it keeps
  // the window it has.
  void FollowColourBox(int32_t image);
  void SetBDisplayDepth(int32_t image, float depth);
  void SetScanValue(int32_t image, int32_t tag, const void* bytes, int32_t size);
  void SetScanShape(int32_t image, int32_t shape);
  void SetShapeFlag(int32_t image, int32_t flag);
  void SetBSpan(int32_t image, float span);
  void SetCSpan(int32_t image, float span);
  void SetColourPriority(int32_t image, int32_t mode, int32_t value);
  void SetColourEncode(int32_t image, int32_t mode, int32_t value, int32_t bloodStatus);
  // The image's decision table A from the probe's decision-table data: the
  // power kinds (b 2 and 4) and c choose the selector's byte, which names
  // the 1,024-byte step the table starts at. The choice is remembered;
  // false, the table unchanged, when the byte or the table lies outside
  // the probe's blocks (or there is no such image).
  bool SetColorTableA(int32_t image, int32_t b, int32_t unused, int32_t c);
  // Table B from the probe's second selector; false, unchanged, when the
  // probe has no such table.
  bool SetColorTableB(int32_t image);
  void SetColourLayer(int32_t image, bool on);
  // --- the maps a B/colour image's picture is drawn through, into its
  // area's record, each laid out again in the display map the picture and
  // its bars take. An image whose area has no record takes nothing. ---
  // The grey map: the colour (0x00RRGGBB) of each echo level, tint and band
  // laid over. Null keeps the map the area holds (the straight one of an
  // image that never chose a map) and lays it out again.
  void SetPostProcessGrayMap(int32_t image, const std::array<uint32_t, 256>* palette);
  // The colour kind's flow map and how the engine shows it: power one-sided,
  // spread by its dynamic range; velocity two-sided, parted at its base
  // line, and inverted when the user turned it over. chosen: the map is one
  // of the colour-map store's (else the engine colours with its own).
  struct HFlowMapShown {
    std::array<uint32_t, 256> palette{};
    bool chosen = false;
    bool power = false;
    int32_t dynamicRange = 0;
    int32_t baseLine = 0;
    bool inverted = false;
  };
  // False when the area has no record.
  bool SetPseudoColorMap(int32_t image, const HFlowMapShown& shown);
  // Whether the tissue's grey shows beneath the flow.
  void SetGreyUnderColour(int32_t image, bool shown);
  // The panorama's grey map; a map that changed draws the panorama again.
  void SetWideViewGrayMap(const std::array<uint32_t, 256>& palette);
  void SetDisplayScale(int32_t image, float scale);
  void SetViewScale(int32_t image, float scale);
  void SetBImageRect(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height);
  void SetBImageActive(int32_t image, bool active);
  void SetCineMemory(int32_t image, int32_t memory, int32_t spare);
  void SetCineIndex(int32_t image, int32_t index);
  void SetGuideDisplay(int32_t image, int32_t value);
  // --- an image's scan-conversion block (its two decision tables, its
  // facade value and its post-processing values) as the bytes of the
  // block's size that the records holding one keep. A null block or any
  // other stated size is refused: false, an error in the log, nothing
  // written or changed. So is an image that is not allocated. ---
  static int32_t GetDscParamSize();
  bool CaptureDscParam(int32_t image, uint8_t* block, int32_t size) const;
  // Onto the image, whose scan-conversion tables are then rebuilt.
  bool ApplyDscParam(int32_t image, const uint8_t* block, int32_t size);
  // As group tag under group (the tables one bit an entry).
  bool SaveDscParam(HElement* group, int32_t tag, const uint8_t* block, int32_t size) const;
  // The block changes only when the whole group was read.
  bool LoadDscParam(HElement* group, int32_t tag, uint8_t* block, int32_t size, HFile* file = nullptr) const;
  bool CaptureAndSaveDscParam(int32_t image, HElement* group, int32_t tag) const;
  // Applied only when the whole group was read; the result is the read's.
  bool LoadAndApplyDscParam(int32_t image, HElement* group, int32_t tag, HFile* file = nullptr);
  bool CopyDscParam(int32_t toImage, int32_t fromImage);

  // --- the frame data the engine keeps for an image, in the block that
  // holds it; the stated size is the frame-data block's and nothing else
  // (refused as a scan-conversion block is). ---
  static int32_t GetFrameDataSize();
  bool SaveFrameData(HElement* group, int32_t tag, const HPlatDepBCFrameData* block, int32_t size) const;
  // Refused, the block is left as it was; a failed read leaves it empty.
  bool LoadFrameData(HElement* group, int32_t tag, HPlatDepBCFrameData* block, int32_t size,
                     HFile* file = nullptr) const;
  // The engine's frame of an image is ready once the engine marks the
  // copy it holds valid.
  bool IsImageDataReady(int32_t image) const;
  // Waits a quarter second at a time, for about ten frames at the front
  // end's rate and a second more, until the image's frame is ready; true
  // when it came. Blocks the application thread meanwhile.
  static constexpr int32_t kImageDataStepMs = 250;
  bool WaitForImageData(int32_t image) const;
  // The quarter-second steps WaitForImageData takes at most at a frame
  // rate; a rate that is no rate waits the second alone, one below a frame
  // a second as long as a frame a second.
  static int32_t ImageDataSteps(float frameRate);
  // The image's frame into the block once it is ready; a block whose image
  // has none (or no block) is left as it was: false.
  bool CaptureFrameData(int32_t image, HPlatDepBCFrameData* block) const;
  // The block's frame to the engine as the image's, marked valid; false,
  // the engine's copy as it was, for no block or one the copy cannot hold.
  bool ApplyFrameData(int32_t image, const HPlatDepBCFrameData* block);
  // Nothing when either block is missing.
  static void CopyFrameData(HPlatDepBCFrameData* to, const HPlatDepBCFrameData* from);
  // Its buffer let go, the block empty.
  static void ReleaseFrameData(HPlatDepBCFrameData* block);
  static bool FrameDataEquals(const HPlatDepBCFrameData& a, const HPlatDepBCFrameData& b);

  // A scan-zoom snapshot of an image's frame: the block (GetDscParamSize
  // bytes, as CaptureDscParam fills it) and a descriptor of
  // kFrameDescriptorBytes: 0 the image's engine index, 4 its cine memory,
  // 8 its cine index, little-endian. False, both left as they were, for an
  // image not allocated or buffers of other lengths.
  static constexpr int32_t kFrameDescriptorBytes = 12;
  bool FillFrameSnapshot(int32_t image, uint8_t* block, int32_t blockBytes, uint8_t* descriptor,
                         int32_t descriptorBytes) const;
  // Actions: always reach the engine.
  void ApplyProbeTables(int32_t image);
  void ClearImageArea(int32_t image);
  void NotifyFrozen(int32_t image);
  void NotifyLive(int32_t image);
  void SetLiveCineMemory(int32_t memory);
  void ApplyPostParams(int32_t image, int32_t group, intptr_t changes);

  void SetBGeometry(int32_t area, int16_t kind);
  void SetCGeometry(int32_t area, int16_t kind);
  // Both the B and the colour radius.
  void SetRadius(int32_t area, float value);
  // Steered start radius, apex distance and a spare value.
  void SetRadii(int32_t area, const float values[3]);
  // Steered and unsteered line pitch and a spare value.
  void SetLinePitch(int32_t area, const float values[3]);
  // Whole spans; the areas keep half of each.
  void SetBHalfSpan(int32_t area, float span);
  void SetCHalfSpan(int32_t area, float span);
  void SetBWidth(int32_t area, float value);
  void SetCWidth(int32_t area, float value);
  void SetBLineCount(int32_t area, int16_t count);
  void SetCLineCount(int32_t area, int16_t count);
  void SetCSampleCount(int32_t area, int16_t count);
  void SetBSampleSpacing(int32_t area, float value);
  void SetCSampleSpacing(int32_t area, float value);
  void SetBStartDepth(int32_t area, float value);
  void SetCStartDepth(int32_t area, float value);
  void SetFaceOffset(int32_t area, float value);
  void SetPixelSize(int32_t area, float value);
  void SetStartCircleShift(int32_t area, float value);
  // The scan zoom's box on the scan image (left, top, right, bottom pixels;
  // all 0 for none): the picture shows it filled out.
  void SetScanWindow(int32_t area, const int32_t window[4]);
  // The lines of the face (B lines across it) the frame's first and last B
  // line are fired on; first not below last for the whole face. The B
  // lines shown stay lines of the face.
  void SetBFrameLines(int32_t area, float first, float last);
  // The display scale (millimetres per pixel): what tells the coefficient
  // control that a depth step needs new tables.
  void SetScale(int32_t area, float value);
  // The B samples each line of the area holds.
  void SetBSampleCount(int32_t area, int32_t count);
  // How the area's picture is shown: zoomed by zoom (1 whole) about its
  // middle moved by the pans (picture pixels: panDown, then panAcross),
  // turned by quarter turns and mirrored; the engine takes only what differs
  // from what it holds. A new pan marks the area's transform changed, a new
  // zoom, turn or mirror marks it dirty; either marks it changed.
  void SetViewTransform(int32_t area, float zoom, int32_t panDown, int32_t panAcross, int32_t quarterTurns,
                        bool mirrorH, bool mirrorV);

  // --- the time-line strips' places (x, y, width, height on the screen)
  // and whether they are shown. M and ECG name their record; PW, CW and the
  // anatomical M strip have one each. A strip placed starts over at its
  // size on the time-line thread; the anatomical M strip only when its
  // place moved. A hidden ECG trace leaves its band clear. ---
  void SetMRect(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height);
  void ShowMImage(int32_t image, bool show);
  void SetPwRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void ShowPwImage(bool show);
  void SetCwRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void ShowCwImage(bool show);
  void SetAmRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void ShowAmImage(bool show);
  void SetEcgRect(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height);
  void ShowEcgImage(int32_t image, bool show);
  // Where the trace's band stands in its area: 0.0 at the foot, 1.0 at the
  // top (held there); a new place starts the band clear.
  void SetEcgWindowPosition(int32_t image, float position);
  // The trace's vertical zoom as the engine's step, int(scale x 32) mod 33
  // (32 for 1.0, 16 for 0.5).
  void SetEcgZoom(int32_t image, float scale);
  // The cine memory that feeds the trace; -1 for none.
  void SetEcgCineMemory(int32_t image, int32_t memory);

  // --- the spectra's display values (PW and CW alike), kept in the
  // engine's record of the kind; each one that changed asks the time-line
  // thread to take them anew ---
  void SetPwReverse(bool on);
  // Level 0..8 from the bottom: the zero-velocity bin level x 32, 255 for 8.
  void SetPwBaseline(int32_t level);
  // Index 0..30 into the probe's gain curve.
  void SetPwGain(int32_t index);
  // 24..72: the probe's contrast value scaled by c / 48.
  void SetPwCompress(int32_t value);
  void SetPwTraceMax(bool on);
  void SetPwTraceAvg(bool on);
  void SetPwTraceRange(int32_t range);
  void SetPwTraceThreshold(int32_t index);
  void SetPwTraceSmooth(int32_t index);
  void SetPwSpecAutoCalc(bool on);
  // Volume 0..100 to the sound's level; a volume also switches the sound on.
  void SetPwAudioVolume(int32_t volume);
  void SetPwAudioSwitch(bool on);
  // The 256 display colours (0x00RRGGBB) of the spectrum's values.
  void SetPwColorMap(const uint32_t* map256);
  // Milliseconds per column of the spectrum's sweep: kept in the kind's
  // record and made the Zivudid line period, so that a spectral line, and
  // with it a column, is made every ms of samples (PW and CW share the
  // period). imgIndex is 0: there is one spectrum of each kind.
  void SetPwSweepTime(int32_t imgIndex, int32_t ms);
  void RefreshPwImage();
  // A tuned probe block was read into the processing table again: the PW
  // setting it feeds is taken anew at the selection index (kept as the
  // selection), and the strip is redrawn when the values moved. The
  // envelope setting is the smoothing level's values, its curve the
  // envelope thresholds of the level.
  void ReapplyDPWGainSetting(int32_t index);
  void ReapplyDSPCompressSetting(int32_t index);
  void ReapplyDEnvelopSetting(int32_t index);
  void ReapplyDEnvelopCurve(int32_t index);
  void SetCwReverse(bool on);
  void SetCwBaseline(int32_t level);
  void SetCwGain(int32_t index);
  void SetCwCompress(int32_t value);
  void SetCwTraceMax(bool on);
  void SetCwTraceAvg(bool on);
  void SetCwTraceRange(int32_t range);
  void SetCwTraceThreshold(int32_t index);
  void SetCwTraceSmooth(int32_t index);
  void SetCwSpecAutoCalc(bool on);
  void SetCwAudioVolume(int32_t volume);
  void SetCwAudioSwitch(bool on);
  void SetCwColorMap(const uint32_t* map256);
  void SetCwSweepTime(int32_t imgIndex, int32_t ms);
  void RefreshCwImage();
  // The 256 display colours of an M image's samples, into its engine record
  // (0 or 1); the trace's next columns take them.
  void SetMColorMap(int32_t imgIndex, const uint32_t* map256);
  // The frozen M trace shown drawn again from its cine, through the map its
  // record has now.
  void RedrawMStrip();
  // The anatomical M strip: the map its grey shows through, whether flow
  // may show over it, and its colour look-ups made again.
  void SetAmColorMap(const uint32_t* map256);
  // A frozen strip drawn again from its cine, through the map it has now.
  void RedrawAmStrip();
  void SetAMColorAvailable(bool on);
  void ResetAMColorState();
  // The anatomical M rate code, the milliseconds between two trace lines
  // (a column of the strip): the trace's line period. Another code starts
  // the time base over at the next B frame; the same code changes nothing,
  // and a code not above 0 is no period (the one in force stays).
  void SetAMRateCode(int32_t code);
  // The ECG trigger the cine's frames are acquired under, kept for the
  // whole process: its mode and its switch. The values of the mode in force
  // (the delays, the AT level, the timer's interval; 0 for the others) are
  // taken and go nowhere yet.
  struct CineEcgTrigger {
    int32_t mode = 0;
    bool on = false;
  };
  void SetCineEcgTrigger(int32_t mode, bool on, int32_t singleDelayMs, int32_t firstDelayMs, int32_t secondDelayMs,
                         int32_t atLevel, int32_t intervalMs);
  CineEcgTrigger GetCineEcgTrigger() const;
  // Colour M of an M image (0 or 1): any mode but 0 (colour flow 1,
  // tissue velocity 3) shows the flow's velocity codes, those of the 2-D
  // picture, through the trace's own colour palette (the authored velocity
  // palette where none is given); mode 0 shows none.
  void SetMColorMode(int32_t imgIndex, int32_t mode, const std::array<uint32_t, 256>* palette = nullptr);
  // The colour box's points (rows of a 480-row strip) the flow may cover.
  void SetMColourPointRange(int32_t imgIndex, int32_t first, int32_t last);
  // The echo grey (0 to 127) at and below which flow shows over it.
  void SetMColourPriority(int32_t imgIndex, int32_t threshold);
  static int32_t PwBaselineBin(int32_t level);
  // Each spectral kind takes its values from its own set of the processing
  // table (PW the first, CW the second); the Pw forms read the first set.
  // The back-end gain of an index: the set's first gain curve, or 1 dB a
  // step about 0 dB at index 15 where the set gives none.
  static double GainOf(const HZivudidProcSet& set, int32_t index);
  static double PwGainOf(int32_t index);
  // The front end's IQ sound gain of an index: the set's second gain curve,
  // or 1 (the sound as it comes) where the set gives none.
  static float SoundGainOf(const HZivudidProcSet& set, int32_t index);
  // The front end's Hilbert filter order: the set's sound-processing value,
  // rounded; the order the record starts with where the set gives none of
  // 1 to kMaxHilbertRank.
  static constexpr int32_t kHilbertRankStart = 3;
  static constexpr int32_t kMaxHilbertRank = 64;
  static int32_t HilbertRankOf(const HZivudidProcSet& set);
  // The six compression values for c.
  static void CompressionOf(const HZivudidProcSet& set, int32_t value, float out[6]);
  static void PwCompressionOf(int32_t value, float out[6]);
  // The level of a volume from the set's seven sound gains (1 at volume 50
  // where the set gives none).
  static float AudioLevelOf(const HZivudidProcSet& set, int32_t volume);
  static float PwAudioLevel(int32_t volume);

 private:
  HDscParamFacade() = default;
  // The image's B lines shown, as lines of its frame, into the engine.
  static void ShowBLines(int32_t image);
};

// A sweep-speed index 0 to 3 (an index outside is taken as the nearest) as
// its rate code {0, 4, 8, 16}, handed to the facade's SetAMRateCode.
void ApplyAMRateIndex(int32_t index);
