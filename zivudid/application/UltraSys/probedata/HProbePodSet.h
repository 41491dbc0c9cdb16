#pragma once
// All parameter blocks of one probe in one object: its basic blocks (which
// the store also keeps per known probe), the maps and libraries, and the
// front-end blocks. Every block is a member, so one allocation holds the
// probe's whole parameter store; loaders reach blocks by id through a map.
#include <cstdint>
#include <map>
#include <vector>

#include "zivudid/application/UltraSys/probedata/HPod.h"

class HProbeBasicInfo {
 public:
  explicit HProbeBasicInfo(uint16_t probeId);
  HProbeBasicInfo(const HProbeBasicInfo&) = delete;
  HProbeBasicInfo& operator=(const HProbeBasicInfo&) = delete;

  HGenInfo m_GenInfo;
  HPrbImg m_PrbImg;
  HLineDensity m_LineDensity;
  HFreqInfo m_FreqInfo;
  HTsi m_Tsi;
  HDeflectAngle m_DeflectAngle;
  HMapIndex m_MapIndex;
  std::map<uint16_t, HPod*> m_blocks;
  uint16_t m_probeId;

  // The seven blocks in ascending id order.
  std::vector<HPod*> Blocks() const;
};

class HPodLibraryGroup {
 public:
  HPodLibraryGroup();
  HPodLibraryGroup(const HPodLibraryGroup&) = delete;
  HPodLibraryGroup& operator=(const HPodLibraryGroup&) = delete;

  HApoCurveLib m_ApoCurveLib;
  HB_DSCCoefLib m_B_DSCCoefLib;
  HCMMParaLib m_CMMParaLib;
  HPriorityParaLib m_PriorityParaLib;
  HTintmap m_Tintmap;
  HPmap m_Pmap;
  HDPmap m_DPmap;
  HVmap m_Vmap;
  HVVmap m_VVmap;
  HQmap m_Qmap;
  HGraymap m_Graymap;
  HVmapgroup m_Vmapgroup;
  HPMapgroup m_PMapgroup;
  HTintmapgroup m_Tintmapgroup;
  HGraymapgroup m_Graymapgroup;
  std::map<uint16_t, HPod*> m_blocks;
  std::vector<HPod*> m_list;  // in member order

  const std::map<uint16_t, HPod*>& GetBlockMap() const { return m_blocks; }
};

class HProbePodSet {
 public:
  static constexpr int32_t kFrontEndBlocks = 58;
  static constexpr int32_t kBlocks = 80;

  explicit HProbePodSet(uint16_t probeId);
  HProbePodSet(const HProbePodSet&) = delete;
  HProbePodSet& operator=(const HProbePodSet&) = delete;

  HProbeBasicInfo m_basic;
  HPodLibraryGroup m_library;
  HScanRngCtrl m_ScanRngCtrl;
  HBScanCtrl m_BScanCtrl;
  HBScanCtrl_16 m_BScanCtrl_16;
  HCScanCtrl m_CScanCtrl;
  HEmitPulsePara_B m_EmitPulsePara_B;
  HEmitFocusPara_B m_EmitFocusPara_B;
  HEmitPulsePara_CD m_EmitPulsePara_CD;
  HEmitFocusPara_CD m_EmitFocusPara_CD;
  HTxChipCtrl m_TxChipCtrl;
  HATGC_B m_ATGC_B;
  HATGC_CD m_ATGC_CD;
  HRevChipCtrl m_RevChipCtrl;
  HInterpCoef_B m_InterpCoef_B;
  HInterpCoef_CD m_InterpCoef_CD;
  HApodizePara m_ApodizePara;
  HGrayComp_B m_GrayComp_B;
  HGrayComp_CD m_GrayComp_CD;
  HBlindArea m_BlindArea;
  HBFTrunctbit m_BFTrunctbit;
  HCosTablePara_B m_CosTablePara_B;
  HCosTablePara_CD m_CosTablePara_CD;
  HDSFilterPara_B m_DSFilterPara_B;
  HDSFilterPara_C m_DSFilterPara_C;
  HDSFilterPara_D m_DSFilterPara_D;
  HBTrunctbit m_BTrunctbit;
  HWeightSumPara m_WeightSumPara;
  HFocusSumPara m_FocusSumPara;
  HBGainPara m_BGainPara;
  HB_Avg m_B_Avg;
  HDRPara m_DRPara;
  HMDRPara m_MDRPara;
  HB_ImgEnhance m_B_ImgEnhance;
  HBBackGSup m_BBackGSup;
  HIQCompPara m_IQCompPara;
  HCMMPara m_CMMPara;
  HNdrThre m_NdrThre;
  HCPowMappingPara m_CPowMappingPara;
  HKeyhole m_Keyhole;
  HVTPtp m_VTPtp;
  HCodingLut m_CodingLut;
  HPriorSmthLut m_PriorSmthLut;
  HCEnhance m_CEnhance;
  HDPWGain m_DPWGain;
  HDWFCoef m_DWFCoef;
  HDspsmooth m_Dspsmooth;
  HDSPCompress m_DSPCompress;
  HDsoundproc m_Dsoundproc;
  HDsoundgain m_Dsoundgain;
  HDEnvelop m_DEnvelop;
  HDenvsmooth m_Denvsmooth;
  HBackParam m_BackParam;
  HPWTeq m_PWTeq;
  HCPuncture m_CPuncture;
  HMIPara m_MIPara;
  HTIPara m_TIPara;
  HOneKeyOptimize m_OneKeyOptimize;
  HHVSwitch m_HVSwitch;
  HHVSwitch1000 m_HVSwitch1000;
  uint16_t m_probeId;
  std::map<uint16_t, HPod*> m_blocks;

  // An id already present keeps its first block.
  void AddBlock(HPod* block);
  // Null for an id that no block of the set has.
  HPod* FindBlock(uint16_t id) const;
  void SetProbeId(uint16_t id) { m_probeId = id; }
  // Every block, in ascending id order.
  std::vector<HPod*> AllBlocks() const;
};
