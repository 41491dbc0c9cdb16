#pragma once
// The exam-mode number of the front end. Its publication carries the
// address of the resolved record: the number as the exam-mode library
// resolves it for the current probe, the exam mode's pattern number for
// that probe and the exam mode's name.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/Para/HExamModeRecord.h"

#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/HPresetIds.h"

class HFeExamMode : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = CURRENT_EXAM_PARAM_ID;
  static constexpr int32_t kMailId = FeNotice::kFeExamModeMail;
  static constexpr int32_t kTargetMailId = 2038;

  explicit HFeExamMode(HObject* parent, int32_t id = kObjectId);

  // Stored as given, and the change sequence runs every time.
  void SetValue(int32_t v) override {
    m_value = v;
    Update();
  }
  void Recalculate() override { SendValue(); }
  void SendValue() override;
  void Apply() override;
  virtual void ResolveExamMode(const int32_t* value);

  int32_t GetResolved() const { return m_resolved.examMode; }
  std::string GetExamName() const { return m_resolved.Name(); }
  const HExamModeRecord& GetRecord() const { return m_resolved; }
  int16_t GetProbe() const { return m_probe; }

 private:
  int16_t m_probe = 0;
  std::vector<HExamModeDesc> m_list;
  HExamModeRecord m_resolved;
};
