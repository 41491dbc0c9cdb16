#pragma once
// The imaging system's keeper of the two body-mark records (object 3832):
// the body-mark side writes a record into a slot by mail, and the cine
// partitions read both when they start over, so that the marks set for an
// image stay with the images that follow it. When the display-mode context
// announces a new layout, the keeper takes the records of the image the
// layout before was showing, so that the marks go over to the new layout.
// Application thread only.
#include <array>
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

struct HDispModeInfo;
class HModeImage;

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
  // From the display-mode context before a layout change. Parameter: the
  // new layout's code; data: the record of the layout shown until then.
  static constexpr int32_t kLayoutChanging = DISP_MODE_MAIL_CHANGING;
  // To the cine partition of a B/colour image (the first is 3746): data, a
  // buffer of two records that it fills with its own.
  static constexpr int32_t kPartitionRecordsMail = 25056, kFirstBcPartition = 3746;
  // The layout codes whose changes among themselves keep to one image
  // family: one B picture (of four), two, four.
  static constexpr int32_t kFirstSingleB = 0x1101, kLastSingleB = 0x1104;
  static constexpr int32_t kDualLeft = 0x1211, kDualRight = 0x1212;
  static constexpr int32_t kFirstQuad = 0x1301, kLastQuad = 0x1304;
  using Record = std::array<uint8_t, kRecordBytes>;
  // How an image of a layout record gives its two records (record 0, then
  // record 1). The images belong to the display modes, a library above
  // this one, which installs it; without it no image is read.
  using ImageRecordsReader = void (*)(const HModeImage& image, uint8_t* twoRecords);
  static void SetImageRecordsReader(ImageRecordsReader reader);

  explicit HSystemBodyMarkParaKeeper(HObject* parent);
  ~HSystemBodyMarkParaKeeper() override;
  const char* GetClassName() const override { return "HSystemBodyMarkParaKeeper"; }
  void OnMail(HMessage& record) override;
  // Both slots empty again.
  void Init();
  const Record& GetSlot(int32_t slot) const { return m_slots[slot == 1 ? 1 : 0]; }
  // The image whose records a change from the shown layout to `next` keeps
  // (null: none); the single-B changes read their partition instead.
  static const HModeImage* ImageToKeep(const HDispModeInfo& shown, int32_t next);

 private:
  void OnLayoutChanging(int32_t next, const HDispModeInfo* shown);
  static void EmptyRecord(uint8_t* record);
  std::array<Record, 2> m_slots{};
};
