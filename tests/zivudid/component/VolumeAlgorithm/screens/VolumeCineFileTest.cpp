// A rendered volume in an own image file's data set: the voxels the engine
// hands out, its two words, its configuration and the render image's two
// records come back from the file as written; a volume part cut short or
// forged is refused whole, and a file without a volume reads as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRecordStorage.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEnginePodConfig.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// A small grid with a voxel pattern of its own, as the engine hands it out.
std::vector<uint8_t> EngineVolume() {
  HVolumeGrid grid;
  grid.nx = 6, grid.ny = 5, grid.nz = 4;
  grid.spacingMm[0] = 0.5F, grid.spacingMm[1] = 0.25F, grid.spacingMm[2] = 0.75F;
  grid.originMm[0] = -1.5F, grid.originMm[1] = 2.0F, grid.originMm[2] = -0.5F;
  grid.voxels.resize(6 * 5 * 4);
  for (size_t i = 0; i < grid.voxels.size(); ++i) grid.voxels[i] = static_cast<uint8_t>(7 * i + 3);
  HVolumeRenderEngineAdapter adapter;
  adapter.SetGrid(grid);
  std::vector<uint8_t> bytes;
  adapter.GetEngineState(bytes);
  return bytes;
}

std::vector<uint8_t> EngineConfig() {
  using namespace HVolumeRenderEnginePodConfig;
  std::vector<uint8_t> out;
  EXPECT_TRUE(WriteEnginePodConfig(out, {{ItemStatic3DUnConcernedPara, std::vector<uint8_t>(248, 0x5A)}}));
  return out;
}

class VolumeCineFile : public ::testing::Test {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    HVolumeFileRecords::Install();
  }
  void TearDown() override { HVolumeFileRecords::Install(); }

  // A single frame of the render display: one B part beside the volume.
  static HCineFileContent VolumeContent() {
    HCineFileContent c;
    c.Reset();
    c.info.fileKind = 1;
    c.display.values[0] = 0x7000;
    c.parts.bcCount = 1;
    c.parts.bc[0].position = c.parts.bc[0].frameCount = 1;
    c.images.bcCount = 1;
    auto records = std::make_shared<HVolumeFileRecords>();
    records->render.zoom = 150;
    records->render.viewDirection = 4;
    records->render.renderSelect = 3;
    records->render.texture.mode = 2;
    records->render.texture.groups[2][1] = 77;
    records->image.capturedQuality = 3;
    records->image.frontEndVolume = 20.5F;
    records->image.Store(1900, 7);
    c.parts.volumePresent = 1;
    c.parts.volume.position = c.parts.volume.frameCount = 1;
    c.parts.volume.record.records = records;
    c.images.volumePresent = 1;
    c.images.volume.records = records;
    c.images.volume.raw = {EngineVolume(), 41, 42};
    c.images.volume.engineConfig = EngineConfig();
    c.images.volume.label = "3D";
    return c;
  }
  // The content as a file's data set, on file; without the volume image's
  // groups given (as files of earlier versions were written).
  void Save(const HCineFileContent& content, std::initializer_list<int32_t> without = {}) {
    HDataSet set(TAG_KIND_INT);
    HIntIDTag tag(1);
    auto* group1 = new HGroupElement(TAG_KIND_INT, &tag);
    ASSERT_TRUE(set.AddChild(group1));
    ASSERT_TRUE(content.Write(*group1, nullptr));
    if (without.size() > 0) {
      HElement* images = group1->FindChild(HIntIDTag(5));
      HElement* volume = images ? images->FindChild(HIntIDTag(31)) : nullptr;
      ASSERT_NE(volume, nullptr);
      for (int32_t t : without) ASSERT_TRUE(volume->RemoveChild(HIntIDTag(t))) << t;
      // The checksum counts what is left.
      ASSERT_TRUE(group1->RemoveChild(HIntIDTag(1)));
      uint8_t sum[4];
      PutLE32(sum, static_cast<uint32_t>(group1->ComputeChecksum()));
      ASSERT_TRUE(AddIntTagValue(sum, 4, 1, group1));
    }
    HFile f;
    ASSERT_TRUE(f.Open(kPath, HFile::MODE_CREATE_TRUNCATE));
    ASSERT_TRUE(set.Write(f));
    ASSERT_TRUE(f.Close());
  }
  bool Load(HCineFileContent& into, int64_t end = INT64_MAX) {
    HFile f;
    if (!f.Open(kPath, HFile::MODE_READ)) return false;
    return into.ReadDataSet(f, nullptr, end);
  }
  int64_t FileSize() {
    HFile f;
    EXPECT_TRUE(f.Open(kPath, HFile::MODE_READ));
    return f.GetSize();
  }
  static constexpr const char* kPath = "D:\\volume.sfr";
  TempRoot root;
};

const HVolumeFileRecords& Records(const std::shared_ptr<HCineVolumeRecords>& held) {
  static const HVolumeFileRecords none;
  const auto* r = dynamic_cast<const HVolumeFileRecords*>(held.get());
  return r ? *r : none;
}

TEST_F(VolumeCineFile, TheVolumeAndItsRecordsComeBackAsWritten) {
  const HCineFileContent written = VolumeContent();
  Save(written);
  HCineFileContent read;
  ASSERT_TRUE(Load(read));
  EXPECT_EQ(read.display.values[0], 0x7000);
  EXPECT_EQ(read.parts.bcCount, 1);
  ASSERT_EQ(read.parts.volumePresent, 1);
  EXPECT_EQ(read.parts.volume.position, 1);
  EXPECT_EQ(read.parts.volume.frameCount, 1);
  ASSERT_EQ(read.images.volumePresent, 1);
  const HCineVolumeImage& v = read.images.volume;
  EXPECT_EQ(v.raw, written.images.volume.raw) << "the voxels and both words";
  EXPECT_EQ(v.engineConfig, written.images.volume.engineConfig);
  EXPECT_EQ(v.label, "3D");
  const HVolumeFileRecords& r = Records(v.records);
  EXPECT_EQ(r.render.zoom, 150);
  EXPECT_EQ(r.render.viewDirection, 4);
  EXPECT_EQ(r.render.renderSelect, 3);
  EXPECT_EQ(r.render.texture, Records(written.images.volume.records).render.texture);
  EXPECT_TRUE(r.image == Records(written.images.volume.records).image);
  EXPECT_EQ(r.image.bc.depthLevel, 7) << "the B record the volume was swept under";
  EXPECT_EQ(Records(read.parts.volume.record.records).render.zoom, 150) << "the part keeps the render record";
  // The engine takes the voxels it gave.
  HVolumeRenderEngineAdapter engine;
  EXPECT_TRUE(engine.SetEngineState(v.raw.bytes));
  EXPECT_EQ(engine.VolumeSides(), (std::array<int32_t, 3>{6, 5, 4}));

  // A volume without a configuration keeps none.
  HCineFileContent bare = VolumeContent();
  bare.images.volume.engineConfig.clear();
  Save(bare);
  ASSERT_TRUE(Load(read));
  EXPECT_TRUE(read.images.volume.engineConfig.empty());
  EXPECT_EQ(read.images.volume.raw, written.images.volume.raw);
}

// The scene the volume was shown in (its carried flag and bytes) and the
// engine's annotation come back as written, none as none; a file of an
// earlier version without them reads with no scene; a scene that is no
// scene, or either cut short, refuses the file.
TEST_F(VolumeCineFile, TheSceneAndTheAnnotationComeBackAndOnlyAScenesBytesAreTaken) {
  HVolumeSceneModel model;
  HVolumeScene turned;
  turned.rotationDeg[0] = 30.0F;
  turned.rotationDeg[1] = 250.0F;
  turned.zoom = 1.5F;
  model.SetScene(turned);
  std::vector<uint8_t> scene;
  ASSERT_TRUE(model.SaveToBuffer(scene));
  const auto withScene = [&](uint8_t flag, std::vector<uint8_t> bytes, std::vector<uint8_t> annotation) {
    HCineFileContent c = VolumeContent();
    c.images.volume.records->sceneFlag = flag;
    c.images.volume.records->scene = std::move(bytes);
    c.images.volume.annotation = std::move(annotation);
    return c;
  };
  Save(withScene(1, scene, {9, 8, 7}));
  HCineFileContent read;
  ASSERT_TRUE(Load(read));
  ASSERT_TRUE(read.images.volume.records);
  EXPECT_EQ(read.images.volume.records->sceneFlag, 1);
  EXPECT_EQ(read.images.volume.records->scene, scene);
  EXPECT_EQ(read.images.volume.annotation, (std::vector<uint8_t>{9, 8, 7}));
  Save(withScene(0, {}, {}));
  ASSERT_TRUE(Load(read));
  EXPECT_EQ(read.images.volume.records->sceneFlag, 0);
  EXPECT_TRUE(read.images.volume.records->scene.empty());
  EXPECT_TRUE(read.images.volume.annotation.empty());
  Save(withScene(1, scene, {9}), {9, 10});
  ASSERT_TRUE(Load(read)) << "a file of an earlier version";
  EXPECT_TRUE(read.images.volume.records->scene.empty());
  EXPECT_EQ(read.images.volume.raw, VolumeContent().images.volume.raw);

  std::vector<uint8_t> otherMark = scene, cut = scene;
  otherMark[3] = 'X';
  cut.pop_back();
  const struct {
    const char* name;
    HCineFileContent content;
    std::initializer_list<int32_t> without;
  } refused[] = {
      {"bytes that are no scene", withScene(1, otherMark, {}), {}},
      {"a scene cut short", withScene(1, cut, {}), {}},
      {"a flag neither 0 nor 1", withScene(2, scene, {}), {}},
      {"a scene without the annotation", withScene(1, scene, {}), {10}},
  };
  for (const auto& r : refused) {
    Save(r.content, r.without);
    HCineFileContent none;
    EXPECT_FALSE(Load(none)) << r.name;
  }
}

// Whatever of the volume part is missing or not the engine's refuses the
// whole file.
TEST_F(VolumeCineFile, AVolumePartCutShortOrForgedIsRefused) {
  const auto forged = [](size_t at, uint8_t value) {
    HCineFileContent c = VolumeContent();
    c.images.volume.raw.bytes[at] = value;
    return c;
  };
  struct Case {
    const char* name;
    HCineFileContent content;
  };
  std::vector<Case> cases;
  cases.push_back({"another mark", forged(0, 'X')});
  cases.push_back({"a side past the engine's", forged(8, 200)});
  {
    HCineFileContent c = VolumeContent();
    c.images.volume.raw.bytes.pop_back();
    cases.push_back({"a voxel short", c});
  }
  {
    HCineFileContent c = VolumeContent();
    c.images.volume.engineConfig.resize(10);
    cases.push_back({"a configuration cut short", c});
  }
  {
    HCineFileContent c = VolumeContent();
    c.parts.volumePresent = 0;
    cases.push_back({"an image without its part", c});
  }
  {
    HCineFileContent c = VolumeContent();
    c.images.volumePresent = 0;
    cases.push_back({"a part without its image", c});
  }
  for (const Case& k : cases) {
    Save(k.content);
    HCineFileContent read;
    EXPECT_FALSE(Load(read)) << k.name;
  }

  // The file ends inside the voxels, or before the volume's image.
  Save(VolumeContent());
  const int64_t whole = FileSize();
  for (int64_t end : {whole - 1, whole / 2, whole - 200}) {
    HCineFileContent read;
    EXPECT_FALSE(Load(read, end)) << end << " of " << whole;
  }
  // Without the volume screens nobody knows the records: not read.
  HCineVolumeRecords::Install(nullptr);
  HCineFileContent read;
  EXPECT_FALSE(Load(read));
}

// A frozen cine of a hand's sweep keeps its B frames and, beside them, the
// image of the volume gathered from them, without a volume part: it reads
// with the volume's voxels and records.
TEST_F(VolumeCineFile, AHandsCineKeepsItsVolumesImageWithoutAPart) {
  HCineFileContent c = VolumeContent();
  c.info.fileKind = 2;
  c.parts.volumePresent = 0;
  c.parts.volume.Clear();
  Save(c);
  HCineFileContent read;
  ASSERT_TRUE(Load(read));
  EXPECT_EQ(read.parts.volumePresent, 0);
  ASSERT_EQ(read.images.volumePresent, 1);
  EXPECT_EQ(read.images.volume.raw, c.images.volume.raw);
  EXPECT_EQ(Records(read.images.volume.records).render.zoom, 150);
  // A cine with a volume part needs its image, as a still does.
  c.parts.volumePresent = 1;
  c.parts.volume = VolumeContent().parts.volume;
  c.images.volumePresent = 0;
  Save(c);
  HCineFileContent without;
  EXPECT_FALSE(Load(without));
}

// A file with no volume, as every file before had, reads as it did.
TEST_F(VolumeCineFile, AFileWithoutAVolumeReadsAsBefore) {
  HCineFileContent c = VolumeContent();
  c.parts.volumePresent = c.images.volumePresent = 0;
  c.display.values[0] = 0x1101;
  Save(c);
  HCineVolumeRecords::Install(nullptr);
  HCineFileContent read;
  ASSERT_TRUE(Load(read));
  EXPECT_EQ(read.parts.bcCount, 1);
  EXPECT_EQ(read.parts.volumePresent, 0);
  EXPECT_EQ(read.images.volumePresent, 0);
  EXPECT_FALSE(read.images.volume.records);
}

}  // namespace
