#pragma once
// The exam-mode library store (object 273, "ExamModeConfigLib.PSD"): which
// exam modes exist, which each probe offers and each probe's default, and the
// current exam mode and probe. Every other subsystem reaches it by mail.
#include <cstdint>
#include <vector>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/presetframework/HDataServerBase.h"

enum HExamLibraryMail : int32_t {
  MAIL_EXAM_SAVE_AS = 2051,
  MAIL_EXAM_LIST = 23552,
  MAIL_EXAM_LIST_B = 23553,
  MAIL_EXAM_COPY_LIBRARY = 23554,
  MAIL_EXAM_APPLICATION = 23555,
  MAIL_EXAM_OPEN_PANEL = 23556,
  MAIL_EXAM_OPEN_TYPES = 23557,
  MAIL_EXAM_SET_TYPES = 23558,
  MAIL_EXAM_SELECT = 23634,
  MAIL_EXAM_SET_PROBE = 23636,
  MAIL_EXAM_PROBE_MODES = 23637,
  MAIL_EXAM_CURRENT = 24071,
  MAIL_EXAM_MODE_PROBES = 24072,
  MAIL_EXAM_RECORD_CHANGED = IMG_PRESET_MAIL_EXAM_ENTRY_CHANGED,
};
enum HExamLibraryNotify : int32_t {
  NOTIFY_OPEN_MODE_PANEL = 4001,
  NOTIFY_SAVE_AS = 4002,
  NOTIFY_OPEN_TYPES = 4003,
};
// The service function "Exam Type Configuration" of the maintenance menu,
// which opens the exam type dialog.
constexpr int32_t FUNC_EXAM_TYPES = 0xB059;

class HExamModeConfigLibServer : public HDataServerBase {
 public:
  HExamModeConfigLibServer(HObject* parent, int32_t objectId, int32_t serverId);
  ~HExamModeConfigLibServer() override;
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override;
  void SetDefaults() override;

  int32_t GetModeCount() const { return static_cast<int32_t>(m_library.modes.size()); }
  const ExamModeConfigLib& Library() const { return m_library; }
  HExamModeDesc Describe(const ExamModeRecord& r) const;

 private:
  bool ReadExamModeGroup(HIOBuffer& s);
  bool ReadProbeListGroup(HIOBuffer& s, ExamModeRecord* target);
  bool ReadProbeExamGroup(HIOBuffer& s);
  bool ReadProbeDefaultGroup(HIOBuffer& s);
  void ApplyFileOrder();
  void RefreshCurrent();
  bool ReplaceLibrary(const ExamModeConfigLib* edited, bool touchPad);
  void ListProbeExamModes(int16_t probe, std::vector<HExamModeDesc>& list);

  ExamModeConfigLib m_library;
  uint16_t m_currentExamMode = 0;
  uint16_t m_currentProbe = 0;
  uint32_t m_systemLanguage = 0;
  uint32_t m_fileMarker = 0;
  std::vector<int16_t> m_fileOrder;
};
