#pragma once
// The exam-mode store: the exam-mode manager (object 258, "ExamMode\"), the
// common-data node with the stores shared by all exam modes ("CommonData\"),
// one node per exam mode of the library ("Exam<id>\") with its image,
// probe-map, comment, body-mark and measurement stores, and the fixed-id
// proxies that reach the stores of the current exam mode.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"

class HExamModeConfigLibServer;
class HExamPodMapCommonServer;
class HExamPodMapServer;
class HExamImgPresetServer;
class HCommentPresetSvrEx;
class HBodyMarkPresetSvrEx;
class HMeasPresetSvr;
class HMeasCustomPresetSvr;
class HMeasPresetCommonSvr;
class HMeasReportPresetSvr;
class HCommentPresetCommonSvr;
class HBodyMarkPresetCommonSvr;
class HAppPresetSvr4tmpData;
class HCommentPresetProxy;

// Hands mails to the store of the current exam mode.
class HPresetProxy : public HObject {
 public:
  HPresetProxy(HObject* parent, int32_t objectId, HObject* target) : HObject(parent, objectId), m_target(target) {}
  void SetTarget(HObject* target) { m_target = target; }
  HObject* GetTarget() const { return m_target; }
  void OnMail(HMessage& record) override {
    if (m_target) m_target->OnMail(record);
  }

 protected:
  HObject* m_target;  // not owned
};
class HBodymarkPresetProxy : public HPresetProxy {
 public:
  using HPresetProxy::HPresetProxy;
};
class HMeasPresetProxy : public HPresetProxy {
 public:
  using HPresetProxy::HPresetProxy;
};
// While an image is reviewed with its stored parameters, the restore data
// set answers the image-preset mails it knows before the store sees them.
class HImgPresetProxy : public HPresetProxy {
 public:
  using HPresetProxy::HPresetProxy;
  void OnMail(HMessage& record) override;
};

// The exam-mode dialogs belong to the imaging preset screens above this
// store, which install them; the library asks for them by notification.
// The save-as dialog answers whether the user saved.
struct HExamModeDialogRunners {
  void (*types)() = nullptr;
  bool (*saveAs)(const ExamModeConfigLib& config) = nullptr;
};
void SetExamModeDialogRunners(const HExamModeDialogRunners& runners);

class HExammodeCommonDataMng : public HPlainDataServer {
 public:
  HExammodeCommonDataMng(HObject* parent, int32_t objectId, int32_t serverId);
  ~HExammodeCommonDataMng() override;
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  HExamModeConfigLibServer* GetExamTypeLibrary() const { return m_library; }
  HExamPodMapCommonServer* GetExamPodMapCommon() const { return m_podMap; }
  HMeasCustomPresetSvr* GetMeasCustomPreset() const { return m_measCustom; }
  HMeasPresetCommonSvr* GetMeasPresetCommon() const { return m_measCommon; }
  HMeasReportPresetSvr* GetMeasReportPreset() const { return m_measReport; }
  HCommentPresetCommonSvr* GetCommentCommon() const { return m_comment; }
  HBodyMarkPresetCommonSvr* GetBodyMarkCommon() const { return m_bodyMark; }
  HAppPresetSvr4tmpData* GetAppTempPreset() const { return m_appTemp; }

 private:
  HExamModeConfigLibServer* m_library;
  HExamPodMapCommonServer* m_podMap;
  HMeasCustomPresetSvr* m_measCustom;
  HMeasPresetCommonSvr* m_measCommon;
  HMeasReportPresetSvr* m_measReport;
  HCommentPresetCommonSvr* m_comment;
  HBodyMarkPresetCommonSvr* m_bodyMark;
  HAppPresetSvr4tmpData* m_appTemp;
};

class HExamModeServer : public HPlainDataServer {
 public:
  HExamModeServer(HObject* parent, int32_t objectId, int32_t examModeId);
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t, uint32_t length) override { return SkipPresetRecord(s, length); }
  int32_t GetExamModeId() const { return m_examMode; }
  HExamImgPresetServer* GetImagePresets() const { return m_image; }
  HExamPodMapServer* GetPodMap() const { return m_podMap; }
  HCommentPresetSvrEx* GetCommentPresets() const { return m_comment; }
  HBodyMarkPresetSvrEx* GetBodyMarkPresets() const { return m_bodyMark; }
  HMeasPresetSvr* GetMeasPresets() const { return m_meas; }

 private:
  int32_t m_examMode;
  HExamImgPresetServer* m_image;
  HExamPodMapServer* m_podMap;
  HCommentPresetSvrEx* m_comment;
  HBodyMarkPresetSvrEx* m_bodyMark;
  HMeasPresetSvr* m_meas;
};

// Preset families of every exam mode that move together.
enum HExamPack : int32_t { PACK_IMAGE = 0, PACK_COMMENT = 1, PACK_BODYMARK = 2, PACK_MEASURE = 3 };

class HExamModeServerMng : public HPlainDataServer {
 public:
  HExamModeServerMng(HObject* parent, int32_t objectId, int32_t serverId);
  ~HExamModeServerMng() override;
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t, uint32_t length) override { return SkipPresetRecord(s, length); }

  int32_t GetNodeCount() const { return m_nodeCount; }
  HExamModeServer* GetNode(int32_t position) const;
  int32_t GetCurrentPosition() const { return m_current; }
  HExammodeCommonDataMng* GetCommonData() const { return m_common; }
  int32_t FindExamModeIndex(int16_t id) const;
  void SelectExamMode(uint16_t id);
  void Rebuild();

  // The current data files of every exam mode's image presets, the library,
  // every exam mode's probe map, then the common probe map.
  void CollectDataFiles(std::vector<std::string>& files) const;
  // The same files in the factory folder, those that exist.
  void CollectFactoryFiles(std::vector<std::string>& files) const;
  const PresetProgressCallback* GetProgress() const { return m_progress; }

 private:
  void BuildTree();
  void DestroyTree();
  void ReloadAll();
  void BroadcastToPresetServers(int32_t mailId, uint16_t param);
  std::string DataFolder() const;
  std::string FactoryPathOf(HDataServerBase& store) const;
  std::vector<std::string> PackFiles(int32_t pack) const;

  int32_t ExportPack(int32_t pack, const char* target);
  int32_t ExportCommonConfig(const char* target);
  int32_t ExportExamMode(uint16_t id, const char* target);
  int32_t ImportPack(int32_t pack, const char* source);
  int32_t ImportCommonConfig(const char* source);
  int32_t ImportExamMode(uint16_t id, const char* source);
  int32_t CopyExamModeData(int32_t source, int32_t target);
  int32_t RestoreFamilyFromFactory(int32_t param, bool restore);
  int32_t RestoreLibraryFromFactory(bool restore);
  void RebuildPresetTree();

  void CollectMeasExportFiles(uint16_t id, std::vector<std::string>& files);
  void ImportExamModeMeasurement(uint16_t id);

  HExammodeCommonDataMng* m_common = nullptr;
  HExamModeServer* m_nodes[kMaxExamModes] = {};
  int32_t m_nodeCount = 0;
  int32_t m_current = 0;
  HImgPresetProxy* m_imgProxy = nullptr;
  HCommentPresetProxy* m_commentProxy = nullptr;
  HBodymarkPresetProxy* m_bodyMarkProxy = nullptr;
  HMeasPresetProxy* m_measProxy = nullptr;
  const PresetProgressCallback* m_progress = nullptr;  // the caller's
};
