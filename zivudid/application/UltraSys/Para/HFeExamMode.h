#pragma once
// The exam-mode number of the front end. Its publication carries the
// number as the exam-mode library resolves it for the current probe, with
// the exam mode's name kept beside it.
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/preset/HExamModeConfigLib.h"

class HFeExamMode : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3586;
  static constexpr int32_t kMailId = 24502;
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

  int32_t GetResolved() const { return m_resolved; }
  const char* GetExamName() const { return m_name; }
  int16_t GetProbe() const { return m_probe; }

 private:
  int16_t m_probe = 0;
  std::vector<HExamModeDesc> m_list;
  int32_t m_resolved = 0;
  intptr_t m_answer258 = 0;
  char m_name[33] = {};
};
