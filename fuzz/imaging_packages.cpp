// Packages from the probe, as the packet parser and the package processors
// take them apart. The first byte sets the imaging mode flags (bit 0 B,
// 1 colour, 2 M, 3 colour M, 4 PW, 5 CW, 6 ECG, 7 live volume); the rest is
// the received block. Seeds: imaging_sim --write-seeds fuzz/corpus.
#include <cstdint>
#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/Image/HParsePacketImp.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {
struct Setup {
  Setup() : block(1 << 20) {
    HBaseImgParam::AddBcParam();
    HRealCinePartitionDesc d;
    d.kind = CINE_KIND_PRE_2D;
    d.storage = CINE_STORAGE_MEMORY;
    d.totalBytes = static_cast<int64_t>(block.size());
    d.frameSize = 32 + 16 * 512;
    d.block = block.data();
    HRealCineDevice::GetInstance().CreatePartition(d);
    HFeImgParam& fe = HFeImgParam::GetInstance();
    fe.m_Bc.BLineCount = 8;
    fe.m_Bc.CLineCount = 8;
    fe.m_Pw.ReadDotCount = 16;
    fe.m_Cw.ReadDotCount = 16;
    fe.m_M.ReadLineCount = 4;
    fe.m_Ecg.ReadDotCount = 16;
  }
  std::vector<uint8_t> block;
  HParsePacketImp parser;
  HBcPreProcessor pre;
  HVolumeSink sink;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* s = new Setup;
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t flags = data[0];
  std::atomic<bool>* modes[] = {&g_bModeB,  &g_bModeC,  &g_bModeM,   &g_bModeCm,
                                &g_bModePw, &g_bModeCw, &g_bModeEcg, &g_bModeLiveVolume};
  for (int i = 0; i < 8; ++i) modes[i]->store((flags >> i) & 1);
  std::vector<uint8_t> block(data + 1, data + size);
  s->parser.Parse(block.data(), static_cast<int32_t>(block.size()), reinterpret_cast<intptr_t>(&s->pre),
                  reinterpret_cast<intptr_t>(&s->sink));
  return 0;
}
