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
  double periodMs = 800.0;
  double Phase(double timeMs) const;
  // Peak velocity in the vessel centre (m/s): a systolic peak, then a
  // diastolic run-off.
  double PeakVelocity(double timeMs) const;
  // Contraction of the wall, 0 (relaxed) to 1.
  double Contraction(double timeMs) const;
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
  // Vessel: centre depth at the array centre, tilt per mm across, radius.
  static constexpr double kVesselDepthMm = 25.0;
  static constexpr double kVesselTilt = 0.25;
  static constexpr double kVesselRadiusMm = 3.0;
  static constexpr double kNyquistMs = 0.3;  // colour velocity scale (m/s)
  static constexpr double kPrfHz = 4000.0;
  // The line the M lines run along (x = +4 mm).
  static constexpr int32_t kMLine = kLines / 2 + 27;
  static constexpr double kTransmitHz = 5.0e6;
  // CW samples the whole line without pauses, far faster than PW pulses.
  static constexpr double kCwPrfHz = 96000.0;

  explicit HSimPhantom(uint64_t seed);
  const HSimHeart& Heart() const { return m_heart; }

  // The depths the echo samples stand for: sample j of a B or M line lies
  // j x sampleMm below the face, colour sample k at k x colourSampleMm. The
  // tissue is made again for a new B spacing; a spacing that is not a
  // positive finite number is refused (false, the old ones kept).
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

  // A B frame of kLines lines: each line an 8-byte header (left zero here)
  // and kSamples log-compressed samples below 0xFF; line byte b holds
  // the sample b - LeadBytes().
  void MakeBFrame(uint8_t* out, uint64_t frameSeed) const;
  // A colour block of kLines lines: 256 velocity bytes (aliased at the
  // Nyquist velocity and sent as 0x7F less the signed velocity, so a
  // standstill is 0x7F) then 256 power bytes; a faint noise floor keeps
  // every line non-zero.
  void MakeColourFrame(uint8_t* out, double timeMs, uint64_t frameSeed) const;
  // One M line of 512 samples along kMLine at a time, with the
  // wall moving with the heart; its samples lie as a B line's do.
  void MakeMLine(uint8_t* out, double timeMs, uint64_t lineSeed) const;
  // n PW samples from the gate in the vessel centre, as I then Q (32-bit
  // little-endian each), starting at sample index first (at kPrfHz).
  void MakePwSamples(uint8_t* out, int64_t first, int32_t n, double rateHz = kPrfHz);
  // n CW samples, I then Q as the PW ones, at rateHz: with no gate the
  // line's whole path through the vessel (crossing its axis) sums, so every
  // velocity of the profile from 0 to the axis's is heard, most of them
  // near the axis's.
  void MakeCwSamples(uint8_t* out, int64_t first, int32_t n, double rateHz = kCwPrfHz);
  // 512 16-bit ECG samples, two beats; the R peak samples are exactly 0x3F00.
  static std::vector<uint16_t> MakeEcgTable();

  double VesselCentreMm(double xMm) const { return kVesselDepthMm + kVesselTilt * xMm; }
  // Reflectivity of the static phantom before attenuation (tests).
  double Reflectivity(int32_t line, int32_t sample) const {
    return m_field[static_cast<size_t>(line) * kFieldSamples + sample];
  }
  double WallDepthMm(double timeMs) const;

 private:
  static uint8_t Compress(double amplitude);
  void BuildField();
  uint64_t m_seed;
  double m_sampleMm = kDefaultSampleMm;
  double m_colourSampleMm = kDefaultColourSampleMm;
  int32_t m_leadBytes = kHeaderBytes;
  HSimHeart m_heart;
  std::vector<float> m_field;  // attenuated echo amplitude per line and sample
  std::vector<uint8_t> m_compressed;  // the same, log-compressed
  // One Doppler stream: the phases of its scatterer groups and of the
  // clutter, kept across blocks, and its noise.
  struct IqStream {
    std::vector<double> phases;
    double clutterPhase = 0.0;
    HSimRandom noise;
  };
  // Group k moves at fraction[k] / divisor of the axis's velocity.
  void MakeIqSamples(uint8_t* out, int64_t first, int32_t n, double rateHz, const std::vector<double>& fraction,
                     int32_t divisor, IqStream& stream) const;
  IqStream m_pw;
  IqStream m_cw;
  std::vector<double> m_pwFraction, m_cwFraction;
};
