#pragma once
// How the volume on screen was captured, as the engine and the imaging core
// see it: composed from the current volume data and the engine pod, read by
// the render image to fit its scene and to scale its views, and handed to the
// imaging core as command 0x40 whenever it is read for a fit or a scale.
#include <cstdint>

// What the facade composes, in the order the engine takes it.
struct HVolumeRenderGeometryInputs {
  int32_t kind = 0;          // the capture mode when 0, 1 or 2, else 0
  int32_t linear = 0;        // the lines lie side by side (setting 1 is 0)
  int32_t sweptByRange = 0;  // a hand's sweep measured by its range
  int32_t clip[4] = {};      // left, right, top, bottom
  float sweep = 0.0F;        // the splay (modes 0, 1), the hand's range or angle (2)
  float unit = 1.0F;
  float factor2 = 0.0F;
  float angle = 0.0F;
  float factor1 = 0.0F;
  float setting7 = 0.0F;
  int32_t quality = 0;  // the pod's quality parameter of the mode and quality
  float modeFloat = 0.0F;
  int32_t modeInt = 0;
};

// Six ints, six floats, an int and a float, then an index: the fifteen
// values command 0x40 carries.
struct HVolumeRenderGeometry {
  static constexpr int32_t kCommand = 0x40;
  static constexpr int32_t kValues = 15;
  // Bits of shape.
  static constexpr int32_t kLinear = 1, kSweptByRange = 2;
  int32_t kind = 0;
  int32_t shape = 0;
  int32_t clip[4] = {};
  float sweep = 0.0F;
  // Millimetres one voxel of the engine's volume spans (0 before it holds
  // one): what the views are scaled with.
  float voxelMm = 0.0F;
  float apexRadiusMm = 0.0F;
  float lineSpacing = 0.0F;  // degrees across a fan, millimetres along a linear array
  float sampleMm = 0.0F;
  float volumeValue = 0.0F;
  int32_t quality = 0;
  float modeFloat = 0.0F;
  int32_t index = 0;
  bool operator==(const HVolumeRenderGeometry&) const = default;
};

struct HVolumeDescription;

// The probe's scan as the imaging core knows it, in the terms of a B
// image's record: what the engine resamples a sweep's slices with. WriteTo
// composes the engine's values from it: the apex radius (scale x radius),
// the spacing of a line's samples (480 x scale / the samples of a line) and
// the line spacing (degrees across a fan, millimetres along an array).
struct HVolumeScanGeometry {
  // The picture's rows a volume line's samples span.
  static constexpr int32_t kPictureRows = 480;
  int32_t probeType = -1;  // 0 lines side by side, 1 or 2 a fan; -1 not known
  float scale = 0.0F;      // millimetres a sample of the B picture spans
  float radiusSamples = 0.0F;  // the fan's apex behind the face, in those samples (0: none)
  int32_t lineSamples = 0;     // the samples a volume line takes over the picture's rows
  float lineSpacing = 0.0F;    // radians across a fan, samples along a linear array
  int32_t motorCentreHundredths = 0;  // the motor's centre, in hundredths of a degree
  float motorRadiusMm = 0.0F;
  bool IsKnown() const { return probeType >= 0; }
  // Writes the scan's values into a volume description.
  void WriteTo(HVolumeDescription& d) const;
  // Only the spacing of a line's samples (factor 2), or only the line
  // spacing (the angle).
  void WriteSampleSpacingTo(HVolumeDescription& d) const;
  void WriteLineSpacingTo(HVolumeDescription& d) const;
  bool operator==(const HVolumeScanGeometry&) const = default;
};

// The part of the scan a capture takes: its lines (first, last) and the
// samples along each line (first, last).
struct HVolumeScanRanges {
  int32_t firstLine = 0, lastLine = 0, firstSample = 0, lastSample = 0;
};

// The imaging core, as the program installs it in the volume facade.
class IVolumeImagingCore {
 public:
  virtual ~IVolumeImagingCore() = default;
  // Command 0x40.
  virtual void SendRenderGeometryCommand(const HVolumeRenderGeometry& geometry) = 0;
  // The scan of the current probe's sweep; false when it has none.
  virtual bool GetScanGeometry(HVolumeScanGeometry& out) = 0;
  // The ranges the scan is set to; false when the core sets none.
  virtual bool GetScanRanges(HVolumeScanRanges& out) {
    (void)out;
    return false;
  }
};
