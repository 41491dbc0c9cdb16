#include "zivudid/application/UltraSys/SysCtrl/HSpatCoefTable.h"

#include <algorithm>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {
constexpr int16_t kFullWeight = 4095;
}

HSpatCoefTable::HSpatCoefTable() : m_entries(static_cast<size_t>(DSC_B_SLOTS) * SPAT_SLOT_ENTRIES) {}

void HSpatCoefTable::BuildSector(int32_t lineCount, int32_t area) { BuildIdentity(lineCount, area); }
void HSpatCoefTable::BuildLinear(int32_t lineCount, int32_t area) { BuildIdentity(lineCount, area); }

void HSpatCoefTable::BuildIdentity(int32_t lineCount, int32_t area) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  const HBSpatCompPara para = engine->GetBSpatCompPara(area);
  const int32_t frames = para.m_bSpatComp ? std::clamp(para.m_nScanAngleNum, 1, DSC_B_SLOTS) : 1;
  const int32_t lines = std::clamp(lineCount, 0, DSC_MAX_LINES);
  const int32_t samples = std::min<int32_t>(engine->GetSamplesPerLine(area), 512);
  for (int32_t s = 0; s < frames; ++s) {
    auto first = m_entries.begin() + static_cast<ptrdiff_t>(s) * SPAT_SLOT_ENTRIES;
    std::fill(first, first + SPAT_SLOT_ENTRIES, SpatCoefEntry{});
    // The last line and sample have no neighbour to blend with.
    for (int32_t i = 0; i + 1 < lines; ++i)
      for (int32_t j = 0; j + 1 < samples; ++j) {
        SpatCoefEntry& e = first[i * 512 + j];
        e.line = static_cast<int16_t>(i);
        e.sample = static_cast<int16_t>(j);
        e.w00 = kFullWeight;
      }
  }
}

void HSpatCoefTable::Publish(int32_t area) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  const int32_t frames = std::clamp(engine->GetBSpatCompPara(area).m_nScanAngleNum, 0, DSC_B_SLOTS);
  for (int32_t s = 0; s < frames; ++s)
    engine->SetSpatCompTable(area, m_entries.data() + static_cast<ptrdiff_t>(s) * SPAT_SLOT_ENTRIES, SPAT_SLOT_ENTRIES, s);
}
