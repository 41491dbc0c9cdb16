/*
 * Keeps one pod configuration as raw bytes plus a directory of items, and reads records out of it
 * by mode and quality. Reads end in Copy, which checks the bounds and writes the caller's record
 * only on success. The newer record types are constructed with their defaults, so after a failed
 * read they still hold usable values, and the getters lean on this for their fallbacks.
 */
#include "zivudid/component/VolumeImaging/HVolumeRenderEnginePod.h"

#include <cstring>

#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"

// The result tells whether a configuration is held, not whether these bytes were taken: after one
// success, empty or unparsable bytes leave the earlier one in place and still give true.
bool HVolumeRenderEnginePod::LoadConfig(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return m_loaded;
  // Parsing clears its map and can fill it partly before failing, hence the local one.
  std::map<HItemID, HVolumeRenderEnginePodConfig::HConfigItem> directory;
  if (HVolumeRenderEnginePodConfig::ParseEnginePodConfig(directory, bytes)) {
    m_directory = std::move(directory);
    m_bytes = bytes;
    m_loaded = true;
  }
  return m_loaded;
}

bool HVolumeRenderEnginePod::Copy(HItemID item, uint8_t* out, int32_t size, int32_t n) const {
  if (!m_loaded) return false;
  auto it = m_directory.find(item);
  if (it == m_directory.end()) return false;
  const auto& e = it->second;
  const int64_t index = n < 0 ? 0 : n;
  // Parsing does not check offsets and sizes against the buffer, so it is done here, in 64 bits so
  // that the sum cannot overflow.
  if (e.offset < 0 || e.size < 0 || static_cast<int64_t>(e.offset) + e.size > static_cast<int64_t>(m_bytes.size()))
    return false;
  // An n of -1 reads the first record. In a 600-byte item of 120-byte records, n = 4 needs 600
  // bytes and copies from byte 480; n = 5 needs 720 and fails.
  if (n < -1 || e.size < (index + 1) * size) return false;
  std::memcpy(out, m_bytes.data() + e.offset + index * size, static_cast<size_t>(size));
  return true;
}

int32_t HVolumeRenderEnginePod::GetQualityParameter(int32_t mode, int32_t quality) const {
  if (mode < 0 || mode > 2) return 200;
  HQualityConcernedPodPara newer;
  if (GetConcernedPara(mode, newer, quality)) return newer.Int(24);
  HVolumeImagingQuality older;
  // Adding 0.5 before the truncating cast rounds a non-negative value: 127.6 gives 128.
  if (Get(mode, older, quality)) return static_cast<int32_t>(older.Float(mode == 2 ? 12 : 8) + 0.5F);
  return newer.Int(24);
}

int32_t HVolumeRenderEnginePod::GetModeIntParameter(int32_t mode) const {
  HQualityUnConcernedPodPara newer;
  // The result can be ignored: on failure the field still holds its default, 24000000.
  GetUnConcernedPara(mode, newer);
  return newer.Int(12);
}

float HVolumeRenderEnginePod::GetModeFloatParameter(int32_t mode) const {
  HQualityUnConcernedPodPara newer;
  if (GetUnConcernedPara(mode, newer)) return newer.Float(16);
  HVolumeRenderPodParam older;
  // The sign test matters because Copy would take a mode of -1 as the first record.
  if (mode >= 0 && GetRenderPodParam(older, mode)) return older.Float(20);
  return mode >= 0 && mode <= 2 ? newer.Float(16) : 1.0F;
}

float HVolumeRenderEnginePod::SampleRate(int32_t mode, int32_t quality, int32_t level, bool doubled, bool y) const {
  if (level < 0 || level > 2) level = 0;
  HQualityConcernedPodPara newer;
  // Each level has a pair of floats, plain then doubled. For y at level 2 the pair starts at 444 +
  // 16 = 460, so the doubled rate at 464 is the record's last field.
  const size_t pair = (y ? 444 : 380) + 8 * static_cast<size_t>(level);
  if (GetConcernedPara(mode, newer, quality)) return newer.Float(pair + (doubled ? 4 : 0));
  HVolumeXYSampleRate older;
  if (mode >= 0 && quality >= 0 && quality <= 4 && GetXYSampleRate(older, mode)) {
    // One older record per mode holds five qualities of 24 bytes, each with three x, y pairs.
    // Quality 4, level 2, y gives 96 + 16 + 4 = 116, the last float of the 120 bytes, so both
    // indices must be bounded first.
    const float v = older.Float(24 * static_cast<size_t>(quality) + 8 * static_cast<size_t>(level) + (y ? 4 : 0));
    return doubled ? v * 2.0F : v;
  }
  return newer.Float(pair);
}

float HVolumeRenderEnginePod::GetXSampleRate(int32_t mode, int32_t quality, int32_t level, bool doubled) const {
  return SampleRate(mode, quality, level, doubled, false);
}

float HVolumeRenderEnginePod::GetYSampleRate(int32_t mode, int32_t quality, int32_t level, bool doubled) const {
  return SampleRate(mode, quality, level, doubled, true);
}

bool HVolumeRenderEnginePod::GetColorMapParameters(int32_t mode, float p[7]) const {
  if (mode < 0 || mode > 2) return true;
  HQualityUnConcernedPodPara newer;
  GetUnConcernedPara(mode, newer);
  for (size_t i = 0; i < 7; ++i) p[i] = newer.Float(28 + 4 * i);
  return true;
}

bool HVolumeRenderEnginePod::ApplyToEngine(HVolumeRenderEngineAdapter& adapter, int32_t mode, int32_t quality) const {
  if (!m_loaded || quality < 0) return false;
  bool first = false;
  if (mode >= 0 && mode <= 2) {
    HVolumeImagingQuality older;
    HQualityConcernedPodPara newer;
    // Here the older record is tried first, the reverse of the single-value getters. The mode
    // doubles as the item number, and mode 2 fits this type because the freehand record is also
    // 120 bytes.
    if (Get(mode, older, quality)) {
      adapter.TakePodRecord(static_cast<HItemID>(mode), older.bytes.data(), older.kBytes);
      first = true;
    } else if (GetConcernedPara(mode, newer, quality)) {
      HVolumeRenderEngineAdapter::GetInstance().TakePodRecord(static_cast<HItemID>(5 + mode), newer.bytes.data(),
                                                             newer.kBytes);
      first = true;
    }
  }
  bool second = false;
  HVolumeRenderPodParam render;
  HQualityUnConcernedPodPara unconcerned;
  if (mode >= 0 && GetRenderPodParam(render, mode)) {
    adapter.TakePodRecord(HVolumeRenderEnginePodConfig::ItemRenderPodParam, render.bytes.data(), render.kBytes);
    second = true;
  } else if (GetUnConcernedPara(mode, unconcerned)) {
    HVolumeRenderEngineAdapter::GetInstance().TakePodRecord(static_cast<HItemID>(8 + mode), unconcerned.bytes.data(),
                                                           unconcerned.kBytes);
    second = true;
  }
  // True needs both halves; on false, one of them may already have been handed over.
  return first && second;
}
