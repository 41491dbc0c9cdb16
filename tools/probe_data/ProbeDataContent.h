#pragma once
// The parameter blocks of the probes this system ships data for: a linear,
// a convex, a phased-array, a transesophageal multiplane and a mechanical
// volume probe, and the
// global maps and libraries.
// Every block holds plausible values at the places the front end reads
// (speed of sound 1540 m/s, element pitch and radius, depth steps and
// limits, line densities, frequencies, focus depths, gain curves, PRF
// limits, transmit pulses); other bytes follow a smooth pattern.
#include <cstdint>
#include <string>
#include <vector>

struct HProbeModel {
  uint16_t id;
  const char* name;       // GenInfo name (the folder name, any case)
  const char* model;      // model name
  uint8_t type;           // 0 linear, 1 convex, 2 phased array
  uint16_t elements;
  uint16_t pitchUm;
  uint16_t radius100;     // radius of curvature in hundredths of a millimetre
  float span;             // mm for linear, radians for convex and phased
  float depthStep;        // depth of step n = step x (n + 2) x 10 mm
  float lineDensity;
  uint8_t bFreq10[6];     // B frequencies in tenths of a MHz
  uint8_t cFreq10[2];
  uint8_t dFreq10[2];
  uint8_t cwFreq10;
  uint8_t rowPoints;      // 1: one B point per display row (480 a line)
  uint8_t flags;          // bit 0: transesophageal probe with a multiplane head
  uint8_t planeAngle;     // the multiplane head's rotation it reports (0 to 180 degrees)
};

const std::vector<HProbeModel>& ShippedProbes();
// The bytes of the block with the id for the probe (null model: the global
// library blocks).
std::vector<uint8_t> MakeBlockBytes(uint16_t blockId, uint32_t size, const HProbeModel* probe);
