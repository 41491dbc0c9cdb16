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

class HVolumeDataBuffer {
 public:
  static constexpr int64_t kMaxBytes = 256LL << 20;
  virtual ~HVolumeDataBuffer() = default;
  // Gathers the descriptor's frames (numbers taken modulo the ring size
  // when it has one); false when the descriptor is not usable, the store
  // does not hold the frames or a record is not what the store says.
  bool GatherVolumeFrames(const HVolumeFrameStatus& frames, IVolumeFrameStore& store);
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
