#pragma once
// The front-end parameter calculator: turns the imaging parameters and the
// probe's parameter blocks into the front end's register tables. It owns no
// tables; results go into the register image and reach the probe through
// the control registers. One instance per process, used on the application
// thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "zivudid/application/UltraSys/FeCalc/HFeUpdateList.h"

class HFeRawCapture;
class HFeTeqProcessor;
class HScanMonitor;
struct FeParaInfo;
class HScanSequence;
struct HScanSeqInput;
struct HBTimingInput;

class HFeParamCalc {
 public:
  using UpdateFn = void (HFeParamCalc::*)();
  using UpdateList = HFeUpdateList<HFeParamCalc>;

  // Creates the calculator on first use.
  static HFeParamCalc* GetInstance();
  // The calculator when one was made, else null (nothing is made).
  static HFeParamCalc* Existing();
  static void DeleteInstance();
  // Called after each new register image has gone to the probe, so the
  // back end follows a new mode, probe or depth; empty clears it.
  static void SetAfterDownload(std::function<void()> hook);
  // What tells the power board that the front end starts (true) or stops
  // transmitting; the program installs it, nothing is told without one.
  static void SetPowerBoardNotice(std::function<void(bool running)> notice);
  // What asks the board's power modes for the one the front end needs: 4
  // while frozen, else the scan mode's (PowerBoardMode); the program
  // installs it, nothing is asked without one.
  static void SetPowerModeRequest(std::function<void(int32_t mode)> request);

  // Parameter batches: computations requested inside run once each when
  // the outermost batch closes. Callers pair them strictly.
  void BeginDeferredUpdates();
  void RunDeferredUpdates();
  static void DeferUpdate(UpdateFn fn, const char* name);

  // The scan-stop bracket: scanning stops at the first begin, the front end
  // is set up again and its tables written when the last one ends. The
  // level starts at 1, so the end of the first probe set-up needs no begin.
  void BeginParaChange();
  void EndParaChange();
  // Whole register images sent to the front end so far.
  uint64_t GetDownloadCount() const { return m_downloads; }

  // Appends the parameter-information snapshot of the record to the
  // simulated IO's text; callers clear the text first.
  void WriteParaInfo();

  // The empty computation: what a dropped request becomes.
  void NullUpdate() {}

  // --- register-table computations (B mode, timing, probe geometry) ---
  // Each starts with the same frame: inside a batch it queues itself;
  // while the list runs it leaves the work to a later entry of its own.
  void UpdateRealChannel();
  void UpdateBSSR();
  void UpdateMSSR();
  void UpdateBCutbits();
  void UpdateMCutbits();
  void UpdateMCutPoint();
  void UpdateSumCutOff();
  void UpdateSampPointGap();
  void UpdateBPrf();
  // The frame rate of the sequence just built: the record takes it and the
  // persistence weights, which are reckoned in frames, follow it; the
  // screen and the image parameters are told it.
  void SyncFrameRate();
  void OnFrameRateChanged();
  void UpdateBFrameCorre();
  void UpdateBImgEnhance();
  void UpdateBGSup();
  void UpdateBApoStep();
  // The receive apodisation curves of the probe's library: B in the first
  // half of the table, colour and Zivudid in the second.
  void UpdateBPresetApo();
  void UpdateCPresetApo();
  // The colour or, in the Zivudid modes, the Zivudid apodisation steps,
  // beside B's in the step table.
  void UpdateCApoStep();
  void UpdateIQCompPara();
  void UpdateTxSinCosApod();
  // --- colour, Zivudid and M computations ---
  void UpdateCSSR();
  // What image processing is told of a colour line's points: 512 for
  // lines of 257 to 511 points, else 256.
  void UpdateCPointMode();
  void UpdateCSampPointGap();
  // The colour sample gap: a linear probe's blind area in colour samples.
  void UpdateCSampGap();
  // The probe's null lines before a Zivudid line, to the register image.
  void UpdateNullScanbeforeD();
  // The colour line's samples to the colour M trace (only while colour M
  // scans).
  void UpdateCmDotPerLine();
  void UpdateCCutbits();
  void UpdateCScanCtrl();
  // The colour receive beams per transmit (one here), and what follows
  // them: the line sets, the colour sample gap, SSR and down-sampling.
  void UpdateCBeamNum();
  // The colour lines fired together, one set per colour beam.
  void UpdateCLineSetNum();
  // The distance between colour lines the colour box and the cine record
  // are drawn with.
  void UpdateCTxLineDis();
  // The probe's colour enhancement record for the colour type, frequency,
  // steering and smoothing, to image processing.
  void UpdateCImgEnhance();
  void UpdateDSSR();
  void UpdatePwCutbits();
  void UpdateMPrf();
  void UpdateBMPrf();
  void UpdateCPowerLogCurveTable();
  void UpdateCFrameCorreCoef();
  void UpdateMLogCoef();
  void UpdateCDownSampleCoef();
  void UpdateDDownSampleCoef();
  void UpdateCDTxWave();
  void UpdateDPrf();
  void UpdatePWScaleLimit();
  void UpdatePWGate();
  void UpdatePwTxFreq();
  void UpdatePwEmitAngle();
  void UpdatePwGateSize();
  void UpdateBAtgc();
  void UpdateCAtgc();
  void UpdateCModuleThreInitTable();
  // The probe's scan range words 0, 2 and 8 as control words 5, 7 and 8.
  void WriteScanRangeWords();
  // The colour priority bits packed again from the probe's priority table
  // at its current selection (a tuned priority block), for the next
  // download.
  void ReapplyPrioritySetting();
  // The colour wall's matrix multiply: the coefficients of the flow state's
  // and ensemble's matrix, and the matrix's index in the control block.
  void UpdateCMatrixMultiplyCoef();
  void UpdateMatCInd();
  // The colour keyhole bytes and the threshold of the type, flow state and
  // velocity threshold level, in the control block.
  void UpdateCKeyholeThre();
  // The probe's three colour noise thresholds, in the control block.
  void UpdateCNDRThreData();
  void UpdateZivudidATGC();
  void UpdatePwWallFilter();
  void UpdateMSubFrameLinCnt();
  void UpdateBRecvLine();
  void UpdateBWeightSumCutNum();
  void UpdateBDspWeightSumCoef();
  void UpdateMPostDTGC();
  // Colour PRF of the scale level, its limit and the colour line numbering.
  void UpdateBLineSpacing();
  void UpdateVirtualApex();
  void UpdateBEmitDeltaFocus();
  void UpdateBEmitFocusDepth();
  void UpdateBEmitAper();
  void UpdateBDownSampleCoef();
  // Receive beams per transmit and what the beam count shapes; the B
  // down-sampling counts; the B spatial compounding set-up.
  void UpdateBeamIdx();
  void UpdateBDownSampleNum();
  void UpdateBDownSampleAccCoef();
  void UpdateBSpaceComp();
  // Scan mode 3 and what the frame pre-processing compounds with: three
  // sub-frames at the probe's steering angles (authored ramps of 16 lines
  // at the edges of the steered ones).
  static constexpr int32_t kCompoundScanMode = 3;
  static constexpr int32_t kCompoundAngles = 3;
  static constexpr uint8_t kCompoundRampLines = 16;
  void UpdateBCompounding(bool on);
  void UpdateBTxLineInt();
  void UpdateInterPCoef();
  // The beam index and the probe's parallel receive into the register image.
  void ApplyBeamConfig(int32_t index);
  // Transmit pulses of the four B focal zones (codes, step words, transmit
  // length) and their half lengths; the element positions; the colour
  // transmit focus; the M gain; the B gray map of the dynamic range.
  void UpdateBTxWave();
  // The B, then the colour and Zivudid transmit waveforms.
  void UpdateTxWave();
  // The probe's sound speed at the current level into the register image
  // (a level without one keeps the image's: every time it converts would
  // divide by it).
  void UpdateSoundSpeed();
  void UpdateBHalfPulse();
  // The colour and Zivudid pulses' half lengths and apertures (Zivudid's
  // half pulse only in the PW modes).
  void UpdateCTxHalfPulse();
  void UpdateDHalfPulse();
  void UpdateCEmitAper();
  void UpdateDEmitAper();
  void UpdateProbeElemCorr();
  // The pulser's high-voltage switch table (0x12000, with the next whole
  // download): the probe's second table when the wireless probe answers
  // its table question with yes, else its first.
  void SelectTable12000();
  void UpdateCEmitFocusDepth();
  void UpdateMGain();
  void UpdateBCurveMapTable();
  // The equalisation levels to the image side's processor and its apply
  // step, while equalisation is on.
  void UpdateBTeqProcess();
  void UpdateCPrf();
  void UpdateCTxLineNum();
  void UpdateCPrfSetup();
  // Computations whose values the board this front end drives has no
  // register for: they keep the common frame (queued in a batch, named in
  // the update list), so that whoever runs them by name runs them as the
  // others, and change nothing.
  void UpdateBBeamRecDelta();
  void UpdateBCutPoint();
  void UpdateBMatrixMultiplyCtrl();
  void UpdateBMatrixMultiplyXLSa();
  void UpdateBTxLStartTime();
  void UpdateEmitTestCTRL();
  void UpdateCBPowerModuleTable();
  void UpdateCBRatioShift();
  void UpdateCBeamRecDelta();
  void UpdateCDownNoiseThre();
  void UpdateCMatrixMultiplyCtrl();
  void UpdateCMatrixMultiplyXLSa();
  void UpdateCNDRAveCtrl();
  void UpdateDTxLineDis();
  void UpdatePwCutPoint();
  void UpdateCwCutPoint();
  void UpdateMApoCenter();
  void UpdateMMatrixMultiplyCtrl();
  // The fastest colour line rate (kHz) the depth and line overhead allow;
  // 0 without a sound speed.
  float CalcCPrfLimit();
  // The colour PRF a frame of the probe's colour lines asks for: each line
  // fired its packet and the probe's extra firings, the lines in groups of
  // its beam count (0 without a beam count).
  float CalcCFrameValue() const;
  // Raises the colour scale from its level until a frame of colour lines
  // fits the level's PRF (taken at 1540 m/s), at most to the top level;
  // returns that PRF (kHz).
  float FindCScaleForFrameRate();
  // The receive line range the probe's line count allows; the record and
  // the scan set-up keep it at once, also inside a batch.
  void UpdateBRecvLineRange();
  // The PW gate's near and far edge (gate position, the given size in cm)
  // as receive samples; false without a Zivudid sample divisor.
  bool CalcGateSamples(float size, int32_t& start, int32_t& end) const;
  // The wall filter's 18 coefficients (two groups of nine, 64-bit) as the
  // three sections of the image side's fixed-point words.
  static void WallFilterWords(const uint8_t* coefs, int32_t words[18]);
  // The same coefficients as they are: a0..a8 and b0..b8.
  static void WallFilterCoefs(const uint8_t* coefs, double a[9], double b[9]);
  // One bit a byte, 32 bytes a word, the first byte in bit 0.
  static void PackColourPriorityBits(const uint8_t bytes[32768], uint32_t words[1024]);
  // Lines the probe's density gives across the whole aperture.
  int32_t CalcBLineCount() const;
  // M lines in the receive window of one B frame, n B lines between M
  // groups; 0 for n of 0.
  int32_t CalcMSubFrameLines(int32_t n) const;
  // The PW focus of the gate and what follows from it.
  void SetPwFocus(int32_t index);
  // The Zivudid focus a gate at that depth (cm) is sent with: the first of
  // the probe's sixteen depths (mm) not above the gate, the last when none.
  static int32_t ZivudidFocusForGate(const float depthsMm[16], float gateCm);
  // The PW gate's centre depth and its length (cm): the gate's receive
  // samples and time, the focus at its depth and the PRF it leaves. Outside
  // a change bracket only the gate's registers go to the probe at once; a
  // step that changes the PRF or the focus changes the sequence, which then
  // goes out whole.
  void SetPwGatePos(float cm);
  void SetPwGateSize(float cm);
  // The CW focus depth (cm): in CW the Zivudid pulse is focused, and its
  // gate time set, there.
  void SetCwGatePos(float cm);
  // The depth the Zivudid gate's time and focus follow: the CW gate in CW,
  // else the PW gate.
  float GateInForce() const;
  // The M and the Zivudid transmit line from a line of the B picture (in
  // its lines, a fraction between two): the transmit lines are counted from
  // the centre line; the sequence fires them from the next download on.
  void SetMLine(float position);
  void SetDLine(float position);
  // High PRF on or off, and the gates it samples (cm, six at most; the
  // record keeps them whether or not it is on).
  void SetHprf(bool on);
  void SetPwGateTable(int32_t count, const float* values);
  // The high-PRF gates as the record keeps them; the scale follows the
  // gate again, and a gate moved since previousCm is set up anew in the PW
  // modes before the PRF is worked out again.
  void GetHprfGates(float previousCm, int32_t& count, float gates[6]);
  // The centre-relative transmit line of a B picture line.
  int32_t TxLineOfPictureLine(float position) const;
  // The transmit line under a B picture line, both counted from the first.
  int32_t TxLineUnderPictureLine(int32_t line) const;
  // The colour scale level and the colour PRF it gives.
  void SetCScale(int32_t level);
  void SetCFlowStatus(int32_t state);
  // The colour gain level (0..49) and the flow thresholds it gives.
  void SetCGain(int32_t level);
  // The colour type of the menu's colour mode and what follows from it.
  void SetCPowerMode(int32_t value);
  // The colour display points and the colour decimation they need.
  void SetCDispPointRange(int32_t start, int32_t end);
  // The colour box's first and last display lines: the colour lines the
  // probe fires and receives follow them.
  void SetCDispLineRange(int32_t first, int32_t last);
  // The absolute colour receive lines, and the box's lines against the
  // field's centre line.
  void GetCRecvLineRange(int32_t& first, int32_t& last) const { first = m_cRecvFirst, last = m_cRecvLast; }
  void GetCLineOffsets(int32_t& first, int32_t& last) const { first = m_cLineOffset[0], last = m_cLineOffset[1]; }
  // Called directly (no name of their own).
  void UpdateBLinePoints();
  // What a probe switch recomputes, in order.
  void RunProbeComputations();
  // --- scan control and probe switch ---
  // The scan watchdog runs from the start of a scan to its stop.
  void StartScanning();
  // The ECG step of a scan's start: with the front end's ECG channel on,
  // the module's power and its line; for every place that starts the probe.
  void StartEcgInUse();
  // settle: wait for the probe to finish its frame, as a register download
  // after the stop needs; a stop that writes nothing after it (a freeze)
  // does not wait.
  void StopScanning(bool settle = true);
  HScanMonitor& GetScanMonitor() { return *m_scanMonitor; }
  // A volume probe's motor in a volume scan mode (14 static, 15 4D): the
  // plan's variant, mode and preview, then the motor started with the
  // scan; stopped when the scan stops.
  void DriveVolumeMotor();
  // The front end transmits only while the selected probe is the probe of
  // the active socket: resuming another sets nothing and tells nobody.
  void ResumeFrontEnd();
  void HoldFrontEnd();
  // Full recomputations after a probe selection (mode folder 0 normal, 1
  // the second one) and a scan-mode change; SetScanMode answers whether
  // the board takes the mode.
  void SelectProbe(int32_t modeIndex);
  // What a probe change sets up from the probe's data in force: its
  // geometry, the probe-dependent tables and control words.
  void InitProbeRegisters();
  // The probe folder kept in step with the probe and the exam: the exam
  // manager names the pattern of (exam, probe); another probe or pattern,
  // or none looked up yet, selects that pattern's normal data. Setting the
  // exam then sets the probe registers up from it; selecting a probe's
  // exam alone does not.
  void SetExamMode(int32_t mode);
  void SelectProbeExam(int32_t code, int32_t mode);
  // The record's probe code; the probe registers are set up again once the
  // folder is valid.
  void SetProbeCode(int32_t code);
  bool SetScanMode(int32_t mode);
  // The probe's data of another mode folder of its pattern (0 normal; on a
  // volume probe 1 4D, 2 a still volume; 3 a hand's sweep), its tables
  // computed again for the current mode; a folder the probe lacks gives
  // the normal one's data. Nothing when that folder is in force already or
  // no probe is selected.
  void SelectModeFolder(int32_t modeIndex);
  void ResetParams();
  void Freeze();
  void Unfreeze();
  bool IsStartInProgress() const { return m_starting; }
  // Setters: store the record field and run what depends on it.
  void SetDepth(int32_t level);
  void SetBGain(int32_t index);
  void SetMGain(int32_t index);
  // Contrast scans B's lines: its own gain takes the place of B's there.
  void SetContrastGain(int32_t index);
  // The gain index the B depth-gain curve takes in the current scan mode.
  int32_t BCurveGainIndex() const;
  // The contrast picture's dynamic range (dB), enhancement level and noise
  // resistance, taking B's place in B's tables while contrast scans.
  void SetContrastDynamicRange(int32_t db);
  void SetContrastEnhanceLevel(int32_t level);
  void SetContrastNoiseResist(int32_t level);
  // What B's grey curve and enhancement take in the current scan mode.
  int32_t BCurveDrLevel() const;
  int32_t BEnhanceLevel() const;
  // Echo levels the grey curve sends as none, per step of the contrast
  // noise resistance.
  static constexpr int32_t kNoiseRejectLevels = 16;
  // The eight depth-gain slider positions, 1..100.
  void SetDtgcLevels(const int32_t levels[8]);
  void SetApowerLevel(int32_t level);
  // The expanded (trapezoid) view of a linear probe.
  void SetExpandMode(int32_t on);
  // B spatial compounding; B with colour never compounds.
  void SetStroviOn(int32_t on);
  // B frequency level. B with colour keeps to the fundamental levels unless
  // the probe has a harmonic colour frequency; the harmonic level asked for
  // there comes back when another mode sets a level.
  void SetBFreq(int32_t level);
  // Sound-speed level from its menu value (two steps round of the probe's
  // four); a value that would give no level is refused.
  void SetSoundSpeedLevel(int32_t value);
  void SetBDensity(int32_t density);
  // The two B timing values: the B line period and line points follow.
  void SetBTimingLimits(int32_t first, int32_t second);
  // PW frequency entry (with tissue Doppler 2 and 3 are its own two), PW
  // steering (the menu's value), colour persistence level and M dynamic
  // range in dB.
  void SetPwFreq(int32_t value);
  // M lines sent together per display column (4, 8 or 16; others keep
  // the count): the M line timing follows.
  void SetMSpeed(int32_t factor);
  void SetPwSteer(int32_t value);
  void SetCFrameCorre(int32_t level);
  // B steering outside compounding from the steer control's value (-1..1):
  // its level and the probe's B angle for it.
  void SetBSteer(int32_t value);
  // The B transmit focus, 0..15.
  void SetBFocus(int32_t index);
  // B dynamic range in dB (30 and up in steps of 5).
  void SetBDynamicRange(int32_t db);
  // The two tissue-equalisation levels; the processor is lent by the image
  // side (none: the levels are only kept).
  void SetTeqLevel1(int32_t level);
  void SetTeqLevel2(int32_t level);
  static void SetTeqProcessor(HFeTeqProcessor* processor) { TeqProcessor() = processor; }
  // Equalisation on (the sliders saved, the channel groups calibrated) or
  // off (the panel's sliders read back).
  void SetTeqOn(bool on);
  // The processor's new profile with its overall gain, as the receive
  // weights, written at once.
  void ApplyTeqGain(float gain);
  // The B gain range (low and high dB) of the selected frequency.
  void GetBGainRange(int8_t& low, int8_t& high) const;
  static void SetRawCapture(HFeRawCapture* capture) { RawCapture() = capture; }
  // The wider dynamic range of the gray map (24 steps over the probe's 15
  // curves instead of 18), as the unit's options give it.
  void SetDynamicMore(bool on) { m_dynamicMore = on; }
  void SetMDynamicRange(int32_t db);
  void SetPwWallFilter(int32_t level);
  // CW's filter level (0..6): its cut-off ratio and the three sections of
  // the high pass that take the wall echoes out of the CW spectrum and sound.
  void SetCwWallFilter(int32_t level);
  int32_t GetCwWallFilterLevel() const { return m_cwWallFilterLevel; }
  static float CwWallFilterRatio(int32_t level);
  // A sixth-order Butterworth high pass at ratio × the value rate, as three
  // sections (denominators a, numerators b, three words each); false for a
  // ratio outside (0, 0.5).
  static bool CwWallFilterSections(double ratio, double a[9], double b[9]);
  // The Zivudid scale level (0..29) whose PRF comes nearest to ratio times
  // the current one without falling short of it (the highest the gate
  // depth allows when none reaches it), and its PRF made current. False
  // outside the PW modes or without a PRF to start from.
  bool ScalePwPrfBy(float ratio);
  // The line rates the probe's acoustic references were measured at, in
  // 40-MHz clocks a line as the register image keeps its own: B lines at a
  // depth level and line-time index; Zivudid lines at a gate depth (cm)
  // and scale level; colour lines at a depth level and scale level.
  int32_t CalcBPrf(int32_t depthLevel, int32_t lineTimeIndex) const;
  int32_t CalcDPrfRef(float gateDepthCm, int32_t scaleLevel) const;
  int32_t CalcCPrfRef(int32_t depthLevel, int32_t scaleLevel) const;
  // The two reference line rates of the current mode's groups (B-type and
  // Zivudid-type, which in B with colour is the colour one); other modes
  // keep the last values.
  void CalcRefLineRates();
  int32_t RefLineRateB() const { return m_refLineRateB; }
  int32_t RefLineRateD() const { return m_refLineRateD; }
  // The current line rate of the register image a reference group's is set
  // against (40-MHz clocks a line; 0 when none is known).
  int32_t CurrentLineRateOf(int32_t group) const;
  // The PRF in Hz a PW scale level gives at the current gate: the lower of
  // the gate depth's line rate and the level's velocity limit (0 without a
  // sound speed).
  float CalcPwScaleVelocity(int32_t level) const;
  // The one-key scale and base-line optimisation: its levels' table from
  // the current gate, then a start in the PW-gate modes (tissue velocity
  // when that is on; a run still waiting starts again); false in other
  // modes.
  bool StartAutoZivudid();
  void SetPwScale(int32_t level);
  // The CW scale step (0..29, held there) and its PRF, 800 kHz over the
  // step's clock divider, told to the image and published.
  static constexpr int32_t kCwScaleSteps = 30;
  void SetCwScale(int32_t index);
  // Probe family code of the connected probe by its id.
  static int32_t ProbeFamilyOf(int32_t probeId);
  // Front-end full-scale reference of a probe family and board kind.
  static float FeReferenceOf(int32_t family, int32_t boardKind);
  void UpdateAD9278Control();

  // The transmit voltage (link control registers 14 and 16): the probe's
  // limit for the transmitting mode times the power's factor, 30 to 60 V
  // and never above the limit itself, as the pulser supply's code and the
  // negative level beside it.
  static constexpr int32_t kTxVoltageRegister = 14;
  static constexpr int32_t kTxSwitchRegister = 16;
  // Contrast imaging: B lines with the contrast gain.
  static constexpr int32_t kContrastScanMode = 16;
  struct TxVoltage {
    int32_t volts = 0;
    uint32_t positive = 0;  // the supply's code of the positive rail
    uint32_t word = 0;      // what register 14 takes
  };
  void UpdateEmitVolt();
  // Only while scanning: a stopped front end gets it at its next start.
  void RefreshEmitVoltage();
  // The power board's two rails computed for the mode, probe and power and
  // sent.
  void SendBoardVoltages();
  void SetTxVoltage(double factor);
  // A contrast agent's destruction fires at its own power (percent of what
  // the probe may fire in the mode) until its end gives the acoustic
  // power's supply back.
  void BeginDestruction(int32_t power);
  void EndDestruction() { UpdateEmitVolt(); }
  int32_t TxVoltageLimit() const;
  static TxVoltage TxVoltageOf(int32_t limit, double factor, float reference);
  const TxVoltage& LastTxVoltage() const { return m_txVoltage; }
  // CW's receive path (digital through the Zivudid path, or analogue); a
  // change waits while CW scans. Applying it, on entering and leaving CW,
  // reruns what the path's filters and pulses depend on; the switch itself
  // also works out the CW cut point, which a mode change leaves as it is
  // (it has no register of its own on this front end).
  void SetCwPath(bool digital);
  void ApplyCwSwitch(bool withCutPoint = true);
  // The ECG channel riding along with the echo channels.
  void SetAuxChannel(bool on);
  // The ECG trigger the probe scans by: 0 none, 1 one trigger at delay A, 2
  // two a beat at delays A and B (ms); chosen says a trigger mode is picked
  // at all, so that the marker can show its points while the probe does not
  // scan by them. The probe hears it at once while its ECG channel is on,
  // else with the channel.
  void SetEcgTrigger(int32_t kind, bool chosen, int32_t delayAMs, int32_t delayBMs);
  // In the ECG register beside the trigger (bits 4-5) and its delays (bits
  // 8-15, 16-23, in 10 ms): the marker (bit 2) and the constant (bits 24-31).
  static constexpr uint32_t kEcgMarkerBit = 1u << 2;
  static constexpr int32_t kEcgConstantShift = 24;
  // The probe marks the chosen trigger's points on the lead (they are marked
  // anyway while it scans by them).
  void SetEcgTriggerMarker(bool on);
  // The trigger's constant, carried beside the trigger in the probe's ECG
  // register (0 to 255).
  void SetEcgTriggerConstant(int32_t constant);
  // The ECG register's word for the trigger settings held.
  uint32_t EcgTriggerWord() const;

  // Setters that store their value and rerun what follows it: the pulse
  // inversion switch (control word 12 bit 8), B persistence, enhancement
  // and smoothing (menu value, one above the level), tissue Doppler, the
  // colour frequency entry (two down with tissue Doppler), line density,
  // focus position (0..1 of the box), ensemble level, velocity threshold,
  // smoothing and steering (the menu's -2, 0, 2), the colour-M type, scale
  // and user pulse period.
  void SetThiPn(int32_t value);
  void SetBFrameCorre(int32_t level);
  void SetBEnhanceLevel(int32_t level);
  void SetBSmoothLevel(int32_t value);
  void SetTdiMode(int32_t value);
  // The colour scale's level range from the exam's image preset; true when
  // it changed.
  bool RefreshScaleLimits();
  void SetCFreq(int32_t value);
  void SetCDensity(int32_t density);
  void SetCFocusPositionRate(float rate);
  // The colour transmit focus: entry index (0 to 15) of the probe's colour
  // focus row; the colour pulse, aperture, focus and depth gain follow.
  void SetCFocus(int32_t index);
  // The colour power log curve's level (10 at start), the curve made again.
  void SetCLogLevel(int32_t level);
  int32_t GetCLogLevel() const { return m_cLogLevel; }
  // The M line correlation level; the M lines' smoothing weight is the
  // probe's persistence byte of the level.
  void SetMLineCorre(int32_t level);
  void UpdateMLineCorre();
  void SetPacketSize(int32_t level);
  void SetVThLevel(int32_t level);
  void SetCSmoothLevel(int32_t level);
  void SetCSteer(int32_t value);
  void SetCMPowerMode(int32_t type);
  void SetCMScale(int32_t level);
  void SetCMUserPrt(int32_t value);
  // The colour type of the menu's colour mode: 2 (none) for 0, 0 velocity
  // for 1 and 3, 1 power for 2 and 4; another value is kept.
  static int32_t ColourTypeOfMenu(int32_t value);

  // The scan sequence of the current mode from the record and the probe.
  bool CalcScanSequence();
  // The calculator's colour lines and array geometry as the sequence and
  // the beam timing take them.
  void FillColourSequenceInput(HScanSeqInput& in) const;
  // The B lines between two colour transmit lines' centres: the transmit
  // table holds a line every half of it.
  int32_t ColourLineStep() const;
  void FillBTimingGeometry(HBTimingInput& t) const;
  // Everything the B sub-frame timing takes: the array, depth, sound speed,
  // decimation and the sampling divisors.
  void FillBTimingInput(HBTimingInput& t) const;
  // The beam line tables, delays and timing words of the mode the sequence
  // is built for; the colour transmit lines they fire go into the sequence.
  void CalcBeamTables(HScanSeqInput& in, const HBTimingInput& t);
  const HScanSequence& ScanSequence() const { return *m_sequence; }

  // Values the computations share.
  float SoundSpeedMmPerUs() const;
  float DisplayDepthMm() const;
  // The 16-channel board on a link of at most 16 channels.
  static bool IsSixteenChannelCase();

  FeParaInfo& Info() { return *m_info; }
  const UpdateList& Updates() const { return m_updates; }
  int32_t ScanStopLevel() const { return m_scanStopLevel; }
  const std::string& CurPodDir() const { return m_curPodDir; }
  void SetCurPodDir(const std::string& dir) { m_curPodDir = dir; }

  // Scan-mode families.
  static bool IsBLineMode(int32_t mode);
  static bool IsColourMode(int32_t mode);
  static bool IsColourMMode(int32_t mode);
  // The modes that scan colour lines: the 2-D colour modes and colour M,
  // which draws the same line along its trace.
  static bool ScansColourLines(int32_t mode) { return IsColourMode(mode) || IsColourMMode(mode); }
  static bool IsCwMode(int32_t mode) { return mode == 4; }
  static bool IsMLineMode(int32_t mode);
  static bool IsPwMode(int32_t mode);
  static bool IsPwGateMode(int32_t mode);
  // The board's power mode a scan mode needs (2 CW, 3 the volume scan, 1
  // the others), and the one a frozen front end needs.
  static int32_t PowerBoardMode(int32_t mode);
  static constexpr int32_t kFrozenPowerMode = 4;
  // B frequency levels 0 to 2 are fundamental, 3 to 5 harmonic.
  static bool IsFundamentalLevel(int32_t level) { return level >= 0 && level <= 2; }
  static bool IsHarmonicLevel(int32_t level) { return level >= 3 && level <= 5; }

  HFeParamCalc(const HFeParamCalc&) = delete;
  HFeParamCalc& operator=(const HFeParamCalc&) = delete;

 private:
  static std::function<void()>& AfterDownload();
  static HFeTeqProcessor*& TeqProcessor();
  static HFeRawCapture*& RawCapture();
  static std::function<void(bool)>& PowerBoardNotice();
  // The exam manager's pattern of the probe's data for the exam.
  static int32_t ExamPattern(int32_t exam, int32_t probe);
  static void RequestPowerMode(int32_t mode);
  // The parameter dump written again.
  void RefreshDump();
  void ReadPanelSliders();
  void CalibrateChannelGain();
  HFeParamCalc();
  ~HFeParamCalc();
  // Least forms of the scan control, until it is built in full: stopping
  // stops the probe; the end of a reconfiguration writes the whole
  // register image.
  void ReconfigureAndDownload();
  // What a gate step leaves to send: the PRF it gives, then the control
  // block alone, or the whole sequence when it needs one.
  void SendGateChange(int32_t focusBefore);
  // The safety indices of the new set-up, to the screen.
  void ReportAcousticIndices();
  // The end-of-bracket control fields, at every level.
  void SetEndOfChangeFields();
  bool Deferred(UpdateFn fn, const char* name) { return m_updates.Intercept(fn, name); }
  // B_SSR from the probe for the display depth, and what follows from it.
  void RefreshBSsr();
  // One depth-gain pass: the probe's attenuation curve (256 dB values),
  // its slope and ceiling, the apodisation-step table and the zone dB
  // added to the digital gain (none: null).
  struct AtgcPass {
    const uint8_t* curve;
    float slope, ceiling;
    int32_t stepTable;
    const uint8_t* zones;
    int32_t apodIndex = 1;  // the preset apodisation: 0 B, 1 colour and Zivudid
    int32_t gainWord = 256;  // where its 256 gains start in 0xB000
  };
  // Writes its codes into one byte (0..3) of the 0x8400 words and its
  // gains into the chosen halves of its part of 0xB000.
  void WriteAtgcPass(const AtgcPass& in, int32_t codeByte, uint32_t gainHalves) const;
  // Zone gains join the depth gain outside B with colour on the probe's path.
  bool AtgcZonesOn() const;
  // The digital gain along depth for a gain level (0..100): the gain's dB
  // range and the sliders' dB range of the B frequency, 256 Q10 values.
  void CalcDtgcCurve(int32_t gainLevel, uint32_t out[256]) const;
  // The colour lines' focus offsets (lateral low, axial high), 32 words.
  static constexpr int32_t kColourFocusPairs = 32;
  void ColourFocusOffsets(uint32_t words[kColourFocusPairs]) const;
  // High PRF in force: switched on, in PW alone, tissue velocity off.
  bool HprfInForce() const;
  // The scale levels the PRF reaches, at once (not left to a batch's end),
  // to the scan timing and the PW scale.
  void ReachPwScaleLevels();
  // The gate size in force: the scale level's own in high-PRF PW where the
  // level has one.
  float PwGateSizeInForce() const;
  // The gate's edges to the control word.
  void MapPwGate();
  // The Zivudid line time for a scale level: overhead and round trip (us),
  // the gate's far edge (mm) and the PRFs (kHz) the depth and the scale
  // level ask for. In high PRF the round trip is the one to the gate's far
  // edge less the whole periods of the level's PRF in flight (at most five
  // more pulses); `inFlight` counts them. False without a sound speed.
  struct ZivudidTerms {
    float overhead = 0, gateEnd = 0, lineUs = 0, fDepth = 0, fScale = 0;
    int32_t inFlight = 0;
  };
  // The colour power log curve of the probe, rounded; false when the
  // probe's slope byte is 0.
  static bool CalcPowerLogCurve(double out[256]);
  // The steering angle the array is turned by in the current mode: B in
  // B alone and B with M, colour with colour, Zivudid with PW.
  float SteerAngleOfMode() const;
  // Colour imaging type: power mode in the colour modes, the colour-M type
  // in the colour-M modes (2: no colour).
  int32_t ColourType() const;
  // One half of the preset apodisation table (0 B, 1 colour and Zivudid).
  void UpdatePresetApo(int32_t which);
  // The colour matrix for the colour type and flow state; -1 for no matrix
  // (no colour imaging).
  int32_t ColourMatrixIndex() const;
  bool CalcZivudidTerms(int32_t scaleLevel, ZivudidTerms& t) const;
  bool CalcZivudidTermsAt(int32_t scaleLevel, float gateEndMm, ZivudidTerms& t) const;
  // The colour line-rate limit (kHz) at a depth and the line overhead (us)
  // it counts with.
  float ColourLineRateLimitAt(float depthMm, float& overhead) const;
  // What the last Zivudid PRF change published.
  struct ZivudidPublished {
    float prf = 0, limit = 0;
    int32_t bLines = 0, interleave = 0;
  };

  FeParaInfo* m_info;
  // The ECG trigger settings the register word is made of.
  struct EcgTrigger {
    int32_t kind = 0;
    bool chosen = false;
    bool marker = false;
    int32_t delayAMs = 0, delayBMs = 0, constant = 0;
  } m_ecgSettings;
  void WriteEcgTrigger();
  int32_t m_cRecvFirst = 0, m_cRecvLast = 0;
  std::array<int32_t, 2> m_cLineOffset{};
  UpdateList m_updates;
  int32_t m_scanStopLevel = 1;
  uint64_t m_downloads = 0;  // whole register images sent
  bool m_starting = false;
  std::string m_curPodDir;
  std::unique_ptr<HScanSequence> m_sequence;
  std::unique_ptr<HScanMonitor> m_scanMonitor;
  ZivudidPublished m_dPublished;
  int32_t m_refLineRateB = 0, m_refLineRateD = 0;
  bool m_colourBitsPacked = false;
  // Colour PRF divider of the scale steps with PW beside colour, and the
  // guard against a scale change starting another one.
  int32_t m_cScaleDivider = 1;
  int32_t m_cwWallFilterLevel = 0;
  bool m_cScaleChanging = false;
  int32_t m_bFreqRemembered = -1;  // a harmonic level B with colour set aside
  // The PW scale level high PRF goes back to; -1 before one is kept.
  int32_t m_savedDScaleLevel = -1;
  bool m_dynamicMore = false;
  TxVoltage m_txVoltage;
  int32_t m_mLineCorreLevel = 0;
  int32_t m_cLogLevel = 10;
};
