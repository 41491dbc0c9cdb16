#pragma once
// The door through which the rest of the system reaches the front-end
// computation: the change bracket and the deferral of the table updates,
// forwarded to the calculator, the probe, slot and exam the front end is
// set up for, its frozen state, the facade's flags, the probe's depth
// levels and the setters of the scan parameters.
#include <cstdint>
#include <string>

struct HPodPicture;

// The scan zoom's view as the front end was last given it.
struct HFeZoomView {
  bool on = false;
  float startDepth = 0.0f;
  float scale = 0.0f;
  int32_t points = 0;
  uint32_t lines = 0;
  uint32_t boxPoints = 0;
};

// A probe's basic record: its id, type (0 linear, 1 convex, 2 phased),
// elements, pitch and radius (mm), span (mm on a linear probe, radians on
// the others), depth unit and names.
struct HFeProbeInfo {
  int32_t probeId = 0;
  int32_t type = 0;
  int32_t elements = 0;
  float pitchMm = 0.0f;
  float radiusMm = 0.0f;
  float span = 0.0f;
  float depthStep = 0.0f;
  std::string name;
  std::string model;
};

// What the probe link says of itself: its type and state (HProbeLink's),
// its receive channels and the probe's hardware version word (register 18;
// 0 and hardwareRead false when the probe does not answer).
struct HFeProbeLinkVersion {
  int32_t linkType = 0;
  int32_t state = 0;
  int32_t channels = 0;
  uint32_t hardware = 0;
  bool hardwareRead = false;
};

class HFeParamFacade {
 public:
  static void BeginParaChange();
  static void EndParaChange();
  static void BeginDeferredUpdates();
  static void EndDeferredUpdates();
  // The Zivudid and colour views back to their start values (gate 1.0 cm
  // by 0.5 cm, lowest scale, the colour box's reset points and lines),
  // the scan stopped and the updates waiting dropped; the first word of
  // the caller's record (when there is one) says it was done.
  static void ResetParams(uint16_t* done = nullptr);

  // Made with the imaging root: the calculator exists and the front end is
  // held (one bracket level of its own) until the start-up probe is live.
  static void InitParamBlock();
  // Freezing opens a bracket level (scanning stops) and puts the receive
  // chip to sleep; a thaw wakes and sets it up again, and the caller's
  // closes restart the front end.
  static void SetFrozen(bool frozen);
  static bool IsFrozen() { return s_frozen; }
  // The volume sweep the front end scans for (0 none, 1 4D, 2 a still
  // volume, 3 a hand's sweep), set while a volume capture runs and 0 again
  // when it is left: the probe's data of the sweep's own mode folder is in
  // force meanwhile (a kind outside them scans with the normal data).
  static void SetVolumeScanKind(int32_t kind);
  static int32_t GetVolumeScanKind() { return s_volumeScanKind; }
  // Answers the slot's own value; the probes here have none (0).
  static int32_t SetProbeSlot(int32_t slot);
  static int32_t GetProbeSlot() { return s_slot; }
  // The probe's block set is selected in the probe data store and its tables
  // computed; the registers go out when the bracket closes. False when the
  // store has no data for the probe.
  static bool SetProbeAndExam(int32_t probeId, int32_t examCode);
  // A probe change alone keeps the exam.
  static bool SetProbe(int32_t probeId);
  static int32_t GetExamMode() { return s_exam; }
  // The connected probe's record (16 bytes): its first word the id of the
  // probe the front end is set up for, the rest 0.
  static void QueryConnectedProbe(int32_t record[4]);
  // Setters: the value goes into the front-end record; those the
  // calculator computes from rerun what depends on them (queued while a
  // batch is open).
  static void SetScanMode(int32_t code);
  static void SetDepth(int32_t level);
  // The probe code of the front-end record; once the probe's folder is
  // valid, the probe registers are set up again for it.
  static void SetProbeCode(int32_t code);
  // Two B timing values kept in the record; the B line period and the
  // points of a line are worked out again.
  static void SetBTimingLimits(int32_t first, int32_t second);
  // The exam's probe folder (the exam manager's pattern for the exam and
  // the probe) selected when it is another, and the probe registers set up
  // from it; they reach the probe when the change closes.
  static void SetExamMode(int32_t number);
  static void SetAcousticPower(int32_t level);
  // A contrast agent's destruction at its power (10 to 80 percent), and its
  // end, which gives the acoustic power's transmit voltage back.
  static void BeginContrastDestruction(int32_t power);
  static void EndContrastDestruction();
  // Gain indexes 0..53 and the eight depth-gain sliders 1..100.
  static void SetBGain(int32_t index);
  static void SetMGain(int32_t index);
  static void SetContrastGain(int32_t index);
  // The contrast picture's dynamic range (dB), enhancement (0..4) and noise
  // resistance (0..3): B's tables take them while contrast scans.
  static void SetContrastDynamicRange(int32_t db);
  static void SetContrastEnhanceLevel(int32_t level);
  static void SetContrastNoiseResist(int32_t level);
  // The M dynamic range in dB (30..120), the M line correlation level
  // (0..4) and the PW resolution level (0..3, the spectrum's window).
  static void SetMDynamic(int32_t db);
  static void SetMLineCorr(int32_t level);
  static void SetPwResolution(int32_t level);
  // CW's resolution level (0..3) on the same fixed table of window lengths.
  static void SetCwResolution(int32_t level);
  static void SetDtgcLevels(const int32_t levels[8]);
  // The tissue setting 0..3 is the sound-speed level itself.
  static void SetTSI(int32_t index);
  // B frequency level (0..2 fundamental, 3..5 harmonic; another level is
  // refused, the front end keeps the one it has), the B compounding
  // switch, the B dynamic range in dB and the B steering value (-1..1).
  static void SetBFreq(int32_t level);
  static void SetBCompound(int32_t on);
  static void SetBDynamicRange(int32_t db);
  static void SetBSteer(int32_t value);
  // The probe's B steering angle of a steering value (-1..1), in whole
  // degrees rounded half away from zero; 0 for a value the table lacks.
  static int32_t GetBSteerAngle(int32_t value, int32_t probeId = 0);
  // The same for a colour steering code (-2, 0, 2) on the colour row.
  static int32_t GetCSteerAngle(int32_t code, int32_t probeId = 0);
  // The colour or spectrum row's entry (0 left, 1 straight, 2 right) of a
  // code. The codes -1 and 1, which the box and the spectrum take while they
  // steer with B's three positions, steer to their own side like -2 and 2.
  static constexpr int32_t SteerCodeLevel(int32_t code) { return (code + 2 + (code > 0 ? 1 : 0)) / 2; }
  // The same for a PW steering code on the spectrum's row.
  static int32_t GetPwSteerAngle(int32_t code, int32_t probeId = 0);
  // The distance between two B lines at the probe face (mm), which the
  // colour box's lines share; 0 before the front end has set the lines.
  static float GetBLineSpacing();
  // What a saved cine's acquisition record keeps of the front end: the
  // absolute B receive lines, the points a B line uploads, the colour
  // samples of a line, the virtual apex's offset (display points) and base,
  // the millimetres a display point stands for and the colour line density.
  static void GetBRecvLineRange(int32_t& first, int32_t& last);
  static int32_t GetBPointsPerLine();
  static int32_t GetCSampPointNum();
  static float GetApexOffset();
  static float GetApexBase();
  static float GetDisplayScale();
  static int32_t GetCLineDensity();
  // How far the convex face's arc reaches below its middle (mm; 0 on other
  // probes).
  static float GetBArcDepth();
  // The Zivudid PRF in kHz, rounded up.
  static int32_t GetDPrfKHz();
  // The display rows (0..479) of two depths below the picture's top (mm).
  static void MmToDisplayPoints(float top, float bottom, int32_t& first, int32_t& last);
  // The transmit frequency in Hz of colour and Zivudid frequency entry
  // index (the probe's list from its colour entries on); the other two
  // arguments are not used.
  static float GetZivudidFreqHz(int32_t index, int32_t = 0, int32_t = 0);
  // The probe's colour threshold of a gain level for the current colour
  // frequency and blood-flow state; the first argument is not used.
  static float GetCThreshold(int32_t, int32_t level);
  // The colour PRF in Hz, rounded up.
  static int32_t GetCPrfHz();
  // The expanded (trapezoid) view of a linear or convex probe (1 on), and
  // whether the probe allows no other view.
  static void SetExpandMode(int32_t on);
  static bool IsTrapeziaForced();
  // The B focal zones as a mask (bit i = focus position i): the transmit
  // focus goes to the middle of the zones set. The probe's 16 positions
  // (cm, shallowest first) at the current B frequency; zeros without one.
  static void SetBFocus(int32_t mask);
  static void GetBFocusTable(float depths[16]);
  // The tissue-equalisation switch and its two levels.
  static void SetTeqOn(bool on);
  // The equalisation's adjustment and brightness, kept for the front end.
  static void SetBTeqAjust(int32_t level);
  static void SetBTeqBrightness(int32_t level);
  static void SetTeqLevel1(int32_t level);
  static void SetTeqLevel2(int32_t level);
  // The unit's wider dynamic range (its option is read above the front end).
  static void SetDynamicMore(bool on) { s_dynamicMore = on; }
  static void SetBLineDensity(int32_t density);
  static void SetPwFilter(int32_t level);
  // The PW wall-filter level in force and the probe's gain of a level
  // (cut-off over PRF; the level in force when none is named): 0 for a
  // level outside the seven or a value that is no fraction of the PRF
  // below one half.
  static int32_t GetWallFilterLevel();
  static float GetWallFilterGain(int32_t level = -1);
  // The PW one-key optimisation: the time-line thread measures a second of
  // the live spectrum and reports a proposal.
  static void ApplyPwTeq();
  // The PW scale level whose PRF is ratio times the current one, or the
  // nearest above it; false when there is none.
  static bool ScalePwPrfBy(float ratio);
  // Starts the one-key PW scale and base-line optimisation (false: none
  // in this mode).
  static bool StartAutoZivudid();
  // The PRF in Hz the current PW scale level gives (0 without a front end).
  static float GetPwScaleVelocity();
  // The PW velocity scale level (0..29).
  static void SetPwScale(int32_t level);
  // The colour velocity scale level (0..29) and the blood-flow state (0..2)
  // whose thresholds the colour gain reads.
  static void SetCScale(int32_t level);
  static void SetCBloodStatus(int32_t state);
  // The colour gain level (0..49): the thresholds the board keeps flow by.
  static void SetCGain(int32_t level);
  // The pulse rate colour lines are fired at (the scale level's, shared
  // with PW where they wait for its periods) and the colour transmit
  // frequency; 0 before the front end computed them.
  static float GetColourPrfHz();
  static float GetColourTxFreqHz();
  static int32_t GetPwScaleLevel();
  // The CW scale step (0..29) and the CW PRF it gives, in Hz rounded up.
  static void SetCwScale(int32_t index);
  static int32_t GetCwPrf();
  // The transmit frequency in Hz of a Zivudid frequency index at the
  // current Zivudid focus: kind 4 PW (the probe's two PW rows), 5 CW (its
  // CW row); 0 for another kind or index.
  static float GetZivudidTxFreqHz(int32_t kind, int32_t index);
  // The CW transmit frequency at the current Zivudid focus, in MHz with
  // its flag (1: the probe has one), and in Hz.
  static void GetCwFreq(float& mhz, int32_t& flag);
  static float GetCwFreqHz();
  // The wall-filter ratio (cut-off over PRF) of a filter level: kind 4 the
  // probe's PW filters, kind 5 the CW filters (the front end's own, as the
  // probe keeps none); 0 for another kind, a level outside the seven or a
  // value that is no fraction of the PRF below one half.
  static float GetZivudidWallFilterRatio(int32_t kind, int32_t level);
  static constexpr int32_t kCwWallFilters = 7;
  static void SetCwWallFilter(int32_t level);
  // The PW transmit frequency entry (0..3) and the M lines sent together
  // per display column (the sweep speed's factor 4, 8 or 16).
  static void SetPwFrequency(int32_t index);
  static void SetMSpeed(int32_t factor);
  // The cursor of the one-dimensional modes. Each goes to the probe at
  // once (or when a change that is open closes): the PW gate's centre
  // depth and length (cm); the PW steering code (-2, 0, 2); the Zivudid
  // focus index (0..15); the M and the Zivudid line, as lines of the B
  // picture; high PRF on or off and the gates it samples (cm, six at most).
  static void SetPwGatePosition(float cm);
  static void SetPwGateSize(float cm);
  // The CW gate (focus) depth, cm; the probe takes it while CW scans.
  static void SetCwGatePos(float cm);
  static void SetPwSteer(int32_t code);
  static void SetPwFocus(int32_t index);
  static void SetMLine(float line);
  // The scan modes whose cursor line is the M line (the others aim the
  // Zivudid line).
  static bool IsMLineMode(int32_t scanMode);
  static void SetDLine(float line);
  static void SetHprf(bool on);
  static void SetHprfGates(int32_t count, const float* gates);
  // The high-PRF gates the front end samples (cm, six at most) and their
  // count; the scale follows the gate again, and a gate moved since
  // previousCm is set up at its new depth.
  static void GetHprfGates(float previousCm, int32_t& count, float gates[6]);
  // The probe's 16 Zivudid focus depths (cm) for the current PW frequency;
  // zeros without a probe.
  static void FillZivudidFocusTable(float depths[16]);
  // The focus the front end gives a gate at that depth (cm), by the rule it
  // applies itself whenever the gate moves; the focus in force; and a focus
  // asked for, which changes the probe only when it is not already in force.
  static int32_t ZivudidFocusForDepth(float cm);
  // The gate the front end focuses for (cm): CW's while it scans CW, else
  // the PW gate's centre.
  static float GetZivudidGate();
  static int32_t GetZivudidFocus();
  static void SetZivudidFocus(int32_t index);
  static void SetCPowerMode(int32_t value);
  // The current probe's two PW transmit frequencies (MHz) with their valid
  // flags; entries 2 and 3 are 0 and invalid.
  static void GetPwFrequencyTable(float mhz[4], uint8_t valid[4]);
  // The same for the colour frequencies (the probe's two colour entries).
  static void GetCFreqList(float mhz[4], uint8_t valid[4]);
  static void SetBPointRange(int32_t first, int32_t last);
  static void SetTHIHighFrameRate(bool on);
  // The pulser held and let go again (the engineering console's keys): let
  // go only while the selected probe is the active socket's.
  static void DisableEmitVolt();
  static void EnableEmitVolt();
  // The ECG channel beside the echo channels.
  static void SetAuxChannel(bool on);
  // ECG scanning on or off: the front end's ECG channel follows it.
  static void SetECGScan(bool on) { SetAuxChannel(on); }
  // The ECG module's trace gain: an ECG level of 0 to 30 reaches the module
  // as its window value, 4.2333 steps a level (0 to 127).
  static void SetEcgParam(double value);
  static void SetECGLevel(int32_t level) { SetEcgParam(level); }
  // The trigger settings the probe acquires by: mode 2 two triggers a beat,
  // modes 1, 3 and 4 one at delay A while the trigger is on, else none.
  static void SetECGTrigMode(int32_t mode, bool on, int32_t delayAMs, int32_t delayBMs);
  // The trigger marker: the probe marks the points of the trigger mode
  // chosen on the lead, so that the trace shows them while the probe does
  // not scan by them (a single trigger switched off).
  static void SetECGTrigMarker(bool on);
  // The trigger's constant, carried in the probe's ECG register.
  static void SetECGTrigConstant(int32_t constant);
  // The highest frame rate the scan may run at (none at or below 0.01 fps);
  // the scan set-up is rewritten with it at the end of the change.
  static void SetMaxFrameRate(float fps);
  // The rate a capture takes its frames at, frames a second (none at or
  // below 0.01: the probe's own): the scan runs no faster.
  static void SetAcquisitionRate(float fps) { SetMaxFrameRate(fps); }
  // Bit 5 of control word 13; a change reaches the probe at once.
  static void SetControlBit(bool on);
  // The pulse inversion switch; B persistence, enhancement and smoothing
  // (menu value); tissue Doppler (1 on); the colour frequency entry, line
  // density, focus position (0..1 of the box), ensemble level, velocity
  // threshold, persistence, smoothing and steering (-2, 0, 2); the colour
  // M type (as SetCPowerMode), scale and user pulse period.
  static void SetThiPn(int32_t value);
  static void SetBFrameCorre(int32_t level);
  static void SetBEnhanceLevel(int32_t level);
  static void SetBSmoothLevel(int32_t value);
  static void SetTdiMode(int32_t value);
  static void SetCFreq(int32_t value);
  static void SetCDensity(int32_t density);
  static void SetCFocusPositionRate(float rate);
  // The colour focus entry (the colour focus parameter picks the one
  // nearest the colour box's depth) and the probe's colour focus depths
  // (mm) of the current colour frequency.
  static void SetCFocus(int32_t index);
  static void GetCFocusTable(float depthsMm[16]);
  static void SetCLogLevel(int32_t level);
  // The display spacing of the colour box's points (mm per point).
  static float GetPointSpacing();
  // Values the front end takes no action on: the parameters still publish.
  static void SetCMbp(int32_t) {}
  static void SetBFrameInterp(int32_t) {}
  static void SetCFrameInterp(int32_t) {}
  static void SetCPriorityEncode(int32_t) {}
  static void SetPacketSize(int32_t level);
  static void SetVThLevel(int32_t level);
  static int32_t GetVThLevel();
  // The colour wall filter's level: the threshold the front end keeps
  // slow flow back by (the same value as SetVThLevel's).
  static void SetCWallFilter(int32_t level) { SetVThLevel(level); }
  static void SetCFrameCorre(int32_t level);
  static void SetCSmoothLevel(int32_t level);
  static void SetCSteer(int32_t value);
  static void SetCMPowerMode(int32_t type);
  static void SetCMScale(int32_t level);
  static void SetCMUserPrt(int32_t value);
  // The colour box's first and last display points.
  static void SetCDispPointRange(int32_t first, int32_t last);
  // The colour box's first and last display lines, and the absolute colour
  // receive lines they give.
  static void SetCDispLineRange(int32_t first, int32_t last);
  static void GetCRecvLineRange(int32_t& first, int32_t& last);
  static float GetCLineDistance();
  // The probe link's status (its link type) and the state the probe pages
  // show of it: 0 none for 1, 2 for a mass-storage probe (3), 3 for a USB
  // probe (4), 1 for anything else.
  static int32_t GetLinkStatus();
  static int32_t GetLinkState();
  // A board's version by the board's name, compared without case:
  // "CwBoard" the low byte of the CW board's version register, kNoBoard
  // when no CW board answers there (the register reads all ones); while
  // the board device is closed its register image's word stands in for the
  // register (0 unless set); "ProbeBoard" and "EmitBoard" 0, as neither
  // board here answers a version of its own; any other name 0.
  static constexpr int32_t kNoBoard = 255;
  static constexpr uint32_t kCwBoardVersionRegister = 0x02400294;
  static int32_t GetBoardVersion(const char* name);
  // No probe here sweeps its plane by a motor the front end drives.
  static bool IsVolumeProbe() { return false; }
  // The PW scale under its other name.
  static void SetDScale(int32_t level) { SetPwScale(level); }
  // The gain table's 54 values (k x 100 / 53); answers 100, the top.
  static int32_t GainList(int32_t list[54]);
  // The element count and pitch (mm) of the current probe: 128 and 0.39
  // when the store has none.
  static void GetElementGeometry(int32_t& count, float& pitchMm);
  // A probe's element count as its data give it (0 = the current probe;
  // 0 for a probe the store does not know).
  static int32_t GetElementCount(int32_t probeId = 0);
  // The B lines (first, last) under a stretch of a curved face from left
  // to right, measured from the face's middle in the measure whose whole
  // face is its elements times the pitch over the radius; the stretch is
  // held to one face. 0, 0 on a face without a radius or before the front
  // end has set its lines.
  static void MmToLine(float left, float right, int32_t& first, int32_t& last);
  // The sample of a B line that picture row 0..479 shows.
  static int32_t RowToSample(int32_t row);
  // What the front end has no use for yet.
  static void SetVolumeProbeAngle(int32_t) {}
  // A transesophageal probe (by its probe id; 0 = the current probe) and the
  // angle its multiplane head reports, 0 to 180 degrees (0 for any other).
  static bool IsTeeProbe(int32_t probeId);
  static int32_t GetTeeProbeAngle(int32_t probeId = 0);
  // The probe's 4-bit type (0 = the current probe): 0 linear, 1 convex,
  // 2 phased array, the one type that can do CW.
  static int32_t GetProbeType(int32_t probeId = 0);
  // As GetProbeType, but -1 for a probe without data.
  static int32_t GetKnownProbeType(int32_t probeId);
  // The given probe id, or the current probe's for 0.
  static int32_t GetProbeId(int32_t probeId = 0);
  // A probe's label as the screen and a stored image name it: the name in
  // its data, at most ten characters ("" for a probe the store does not
  // know).
  static constexpr size_t kProbeLabelChars = 10;
  static std::string GetProbeLabel(int32_t probeId = 0);
  // The current probe's basic record; false without a probe.
  static bool GetProbeInfo(HFeProbeInfo& info);
  // A probe's picture (0 = the current one); false when it has none.
  static bool GetProbeImage(int32_t probeId, HPodPicture& picture);
  // count entries from first of a probe's steering angle row (radians;
  // 0 = the current probe): kind 0 B, 1 colour, 2 PW. Answers the entries
  // read; another kind reads none, and nothing past the row's three is
  // read or written.
  static constexpr int32_t kSteerEntries = 3;
  static int32_t GetKindTable(int32_t probeId, int32_t kind, int32_t first, int32_t count, float* out);
  // The probe link's own record.
  static void GetProbeLinkVersion(HFeProbeLinkVersion& out);
  // count words into the front end's register block from its word first
  // on (what lies past the block's end is left out); the block goes to the
  // probe when the change closes. Answers the words written.
  static int32_t SetImageRegion(int32_t block, int32_t count, int32_t first, const uint32_t* values);

  // Depth level k of a probe (0 = the current one) is (k + 2) depth units
  // deep; the table has one entry per level.
  static constexpr int32_t kDepthLevels = 30;
  static void GetDepthTable(float table[kDepthLevels], int32_t probeId = 0);
  static void GetDepthLevelRange(int32_t& minimum, int32_t& maximum, int32_t probeId = 0);
  static void GetBLineDensityRange(int32_t& minimum, int32_t& maximum) {
    minimum = 0;
    maximum = 3;
  }
  // The scan zoom. The depth a display point of a level stands for (mm,
  // 480 points over the level's depth); the B line step the zoom box moves
  // by, in fiftieths of a sixteenth of a line (one line a step); box lines
  // (last << 16 | first, sixteenths) of one line density in another (the
  // line count does not follow the density here: unchanged); the lines the
  // current density gives.
  static float GetDepthScale(int32_t level);
  static int32_t GetBLineStep() { return 16 * 50; }
  static uint32_t ConvertLines(uint32_t lines, int32_t fromDensity, int32_t toDensity);
  static int32_t GetBLineCount();
  // The probe's B line range (last << 16 | first, whole lines) for each
  // scan range and line density, at scan range x 4 + density; scan range 3
  // is the widest.
  static constexpr int32_t kLineRanges = 16;
  static void GetBLineRangeTable(uint32_t table[kLineRanges]);
  // The B lines shown, whole lines.
  static void SetBLineRange(int32_t first, int32_t last);
  // While on, the front end scans the box alone and the picture shows it
  // filled out: the depth at its first point (tenths of the depth unit),
  // the zoomed depth scale (mm per point), its point count, and the box's
  // lines and points as the zoom keeps them. The change goes out as any
  // other, in a change bracket of its own.
  using ZoomView = HFeZoomView;
  static void SetZoomView(float startDepth, float scale, int32_t points, uint32_t lines, uint32_t boxPoints);
  static void EndZoomView();
  static const ZoomView& GetZoomView() { return s_zoomView; }
  // The displayed point range of the B lines and the inverted high-frame-
  // rate flag, as last set.
  static int32_t GetBPointFirst() { return s_bPointFirst; }
  static int32_t GetBPointLast() { return s_bPointLast; }
  static int32_t GetBLineFirst() { return s_bLineFirst; }
  static int32_t GetBLineLast() { return s_bLineLast; }
  static bool GetTHIHighFrameRateOff() { return s_thiHighFrameRateOff; }

  // While the wireless probe applies values it received, changes are not
  // echoed back to it.
  static void SetProbeSync(bool on) { s_probeSync = on; }
  static bool IsProbeSync() { return s_probeSync; }
  // The current probe's transmit frequencies in MHz: three fundamental, then
  // three harmonic. The probe's data sets them when it is loaded.
  static constexpr int32_t kFrequencies = 6;
  static float GetFrequency(int32_t index) {
    return index >= 0 && index < kFrequencies ? s_frequencies[index] : 0.0f;
  }
  static void SetFrequency(int32_t index, float mhz) {
    if (index >= 0 && index < kFrequencies) s_frequencies[index] = mhz;
  }
  // A probe's six B transmit frequencies (MHz; probe 0 = the current one)
  // and whether it has each (1: an entry with a frequency); zeros for a
  // probe the store does not know.
  static void GetBFrqTable(float table[kFrequencies], uint8_t flags[kFrequencies], int32_t probeId = 0);
  // The probe's name for its B frequency of that index (probe 0: the
  // current one; "" without a probe); valid until the next frequency text
  // is asked.
  static const char* BFreqText(int32_t index, int32_t probeId = 0);
  // "%0.1fMHz" of the Zivudid frequency entry index (the PW and CW rows).
  static const char* ZivudidFreqText(int32_t index);
  // The colour transmit frequency's text, "%0.1fMHz", of a colour frequency
  // value (the tissue Doppler entries, 2 and up, name the same two).
  static const char* CFreqText(int32_t index);

  // The codes a wireless probe knows these changes by.
  static constexpr int32_t kEchoCDispLines = 35;
  static constexpr int32_t kEchoCDispPoints = 36;
  static constexpr int32_t kEchoMLine = 52;
  static constexpr int32_t kEchoPwGatePos = 71;
  static constexpr int32_t kEchoDLine = 72;

 private:
  static void EchoToProbe(int32_t code, uint32_t value);
  static void WriteZoomWindow();
  static inline bool s_probeSync = false;
  static inline bool s_frozen = false;
  static inline bool s_destructing = false;
  static inline int32_t s_slot = 0;
  static inline int32_t s_volumeScanKind = 0;
  static inline int32_t s_exam = 0;
  static inline float s_frequencies[kFrequencies] = {};
  static inline int32_t s_bPointFirst = 0;
  static inline int32_t s_bPointLast = 479;
  static inline int32_t s_bLineFirst = 0;
  static inline int32_t s_bLineLast = 0;
  static inline bool s_thiHighFrameRateOff = true;
  static inline bool s_dynamicMore = false;
  static inline ZoomView s_zoomView;
};
