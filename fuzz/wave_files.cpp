// WAVE files read back (the sound dumps, or any file handed to the reader):
// the RIFF chunks are found and every size checked against the bytes
// present, then the samples are read out through the wave file's own
// memory reader. Seeds: tools/fuzz_corpora/make_wave_files.py.
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/sound/CWaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  HWaveFormat format;
  size_t offset = 0;
  uint32_t bytes = 0;
  if (!ParseWaveFile(data, size, &format, &offset, &bytes, nullptr)) return 0;
  CWaveFile wave;
  if (wave.OpenFromMemory(data + offset, bytes, &format, CWaveFile::kModeRead) != HWaveResult::kOk) return 0;
  std::vector<uint8_t> out(4096);
  uint32_t got = 0;
  while (wave.Read(out.data(), static_cast<uint32_t>(out.size()), &got) == HWaveResult::kOk && got > 0) {
  }
  return 0;
}
