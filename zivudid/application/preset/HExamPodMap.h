#pragma once
// The probe-to-pattern map: for every exam mode and probe, which of the up to
// 100 patterns of the probe's parameter data the front end loads. One map per
// exam mode ("EOD\ExamPODMap.PSD"), and one common list of the exam modes the
// map editor works over (object 914, "EOD\EOD.PSD").
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/presetframework/HDataServerBase.h"

enum HPodMapMail : int32_t {
  MAIL_POD_SET = 1156,
  MAIL_POD_COMMON_LIST = 1157,
  MAIL_POD_PATTERNS = 1158,
  MAIL_POD_EDITOR = 1159,
  MAIL_POD_RELOAD_DEFAULTS = 1173,
  MAIL_POD_SET_MAP = 1184,
  MAIL_POD_GET_MAP = 1185,
};

// The service function "EOD", which opens the map editor.
constexpr int32_t FUNC_POD_MAP_EDITOR = 0xC0AD;
// What the storing mails (1157 with 20, 1184) answer; an exam mode that does
// not exist answers 0.
constexpr intptr_t kPodSaved = 1, kPodSaveFailed = -1;
constexpr uint16_t kNoProbe = 0xFFFF;
constexpr size_t kPodMapSlots = 32;
constexpr int32_t kPatternCount = 100;

struct HExamProbePodMapItem {
  uint16_t probe = kNoProbe;
  uint16_t pattern = 0;
};

struct HExamPodMapCommonItem {
  uint16_t examMode = 0;
  uint16_t value = 0;
};

struct HExamPodDesc {
  int16_t pattern = 0;
  char name[48] = {};
  char text[64] = {};
};

class HExamPodMapCommonList {
 public:
  HExamPodMapCommonList() = default;
  HExamPodMapCommonList(const HExamPodMapCommonList& o) { *this = o; }
  HExamPodMapCommonList& operator=(const HExamPodMapCommonList& o);
  void Clear() { m_items.clear(); }
  HExamPodMapCommonItem* Find(uint16_t key) const;
  void Set(uint16_t key, uint16_t value);
  const std::vector<std::unique_ptr<HExamPodMapCommonItem>>& Items() const { return m_items; }

 private:
  std::vector<std::unique_ptr<HExamPodMapCommonItem>> m_items;
};

using HExamPodMap = std::vector<HExamProbePodMapItem>;
// The pattern of the probe's first entry, or 0xFFFF.
uint16_t ExamPodMapFindPod(const HExamPodMap& map, uint16_t probe);
void ExamPodMapSetPod(HExamPodMap& map, uint16_t probe, uint16_t pattern);

class HExamPodMapCommonServer : public HDataServerBase {
 public:
  HExamPodMapCommonServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override;
  const HExamPodMapCommonList& List() const { return m_list; }
  static void FillPatternList(std::vector<HExamPodDesc>& list);

 private:
  HExamPodMapCommonList m_list;
};

class HExamPodMapServer : public HDataServerBase {
 public:
  HExamPodMapServer(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override;
  void SetDefaults() override;
  const HExamPodMap& Map() const { return m_map; }
  int32_t GetPod(int32_t probe);
  int32_t GetExamModeId() const { return m_examMode; }

 private:
  void StoreEntry(uint16_t probe, uint16_t pattern);
  bool AddExamModeProbes();
  void ValidatePods();

  HExamPodMap m_map;
  int32_t m_examMode;
};
