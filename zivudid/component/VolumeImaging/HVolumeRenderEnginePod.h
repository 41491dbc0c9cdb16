#pragma once
// One engine pod configuration, answering the screens' single-value
// queries (the newer record first, then the older one, then a default) and
// handing the records of one capture mode and quality to the engine. A
// configuration is parsed aside and taken, bytes and directory together,
// only when it parses.
#include <cstdint>
#include <map>
#include <vector>

#include "zivudid/component/VolumeImaging/HVolumeRenderEnginePodConfig.h"

class HVolumeRenderEngineAdapter;

class HVolumeRenderEnginePod {
 public:
  using HItemID = HVolumeRenderEnginePodConfig::HItemID;
  virtual ~HVolumeRenderEnginePod() = default;

  bool LoadConfig(const std::vector<uint8_t>& bytes);
  bool IsLoaded() const { return m_loaded; }

  bool GetStatic3DImagingQuality(HVolumeImagingQuality& out, int32_t n) const { return Get(0, out, n); }
  bool Get4DImagingQuality(HVolumeImagingQuality& out, int32_t n) const { return Get(1, out, n); }
  bool GetFreehand3DImagingQuality(HFreehand3DImagingQuality& out, int32_t n) const { return Get(2, out, n); }
  bool GetRenderPodParam(HVolumeRenderPodParam& out, int32_t n) const { return Get(3, out, n); }
  bool GetXYSampleRate(HVolumeXYSampleRate& out, int32_t n) const { return Get(4, out, n); }
  bool GetConcernedPara(int32_t mode, HQualityConcernedPodPara& out, int32_t n) const {
    return mode >= 0 && mode <= 2 && Get(5 + mode, out, n);
  }
  bool GetUnConcernedPara(int32_t mode, HQualityUnConcernedPodPara& out) const {
    return mode >= 0 && mode <= 2 && Get(8 + mode, out, -1);
  }

  int32_t GetQualityParameter(int32_t mode, int32_t quality) const;
  int32_t GetModeIntParameter(int32_t mode) const;
  float GetModeFloatParameter(int32_t mode) const;
  float GetXSampleRate(int32_t mode, int32_t quality, int32_t level, bool doubled) const;
  float GetYSampleRate(int32_t mode, int32_t quality, int32_t level, bool doubled) const;
  bool GetColorMapParameters(int32_t mode, float p[7]) const;
  bool ApplyToEngine(HVolumeRenderEngineAdapter& adapter, int32_t mode, int32_t quality) const;

 private:
  // Record n (-1: the single record) of the item into out.
  template <typename R>
  bool Get(int32_t item, R& out, int32_t n) const {
    return Copy(static_cast<HItemID>(item), out.bytes.data(), static_cast<int32_t>(R::kBytes), n);
  }
  bool Copy(HItemID item, uint8_t* out, int32_t size, int32_t n) const;
  float SampleRate(int32_t mode, int32_t quality, int32_t level, bool doubled, bool y) const;

  std::vector<uint8_t> m_bytes;
  std::map<HItemID, HVolumeRenderEnginePodConfig::HConfigItem> m_directory;
  bool m_loaded = false;
};
