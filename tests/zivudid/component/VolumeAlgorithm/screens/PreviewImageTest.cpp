// The volume preview image: the render packages are read from the preset's
// five slots by ordinal, a reset follows the probe and applies the package
// whole (capture values, box share, texture, view), a changed value is
// published through the transmitter only while the preview is shown, and
// the record's own values answer their queries, also those the front end
// hands it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumePreviewImage.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderPackages.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
using namespace VolumePreviewMail;

// The image preset proxy with its own slots and stored defaults.
struct FakePresetProxy : HObject {
  HVolumeRenderPackageSlots slots{};
  int32_t defaults[3] = {0, 0, 0};  // slots stored for static 3D, 4D, freehand
  FakePresetProxy() : HObject(nullptr, kVolumeParaPeers.presetProxy) {}
  void Put(int32_t slot, const char* name, int16_t splay1, int16_t quality1, int16_t width) {
    HVolumeRenderSettingPackage p;
    std::memcpy(p.name, name, std::min<size_t>(std::strlen(name), 16));
    p.splay1 = splay1;
    p.quality1 = quality1;
    p.splay0 = 20;
    p.freehandQuality = 3;
    p.roiWidth = width;
    p.roiHeight = 50;
    p.roiCentre = 90;
    p.viewDirection = 2;
    p.viewRotation = 180;
    p.swingRange = 120;
    for (size_t i = 0; i < p.texture.size(); ++i) p.texture[i] = int32_t(i % 9) + slot * 10;
    p.present = 1;
    p.Encode(slots.data() + slot * HVolumeRenderSettingPackage::kBytes);
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == VolumePackageMail::kPackages) r.result = reinterpret_cast<intptr_t>(slots.data());
    if ((r.param & 0xFF) != VolumePackageMail::kDefaultOp) return;
    if (r.mailId == VolumePackageMail::kStaticDefault) r.result = defaults[0];
    if (r.mailId == VolumePackageMail::kLiveDefault) r.result = defaults[1];
    if (r.mailId == VolumePackageMail::kFreehandDefault) r.result = defaults[2];
  }
};

// What the transmitter was handed.
struct FakeTransmitter : HObject {
  std::vector<int32_t> ids;
  FakeTransmitter() : HObject(nullptr, kTransmitterId) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_LINK_VALUE) ids.push_back(reinterpret_cast<const HImgParaValue*>(r.data)->paraId);
  }
};

// The imaging root's answer whether a volume probe is connected.
struct ProbeRoot : HObject {
  bool volumeProbe = true;
  ProbeRoot() : HObject(nullptr, HObject::AutoId{}) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == VolumeCaptureMail::kVolumeProbeActive) r.result = volumeProbe ? 1 : 0;
  }
};

struct PreviewImage : ::testing::Test {
  FakePresetProxy preset;
  FakeTransmitter transmitter;
  ProbeRoot root;
  HObject asker{nullptr, HObject::AutoId{}};
  std::unique_ptr<HVolumePreviewImage> image;
  void SetUp() override {
    preset.Put(0, "Abdomen", 40, 1, 60);
    preset.Put(2, "Heart", 30, 3, 120);
    preset.Put(4, "Small Parts Deep", 25, 4, 30);
    image = std::make_unique<HVolumePreviewImage>(&root);
  }
  void TearDown() override { image.reset(); }
  intptr_t Mail(int32_t mail, uint16_t param, intptr_t data = 0) {
    return asker.SendMail(kImageId, mail, param, data);
  }
};

TEST_F(PreviewImage, PackagesAreTheirSlotsPresentInOrderWithTheirLittleEndianFields) {
  EXPECT_EQ(HVolumePresetProxy::CountPackages(), 3);
  EXPECT_EQ(HVolumePresetProxy::PackageName(1), "Heart") << "ordinal 1 is slot 2";
  EXPECT_EQ(HVolumePresetProxy::PackageName(2), "Small Parts Deep") << "16 bytes, terminated";
  EXPECT_EQ(HVolumePresetProxy::PackageName(3), "");
  EXPECT_EQ(HVolumeRenderSettingPackageSelect::ToStr(-1), "");
  // The bytes as another reader sees them.
  const uint8_t* heart = preset.slots.data() + 2 * 336;
  EXPECT_EQ(GetLE16(heart + 38), 3) << "mode-1 scan quality at 38";
  EXPECT_EQ(GetLE16(heart + 40), 30) << "mode-1 splay at 40";
  EXPECT_EQ(GetLE32(heart + 44 + 4 * 10), 21u) << "the texture block at 44";
  EXPECT_EQ(GetLE16(heart + 332), 1) << "present flag";
  EXPECT_EQ(GetLE16(preset.slots.data() + 336 + 332), 0) << "slot 1 is free";
  // A stored slot's ordinal counts the present slots before it.
  preset.defaults[1] = 4;
  EXPECT_EQ(HVolumePresetProxy::GetDefaultPackageOrdinal(1), 2);
  preset.defaults[0] = 2;
  EXPECT_EQ(HVolumePresetProxy::GetDefaultPackageOrdinal(0), 1);
  // The shipped set decodes to what was authored.
  const auto& shipped = ShippedVolumeRenderPackages();
  const auto fetus = HVolumeRenderSettingPackage::Decode(shipped.data() + 2 * 336);
  EXPECT_STREQ(fetus.name, "Fetus");
  uint8_t again[336];
  fetus.Encode(again);
  EXPECT_EQ(std::memcmp(again, shipped.data() + 2 * 336, 336), 0);
  for (int32_t level = 5; level <= 8; ++level) EXPECT_GT(fetus.texture[size_t(level)], 0) << "level word " << level;
}

TEST_F(PreviewImage, AResetFollowsTheProbeAndAppliesTheSelectedPackageWhole) {
  struct Case {
    bool probe;
    int32_t mode, minimum, count;
  } cases[] = {{true, 1, 0, 3}, {false, 2, 2, 1}};
  for (const Case& c : cases) {
    root.volumeProbe = c.probe;
    image->ResetParameters();
    EXPECT_EQ(image->CaptureMode().Value(), c.mode) << c.probe;
    EXPECT_EQ(Mail(kCaptureMode, VolumeParaOp::kMinimum), c.minimum);
    const auto* offered = reinterpret_cast<const int32_t*>(Mail(kCaptureMode, VolumeParaOp::kAllowedList));
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered[0], c.count);
    EXPECT_EQ(offered[c.count], 2) << "freehand is always offered";
  }
  // With the probe, package 0 ("Abdomen") for 4D: its mode-1 values, its
  // box share (60 % wide, 50 % deep about 90 %, held inside the scan),
  // texture and view.
  root.volumeProbe = true;
  image->ResetParameters();
  const HVolumePreviewParaRec& r = image->Record();
  EXPECT_EQ(r.splayAngle, 40);
  EXPECT_EQ(r.scanQuality, 1);
  EXPECT_FLOAT_EQ(r.roi.box.left, 0.2F);
  EXPECT_FLOAT_EQ(r.roi.box.right, 0.8F);
  EXPECT_FLOAT_EQ(r.roi.box.bottom, 1.0F);
  EXPECT_FLOAT_EQ(r.roi.box.top, 0.5F);
  EXPECT_EQ(r.texture.groups[1][1], 1) << "slot 0's texture";
  EXPECT_EQ(r.viewDirection, 2);
  EXPECT_EQ(r.viewRotation, 180);
  EXPECT_EQ(r.sweepRange, 120);
  // A package wider than the scan takes all of it; the default of 4D is
  // slot 2, whose mode-1 values follow.
  preset.defaults[1] = 2;
  image->SelectDefaultPackage(1);
  EXPECT_EQ(image->PackageSelect().Value(), 1);
  EXPECT_FLOAT_EQ(r.roi.box.left, 0.0F);
  EXPECT_FLOAT_EQ(r.roi.box.right, 1.0F);
  EXPECT_EQ(r.splayAngle, 30);
  EXPECT_EQ(Mail(kSurfaceA, VolumeParaOp::kQuery), 20) << "slot 2's texture";
  // Freehand leaves splay and quality as they are; a package outside the
  // present ones resets to the first.
  Mail(kCaptureMode, VolumeParaOp::kSet, 2);
  EXPECT_EQ(r.captureMode, 2);
  EXPECT_EQ(r.splayAngle, 30);
  preset.slots[2 * 336 + 332] = 0;
  preset.slots[4 * 336 + 332] = 0;
  image->ResetParameters();
  EXPECT_EQ(image->PackageSelect().Value(), 0) << "only slot 0 is left";
  EXPECT_EQ(r.captureMode, 2) << "a later reset takes the last mode used with the probe";
}

TEST_F(PreviewImage, StepsWrapOrStopAndChangesArePublishedOnlyWhileShown) {
  image->ResetParameters();
  Mail(kScanQuality, VolumeParaOp::kSet, 4);
  Mail(kScanQuality, VolumeParaOp::kStepUp);
  EXPECT_EQ(Mail(kScanQuality, VolumeParaOp::kQuery), 0) << "the quality wraps";
  Mail(kSplayAngle, VolumeParaOp::kSet, 70);
  Mail(kSplayAngle, VolumeParaOp::kStepUp);
  EXPECT_EQ(Mail(kSplayAngle, VolumeParaOp::kQuery), 70) << "the splay stops";
  EXPECT_TRUE(transmitter.ids.empty()) << "not shown: nothing published";
  image->SetShown(true);
  Mail(kScanQuality, VolumeParaOp::kStepUp);
  Mail(kSurfaceB, VolumeParaOp::kStepUp);
  EXPECT_EQ(transmitter.ids, (std::vector<int32_t>{kQualityChanged, kSurfaceBChanged}));
}

TEST_F(PreviewImage, TheRecordsAnswerTheirOwnValuesAndTheProxyOnlyToItsQuery) {
  EXPECT_EQ(Mail(kQueryProxy, 5), reinterpret_cast<intptr_t>(&image->Proxy()));
  EXPECT_EQ(Mail(kQueryProxy, 10), reinterpret_cast<intptr_t>(&image->Proxy()));
  EXPECT_EQ(Mail(kQueryProxy, 6), 0) << "the render image's kind";
  struct Case {
    int32_t id;
    intptr_t value;
  } stored[] = {{1967, 0x01E00010}, {2001, 0x00400002}, {2155, 7}, {2196, 2}, {2198, 3}};
  for (const Case& c : stored) {
    HImgParaValue v{c.id, 0, c.value};
    image->SetParaValue(&v);
  }
  intptr_t out = 0;
  ASSERT_TRUE(image->QueryBePara(1967, out));
  EXPECT_EQ(out, 0x01E00010) << "first and last sample as given";
  ASSERT_TRUE(image->QueryBePara(2001, out));
  EXPECT_EQ(out, 0x00400002);
  EXPECT_TRUE(image->QueryBePara(24846, out));
  EXPECT_EQ(out, 7);
  EXPECT_TRUE(image->QueryBePara(24894, out));
  EXPECT_EQ(out, 0) << "a freehand capture keeps no swept quality";
  int32_t mode = -1;
  EXPECT_TRUE(image->Proxy().QueryValue(24892, &mode));
  EXPECT_EQ(mode, 2);
  // The B values go to the B record and are answered from it; an address
  // is answered only wide.
  HImgParaValue depth{1900, 0, 6};
  image->SetParaValue(&depth);
  ASSERT_TRUE(image->QueryBePara(24343, out));
  EXPECT_EQ(out, 6);
  int32_t narrow = -1;
  EXPECT_TRUE(image->Proxy().QueryValue(24343, &narrow));
  EXPECT_EQ(narrow, 6);
  ASSERT_TRUE(image->QueryBePara(24885, out));
  EXPECT_EQ(out, reinterpret_cast<intptr_t>(&image->Record().roi));
  for (int32_t address : {24885, 24890, VolumeRenderMail::kCaptureRateMail, 24397}) {
    narrow = -1;
    EXPECT_FALSE(image->Proxy().QueryValue(address, &narrow)) << address;
    EXPECT_EQ(narrow, 0) << address;
  }
}

// The front end's values on the volume channel reach the preview image:
// its volume record keeps them (the B values in its B record) and tells
// the captured ones; the capture box keeps the whole scan's bounds, of
// which it is a share, when B is narrowed to a sweep's window.
TEST_F(PreviewImage, TheFrontEndsValuesReachItsRecordAndLeaveTheBoxOnTheWholeScan) {
  HRoiAdjuster& box = image->RoiAdjuster();
  box.SetRanges(0, 127, 0, 479);
  const HVolumeRoi framed = box.GetRoiValue();
  image->SetShown(true);
  const auto packed = [](int32_t first, int32_t last) { return intptr_t(uint32_t(last) << 16 | uint32_t(first)); };
  // A batch as the holder sends it: the line range in sixteenths of a line.
  HFePendingList batch{{1913, 0, packed(32 * 16, 95 * 16)}, {1967, 0, packed(100, 399)}, {2197, 0, 35}, {1900, 0, 6}};
  image->ReceiveFeParameter({HolderMail::kPendingBlock, 0, reinterpret_cast<intptr_t>(&batch)});
  image->ReceiveFeParameter({2196, 0, 1});
  intptr_t out = 0;
  ASSERT_TRUE(image->QueryBePara(24893, out));
  EXPECT_EQ(out, 35) << "the captured splay angle";
  ASSERT_TRUE(image->QueryBePara(24892, out));
  EXPECT_EQ(out, 1) << "the capture mode";
  ASSERT_TRUE(image->QueryBePara(24343, out));
  EXPECT_EQ(out, 6) << "B's depth level";
  const HBCImgParaRec& b = image->VolumeRecord().bc;
  EXPECT_EQ((std::vector<float>{b.bLineRange[0], b.bLineRange[1]}), (std::vector<float>{32.0F, 95.0F}));
  EXPECT_EQ((std::vector<int32_t>{b.bPointRange[0], b.bPointRange[1]}), (std::vector<int32_t>{100, 399}));
  EXPECT_EQ(transmitter.ids, (std::vector<int32_t>{2197, 2196})) << "only the captured values are told";
  const HCaptureBounds& bounds = box.Bounds();
  EXPECT_EQ((std::vector<int32_t>{bounds.lineBegin, bounds.lineEnd, bounds.sampleBegin, bounds.sampleEnd}),
            (std::vector<int32_t>{0, 128, 0, 480}));
  EXPECT_TRUE(box.GetRoiValue() == framed) << "the box moved with B's window";
}

}  // namespace
