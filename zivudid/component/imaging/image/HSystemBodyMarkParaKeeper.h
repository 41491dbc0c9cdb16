#pragma once
// The imaging system's keeper of the two body-mark records (object 3832):
// the body-mark side writes a record into a slot by mail, and the cine
// partitions read both when they start over, so that the marks set for an
// image stay with the images that follow it. Application thread only.
#include <array>
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HSystemBodyMarkParaKeeper : public HObject {
 public:
  static constexpr int32_t kObjectId = BODY_MARK_KEEPER_ID;
  // A record as the images and their cine partitions hold it: an int32
  // identifier first, -1 when the record is empty.
  static constexpr int32_t kRecordBytes = 88;
  // Data: a buffer of two records, both slots copied into it.
  static constexpr int32_t kReadMail = 25055;
  // Parameter: the slot (0 or 1); data: one record, copied into the slot.
  static constexpr int32_t kWriteMail = 25257;
  using Record = std::array<uint8_t, kRecordBytes>;

  explicit HSystemBodyMarkParaKeeper(HObject* parent);
  const char* GetClassName() const override { return "HSystemBodyMarkParaKeeper"; }
  void OnMail(HMessage& record) override;
  // Both slots empty again.
  void Init();
  const Record& GetSlot(int32_t slot) const { return m_slots[slot == 1 ? 1 : 0]; }

 private:
  std::array<Record, 2> m_slots{};
};
