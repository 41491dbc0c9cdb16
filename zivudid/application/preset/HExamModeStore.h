#pragma once
// The exam-mode common data manager ("EXAM_COMMON_DATA"): the node of the
// preset tree whose children hold what all exam modes share. So far it makes
// the two small stores of the application shell, and it stands at the root
// of their folders until the preset manager's tree is there.
#include "zivudid/component/presetframework/HDataServerBase.h"

class HAppPresetSvr4tmpData;
class HExamPodMapCommonServer;

constexpr int32_t EXAM_COMMON_DATA_ID = 896;

class HExammodeCommonDataMng : public HDataServerBase {
 public:
  HExammodeCommonDataMng(HObject* parent, int32_t objectId, int32_t serverId);
  bool WriteOwnRecords(HIOBuffer&) override { return true; }
  void OnBlockRead() override {}
  void SetDefaults() override {}

  HExamPodMapCommonServer* GetExamPodMapCommon() const { return m_podMap; }
  HAppPresetSvr4tmpData* GetAppTempPreset() const { return m_appTemp; }

 private:
  HExamPodMapCommonServer* m_podMap;
  HAppPresetSvr4tmpData* m_appTemp;
};
