#pragma once
// A snapshot of the front-end values (B, colour, ECG) that a restore of the
// parameters can bring back instead of the exam presets. Around an exam
// switch (mail 24337) the values in force are captured into a new record
// while the restore answers the parameters' default queries from the record
// the previous switch kept; the new record is kept when the switch ends. So
// a second switch brings back what stood before the first. A probe switch
// (24336) only keeps the snapshot: its restore takes the presets. Colour
// values are answered only for the colour kind the record was kept in.
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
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
  // as its default (colour mode, scan zoom, colour box, ECG trigger), and
  // takes the kept tissue equalisation as what mail 24524 hands the
  // optimisation key.
  void SendKeptValues();
  // The focus mask as the snapshot keeps it: the first set bit of bits 0 to
  // 8, 9 when none of them is set.
  static int32_t FocusCode(int32_t mask);

 private:
  // The preset's colour rows of one colour kind as the colour processing
  // and the blood-flow state take them: pairs of 16-bit values, one pair
  // an entry (smoothing and frame correlation of an image-processing set;
  // scale and wall filter of a flow state).
  static constexpr size_t kColourSets = 8, kFlowStates = 3;
  struct Snapshot {
    // Kept values by the mail id the parameters ask their default with.
    std::map<int32_t, int32_t> values;
    // Sent back by SendKeptValues, by the mail they were asked with.
    std::map<int32_t, int32_t> sentBack;
    // {main, B colour kind, PW tissue, M colour kind}.
    std::array<int32_t, 4> colourMode{};
    std::array<int16_t, 2 * kColourSets> colourSets{};
    std::array<int16_t, 2 * kFlowStates> flowStates{};
    // The B processing sets of the imaging in force (harmonic or not).
    HBIP::Sets bSets{};
    HScanZoom::State scanZoom;
    bool captured = false;
  };
  void Capture(Snapshot& into);
  // The preset's B processing sets, with the entry of the level in force
  // holding the live values.
  void CaptureBSets(Snapshot& into);
  // The preset's row of a colour kind, with the entry in force (counted
  // from 1) holding the live values of the two objects.
  template <size_t N>
  void CaptureColourRow(std::array<int16_t, N>& row, int32_t rowsMail, int32_t kind, int32_t entry,
                        std::array<int32_t, 2> objects, std::array<int32_t, 2> mails);
  // Whether an answer's condition holds for a query with this high byte
  // (the harmonics and colour kind the kept record was taken under).
  bool Holds(uint8_t when, uint32_t highByte) const;

  Snapshot m_kept;
  std::unique_ptr<Snapshot> m_temporary;
  Snapshot* m_current = &m_kept;
  bool m_phase = false;
  bool m_valid = true;
  int16_t m_enhancement = 0;
};
