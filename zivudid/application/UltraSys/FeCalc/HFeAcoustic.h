#pragma once
// Acoustic output indices: the probe's measured reference set-ups scaled to
// the current transmit set-up by ratios of frequency, transmit pressure,
// focal values and line rate. A ratio never exceeds 1, so no index shows
// more than its reference; a ratio whose inputs are missing (a zero probe
// value) is taken as 1 rather than under-reporting.
#include <cstdint>

// One side of a ratio: frequency (MHz), the probe's pressure entry, the
// voltage level, the two focal values and the line rate.
struct FeAcousticSetup {
  double freqMHz = 0;
  uint16_t pressure = 0;
  int32_t voltLevel = 0;
  double focalA = 0;
  double focalB = 0;
  double lineRate = 0;
};

struct FeAcousticIndices {
  double mi = 0, tis = 0, tib = 0;
};

double AcousticVoltageFactor(int32_t level);
// The pressure entry's high and low byte, each times the voltage factor and
// at least 35.
void AcousticPressurePair(uint16_t entry, int32_t voltLevel, double& hi, double& lo);
double AcousticMiRatio(const FeAcousticSetup& cur, const FeAcousticSetup& ref);
double AcousticTiRatio(const FeAcousticSetup& cur, const FeAcousticSetup& ref);
// A single part: the reference indices scaled by the two ratios.
FeAcousticIndices ScaleAcousticReference(const FeAcousticIndices& ref, const FeAcousticSetup& cur,
                                         const FeAcousticSetup& refSetup);
// B with colour: the thermal indices add, the larger MI stands.
FeAcousticIndices CombineAcousticBColour(const FeAcousticIndices& b, const FeAcousticIndices& c);
// B with M: the larger MI and TIB; TIS adds, or the larger when sumFlag is 1.
FeAcousticIndices CombineAcousticBM(const FeAcousticIndices& b, const FeAcousticIndices& m, int32_t sumFlag);
// Each index at least 0.1, sent with a TIC of 0.1.
void ReportAcousticOutput(const FeAcousticIndices& indices);
