#pragma once
// Slice records of one sweep resampled to a voxel grid. A record is a
// 32-byte header, one float angle per line (the motor angle at which the
// line was taken, little-endian), then one row of samples per line. The
// in-plane geometry is a linear array (lines a pitch apart) or a fan (lines
// an angle apart from a virtual apex); the motor tilts the plane about an
// axis parallel to the lines' row, a radius behind the transducer face, or
// the plane slides along that axis' normal (a hand drawing the probe along
// the skin), when a line's "angle" is its place along the sweep in mm.
#include <cstdint>

#include "zivudid/component/VolumeAlgorithm/HVolumeGrid.h"

struct HVolumeAcquisition {
  static constexpr int32_t kLinear = 0;
  static constexpr int32_t kFan = 1;
  static constexpr int32_t kTilt = 0;
  static constexpr int32_t kSlide = 1;
  int32_t lineKind = kLinear;
  int32_t sweepKind = kTilt;
  // Between neighbouring lines: millimetres (linear) or degrees (fan).
  float lineSpacing = 0.3F;
  float sampleMm = 0.2F;
  // Fan: from the virtual apex to the first sample.
  float apexRadiusMm = 40.0F;
  // From the motor axis to the transducer face.
  float motorRadiusMm = 20.0F;
  // The line angle of the sweep's centre (the plane straight down); for a
  // slide, the place of the centre in mm.
  float motorCentreDeg = 0.0F;
};

struct HSliceRecords {
  static constexpr int32_t kHeaderBytes = 32;
  const uint8_t* data = nullptr;
  int32_t frames = 0;
  int32_t frameBytes = 0;
  int32_t lines = 0;
  int32_t samples = 0;
  // The bytes one record needs at least; 0 when the counts are not sane.
  int64_t NeededBytes() const;
  float Angle(int32_t frame, int32_t line) const;
  const uint8_t* Row(int32_t frame, int32_t line) const;
};

// The probe-frame position (mm) of sample s of line i at motor angle
// angleDeg (before the centre is taken off).
void SliceToProbe(const HVolumeAcquisition& acq, int32_t lines, double line, double sample, double angleDeg,
                  double out[3]);

// Fills grid with isotropic voxels, the longest side at most maxSide
// (itself at most HVolumeGrid::kMaxSide), covering the swept region; voxels
// outside it are 0. False (grid untouched) when the records are too few, too
// short for their counts, or the geometry is not usable.
bool ResampleSlices(const HSliceRecords& records, const HVolumeAcquisition& acq, int32_t maxSide, HVolumeGrid& grid);
