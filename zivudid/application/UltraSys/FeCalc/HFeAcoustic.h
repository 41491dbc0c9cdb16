#pragma once
// Acoustic output indices: the probe's measured reference set-ups scaled to
// the current transmit set-up by ratios of frequency, transmit pressure,
// focal values and line rate. A ratio never exceeds 1, so no index shows
// more than its reference; a ratio whose inputs are missing (a zero probe
// value) is taken as 1 rather than under-reporting.
#include <cstdint>

// One side of a ratio: frequency (MHz), the probe's pressure entry, the
// voltage level, the two focal values and the line rate as the register
// image keeps it: 40-MHz clocks from one line to the next, so a shorter
// value fires more lines a second and heats more.
struct FeAcousticSetup {
  double freqMHz = 0;
  uint16_t pressure = 0;
  int32_t voltLevel = 0;
  double focalA = 0;
  double focalB = 0;
  double linePeriod = 0;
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
// The line period (40-MHz clocks, rounded up) of a line rate in kHz; 0 for
// no rate.
int32_t AcousticLinePeriod(double lineKHz);
// An M line period from a B one: the B lines of a 100 ms frame made odd, so
// the M line sits in the middle of its group (nearest clock).
int32_t AcousticMLinePeriod(int32_t bPeriod);
// B with colour: the thermal indices add, the larger MI stands.
FeAcousticIndices CombineAcousticBColour(const FeAcousticIndices& b, const FeAcousticIndices& c);
// B with M: the larger MI and TIB; TIS adds, or the larger when sumFlag is 1.
FeAcousticIndices CombineAcousticBM(const FeAcousticIndices& b, const FeAcousticIndices& m, int32_t sumFlag);
// Each index at least 0.1, sent with a TIC of 0.1.
void ReportAcousticOutput(const FeAcousticIndices& indices);

// One group of the probe's acoustic references (0 to 6): the reference MI,
// TIS and TIB as the probe's MI/TI record holds them (floats at 4, 26, 22),
// the table's sum flag (byte 17) and the set-ups the MI and the TIs were
// measured in (an unknown set-up leaves its ratio at 1).
struct FeAcousticReference {
  FeAcousticIndices indices;
  int32_t sumFlag = 0;
  FeAcousticSetup miSetup, tiSetup;
};

// The levels a set-up is described by: the frequency entry of the probe's
// frequency list, the depth row of the pressure table (the system depth
// level; in PW the focus index) and the transmit voltage level.
struct FeAcousticLevels {
  int32_t freqEntry = 0;
  int32_t depthRow = 0;
  int32_t voltLevel = 0;
};

// The probe's 16-bit pressure entry of a (depth row, frequency entry). The
// probe data carries no pressure table, so the front end uses this nominal
// one: deeper rows and higher frequencies lose pressure to attenuation.
uint16_t NominalAcousticPressure(int32_t depthRow, int32_t freqEntry);
// A set-up from its levels, with the frequency in MHz the probe gives the
// entry (tenths of a MHz); the focal values stand at 1.
FeAcousticSetup AcousticSetupOf(const FeAcousticLevels& levels, double freqMHz);
// References above this (or negative, or not numbers) count as absent.
constexpr float kAcousticIndexLimit = 10.0f;
FeAcousticReference AcousticReferenceOf(const uint8_t record[30]);
// The indices of a scan mode from its groups' references (B 0, M 1, PW 6,
// B with colour 4 and 5, B with M 2 and 3; the other modes the group of
// their main transmit); false for CW and codes without a transmit. Without
// current set-ups the ratios stand at 1.
bool AcousticIndicesOfMode(int32_t scanMode, FeAcousticReference (*group)(int32_t), FeAcousticIndices& out);
// The same with the current set-up of each group: each part is its
// reference scaled by the ratios of the current set-up to the group's own.
bool AcousticIndicesOfMode(int32_t scanMode, FeAcousticReference (*group)(int32_t),
                           FeAcousticSetup (*current)(int32_t), FeAcousticIndices& out);
