// Packages of a mechanical volume probe as the packet parser, the 4D package
// processor and the volume collector take them apart into slice records;
// each volume that closes is then gathered from the volume cine and
// resampled onto a small grid. The first byte: bit 0 4D (else static 3D),
// bits 1-2 pick the ROI window; then packages, each a 16-bit little-endian
// length and its bytes. Seeds: fuzz_seed_writer (the simulated volume
// probe's sweeps).
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/Image/HParsePacketImp.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeResampler.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"

namespace {
// The windows the seeds' probe (16 lines of 32 samples) can fill, and two
// that reach past it.
constexpr HVolumeLineWindow kRois[4] = {{0, 15, 0, 31}, {2, 9, 4, 20}, {0, 15, 0, 479}, {0, 200, 0, 31}};
constexpr int32_t kMaxVolumesRead = 4;

struct Setup {
  HVolumeFrameCollector collector;
  HParsePacketImp parser;
  HVolumeCollectorSink sink{collector};
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* s = new Setup;
  if (size < 1 || size > (1u << 20)) return 0;
  const bool fourD = (data[0] & 1) != 0;
  if (!s->collector.Reset(kRois[(data[0] >> 1) & 3], fourD)) return 0;
  std::vector<uint8_t> package;
  for (size_t at = 1; at + 2 <= size;) {
    const size_t length = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    // The parser gets the package in a buffer of its own length, so that a
    // read past it is seen.
    package.assign(data + at, data + at + take);
    s->parser.Parse(package.data(), static_cast<int32_t>(package.size()), 0, reinterpret_cast<intptr_t>(&s->sink));
    at += take;
  }
  HVolumeAcquisition acq;
  acq.lineKind = fourD ? HVolumeAcquisition::kFan : HVolumeAcquisition::kLinear;
  acq.lineSpacing = 0.5F;
  acq.sampleMm = 0.15F;
  for (int32_t n = 0; n < s->collector.VolumeCount() && n < kMaxVolumesRead; ++n) {
    HImgDef::VolumeInfo v;
    if (!s->collector.GetVolume(n, v)) break;
    HVolumeFrameStatus status;
    status.index = v.firstFrame;
    status.count = v.frameCount;
    HVolumeDataBuffer buffer;
    if (!buffer.GatherVolumeFrames(status, DefaultVolumeFrameStore())) continue;
    HVolumeGrid grid;
    ResampleSlices(buffer.Slices(), acq, 16, grid);
  }
  return 0;
}
