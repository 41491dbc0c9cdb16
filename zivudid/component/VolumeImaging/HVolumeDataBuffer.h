#pragma once
// The active volume's two helpers: the buffer that gathers one volume's
// slice records out of the volume frame store into one block, in the form
// the render engine takes, and the palette of the section ports.
#include <cstdint>
#include <vector>

#include "zivudid/component/VolumeAlgorithm/HVolumeResampler.h"
#include "zivudid/component/VolumeImaging/HCurrentVolumeData.h"

class HRealCinePartition;

// Where the slice records of closed volumes are kept (the volume cine).
class IVolumeFrameStore {
 public:
  virtual ~IVolumeFrameStore() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual bool IsFrameHeld(int32_t frame) = 0;
  virtual int32_t FrameBytes() = 0;
  // The shape of the records: lines and samples a line.
  virtual int32_t FrameLines() = 0;
  virtual int32_t FrameSamples() = 0;
  virtual bool ReadFrame(int32_t frame, uint8_t* out, int32_t bytes) = 0;
};

// The volume cine (kind 8) as the store; each record carries its shape in
// its header (see the collector).
class HCineVolumeFrameStore : public IVolumeFrameStore {
 public:
  void Lock() override;
  void Unlock() override;
  bool IsFrameHeld(int32_t frame) override;
  int32_t FrameBytes() override;
  int32_t FrameLines() override;
  int32_t FrameSamples() override;
  bool ReadFrame(int32_t frame, uint8_t* out, int32_t bytes) override;

 private:
  void ReadShape();
  HRealCinePartition* m_partition = nullptr;
  int32_t m_lines = 0;
  int32_t m_samples = 0;
};
IVolumeFrameStore& DefaultVolumeFrameStore();

// The B-mode cine memory as freehand 3D gathers it: frames counted from the
// first one held, each a header and then its lines, each line's samples at
// a stride of their own.
class ICineFrameSource {
 public:
  virtual ~ICineFrameSource() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual int32_t FrameCount() = 0;
  // The frames the memory can hold (0: unknown).
  virtual int32_t FrameCapacity() = 0;
  virtual int32_t FrameLines() = 0;
  virtual int32_t FrameSamples() = 0;
  virtual int32_t LineStride() = 0;
  virtual int32_t HeaderBytes() = 0;
  virtual int32_t FrameBytes() = 0;
  // Frame n (0: the first held) into out, FrameBytes() long.
  virtual bool ReadFrame(int32_t n, uint8_t* out) = 0;
};
// The B-mode frames the read thread keeps (the current B image's raw
// cine): a header of 32 bytes, then the front end's lines of 512 bytes.
class HBModeCineFrameSource : public ICineFrameSource {
 public:
  static constexpr int32_t kHeaderBytes = 32;
  static constexpr int32_t kLineStride = 512;
  void Lock() override;
  void Unlock() override;
  int32_t FrameCount() override;
  int32_t FrameCapacity() override;
  int32_t FrameLines() override;
  int32_t FrameSamples() override;
  int32_t LineStride() override { return kLineStride; }
  int32_t HeaderBytes() override { return kHeaderBytes; }
  int32_t FrameBytes() override;
  bool ReadFrame(int32_t n, uint8_t* out) override;

 private:
  HRealCinePartition* m_partition = nullptr;
};
// The cine freehand 3D gathers from: the installed one, else the B-mode
// frames; Install answers the previous one.
ICineFrameSource* InstallCineFrameSource(ICineFrameSource* source);
ICineFrameSource& CineFrameSource();

class HVolumeDataBuffer {
 public:
  static constexpr int64_t kMaxBytes = 256LL << 20;
  virtual ~HVolumeDataBuffer() = default;
  // Gathers the descriptor's frames (numbers taken modulo the ring size
  // when it has one); false when the descriptor is not usable, the store
  // does not hold the frames or a record is not what the store says.
  bool GatherVolumeFrames(const HVolumeFrameStatus& frames, IVolumeFrameStore& store);
  // Freehand 3D: the descriptor's B-mode frames as slices of LineCount x
  // SampleCount, row j of a slice being sample SampleCount - 1 - j of each
  // line; false when the descriptor is not usable or the cine does not
  // hold the frames.
  bool GatherCineFrames(const HVolumeFrameStatus& frames, ICineFrameSource& source);
  // The gathered records as the resampler reads them.
  HSliceRecords Slices() const {
    HSliceRecords records;
    records.data = Data.data();
    records.frames = FrameCount;
    records.frameBytes = FrameBytes;
    records.lines = LineCount;
    records.samples = SampleCount;
    return records;
  }

  std::vector<uint8_t> Data;
  int32_t DataCapacity = 0;
  int32_t FrameCount = 0;
  int32_t FrameBytes = 0;
  int32_t LineCount = 0;
  int32_t SampleCount = 0;
  // The frame numbers read, in order (what the ring gather visited).
  std::vector<int32_t> FramesRead;

 private:
  std::vector<uint8_t> m_scratch;
};

class HVolumeImagePalette {
 public:
  struct Settings {
    uint32_t MarkColour = 0xFF00FF;
    bool MarkEnabled = false;
    int32_t MarkIndex = -1;
    std::vector<int32_t> BaseTable;
  };
  HVolumeImagePalette();
  virtual ~HVolumeImagePalette() = default;
  const Settings& GetSettings() const { return m_settings; }
  void SetSettings(const Settings& settings);
  const std::vector<int32_t>& GetOutputTable() const { return m_output; }
  void Rebuild();

 private:
  Settings m_settings;
  std::vector<int32_t> m_output;
};
