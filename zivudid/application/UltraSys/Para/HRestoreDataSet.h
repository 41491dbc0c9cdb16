#pragma once
// A snapshot of the B front-end values that a restore of the parameters can
// bring back instead of the exam presets. Around an exam switch (mail 24337)
// the values in force are captured into a new record while the restore
// answers the parameters' default queries from the record the previous
// switch kept; the new record is kept when the switch ends. So a second
// switch brings back what stood before the first. A probe switch (24336)
// only keeps the snapshot: its restore takes the presets.
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HPresetIds.h"

class HRestoreDataSet : public HObject {
 public:
  static constexpr int32_t kObjectId = RESTORE_DATA_SET_ID;
  // Answers the phase flag (the preset proxy asks before it forwards).
  static constexpr int32_t kPhaseMail = MAIL_RESTORE_PHASE;
  // The found flag of an answer from the snapshot.
  static constexpr int32_t kFoundKept = 2;
  // After a quick switch: hands the kept tissue equalisation to the
  // optimisation key, by the same mail.
  static constexpr int32_t kEnhancementMail = 24524, kOptimiseKeyId = 3652;

  explicit HRestoreDataSet(HObject* parent);
  const char* GetClassName() const override { return "HRestoreDataSet"; }
  void OnMail(HMessage& record) override;

  // Phase set before the probe slot manager's work, cleared after the
  // restore; mail is the probe or the exam switch's restore mail.
  void HandleRestorePhase(bool phase, int32_t mail);
  bool InPhase() const { return m_phase; }
  // From the restore: sends back the kept values that no parameter asks
  // as its default (colour mode, colour box, ECG trigger), and takes the
  // kept tissue equalisation as what mail 24524 hands the optimisation key.
  void SendKeptValues();
  // The focus mask as the snapshot keeps it: the first set bit of bits 0 to
  // 8, 9 when none of them is set.
  static int32_t FocusCode(int32_t mask);

 private:
  struct Snapshot {
    // Kept values by the mail id the parameters ask their default with.
    std::map<int32_t, int32_t> values;
    // Sent back by SendKeptValues, by the mail they were asked with.
    std::map<int32_t, int32_t> sentBack;
    std::array<int32_t, 4> colourMode{};
    bool captured = false;
  };
  void Capture(Snapshot& into);

  Snapshot m_kept;
  std::unique_ptr<Snapshot> m_temporary;
  Snapshot* m_current = &m_kept;
  bool m_phase = false;
  bool m_valid = true;
  int16_t m_enhancement = 0;
};
