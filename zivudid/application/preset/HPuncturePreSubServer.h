#pragma once
// The biopsy guide settings of every probe (object 3564, "Puncture.PSD"):
// whether the guide lines show, their thickness, each probe's bracket and the
// calibrated channel values of every bracket. The brackets themselves come
// from the probe data; the store keeps the user's choices and values and
// merges them into brackets rebuilt when the probe data change.
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/component/presetframework/HDataServerBase.h"

enum HPunctureMail : int32_t {
  MAIL_PUNCTURE_SPEC = 23647,
  MAIL_PUNCTURE_LINE_STYLE = 23648,
  MAIL_PUNCTURE_SHOWN = 23649,
  MAIL_PUNCTURE_SET = 23650,
  MAIL_PUNCTURE_REFRESH = 23651,
  MAIL_PROBE_DATA_UNCHANGED = 23632,
};

// Room of the stored record: probes, brackets per probe, channels per bracket.
constexpr int32_t kPunctureProbeSlots = 32;
constexpr int32_t kPunctureShelfSlots = 3;
constexpr int32_t kPunctureChannelSlots = 9;
constexpr size_t kPunctureRecordMax = 26 + kPunctureProbeSlots * (6 + kPunctureShelfSlots * 142);
static_assert(kPunctureRecordMax == 13850, "the record of 32 probes with 3 brackets each");

// Copies the user's line style, guide switch, selected brackets and channel
// values from the previous set into a set freshly built from probe data.
void MergePunctureSpec(HPuncturePresetSpec& fresh, const HPuncturePresetSpec& previous);

class HPuncturePreSubServer : public HDataServerBase {
 public:
  HPuncturePreSubServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override;

  const HPuncturePresetSpec& Spec() const { return m_spec; }
  // Rebuilds and merges when the probe data no longer match the set.
  void Refresh();
  bool ProbesChanged();
  static bool ParseRecord(const uint8_t* bytes, size_t size, HPuncturePresetSpec& spec);
  static std::vector<uint8_t> SerializeRecord(const HPuncturePresetSpec& spec);

 private:
  void EnsureBuilt() {
    if (!m_spec.built) SetDefaults();
  }
  HPuncturePresetSpec m_spec;
};
