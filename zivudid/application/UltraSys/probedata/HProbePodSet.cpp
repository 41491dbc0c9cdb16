#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"

namespace {
std::vector<HPod*> Values(const std::map<uint16_t, HPod*>& map) {
  std::vector<HPod*> out;
  out.reserve(map.size());
  for (const auto& [id, block] : map) out.push_back(block);
  return out;
}
}  // namespace

HProbeBasicInfo::HProbeBasicInfo(uint16_t probeId) : m_probeId(probeId) {
  for (HPod* b : std::initializer_list<HPod*>{&m_GenInfo, &m_PrbImg, &m_LineDensity, &m_FreqInfo, &m_Tsi,
                                              &m_DeflectAngle, &m_MapIndex})
    m_blocks.emplace(b->GetId(), b);
}

std::vector<HPod*> HProbeBasicInfo::Blocks() const { return Values(m_blocks); }

HPodLibraryGroup::HPodLibraryGroup() {
  m_list = {&m_ApoCurveLib, &m_B_DSCCoefLib, &m_CMMParaLib, &m_PriorityParaLib, &m_Tintmap,
            &m_Pmap,        &m_DPmap,        &m_Vmap,       &m_VVmap,           &m_Qmap,
            &m_Graymap,     &m_Vmapgroup,    &m_PMapgroup,  &m_Tintmapgroup,    &m_Graymapgroup};
  for (HPod* b : m_list) m_blocks.emplace(b->GetId(), b);
}

HProbePodSet::HProbePodSet(uint16_t probeId) : m_basic(probeId), m_probeId(probeId) {
  for (const auto& [id, block] : m_basic.m_blocks) AddBlock(block);
  for (const auto& [id, block] : m_library.m_blocks) AddBlock(block);
  for (HPod* b : std::initializer_list<HPod*>{
           &m_ScanRngCtrl,   &m_BScanCtrl,        &m_BScanCtrl_16,  &m_CScanCtrl,       &m_EmitPulsePara_B,
           &m_EmitFocusPara_B, &m_EmitPulsePara_CD, &m_EmitFocusPara_CD, &m_TxChipCtrl,   &m_ATGC_B,
           &m_ATGC_CD,       &m_RevChipCtrl,      &m_InterpCoef_B,  &m_InterpCoef_CD,   &m_ApodizePara,
           &m_GrayComp_B,    &m_GrayComp_CD,      &m_BlindArea,     &m_BFTrunctbit,     &m_CosTablePara_B,
           &m_CosTablePara_CD, &m_DSFilterPara_B, &m_DSFilterPara_C, &m_DSFilterPara_D, &m_BTrunctbit,
           &m_WeightSumPara, &m_FocusSumPara,     &m_BGainPara,     &m_B_Avg,           &m_DRPara,
           &m_MDRPara,       &m_B_ImgEnhance,     &m_BBackGSup,     &m_IQCompPara,      &m_CMMPara,
           &m_NdrThre,       &m_CPowMappingPara,  &m_Keyhole,       &m_VTPtp,           &m_CodingLut,
           &m_PriorSmthLut,  &m_CEnhance,         &m_DPWGain,       &m_DWFCoef,         &m_Dspsmooth,
           &m_DSPCompress,   &m_Dsoundproc,       &m_Dsoundgain,    &m_DEnvelop,        &m_Denvsmooth,
           &m_BackParam,     &m_PWTeq,            &m_CPuncture,     &m_MIPara,          &m_TIPara,
           &m_OneKeyOptimize, &m_HVSwitch,        &m_HVSwitch1000})
    AddBlock(b);
}

void HProbePodSet::AddBlock(HPod* block) {
  if (block) m_blocks.emplace(block->GetId(), block);
}

HPod* HProbePodSet::FindBlock(uint16_t id) const {
  auto it = m_blocks.find(id);
  return it == m_blocks.end() ? nullptr : it->second;
}

std::vector<HPod*> HProbePodSet::AllBlocks() const { return Values(m_blocks); }
