#pragma once
// Shared pieces of the volume tests: a surface that keeps what was
// presented, a frame store of made-up records, and a grid with a sphere.
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "zivudid/component/VolumeImaging/HActiveVolume.h"

struct RecordingSurface : IVolumeSurface {
  std::mutex lock;
  int32_t writes = 0;
  int32_t clears = 0;
  std::map<int32_t, std::vector<uint32_t>> byLeft;  // the last picture at each left edge
  void Write(const HVolumeRect& r, const uint32_t* p) override {
    std::lock_guard<std::mutex> g(lock);
    ++writes;
    byLeft[r.left * 10000 + r.top].assign(p, p + static_cast<size_t>(r.Width()) * r.Height());
  }
  void Clear(const HVolumeRect&) override {
    std::lock_guard<std::mutex> g(lock);
    ++clears;
  }
};

// Records numbered by the store; each is a flat slice whose samples all
// hold its number, so a gather shows which frames it read.
struct FakeStore : IVolumeFrameStore {
  int32_t lines = 4, samples = 6;
  int32_t first = 0, last = 9;  // frames held
  int32_t locks = 0, unlocks = 0;
  int32_t Bytes() const { return 32 + 4 * lines + lines * samples; }
  void Lock() override { ++locks; }
  void Unlock() override { ++unlocks; }
  bool IsFrameHeld(int32_t f) override { return f >= first && f <= last; }
  int32_t FrameBytes() override { return Bytes(); }
  int32_t FrameLines() override { return lines; }
  int32_t FrameSamples() override { return samples; }
  bool ReadFrame(int32_t f, uint8_t* out, int32_t bytes) override {
    if (bytes != Bytes() || !IsFrameHeld(f)) return false;
    std::memset(out, 0, static_cast<size_t>(bytes));
    out[10] = 0x34;
    out[11] = 0x12;
    out[12] = 7;
    float angle = static_cast<float>(f);
    for (int32_t i = 0; i < lines; ++i) std::memcpy(out + 32 + 4 * i, &angle, 4);
    std::memset(out + 32 + 4 * lines, 100 + f, static_cast<size_t>(lines * samples));
    return true;
  }
};

// B-mode frames of a made-up cine: a header, then each line's samples at a
// stride; sample s of line l of frame f holds f * 50 + l * 10 + s.
struct FakeCine : ICineFrameSource {
  int32_t lines = 3, samples = 4, stride = 6, header = 2, frames = 5;
  int32_t locks = 0, unlocks = 0;
  void Lock() override { ++locks; }
  void Unlock() override { ++unlocks; }
  int32_t FrameCount() override { return frames; }
  int32_t FrameCapacity() override { return frames; }
  int32_t FrameLines() override { return lines; }
  int32_t FrameSamples() override { return samples; }
  int32_t LineStride() override { return stride; }
  int32_t HeaderBytes() override { return header; }
  int32_t FrameBytes() override { return header + lines * stride; }
  static uint8_t Value(int32_t f, int32_t l, int32_t s) { return static_cast<uint8_t>(f * 50 + l * 10 + s); }
  bool ReadFrame(int32_t f, uint8_t* out) override {
    if (f < 0 || f >= frames) return false;
    std::memset(out, 0xEE, static_cast<size_t>(FrameBytes()));
    for (int32_t l = 0; l < lines; ++l)
      for (int32_t s = 0; s < samples; ++s) out[header + l * stride + s] = Value(f, l, s);
    return true;
  }
};

inline HVolumeGrid SphereGrid(int32_t nx, int32_t ny, int32_t nz, double cx, double cy, double cz, double r) {
  HVolumeGrid g;
  g.Resize(nx, ny, nz);
  for (int32_t z = 0; z < nz; ++z)
    for (int32_t y = 0; y < ny; ++y)
      for (int32_t x = 0; x < nx; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy, z + 0.5 - cz);
        g.voxels[g.Index(x, y, z)] = d <= r ? 200 : static_cast<uint8_t>(20 + (x * 7 + y * 3 + z * 5) % 40);
      }
  return g;
}
