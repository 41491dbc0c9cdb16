// The body-mark keeper as a layout changes: which image's two records it
// takes from the layout shown until then, each image reading them from its
// cine partition.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"

namespace {

using Keeper = HSystemBodyMarkParaKeeper;

// An image of the layout record with a cine partition whose two records
// carry `id` and `id + 1`.
struct MarkedImage {
  MarkedImage(int32_t partitionId, int32_t kind, int32_t id)
      : partition(partitionId, 0), cine(nullptr, "cine", 0), image(nullptr, "image", partitionId, kind) {
    for (int32_t slot = 0; slot < 2; ++slot) {
      uint8_t record[Keeper::kRecordBytes] = {};
      const int32_t value = id + slot;
      std::memcpy(record, &value, sizeof value);
      partition.SetBodyMarkBlock(slot, record);
    }
    cine.BindPartition(&partition);
    image.SetCineObject(&cine);
  }
  HBCCinePartition partition;
  HModeCinePartition cine;
  HModeImage image;
};

int32_t SlotId(const Keeper& keeper, int32_t slot) {
  int32_t id = 0;
  std::memcpy(&id, keeper.GetSlot(slot).data(), sizeof id);
  return id;
}

class BodyMarkKeeperTest : public testing::Test {
 protected:
  BodyMarkKeeperTest() {
    Keeper::SetImageRecordsReader([](const HModeImage& image, uint8_t* out) { image.QueryBodyMarks(out); });
    // The four B pictures on the B/colour partitions, whose records the
    // single-B changes ask for by mail.
    for (int32_t i = 0; i < 4; ++i)
      b.push_back(std::make_unique<MarkedImage>(Keeper::kFirstBcPartition + i, HModeImage::kBC, 10 * (i + 1)));
  }
  ~BodyMarkKeeperTest() override { Keeper::SetImageRecordsReader(nullptr); }
  // The change from `shown` to `next` announced as the display-mode
  // context announces it.
  void Announce(HDispModeInfo* shown, int32_t next) {
    context.PublishMail(Keeper::kLayoutChanging, static_cast<uint16_t>(next), reinterpret_cast<intptr_t>(shown));
  }
  HDispModeInfo Layout(int32_t code, int32_t bImages) {
    HDispModeInfo info;
    info.modeId = code;
    info.shown2DCount = bImages;
    for (int32_t i = 0; i < bImages; ++i) info.shown2D[i] = &b[static_cast<size_t>(i)]->image;
    return info;
  }
  HObject context{nullptr, DISP_MODE_CONTEXT_ID};
  Keeper keeper{nullptr};
  std::vector<std::unique_ptr<MarkedImage>> b;
  MarkedImage m{3900, HModeImage::kM, 50}, pw{3901, HModeImage::kPw, 60}, cw{3902, HModeImage::kCw, 70},
      render{3903, HModeImage::kVolumeRender, 80}, wide{3904, HModeImage::kWideView, 90};
};

TEST_F(BodyMarkKeeperTest, ALayoutChangeKeepsTheRecordsOfTheImageItsFamilyNames) {
  struct Case {
    const char* name;
    int32_t current, bImages, next;
    bool withM, withPw, withCw, withRender, withWide;
    int32_t kept;  // the first record's id
  };
  const Case cases[] = {
      // Between single B pictures: the partition of the picture to be shown.
      {"B1 to B3", 0x1101, 1, 0x1103, false, false, false, false, false, 30},
      {"B2 to B1", 0x1102, 1, 0x1101, false, false, false, false, false, 10},
      // Within the dual and the quad layouts: the image that becomes current.
      {"left to right", 0x1211, 2, 0x1212, false, false, false, false, false, 20},
      {"right to left", 0x1212, 2, 0x1211, false, false, false, false, false, 10},
      {"quadrant 1 to 3", 0x1301, 4, 0x1303, false, false, false, false, false, 30},
      {"quadrant 4 to 2", 0x1304, 4, 0x1302, false, false, false, false, false, 20},
      // Into another family: the first B picture, unless a time-line,
      // spectrum, volume or panorama image is shown, in that order.
      {"B1 to quad", 0x1101, 1, 0x1301, false, false, false, false, false, 10},
      {"quad to dual", 0x1303, 4, 0x1211, false, false, false, false, false, 10},
      {"dual to B1", 0x1212, 2, 0x1101, false, false, false, false, false, 10},
      {"M/B to B", 0x2001, 1, 0x1101, true, false, false, false, false, 50},
      {"PW+B to B", 0x4004, 1, 0x1101, false, true, false, false, false, 60},
      {"CW+B to B", 0x5004, 1, 0x1101, false, false, true, false, false, 70},
      {"volume to B", 0x7000, 0, 0x1101, false, false, false, true, true, 80},
      {"panorama to B", 0x8001, 0, 0x1101, false, false, false, false, true, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keeper.Init();
    HDispModeInfo shown = Layout(c.current, c.bImages);
    if (c.withM) {
      shown.shownMCount = 1;
      shown.shownM[0] = &m.image;
    }
    if (c.withPw) shown.pwImg = &pw.image;
    if (c.withCw) shown.cwImg = &cw.image;
    if (c.withRender) shown.volumeRenderImg = &render.image;
    if (c.withWide) shown.wideViewReconImg = &wide.image;
    Announce(&shown, c.next);
    EXPECT_EQ(SlotId(keeper, 0), c.kept);
    EXPECT_EQ(SlotId(keeper, 1), c.kept + 1);
  }
}

TEST_F(BodyMarkKeeperTest, WithoutAnImageOrARecordTheSlotsStayAsTheyWere) {
  uint8_t record[Keeper::kRecordBytes] = {};
  const int32_t id = 7;
  std::memcpy(record, &id, sizeof id);
  HObject writer;
  writer.SendMail(Keeper::kObjectId, Keeper::kWriteMail, 0, reinterpret_cast<intptr_t>(record));
  HDispModeInfo none = Layout(0x3000, 0);
  Announce(&none, 0x1101);
  Announce(nullptr, 0x1101);
  EXPECT_EQ(SlotId(keeper, 0), 7);
  EXPECT_EQ(SlotId(keeper, 1), -1);
  // Another sender's announcement is not the context's.
  HDispModeInfo dual = Layout(0x1211, 2);
  writer.PublishMail(Keeper::kLayoutChanging, 0x1212, reinterpret_cast<intptr_t>(&dual));
  EXPECT_EQ(SlotId(keeper, 0), 7);
}

// An image bound to no cine answers empty records, and so is kept.
TEST_F(BodyMarkKeeperTest, AnImageWithoutACineGivesEmptyRecords) {
  uint8_t record[Keeper::kRecordBytes] = {};
  const int32_t id = 7;
  std::memcpy(record, &id, sizeof id);
  for (uint16_t slot : {0, 1}) HObject().SendMail(Keeper::kObjectId, Keeper::kWriteMail, slot, reinterpret_cast<intptr_t>(record));
  HModeImage bare(nullptr, "bare", 3737, HModeImage::kBC);
  HDispModeInfo shown = Layout(0x1101, 1);
  shown.shown2D[0] = &bare;
  Announce(&shown, 0x1211);
  EXPECT_EQ(SlotId(keeper, 0), -1);
  EXPECT_EQ(SlotId(keeper, 1), -1);
}

}  // namespace
