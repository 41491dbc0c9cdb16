// What the Zivudid time-line path takes from outside: the probe's 16-byte
// I/Q sample records (through the gap filler and the spectral-line
// pre-processing) and spectral line records read back from a cine (through
// the display-column post-processing). Byte 0 picks the path; for the gap
// filler bytes 1-4 are the segment and gap lengths (16-bit little-endian),
// for the column bytes 1-2 the area height. Seeds:
// tools/fuzz_corpora/make_zivudid_lines.py.
#include <cstdint>
#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HDImgPreprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HGapFill.h"

namespace {
struct Setup {
  HPwImgPostprocAlgm post;  // owns the PW line ring the pre stage fills
  HPwImgPreprocAlgm pre;
  HGapFill gap;
  // Sound is played at the rate PW sets when it starts.
  Setup() { post.SetAudioRate(8.0f); }
};
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* s = new Setup;
  if (size < 5 || size > (1u << 20)) return 0;
  const uint8_t pick = data[0] % 3;
  if (pick == 0) {
    const auto count = static_cast<int32_t>((size - 1) / 16);
    s->pre.ProcessSamples(data + 1, count);
  } else if (pick == 1) {
    const int32_t n = Le16(data + 1), gap = Le16(data + 3);
    const size_t have = (size - 5) / 16;
    // The caller's buffer holds the segment, its gap and the held gap.
    std::vector<uint8_t> records((have + 2 * static_cast<size_t>(gap) + 2 * 21070) * 16, 0);
    std::memcpy(records.data(), data + 5, have * 16);
    int32_t out = 0;
    if (static_cast<size_t>(n) <= have) s->gap.FillGap(records.data(), &out, n, gap);
  } else {
    std::vector<uint8_t> record(HSpectralLine::kBytes, 0);
    std::memcpy(record.data(), data + 3, std::min(size - 3, record.size()));
    const int32_t height = Le16(data + 1) % 1100;
    s->post.ProcessLine(record.data(), HImgRect{0, 0, 1, height}, 0, false);
    // A replayed record also plays its sound channels.
    s->post.FeedAudio(record.data());
  }
  return 0;
}
