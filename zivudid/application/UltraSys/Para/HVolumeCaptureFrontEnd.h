#pragma once
// What a 3D/4D capture sets through the imaging parameters and the front
// end: the scan mode and the B display line density, line range and point
// range go to their parameters (so the probe's registers follow), the
// volume settings into the volume acquisition state, and the volume-probe
// control works out the sweep from the quality: it sets the capture's rate
// and tells it the frames of one sweep. The probe's motor and window
// registers get the splay, quality and ranges, and at each change of them
// in a volume scan mode the program's volume collector starts again with
// the window.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderGeometry.h"

class IVolumeRenderInterface;

// The imaging core's volume acquisition state as the capture left it.
struct HVolumeAcquisitionState {
  int32_t captureMode = 0;
  int32_t splayDeg = 0;
  int32_t quality = 0;
  int32_t framesPerSweep = 61;
  bool setUp = false;
  // The render geometry the last command 0x40 carried, and how many came.
  HVolumeRenderGeometry geometry;
  int32_t geometryCommands = 0;
};

// Installed in the volume facade as its imaging core while it lives.
class HVolumeCaptureFrontEnd : public IVolumeCaptureFrontEnd, public IVolumeImagingCore {
 public:
  // Slices of one sweep by scan quality (low 2 to high 2), and the time of
  // one line of the volume probe's sweep.
  static constexpr int32_t kSlicesByQuality[5] = {41, 51, 61, 71, 81};
  static constexpr int32_t kLinePeriodUs = 50;
  static constexpr int32_t kSweepLines = HVolumeSweepSlice::kLines;
  // The lines and samples of one slice of the sweep.
  static constexpr int32_t kLastLine = kSweepLines - 1;
  static constexpr int32_t kLastSample = HVolumeSweepSlice::kSamples - 1;

  explicit HVolumeCaptureFrontEnd(IVolumeRenderInterface& volume);
  // The program's collector no longer reports to this front end's volume.
  ~HVolumeCaptureFrontEnd() override;

  // The parameter controller brackets the capture's batches on its child
  // notifications.
  void BeginParaBatch() override {}
  void EndParaBatch() override {}
  void SetScanMode(int32_t mode) override;
  // The probe's registers of the volume motor and window (as the simulated
  // probe reads them).
  static constexpr int32_t kMotorRegister = 10;
  static constexpr int32_t kLineRangeRegister = 11;
  static constexpr int32_t kPointRangeRegister = 13;
  void SetVolumeSplayAngle(int32_t degrees) override;
  void SetVolumeScanQuality(int32_t quality) override;
  void SetVolumeCaptureMode(int32_t mode) override { m_state.captureMode = mode; }
  void SetVolumeFrameCount(int32_t frames) override { m_state.framesPerSweep = frames; }
  void RestartVolumeAcquisition() override;
  void SetLineDensity(int32_t density) override;
  void SetLineRange(uint32_t range) override;
  void SetPointRange(uint32_t range) override;
  int32_t VolumeLineDensity(int32_t, int32_t) override { return 1; }
  void LateralRangeToLines(float left, float right, int32_t& first, int32_t& last) override;
  void AxialRangeToSamples(float top, float bottom, int32_t& first, int32_t& last) override;
  // The probe data holds no render-engine configuration.
  bool BuildVolumeEngineConfig(std::vector<uint8_t>&) override { return false; }
  // As the imaging system answers (not frozen without one).
  bool IsImagingFrozen() override;

  void SendRenderGeometryCommand(const HVolumeRenderGeometry& geometry) override;
  // The mechanical volume probe's sweep while a volume scan mode is set.
  bool GetScanGeometry(HVolumeScanGeometry& out) override;
  // The line and point ranges the capture set while a volume scan mode is.
  bool GetScanRanges(HVolumeScanRanges& out) override;

  const HVolumeAcquisitionState& State() const { return m_state; }
  // The sweep period of a quality, in microseconds.
  static int64_t SweepPeriodUs(int32_t quality);

 private:
  // The volume-probe control: the capture rate and the frames of a sweep.
  void ReportSweep();
  // The motor word to the probe, and the collector set up for the window.
  void PlanSweep();
  // The probe's sweep geometry into the volume's description, and each
  // volume the collector closes to the volume as its frame status.
  void DescribeVolume();

  IVolumeRenderInterface& m_volume;
  HVolumeAcquisitionState m_state;
  int32_t m_scanMode = 0;
  uint32_t m_lineRange = 0;
  uint32_t m_pointRange = 0;
  HObject m_sender{nullptr, HObject::AutoId{}};
};
