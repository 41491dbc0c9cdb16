#pragma once
// What the simulated probe scans: a seeded tissue phantom (Rayleigh speckle
// with depth attenuation, point targets every 10 mm, an anechoic cyst, a
// bright inclusion and a tilted vessel), a heart that sets the pace of the
// vessel's pulsing flow and of a moving wall, and an ECG with R markers.
// Every output depends only on the seed and the times asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

// A small seeded generator, the same on every platform.
class HSimRandom {
 public:
  explicit HSimRandom(uint64_t seed) : m_state(seed ^ 0x9E3779B97F4A7C15ULL) {}
  uint64_t Next();
  // Uniform in (0, 1].
  double Uniform();
  // Standard normal.
  double Gaussian();

 private:
  uint64_t m_state;
};

// The cardiac cycle: phase 0 is the R wave.
struct HSimHeart {
  // The centre velocity's waveform over a beat's phase (0 to 1): a
  // systolic peak of kSystolicPeakMps, a bell about kSystolicPhase of
  // kSystolicWidth (its 1/e half-width), over a run-off that rises from the
  // floor to kRunOffStartMps by kSystolicPhase and falls back towards it
  // from kRunOffPhase on, e-fold in kRunOffDecay of the beat.
  static constexpr double kSystolicPeakMps = 0.9;
  static constexpr double kSystolicPhase = 0.15;
  static constexpr double kSystolicWidth = 0.06;
  static constexpr double kRunOffStartMps = 0.25;
  static constexpr double kRunOffPhase = 0.3;
  static constexpr double kRunOffDecay = 0.35;
  static constexpr double kPeriodMs = 800.0;
  double periodMs = kPeriodMs;
  // The centre velocity (m/s) the diastolic run-off settles towards and
  // stands at on the R wave: 0 lets the flow stop between beats; an artery
  // that keeps flowing (a measurable end diastole) has some.
  double diastolicFloor = 0.0;
  double Phase(double timeMs) const;
  // The phase went over at (0..1) from before to now, the R wave (phase 0)
  // perhaps between; a negative at is never passed.
  static bool Passed(double before, double now, double at) {
    if (at < 0.0) return false;
    return now >= before ? before < at && at <= now : (before < at || at <= now);
  }
  // Peak velocity in the vessel centre (m/s): a systolic peak, then a
  // diastolic run-off.
  double PeakVelocity(double timeMs) const;
  // Contraction of the wall, 0 (relaxed) to 1.
  double Contraction(double timeMs) const;
};

// How a probe's lines run through the phantom. Line i (0 to kLines - 1, a
// fraction between lines) starts on the probe's face; a line's samples lie
// along it from there. The phantom's x runs across the face and z down from
// the face's middle, both in millimetres.
struct HSimScanHead {
  enum class Kind { Linear, Convex, Phased };
  Kind kind = Kind::Linear;
  double linePitchMm = 0.15;  // linear: between two lines on the face
  double radiusMm = 0.0;      // convex: the face's radius
  double lineAngle = 0.0;     // convex and phased: between two lines (rad)
  // The angle of line i from straight down, towards +x (0 on a linear head).
  double LineAngle(double line) const;
  // Where line i meets the face, and the direction it runs in.
  void Origin(double line, double& x, double& z) const;
  // The point s mm along line i from the face.
  void Point(double line, double s, double& x, double& z) const;
};

// One Doppler beam: a line from its start on the face in its direction
// (angle from straight down, towards +x), the sample volume's centre and
// length along it (mm), and the frequency it transmits.
struct HSimZivudidBeam {
  double x0 = 0.0, z0 = 0.0;
  double angle = 0.0;
  double gateMm = 25.0;
  double gateLengthMm = 8.0;
  double transmitHz = 5.0e6;
};

class HSimPhantom {
 public:
  static constexpr int32_t kLines = 256;
  static constexpr int32_t kLineBytes = 512;
  static constexpr int32_t kHeaderBytes = 8;
  static constexpr int32_t kSamples = kLineBytes - kHeaderBytes;
  // The tissue is kept to the depth of a whole line's samples.
  static constexpr int32_t kFieldSamples = kLineBytes;
  static constexpr double kPitchMm = 0.15;
  // The depth between two echo samples of a B or M line, and between two
  // colour samples, until the probe is told how it samples.
  static constexpr double kDefaultSampleMm = 0.2;
  static constexpr double kDefaultColourSampleMm = kSamples * kDefaultSampleMm / 256.0;
  // Sound travels this fast through the phantom: it turns echo times into
  // depths.
  static constexpr double kSoundMmPerUs = 1.54;
  // Vessel: a straight tube whose axis passes kVesselDepthMm below the
  // face's middle and falls by kVesselTilt per mm towards +x (30 degrees);
  // its blood flows up the slope, towards -x. A beam straight down meets
  // the flow at 60 degrees.
  static constexpr double kVesselDepthMm = 25.0;
  static constexpr double kVesselTilt = 0.57735026918962576;
  static constexpr double kVesselRadiusMm = 3.0;
  // The vessel's wall in layers out from the lumen, as the linear head sees
  // it: a bright intima, a dark media (together the intima-media thickness,
  // measured at right angles to the axis) and a brighter adventitia.
  static constexpr double kIntimaMm = 0.2;
  static constexpr double kIntimaMediaMm = 0.7;
  static constexpr double kAdventitiaMm = 0.8;
  static constexpr double kNyquistMs = 0.3;  // colour velocity scale (m/s)
  // Levels of a colour power byte per decibel, the echoes' own scale.
  static constexpr double kPowerLevelsPerDb = 254.0 / 64.0;
  static constexpr double kPrfHz = 4000.0;
  // The line the M lines run along until the probe is told its M line
  // (x = +4 mm on the linear head).
  static constexpr int32_t kMLine = kLines / 2 + 27;
  static constexpr double kTransmitHz = 5.0e6;
  // CW samples the whole line without pauses, far faster than PW pulses.
  static constexpr double kCwPrfHz = 96000.0;
  // The moving wall the M lines show lies across x from kWallLeftMm to
  // kWallRightMm.
  static constexpr double kWallLeftMm = -2.0;
  static constexpr double kWallRightMm = 14.0;

  explicit HSimPhantom(uint64_t seed);
  const HSimHeart& Heart() const { return m_heart; }
  // The flow between beats (m/s on the axis); one that is not a finite
  // number from 0 to the run-off's start is refused (false).
  bool SetDiastolicFloor(double ms);
  // The pulser's voltage against the default's (an amplitude ratio, 1 at
  // the default): the blood's and the walls' echoes in the Doppler samples
  // and the colour frames' power follow it; the receiver's noise does not.
  bool SetTransmitAmplitude(double ratio);
  double TransmitAmplitude() const { return m_transmitAmplitude; }

  // The lines the frames are scanned along (a linear head of kPitchMm by
  // default); the tissue is made again for another head. The tissue is
  // made when a frame or line first needs it, so that the head and the
  // sampling a probe sets one after the other at its start cost one making.
  void SetHead(const HSimScanHead& head);
  const HSimScanHead& Head() const { return m_head; }
  // The depths the echo samples stand for: sample j of a B or M line lies
  // j x sampleMm along the line from the face, colour sample k at
  // k x colourSampleMm. The tissue is made again for a new B spacing; a
  // spacing that is not a positive finite number is refused (false, the
  // old ones kept).
  bool SetSampling(double sampleMm, double colourSampleMm);
  double SampleMm() const { return m_sampleMm; }
  double ColourSampleMm() const { return m_colourSampleMm; }
  // The bytes of a B line taken before its echo reaches the face (0 to
  // kHeaderBytes; the header by default). A probe whose lines start on its
  // face, as a convex probe's do, has none: the header then stands in place
  // of the first samples, as a colour line's first sample lies on the face.
  // A value outside the range is refused (false, the old one kept).
  bool SetLeadBytes(int32_t bytes);
  int32_t LeadBytes() const { return m_leadBytes; }
  // The lines the probe fires across its face (kLines until it is told):
  // a beam is as wide as the way between two of them, so that a point
  // target between two lines still reaches both. Fewer than two, or more
  // than kLines, is refused (false).
  bool SetBeamLines(int32_t lines);
  int32_t BeamLines() const { return m_beamLines; }
  // The B frames' lines steered (radians, towards +x) from their own
  // directions, each from its first byte, which stays over its element (so
  // a line leaves the face its lead's way along the steer): a linear
  // head's lean so across the tissue, which is made again for a new angle
  // or lead. An angle that
  // is not finite or not within a quarter turn is refused (false, the old
  // one kept).
  bool SetBSteer(double radians);
  double BSteer() const { return m_bSteer; }
  // The transmit the tissue is scanned with, against the probe's factory
  // one: the pulse's frequency over the factory pulse's (1 the factory's),
  // and the transmit focus's depth with the factory focus's depth (mm; 0
  // for either, or both the same: the factory's beam). The phantom's
  // tissue is as it is at the factory transmit, and follows the transmit
  // from there: the echo fades faster with depth at a higher frequency
  // (kAttenuationDbPerMm at the factory's), its speckle is deeper at a
  // lower one (a pulse of more wavelengths' length), and the beam is
  // narrowest at the focus, spreading with the way from it. The tissue is
  // made again for another transmit. A ratio that is not a positive finite
  // number up to 16, or a depth that is not a finite one from 0 on, is
  // refused (false, the old ones kept).
  static constexpr double kAttenuationDbPerMm = 0.3;
  bool SetTransmit(double frequencyRatio, double focusMm, double factoryFocusMm);
  double FrequencyRatio() const { return m_frequencyRatio; }
  double FocusMm() const { return m_focusMm; }
  // How much wider the beam is at the depth than the factory focus makes
  // it there (1 at every depth for the factory's focus).
  double FocusWidening(double depthMm) const;
  // Where line `line` of the first plane starts and its angle from
  // straight down (towards +x), steered by `steer`: a linear array's lines
  // lean at their elements, a convex array's fan turns as a whole about the
  // face's middle, as the image lays a steered fan out.
  void SteeredLine(double line, double steer, double& x, double& z, double& angle) const;

  // The probe sliding across the tissue (the wide view's sweep), `at`
  // lines of the face's full set along towards +x (0 to span; outside, the
  // nearer end). The head moves as far as that many of its face's lines
  // lie apart: a linear head by its line pitch, a convex one by the arc
  // between two lines on its face, a phased one by kPitchMm; the tissue
  // stands. A linear head's frames show the kLines lines from line
  // floor(at) of a tissue span lines wider, and SlidePart() is the part of
  // a line left for the caller to spread; every other head is scanned
  // where it stands, its lines fanning from the moved face (SlidePart() 0),
  // so that the tissue moves under the fan as it does under a hand's probe
  // and not about the fan's apex. A span outside 0..4096 is refused
  // (false).
  bool SetSlideSpan(int32_t span);
  void SetSlide(double at);
  double Slide() const { return m_slide; }
  double SlidePart() const;
  int32_t SlideSpan() const { return m_slideSpan; }
  // How far (mm) the head has moved along x.
  double SlideMm() const { return m_slide * SlidePitchMm(); }
  double SlidePitchMm() const;
  // A B frame of kLines lines: each line an 8-byte header (left zero here)
  // and kSamples log-compressed samples below 0xFF; line byte b holds
  // the sample b - LeadBytes(). Plane 1 is the plane at right angles to the
  // lines' own (a biplane probe's second array, its lines across y at
  // x = 0): it cuts the vessel across, as an ellipse, and misses the cyst
  // and the inclusion; the point targets down the middle lie in both.
  void MakeBFrame(uint8_t* out, uint64_t frameSeed, int32_t plane = 0) const;
  // The receiver's noise of a B line: out[j] = base[j] - 1 + a noise of
  // 0..3, clipped to 0..254, over n samples; the low two bits of the
  // nibbles of one word of `noise`, lowest first, make sixteen samples'.
  static void AddReceiverNoise(uint8_t* out, const uint8_t* base, int32_t n, HSimRandom& noise);
  // A colour block of kLines lines: 256 velocity bytes (the flow's
  // velocity along the line towards the face, aliased at the Nyquist
  // velocity given (m/s) and sent as 0x7F less the signed velocity, so a
  // standstill is 0x7F) then 256 power bytes; a faint noise floor keeps
  // every line non-zero.
  void MakeColourFrame(uint8_t* out, double timeMs, uint64_t frameSeed, double nyquistMs = kNyquistMs) const;
  // The line the M lines run along (a line index, kMLine at first); one
  // outside the lines is refused (false).
  bool SetMLine(int32_t line);
  int32_t MLine() const { return m_mLine; }
  // One M line of 512 samples along MLine() at a time, with the wall
  // moving with the heart where the line crosses it; its samples lie as a
  // B line's do.
  void MakeMLine(uint8_t* out, double timeMs, uint64_t lineSeed) const;
  // The flow along the same M line at the same moment, one velocity byte
  // per sample coded as the colour frame's (0x7F still, 0x7F less the
  // velocity towards the face where blood runs), for colour M, aliased at
  // the Nyquist velocity given (m/s).
  void MakeColourMLine(uint8_t* out, double timeMs, uint64_t lineSeed, double nyquistMs = kNyquistMs) const;
  // The velocity (m/s) whose phase step between firings at prfHz, sent at
  // transmitHz, is half a turn; kNyquistMs when either is not positive.
  static double NyquistMs(double prfHz, double transmitHz);
  // The Doppler beam PW and CW listen along: straight down the middle with
  // the gate round the vessel and 5 MHz until it is set. A beam whose
  // numbers are not finite, or whose gate or frequency is not positive, is
  // refused (false, the old one kept).
  bool SetZivudidBeam(const HSimZivudidBeam& beam);
  const HSimZivudidBeam& ZivudidBeam() const { return m_beam; }
  // n PW samples from the beam's gate, as I then Q (32-bit little-endian
  // each), starting at sample index first (at rateHz, the pulse rate).
  // The echoes of every earlier pulse reach the gate as well: the gate
  // also hears the depths a whole number of pulse periods' round trips
  // above it (what high PRF takes). The blood in the gate is other blood
  // each beat: its scatterers' phases are drawn again once a beat (the first
  // beat's are the seed's), the old draw handing over to the new smoothly
  // through the quiet middle of diastole, so that a beat's systole and its
  // end diastole each hear one draw and no transit widens the spectrum.
  void MakePwSamples(uint8_t* out, int64_t first, int32_t n, double rateHz = kPrfHz);
  // n CW samples, I then Q as the PW ones, at rateHz: with no gate the
  // beam's whole path through the vessel sums, so every velocity of the
  // profile from 0 to the axis's is heard, most of them near the axis's.
  void MakeCwSamples(uint8_t* out, int64_t first, int32_t n, double rateHz = kCwPrfHz);
  // 512 16-bit ECG samples, two beats; the R peak samples are exactly 0x3F00.
  static std::vector<uint16_t> MakeEcgTable();
  // The ECG lead's 10-bit sample at a phase of the beat (0 the R wave): a
  // P wave, the QRS complex and a T wave over a flat base line.
  static uint16_t EcgSample(double phase);
  // n 16-byte ECG samples of the heart taken every sampleUs from firstUs on
  // (the probe's clock): the sample count from counter at byte 2, the R
  // wave's marker (3) at byte 8 on the sample it falls on, the 10-bit sample
  // at byte 12.
  // ECG triggers at the phases given (negative: none) mark their sample 1
  // and 2 at byte 8, 5 and 6 when it is the R wave's.
  static void MakeEcgSamples(uint8_t* out, const HSimHeart& heart, int64_t firstUs, int64_t sampleUs, int32_t n,
                             uint32_t counter, double firstTrigger = -1.0, double secondTrigger = -1.0);

  // The vessel axis's depth at x, the distance of a point from the axis,
  // and the velocity towards the face a beam in that direction sees of
  // flow of speed v (m/s, along the axis).
  double VesselCentreMm(double xMm) const { return kVesselDepthMm + kVesselTilt * xMm; }
  static double VesselDistanceMm(double xMm, double zMm);
  static double FlowTowardsFace(double v, double beamAngle);
  // Reflectivity of the static phantom before attenuation (tests).
  double Reflectivity(int32_t line, int32_t sample) const {
    EnsureField();
    return m_field[static_cast<size_t>(line) * kFieldSamples + sample];
  }
  double WallDepthMm(double timeMs) const;

  // 20 log10 of the amplitude over 64 dB into 0..254 (0xFF never appears
  // in an echo sample).
  static uint8_t Compress(double amplitude);
  // The sample of an echo of the amplitude with the receiver's noise
  // (Rayleigh, 0.01) drawn from one word of the generator: Compress(a +
  // 0.01 sqrt(-2 ln u)) with u = (word's top 53 bits + 1) / 2^53, what
  // HSimRandom::Uniform makes of the word. The same byte, mostly without
  // either logarithm: the M lines take half a million a second.
  static uint8_t NoisyEcho(double amplitude, uint64_t word);
  // NoisyEcho of the amplitudes from low to high by the word's top 8 bits
  // (the noise's u in 256 equal parts): the byte every such amplitude and
  // every word of a part give, or kMixedNoise where they give more than one.
  static constexpr uint8_t kMixedNoise = 0xFF;
  static void EchoByNoisePart(double low, double high, uint8_t* parts);

 private:
  // Makes the tissue when a setting changed it since it was last made.
  void EnsureField() const;
  void BuildField() const;
  // One plane's tissue (the field's amplitudes only for plane 0).
  void BuildPlane(int32_t plane, std::vector<float>* field, std::vector<uint8_t>& compressed) const;
  // How wide a cell of a fan's speckle is at a depth: the beam's width
  // there (never finer than a linear face's cells).
  double SpeckleCellMm(double depthMm) const;
  // The speckle at the place x across and z down.
  double SpeckleAt(double x, double z, uint64_t salt) const;
  // The echo at a place of the tissue whose speckle there is `speckle`
  // (Rayleigh, of mean sqrt(pi / 2)).
  double EchoAt(double x, double z, double lateralMm, double speckle, int32_t plane) const;
  uint64_t m_seed;
  HSimScanHead m_head;
  double m_sampleMm = kDefaultSampleMm;
  double m_colourSampleMm = kDefaultColourSampleMm;
  int32_t m_leadBytes = kHeaderBytes;
  int32_t m_beamLines = kLines;
  double m_bSteer = 0.0;
  double m_frequencyRatio = 1.0;
  double m_focusMm = 0.0, m_factoryFocusMm = 0.0;
  // The echo's loss per mm down the line at the transmit's frequency.
  double AttenuationDbPerMm() const { return kAttenuationDbPerMm * m_frequencyRatio; }
  // The speckle's depth against the factory transmit's.
  double SpeckleDepthScale() const { return 1.0 / m_frequencyRatio; }
  // The M line's direction: its B line's, steered with the B lines.
  double MLineAngle() const;
  int32_t m_mLine = kMLine;
  int32_t m_slideSpan = 0;
  double m_slide = 0;
  // Where the field's head stood when it was made (mm along x; a linear
  // head's field is made once for every place, at 0).
  mutable double m_fieldSlideMm = 0;
  bool SlidesByLines() const { return m_head.kind == HSimScanHead::Kind::Linear; }
  HSimHeart m_heart;
  double m_transmitAmplitude = 1.0;
  mutable std::vector<float> m_field;  // attenuated echo amplitude per line and sample
  mutable std::vector<uint8_t> m_compressed;  // the same, log-compressed
  mutable bool m_fieldStale = true;
  // The second plane's log-compressed tissue, made when a frame first
  // needs it and again after the tissue is.
  mutable std::vector<uint8_t> m_crossCompressed;
  mutable bool m_crossStale = true;
  // The still part of each sample of the M line: its depth, its tissue, how
  // much of the moving wall reaches across to it and how far its echo has
  // faded; made again for another line or other tissue.
  struct MSample {
    double z;
    double tissue;
    double reach;
    double fade;
    // Distance from the vessel's axis over its radius (below 1: blood).
    double vessel;
    // Beyond this squared distance (in the wall's or septum's widths) from
    // both, what they add to the tissue's echo stays within the spread its
    // noise parts hold (m_mEchoParts).
    double stillBeyond;
  };
  static constexpr size_t kNoiseParts = 256;
  void EnsureMSamples() const;
  mutable std::vector<MSample> m_mSamples;
  // EchoByNoisePart of each M sample's tissue, kNoiseParts bytes a sample,
  // made for the first m_mPartsMade samples so far.
  mutable std::vector<uint8_t> m_mEchoParts;
  mutable int32_t m_mPartsMade = 0;
  // Where the colour lines cross the vessel, made again for another head or
  // colour sampling: line i's samples in the lumen are entries first[i] to
  // first[i + 1] - 1 of inside (the sample) and r (its distance from the
  // axis over the radius), and towards[i] is what the line sees of a unit
  // flow. The sines and cosines of the sample places had been most of a
  // colour frame's work.
  struct ColourCrossing {
    std::vector<int32_t> first;
    std::vector<uint8_t> inside;
    std::vector<double> r, towards;
    double sampleMm = -1.0;
    bool stale = true;
  };
  mutable ColourCrossing m_crossing;
  void MakeColourCrossing() const;
  mutable int32_t m_mSamplesLine = -1;
  // One Doppler stream: its scatterer groups (each at a share of the axis's
  // velocity as the beam sees it, with its amplitude), the phases of the
  // groups and of the clutter, kept across blocks, and its noise.
  struct IqStream {
    explicit IqStream(HSimRandom random) : noise(random) {}
    std::vector<double> fraction, amplitude, phases;
    double clutter = 0.0;
    double clutterPhase = 0.0;
    HSimRandom noise;
    // What the groups were made for: the rate (PW only) and whether the
    // beam changed since.
    double madeForRate = -1.0;
    bool stale = true;
    // Whether the groups' blood is drawn again each beat (PW's gate), the
    // beat the offsets below are for, and the offsets of the groups'
    // phases in that beat's draw and in the next's.
    bool renews = false;
    int64_t beat = -1;
    std::vector<double> offset, nextOffset;
  };
  // Groups along the beam from nearMm to farMm of it: the stretch inside
  // the lumen gets `groups` groups spread evenly along it.
  void AddGroups(IqStream& stream, double nearMm, double farMm, int32_t groups, double gain) const;
  void MakeStreamGroups(IqStream& stream, bool pulsed, double rateHz) const;
  void MakeIqSamples(uint8_t* out, int64_t first, int32_t n, double rateHz, IqStream& stream) const;
  HSimZivudidBeam m_beam;
  IqStream m_pw;
  IqStream m_cw;
};
