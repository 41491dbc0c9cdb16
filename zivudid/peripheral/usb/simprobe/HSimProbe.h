#pragma once
// A simulated vendor-request probe behind the USB transport interface. It
// answers the vendor requests and memory transfers of the probe protocol,
// keeps its control registers at 0x1FC00 + 4 r with a log of every write
// (the front end's tables below them read back as written),
// takes an FPGA image, and scans the phantom while register 15 says so:
// register 1 holds the scan-mode code (B, B + colour, M, PW and their
// combinations, CW; on a mechanical volume probe 14 and 15 sweep a volume).
// Frames are made on the clock the probe is given, at the
// configured rates, and wait in the probe until they are read. Switches
// inject a lost probe, frames of 0xFF, time-outs, short reads and dropped
// time-line packages.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include <utility>

#include "pal/HMonotonicClock.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimEchoPath.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"
#include "zivudid/peripheral/usb/simprobe/HSimRawChannels.h"
#include "zivudid/peripheral/usb/simprobe/HSimVolumeProbe.h"

struct HSimProbeConfig {
  uint64_t seed = 1;
  int32_t bFramePeriodUs = 33333;
  int32_t mLinePeriodUs = 1000;  // 16 lines a block
  // CW samples its line continuously at this rate, 256 samples a block,
  // until the front end sets a rate of its own.
  double cwPrfHz = HSimPhantom::kCwPrfHz;
  uint8_t probeId = 5;           // answered to the probe-code request
  // Probes past the one-byte ids answer a two-byte model code instead.
  uint16_t probeCode = 0;
  // More than one probe: the simulated models (by id) in the sockets, one
  // device each, in socket order; the probe scans as the one the host
  // talks to. Empty: the one probe above.
  std::vector<int32_t> socketProbes;
  uint8_t fpgaVariant = 1;
  // The frame counter starts here (near its 25-bit wrap by default).
  uint32_t counterStart = 0x1FFFFFF - 64;
  // The phantom's B and colour pictures are made once and sent again with
  // fresh counters and stamps (to time the host's side alone).
  bool repeatFrames = false;
  // The wide view's sweep: the probe slides this many lines towards +x
  // with every B frame it makes, over a tissue slideSpan lines wider than
  // its face, and stands at the far end (0: it stays where it is).
  int32_t slideLinesPerFrame = 0;
  int32_t slideSpan = 0;
  // The vessel's flow between beats (m/s on its axis; see HSimHeart).
  double diastolicFloor = 0.0;
  // The volume phantom's structures move between sweeps (a 4D sweep shows
  // them beat and sway); still, every sweep sees the same volume.
  bool volumeMoves = true;
  // How long the simulated sequencer takes to stop (ms): none, as it stops
  // at once, unless a test asks for the wait a real probe declares.
  int32_t stopSettleMs = 0;
};

// The probes the generated probe data describes, as the simulated probe
// presents them: the id, and the two-byte model code of a probe past the
// one-byte ids (0: none).
struct HSimProbeModel {
  uint8_t id;
  uint16_t code;
  const char* kind;
  // Its lines as the probe data lays them out: 256 lines over the linear
  // face's width (mm), or over the convex or phased fan's angle (rad), and
  // the convex face's radius (mm).
  double span = 0.0;
  double radiusMm = 0.0;
  // The factory transmit its picture is made at: the pulse of the first B
  // frequency (one period in 160-MHz ticks; 0: none known) and the B focus
  // the factory settings choose.
  int32_t factoryPulseTicks = 0;
  int32_t factoryFocus = 4;
};
const std::vector<HSimProbeModel>& SimulatedProbes();
// The model with the id, none when the list does not hold it.
const HSimProbeModel* FindSimulatedProbe(int32_t id);
// How the lines of a probe of that model run through the phantom (the
// phantom's own linear head for none).
HSimScanHead ScanHeadOf(const HSimProbeModel* model);

class HSimProbe : public HUsbTransport {
 public:
  static constexpr uint16_t kVendorId = 0x04B4;
  static constexpr uint16_t kProductId = 0x1004;
  static constexpr uint32_t kRegisterBase = 0x1FC00;
  static constexpr uint32_t kCtrlBase = 0x8000;
  // The control registers 0 to 16 and register 18, the hardware version.
  static constexpr int32_t kRegisters = 19;
  static constexpr uint32_t kFrameAddress = 0x20000;
  static constexpr uint32_t kTimeLineAddress = 0x60000;
  // The ECG channel: on while bit 0 of register 17 is set and the probe
  // scans; the lead is sampled at kEcgRateHz and sent in blocks of
  // kEcgSamplesPerBlock 16-byte samples at kEcgAddress (status bit 2).
  static constexpr int32_t kEcgChannelRegister = 17;
  // ECG triggering, in the same register: bits 4-5 the trigger (2: two
  // triggers a beat), bits 8-15 and 16-23 the delays after the R wave in
  // 10 ms. Triggered, a B frame is made only at the next frame slot after a
  // delay has passed, and byte 1 of the frame (the first line's high number
  // byte, otherwise 0) says which trigger it answers: 1 or 2.
  // Bit 2, the marker: the trigger's points are marked on the lead also
  // while the probe does not scan by them (delay A; delay B too with
  // trigger 2). Bits 24-31 carry the trigger's constant.
  static constexpr int32_t kTriggerShift = 4, kDelayAShift = 8, kDelayBShift = 16;
  static constexpr uint32_t kMarkerBit = 1u << 2;
  static constexpr int32_t kConstantShift = 24;
  static constexpr int32_t kTriggerByte = 1;
  static constexpr uint32_t kEcgAddress = 0x70000;
  static constexpr int32_t kEcgRateHz = 500;
  static constexpr int32_t kEcgSamplesPerBlock = 48;
  static constexpr int32_t kEcgBlockBytes = 16 * kEcgSamplesPerBlock;
  static constexpr int32_t kFrameBytes = 0x20000;
  static constexpr int32_t kMBlockBytes = 8192;
  static constexpr int32_t kPwBlockBytes = 2048;
  static constexpr int32_t kPreambleBytes = 2048;
  // A mechanical volume probe's motor and window: the splay in degrees
  // (bits 0-7) and the scan quality (bits 8-11); the line range (last and
  // first line in sixteenths, high and low half) and the point range (last
  // and first sample). The sweep is planned from them at each volume start.
  static constexpr int32_t kVolumeMotorRegister = 10;
  // The pulser's supply (link register 14): the voltage times 1.25 in bits
  // 8 to 15. The echoes are as loud as the phantom makes them at the
  // supply's floor of 30 V, which the default acoustic power gives, and
  // follow the voltage above it (an echo's amplitude is the pulse's).
  static constexpr int32_t kSupplyRegister = 14;
  // The run word (register 15) a probe starts with: stopped.
  static constexpr uint32_t kPowerOnRunWord = 4;
  static constexpr double kDefaultSupplyCode = 37;  // 30 V
  // The echo levels a supply word adds (0 for a word never written).
  static int32_t SupplyLevels(uint32_t word);
  // The supply word's voltage against the default's, as an echo's
  // amplitude ratio (1 for a word never written).
  static double SupplyAmplitude(uint32_t word);
  static constexpr int32_t kVolumeLineRangeRegister = 11;
  static constexpr int32_t kVolumePointRangeRegister = 13;
  // The volume motor's plan (eight words: run mode + 1, 0 stopped; motor
  // clock; step angle and angle swept as floats; frames of one way; clocks
  // of a frame, of a step at speed, of the turn) and, in the word after it,
  // the motor's state (bit 0 running, bit 1 a stepped sweep's way done).
  // A plan given sweeps by it; without one the motor register's splay and
  // quality plan the sweep.
  static constexpr uint32_t kMotorPlanAddress = 0x1FD00;
  static constexpr int32_t kMotorPlanWords = 8;
  static constexpr uint32_t kMotorStateAddress = kMotorPlanAddress + 4 * kMotorPlanWords;
  // The sweep the probe runs now (none: no volume sweep).
  struct VolumeSweep {
    bool running = false;
    bool fromPlan = false;
    double sweepDeg = 0;
    int32_t slices = 0;
    int64_t slicePeriodUs = 0;
  };
  VolumeSweep CurrentVolumeSweep();

  // The frequency of the first pulse in transmit level code words (sixteen
  // two-bit codes a word at 160 MHz, idle code 3); 0 without a pulse.
  static double PulseHz(const uint32_t* words, size_t count);
  // The transmit level codes: 256 words from 0x8800 (B's first zone at
  // word 0), the Zivudid pulse's 64 from word 192.
  static constexpr uint32_t kTxCodeBase = 0x8800;

  // The colour-priority section: 256 words the host writes whole when the
  // back end's priority table changes.
  static constexpr uint32_t kColourPriorityAddress = 0xF400;
  static constexpr int32_t kColourPriorityWords = 256;
  std::vector<uint32_t> ColourPrioritySection();

  struct RegisterWrite {
    uint32_t address;
    uint32_t value;
  };

  // What the front end makes of a scan sequence: the 40-MHz ticks of one
  // pass through its slots, the slots played, the B frames completed and
  // the Zivudid pulses fired (one PW sample each).
  struct SequenceTiming {
    int64_t ticks = 0;
    int32_t slots = 0;
    int32_t bFrames = 0;
    int32_t zivudidPulses = 0;
    // The B lines of a frame: one past the highest line its B slots fire
    // (0 for a sequence without B slots).
    int32_t bLines = 0;
    double FramePeriodUs() const { return bFrames > 0 ? static_cast<double>(ticks) / 40.0 / bFrames : 0.0; }
    double SlotPeriodUs() const { return slots > 0 ? static_cast<double>(ticks) / 40.0 / slots : 0.0; }
    // The time between PW samples on average over the pass, B lines
    // included.
    double PulsePeriodUs() const {
      return zivudidPulses > 0 ? static_cast<double>(ticks) / 40.0 / zivudidPulses : 0.0;
    }
  };
  // ctrl: the 256 words from 0x8000; scanRam: the 8192 words from 0.
  static SequenceTiming PlaySequence(const uint32_t* ctrl, const uint32_t* scanRam);
  // The sequence the probe holds now, and the frame and M-line periods it
  // scans with (the configured ones until a sequence gives its own).
  SequenceTiming Timing();
  int32_t BFramePeriodUs();
  // The lines of each B frame: those the front end's sequence fires, spread
  // over the whole face (kLines until it sets a sequence).
  int32_t BFrameLines();
  // Samples of each B line the front end's receive window asks for (all of
  // them until it sets one).
  int32_t SamplesPerLine();
  int32_t MLinePeriodUs();
  // The velocity (m/s) the colour flow aliases at, in B with colour as in
  // colour M.
  double ColourNyquistMs();
  // The rate CW is sampled at: the sequence's, else the configured one.
  double CwSampleRateHz();
  // The depth between two B (and M) echo samples and between two colour
  // samples, as the sample-rate divisors the front end wrote make them.
  double SampleMm();
  double ColourSampleMm();
  // Where the front end aims: the line its M words fire, and the Doppler
  // beam (its line, steering, gate and transmit frequency) its Zivudid
  // words, gate words and Zivudid pulse give.
  int32_t MLine();
  HSimZivudidBeam ZivudidBeam();
  // The angle (radians, towards +x) the B frames' lines are fired at.
  double BSteer();
  // The B transmit the tissue is scanned with: its frequency over the
  // factory one and its focus's depth (mm, 0 until the front end sets one).
  double TransmitFrequencyRatio();
  double TransmitFocusMm();

  HSimProbe(const HSimProbeConfig& config, HOperationSystem::HMonotonicClock& clock);

  // --- the transport ---
  int32_t Enumerate(uint16_t vendorId, uint16_t productId, std::vector<CyUsbDev_t>& records) override;
  bool IsPresent(const char* path) override;
  intptr_t Open(int32_t index) override;
  void Close(intptr_t device) override;
  int32_t ControlIn(intptr_t device, uint8_t request, uint16_t value, uint16_t index, uint8_t* data, int32_t length,
                    int32_t timeoutMs) override;
  int32_t ControlOut(intptr_t device, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                     int32_t length, int32_t timeoutMs) override;
  int32_t BulkWrite(intptr_t device, uint8_t endpoint, const uint8_t* data, int32_t length, int32_t timeoutMs) override;
  int32_t BulkRead(intptr_t device, uint8_t endpoint, uint8_t* data, int32_t length, int32_t timeoutMs) override;
  bool Reset(intptr_t device) override;
  bool NeedsWritePauses() const override { return false; }
  int32_t StopSettleMs(bool) const override { return m_config.stopSettleMs; }
  // Until the next frame or time-line block is due (at most a few
  // milliseconds more while nothing scans), on the host's clock; on another
  // clock, pollMs.
  int32_t StatusQuietMs(intptr_t device, int32_t pollMs) override;

  // --- what the probe holds ---
  // The socket whose probe scans now (0 with a single probe).
  int32_t ActiveSocket();
  uint32_t Register(int32_t r);
  // Control word w (at 0x8000 + 4 w) as the front end last wrote it.
  uint32_t CtrlWord(int32_t w);
  std::vector<RegisterWrite> WriteLog();
  // The log so far, which starts again empty.
  std::vector<RegisterWrite> TakeWriteLog();
  bool IsRunning();
  int32_t FpgaBytes();
  uint32_t FramesMade();
  // The frame counter the newest B frame carries in its lines (see
  // LineCounter); false before the first frame.
  bool LastFrameCounter(uint32_t& counter);
  uint32_t FramesRead();
  // Colour frames read: a frame's colour lines come after its B lines.
  uint32_t ColourFramesRead();
  int32_t TimeLineBlocksMade();
  // ECG blocks made since the probe was made.
  int32_t EcgBlocksMade();
  int32_t Resets();
  // Volume slices sent (one a frame read) since the probe was made, and
  // the sweep the probe runs now (none while it does not sweep).
  uint32_t VolumeSlicesRead();
  bool IsSweeping();
  int32_t SweepSlices();
  // Where the last B frame's lines were fired: its first and last line as
  // parts of the way across the face (0 the face's first line, 1 its last)
  // and how many lines lie evenly between them, both ends counted. No line
  // before the first frame.
  struct FiredLines {
    double first = 0, last = 0;
    int32_t count = 0;
  };
  FiredLines LastFiredLines();

  // The channel groups' raw receive data (the gain calibration's captures).
  HSimRawChannels& RawChannels() { return m_raw; }

  // --- switches (any thread) ---
  // Pulled out, the probe loses its power: plugged in again it stands
  // until its run word is written again. Plugged in again it is a new
  // device to the host, as a real one is: the handles opened before the
  // pull answer nothing, and only one opened anew reaches it.
  void SetPlugged(bool plugged);
  // The probe answers its status with the two bytes of a lost probe.
  void SetLost(bool lost) { m_lost = lost; }
  // The probe's sequencer hangs: its registers still say it scans and it
  // answers every request, but it makes no frame, line or block.
  void SetHung(bool hung) { m_hung = hung; }
  // The next n B frames are 0xFF behind a first byte whose bit 7 is clear
  // (what a gone sensor leaves); with whole true, byte 0 is 0xFF as well.
  void InjectFfFrames(int32_t n, bool whole = false) {
    m_ffFrames = n;
    m_ffWhole = whole;
  }
  // The next n bulk reads time out with the transfer pending.
  void InjectTimeouts(int32_t n) { m_timeouts = n; }
  // The next n B or colour reads come back short.
  void InjectShortReads(int32_t n) { m_shortReads = n; }
  // The next n time-line blocks are lost on the way (their reads come back
  // short).
  void InjectDroppedPackages(int32_t n) { m_drops = n; }
  // The probe's buttons: status bit 3 at the next poll, and reading the
  // probe's information word 1 gives the buttons' bits once (bit 0 the
  // first button, bit 7 held long).
  void PressButton(uint16_t buttons = 1) {
    m_buttonBits = buttons;
    m_button = true;
  }
  // The commands the host sent (request 80): its two value bytes each.
  std::vector<std::pair<uint8_t, uint8_t>> Commands() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands;
  }
  // The hand that slides the probe for a wide view: from where the tissue
  // starts it moves linesPerFrame lines a frame, the next B frame already
  // one move along, over span lines, and stands at the end; 0 puts it back
  // and still. The lines are those of the frames the probe sends now, the
  // way between two of them wider than between two of the face's full set
  // when they are fewer.
  void SetSliding(int32_t linesPerFrame, int32_t span);
  // The hand's pace changed where it stands (0: it stands still there).
  void ChangeSlidePace(int32_t linesPerFrame, int32_t span);
  // Whether the sliding hand has reached the end of its way.
  bool SlideEnded();
  // The hand's steps at the B frame whose lines carry this frame counter,
  // at the pace SetSliding last started it with (also once stopped again):
  // the first frame made after that is one step along, each later one a
  // step more, up to the way's end; 0 for a frame made before it started.
  int32_t SlideStepsAt(uint32_t counter);
  // The frame counter in the header of a B line as the probe sends it.
  static uint32_t LineCounter(const uint8_t* line);
  // From now on every B frame is made from the same echoes and noise (with
  // fresh counters and stamps), so that pictures can be compared across
  // frames.
  void SetStillFrames(bool on) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_config.repeatFrames = on;
    m_framesMadeOnce = false;
  }

 private:
  enum class Phase { Idle, WantAddress, HaveAddress, Data };
  void AdvanceLocked(int64_t nowUs);
  void RetimeLocked();
  // The receive window: control word 0x80EE's high half holds half its
  // samples.
  static constexpr size_t kReceiveStartWord = 59;
  // The sampling: 40 MHz divided by the divisor in bits 0..5 of control
  // word 14 (B and M) or 15 (colour), and then by the receive path's own
  // decimation (4 and 2 for B, 2 for colour) before the upload.
  static constexpr size_t kBSampleDivisorWord = 14;
  // The scan's mode word (0x8048).
  static constexpr size_t kModeWord = 18;
  static constexpr size_t kColourSampleDivisorWord = 15;
  static constexpr int32_t kBDecimation = 8;
  static constexpr int32_t kColourDecimation = 2;
  void ResampleLocked();
  // The M line and the Doppler beam from the words the front end wrote.
  void AimLocked();
  // The B transmit the tissue is scanned with: the first B zone's pulse and
  // the focus of control word 10, against the model's factory ones.
  void FollowTransmitLocked();
  static constexpr size_t kBFocusWord = 10;
  static constexpr size_t kBZoneCodeWords = 32;
  // The probe data's B foci: focus n's first zone lies 10 + 5 n mm deep,
  // and its offset (the low half of control word 10) is 108 - 2 n, for the
  // eight foci that have one; 0 for an offset outside them.
  static double FocusDepthMm(uint32_t offset);
  static double FocusDepthOf(int32_t focus) { return 10.0 + 5.0 * focus; }
  // The transmit frequency of the Zivudid pulse's level codes (0 when
  // there is no pulse).
  double ZivudidTransmitHzLocked() const;
  // The Zivudid gate centre (control 0x802E, one-way time in 160-MHz
  // ticks), its first and last receive samples (0x80B0) and the Zivudid
  // sample divisor (control word 16).
  static constexpr size_t kGateTimeWord = 11;
  static constexpr size_t kGateSamplesWord = 44;
  static constexpr size_t kZivudidDivisorWord = 16;
  static constexpr size_t kPwAngleWord = 41;
  // Scan RAM words of the Zivudid line: its transmit origin, its receive
  // origin and its transmit direction; the origins in quarters of the way
  // sound goes in one 160-MHz tick.
  static constexpr size_t kZivudidOriginWord = 768;
  static constexpr size_t kZivudidRxOriginWord = 2816;
  static constexpr size_t kZivudidDirectionWord = 4864;
  // The B line table: entry k's transmit origin at word k, its direction
  // at word 4096 + k.
  static constexpr size_t kBDirectionWord = 4096;
  // Each of the B table's three frames has 256 entries; the middle one's
  // start at entry 256.
  static constexpr size_t kBFrameEntries = 256, kBMiddleFrameEntry = 256;
  // The steering of the B frames' lines (radians, towards +x): a linear
  // array's from their transmit origins, a convex array's from their centre
  // elements (word 1024 + k) and control 0x80A0, the sine of the steer.
  double BSteerLocked() const;
  double ConvexBSteerLocked() const;
  static constexpr size_t kBCentreWord = 1024;
  static constexpr size_t kBSteerWord = 40;
  // The colour transmit table: entry k's origin at word 768 + k, its
  // direction at word 4864 + k.
  static constexpr size_t kColourOriginWord = 768;
  static constexpr size_t kColourDirectionWord = 4864;
  // Flow comes back only from the lines the sequence's colour firings fire:
  // the other lines of the frame hold none.
  void KeepFiredColourLocked(uint8_t* frame) const;
  // The colour path samples the dots the front end gives it (control
  // 0x8110 the first, 0x8112 the last): samples of the line before the
  // path's own decimation, counted from the face on a convex probe and
  // through the blind area before it on the others. The box's depth in
  // 420ths of the displayed depth (0x8114 the top, 0x8116 the bottom)
  // tells where the face lies among them. Flow comes back only from the
  // samples inside.
  static constexpr size_t kColourDotsWord = 68;
  // The scan zoom's window (control 0x8104 to 0x810C): the box's lines in
  // sixteenths of a picture line (last and first, high and low half), the
  // picture's line count, the box's depths under the face in tenths of a
  // mm. While it is set the frame's lines are fired across the box alone,
  // as many as across the whole face and so closer together, and only the
  // depths inside it are sampled: everything outside comes back empty.
  static constexpr size_t kZoomLinesWord = 65, kZoomLineCountWord = 66, kZoomDepthWord = 67;
  void KeepZoomWindowLocked(uint8_t* frame) const;
  bool ZoomWindowChangedLocked() const;
  uint32_t m_zoomWindow[3] = {};  // the window the B frame was last made in
  int32_t BFrameLinesLocked() const;
  // Where the frame's first and last line lie among the phantom's kLines:
  // its ends, or the zoom box's lines.
  struct FiredSpan {
    double first = 0, last = 0;
  };
  FiredSpan FiredSpanLocked() const;
  // Makes the frame's first `lines` lines from the phantom's kLines, each
  // at its place over the span between the two of them it lies between.
  void SpreadLinesLocked(uint8_t* frame, int32_t lines, FiredSpan span) const;
  int32_t m_frameLines = 0;  // the lines the B frame was last made with
  FiredLines m_lastFired;  // where they were fired
  mutable std::vector<uint8_t> m_spread;  // the phantom's lines a frame is spread from
  static constexpr size_t kColourBoxDepthWord = 69;
  void KeepColourDepthLocked(uint8_t* frame) const;
  // The picture line (a fraction) a transmit line of that origin and
  // direction runs along, turned by steer.
  double LineOfGeometryLocked(uint32_t origin, uint32_t direction, double steer) const;
  static constexpr size_t kZivudidCodeWord = 192, kColourCodeWord = 128;
  // Colour firings, in a colour box's ensemble or on colour M's line, take
  // period 2: the flow they see aliases at the Nyquist velocity of that
  // rate and the colour pulse's frequency.
  double ColourNyquistMsLocked() const;
  int32_t SamplesPerLineLocked() const;
  void TrimToReceiveWindowLocked();
  bool TimeLineModeLocked() const;
  // Scan modes 14 and 15 on a volume probe: its sweep's slices, one volume
  // package a frame, in order.
  void AdvanceVolumeLocked(bool fourD);
  // The loaded motor plan as a sweep; false when none is loaded (or it
  // could not run).
  bool MotorPlanLocked(HSimVolumeProbe::MotorPlan& motor) const;
  double CwSampleRateLocked() const;
  bool ColourModeLocked() const;
  static void HalveEcho(uint8_t* frame);
  // The front end's depth gain and grey curve over each line of a B frame.
  void ApplyEchoPathLocked(uint8_t* frame) const;
  // The time-line block of M lines (or, for colour M, of the flow along
  // the same lines) at the current block index.
  void MakeMBlockLocked(int32_t linePeriodUs, bool flow);
  void AdvanceEcgLocked(int64_t nowUs);
  // Triggered scanning: the trigger (1 or 2) a frame made now answers, 0
  // when none is due; untriggered, 0 and every frame goes.
  bool TriggeredLocked() const;
  void FollowTriggersLocked(int64_t nowUs);
  // The heart's phase a delay (in 10 ms) after the R wave.
  double TriggerPhaseLocked(uint32_t tens) const;
  int32_t ReadMemoryLocked(uint32_t address, uint8_t* out, int32_t length);
  // A word of the scan RAM, the control words, the transmit codes or the
  // colour-priority section as last written (0 elsewhere).
  uint32_t FrontEndWordLocked(uint32_t address) const;
  void WriteMemoryLocked(uint32_t address, const uint8_t* data, int32_t length);
  void StampFrameLocked(uint8_t* frame, uint32_t counter);
  static bool Take(std::atomic<int32_t>& counter);
  // The devices the probe shows (one a socket) and the socket of a handle
  // (-1: not one of ours).
  int32_t DeviceCount() const;
  int32_t SocketOf(intptr_t device) const;
  // The model in a socket and its id and code as the probe-code request
  // answers them.
  const HSimProbeModel* ModelAt(int32_t socket) const;
  // The head, lead and volume mechanics of the socket's model; a transfer
  // through another socket's handle makes that probe the scanning one.
  void ScanAsLocked(int32_t socket);
  void FollowHandleLocked(intptr_t device);

  HSimProbeConfig m_config;
  HOperationSystem::HMonotonicClock& m_clock;
  HSimPhantom m_phantom;
  double m_slideAt = 0;  // where the sliding hand stands, in lines of the face's full set
  // Where its way ends, in the same lines: span lines of the frames it
  // sends, which need not end on a line of the full set.
  double m_slideEnd = 0;
  // Since SetSliding last started it (a stop keeps them): the counter of
  // the first frame made and the lines of a step.
  uint32_t m_slideFirstCounter = 0;
  double m_slideStep = 0;
  void SetSlidePaceLocked(int32_t linesPerFrame, int32_t span);
  // The face's full set of lines between two of the frame's lines.
  double FullLinesPerFrameLineLocked() const;
  HSimEchoPath m_echo;

  std::mutex m_lock;
  Phase m_phase = Phase::Idle;
  uint32_t m_address = 0;
  uint32_t m_registers[kRegisters] = {};
  std::vector<uint32_t> m_ctrl = std::vector<uint32_t>(256, 0);
  std::vector<uint32_t> m_scanRam = std::vector<uint32_t>(8192, 0);
  std::vector<uint32_t> m_txCodes = std::vector<uint32_t>(256, 0);
  std::vector<uint32_t> m_colourPriority = std::vector<uint32_t>(kColourPriorityWords, 0);
  SequenceTiming m_timing;
  int32_t m_bPeriodUs = 0;
  int32_t m_mPeriodUs = 0;
  int64_t m_pwBlockUs = 0;
  double m_pwRateHz = 0;  // the sequence's pulse rate, 0 when it sets none
  double m_cwRateHz = 0;  // the CW sample rate the sequence sets, 0 for none
  std::vector<RegisterWrite> m_log;
  bool m_downloading = false;
  bool m_configLow = false;
  bool m_configReady = false;
  int32_t m_fpgaBytes = 0;
  uint8_t m_switch = 0;
  bool m_open = false;
  int32_t m_resets = 0;
  int32_t m_activeSocket = 0;

  // Scanning state.
  bool m_wasRunning = false;
  std::atomic<bool> m_hung{false};
  int64_t m_nextFrameUs = 0;
  int64_t m_nextBlockUs = 0;
  int64_t m_blockIndex = 0;  // time-line blocks made since the start
  uint32_t m_counter;
  uint32_t m_framesMade = 0;
  uint32_t m_framesRead = 0;
  uint32_t m_colourFramesRead = 0;
  bool m_bPending = false;
  bool m_cPending = false;
  bool m_tlPending = false;
  bool m_ecgPending = false;
  // The heart's phase at the last look, and the trigger waiting for a frame.
  double m_triggerPhase = -1.0;
  uint8_t m_triggerDue = 0;
  int64_t m_nextEcgUs = 0;
  int64_t m_ecgSamples = 0;  // ECG samples taken since the channel went on
  int32_t m_ecgBlocks = 0;
  std::vector<uint8_t> m_ecgBlock = std::vector<uint8_t>(kEcgBlockBytes);
  // Colour M: the flow block went out, its M block is to follow at once.
  bool m_mBlockDue = false;
  bool m_framesMadeOnce = false;
  bool m_framesInColour = false;
  double m_framesNyquistMs = 0;  // the velocity the colour frame was aliased at
  int32_t m_trimmedSamples = HSimPhantom::kSamples;  // the window the B frame was last cut to
  std::vector<uint8_t> m_bFrame;
  std::vector<uint8_t> m_cFrame;
  std::vector<uint8_t> m_tlBlock;
  int32_t m_tlBytes = 0;

  // The mechanical volume probe's sweep and what it was planned from.
  bool m_volumeModel = false;
  // A biplane probe: its two arrays take turns frame by frame, and the
  // frame's byte kTriggerByte says which (1 the first plane, 2 the second).
  bool m_biplaneModel = false;
  std::unique_ptr<HSimVolumeProbe> m_volume;
  uint32_t m_volumePlan[3 + kMotorPlanWords] = {};
  uint32_t m_motorPlan[kMotorPlanWords] = {};
  int64_t m_volumeStartUs = 0;
  bool m_volumeFourD = false;
  uint32_t m_volumeSlicesRead = 0;
  bool m_volumePending = false;

  std::atomic<bool> m_plugged{true};
  // How often the probe was pulled out: its handles carry the count.
  std::atomic<int32_t> m_pulls{0};
  HSimRawChannels m_raw{m_config.seed};
  std::atomic<bool> m_lost{false};
  std::atomic<int32_t> m_ffFrames{0};
  std::atomic<bool> m_ffWhole{false};
  std::atomic<int32_t> m_timeouts{0};
  std::atomic<int32_t> m_shortReads{0};
  std::atomic<int32_t> m_drops{0};
  std::atomic<bool> m_button{false};
  std::atomic<uint16_t> m_buttonBits{0};
  std::vector<std::pair<uint8_t, uint8_t>> m_commands;  // under m_lock
};
