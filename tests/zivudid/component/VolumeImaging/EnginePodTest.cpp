/*
 * Follows the engine configuration from records to bytes and back to the values a pod answers.
 * OlderConfig builds a full configuration through BuildPodItemsFromRecords and
 * WriteEnginePodConfig, and its bytes are checked by a Python reader, by ParseEnginePodConfig and
 * by HVolumeRenderEnginePod. The pod answers from its loaded bytes or from defaults, and hands
 * records to an adapter that counts them. Damaged input is made by changing single bytes of a good
 * configuration.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEnginePod.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

namespace {

using namespace HVolumeRenderEnginePodConfig;

std::vector<uint8_t> OlderConfig(float quality = 159.6F, float x = 0.75F) {
  HVolumeImagingQuality q;
  q.SetFloat(8, quality);
  HFreehand3DImagingQuality freehand[5];
  // Each quality gets its own value at the same offset, so a wrong index shows: quality 3 holds
  // 30, the number a later test asks for.
  for (int i = 0; i < 5; ++i) freehand[i].SetFloat(12, 10.0F * i);
  HVolumeRenderPodParam render;
  render.SetFloat(20, 0.4F);
  HVolumeXYSampleRate rates;
  rates.SetFloat(24 * 2 + 0, x);      // quality 2, level 0, X
  rates.SetFloat(24 * 2 + 4, 0.25F);  // its Y
  std::vector<HPodItem> items;
  // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
  // function that returns a value.
  EXPECT_TRUE(BuildPodItemsFromRecords(items, &q, freehand, &render, &rates));
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(WriteEnginePodConfig(bytes, items));
  return bytes;
}

TEST(EnginePodConfig, TheOlderRecordsMakeA2320ByteConfigurationThatPythonReads) {
  const std::vector<uint8_t> bytes = OlderConfig();
  // A 4-byte count and five 12-byte entries put the first item at 64. Three items of 600 bytes,
  // one of 96 and one of 360 then end at 2320.
  ASSERT_EQ(bytes.size(), 2320u);
  TempRoot root;
  const std::string path = root.Path() + "/pod.bin";
  {
    // The stream closes at the end of this block, so the bytes are on disk before Python opens the
    // file.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const ProgramResult r =
      RunProgram({"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/pod_config.py", path});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "bytes 2320\ncount 5\n"
            "item 0 at 64 size 600 records 5\nitem 0 quality 159.6\n"
            "item 1 at 664 size 600 records 5\n"
            "item 2 at 1264 size 600 records 5\n"
            "item 3 at 1864 size 96 records 3\n"
            "item 4 at 1960 size 360 records 3\n");
}

TEST(EnginePodConfig, WritingNothingLeavesTheOutputAndParsingKeepsFirstEntries) {
  std::vector<uint8_t> out = {1, 2, 3};
  std::vector<HPodItem> items(2);
  EXPECT_FALSE(WriteEnginePodConfig(out, items));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
  std::map<HItemID, HConfigItem> directory;
  EXPECT_TRUE(ParseEnginePodConfig(directory, {0, 0, 0, 0}));
  EXPECT_TRUE(directory.empty());
  // Three entries announced, two there; the same id twice.
  std::vector<uint8_t> bytes(4 + 24, 0);
  // An entry is id, offset and size, 4 bytes each. The first one starts at byte 4 (id 8, offset
  // 40), the second at byte 16 with the same id and offset 99.
  bytes[0] = 3;
  bytes[4] = 8;
  bytes[8] = 40;
  bytes[16] = 8;
  bytes[20] = 99;
  // A failed parse still leaves the entries it has read in the directory, so a caller that wants
  // to keep its old directory must parse into a spare one.
  EXPECT_FALSE(ParseEnginePodConfig(directory, bytes));
  ASSERT_EQ(directory.size(), 1u);
  EXPECT_EQ(directory[ItemStatic3DUnConcernedPara].offset, 40) << "the first of an id wins";
  std::vector<HPodItem> again;
  std::map<HItemID, HConfigItem> d2;
  const std::vector<uint8_t> config = OlderConfig();
  ASSERT_TRUE(ParseEnginePodConfig(d2, config));
  // The map returns the items by ascending id, so the equality below also pins the order in which
  // the configuration lays them out.
  for (const auto& [id, e] : d2) {
    HPodItem item;
    item.id = id;
    item.bytes.assign(config.begin() + e.offset, config.begin() + e.offset + e.size);
    again.push_back(item);
  }
  std::vector<uint8_t> rewritten;
  ASSERT_TRUE(WriteEnginePodConfig(rewritten, again));
  EXPECT_EQ(rewritten, config);
}

TEST(EnginePodConfig, AQualityItemFromTheProbeNeedsAllFiveFetches) {
  std::vector<HPodItem> items;
  int calls = 0;
  ASSERT_TRUE(BuildPodItemsFromProbe(items, [&](HItemID id, uint8_t*, int32_t, int32_t q) {
    ++calls;
    return id == Item4DUnConcernedPara || (id == Item4DConcernedPara && q != 2);
  }));
  // Three items are asked for once and three quality items five times, 18 calls. The refusal at
  // quality 2 does not cut the fetches short, but it costs Item4DConcernedPara its place.
  EXPECT_EQ(calls, 3 + 3 * 5);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, Item4DUnConcernedPara);
  EXPECT_FALSE(BuildPodItemsFromProbe(items, [](HItemID, uint8_t*, int32_t, int32_t) { return false; }));
}

TEST(EnginePod, ANewPodAnswersTheDefaultsAndConfiguresNothing) {
  HVolumeRenderEnginePod pod;
  HVolumeImagingQuality q;
  // The record getter refuses without a configuration, while the numeric getters below fall back
  // to defaults.
  EXPECT_FALSE(pod.GetStatic3DImagingQuality(q, 0));
  EXPECT_EQ(pod.GetQualityParameter(0, 0), 128);
  EXPECT_EQ(pod.GetModeIntParameter(1), 24000000);
  EXPECT_FLOAT_EQ(pod.GetModeFloatParameter(2), 0.1F);
  EXPECT_FLOAT_EQ(pod.GetXSampleRate(0, 0, 1, true), 2.0F);
  EXPECT_FLOAT_EQ(pod.GetYSampleRate(0, 0, 1, true), 1.5F);
  EXPECT_EQ(pod.GetQualityParameter(3, 0), 200);
  EXPECT_FLOAT_EQ(pod.GetModeFloatParameter(3), 1.0F);
  float p[7] = {};
  EXPECT_TRUE(pod.GetColorMapParameters(1, p));
  EXPECT_FLOAT_EQ(p[0], 2.0F);
  EXPECT_FLOAT_EQ(p[6], 50.0F);
  HVolumeRenderEngineAdapter adapter;
  EXPECT_FALSE(pod.ApplyToEngine(adapter, 0, 0));
  EXPECT_EQ(adapter.PodRecordsTaken(ItemStatic3DImagingQuality) + adapter.PodRecordsTaken(ItemRenderPodParam), 0);
}

TEST(EnginePod, TheOlderRecordsAnswerRoundedQualitiesAndDoubledRates) {
  HVolumeRenderEnginePod pod;
  ASSERT_TRUE(pod.LoadConfig(OlderConfig()));
  EXPECT_EQ(pod.GetQualityParameter(0, 0), 160) << "159.6 rounded half up";
  EXPECT_EQ(pod.GetQualityParameter(2, 3), 30);
  // The stored 0.75 comes back doubled with the last argument true; the stored 0.25 below comes
  // back unchanged with false.
  EXPECT_FLOAT_EQ(pod.GetXSampleRate(1, 2, 0, true), 1.5F);
  EXPECT_FLOAT_EQ(pod.GetYSampleRate(1, 2, 0, false), 0.25F);
  EXPECT_FLOAT_EQ(pod.GetModeFloatParameter(1), 0.4F);
  HVolumeRenderEngineAdapter adapter;
  EXPECT_TRUE(pod.ApplyToEngine(adapter, 1, 2));
  EXPECT_EQ(adapter.PodRecordsTaken(Item4DImagingQuality), 1);
  EXPECT_EQ(adapter.PodRecordsTaken(ItemRenderPodParam), 1);
  // A false result does not mean that the engine was left untouched.
  EXPECT_FALSE(pod.ApplyToEngine(adapter, 1, 5)) << "no sixth quality";
  EXPECT_EQ(adapter.PodRecordsTaken(ItemRenderPodParam), 2) << "the render record still went";
}

TEST(EnginePod, AConfigurationThatDoesNotParseLeavesThePreviousWhole) {
  HVolumeRenderEnginePod pod;
  ASSERT_TRUE(pod.LoadConfig(OlderConfig(159.6F)));
  // The quality differs from the loaded one, so an answer of 10 would reveal that the new bytes
  // had been taken.
  std::vector<uint8_t> broken = OlderConfig(10.0F);
  broken[0] = 0xE8;  // a thousand entries announced: the directory runs past the end
  broken[1] = 0x03;
  EXPECT_TRUE(pod.LoadConfig(broken)) << "still loaded";
  EXPECT_EQ(pod.GetQualityParameter(0, 0), 160) << "the previous directory and bytes";
  // The result tells whether the pod holds a configuration, not whether these bytes were accepted.
  EXPECT_TRUE(pod.LoadConfig({}));
  EXPECT_EQ(pod.GetQualityParameter(0, 0), 160);
  // An entry one byte past the end: every getter of that item refuses.
  std::vector<uint8_t> past = OlderConfig();
  // This is the size field of the fifth entry, 360 bytes at 1960. At 361 it ends at 2321, past the
  // 2320 bytes there are. Loading still succeeds, because the range is checked when the item is
  // read.
  past[4 + 12 * 4 + 8] = static_cast<uint8_t>(past[4 + 12 * 4 + 8] + 1);
  HVolumeRenderEnginePod other;
  ASSERT_TRUE(other.LoadConfig(past));
  HVolumeXYSampleRate rates;
  EXPECT_FALSE(other.GetXYSampleRate(rates, 0));
}

TEST(EnginePod, TheFacadeBuildsAndKeepsAConfiguration) {
  HVolumeRenderArguments args;
  IVolumeRenderInterface vr(std::make_unique<HIdleActiveVolume>(), &args);
  std::vector<uint8_t> out = {7};
  EXPECT_FALSE(vr.BuildEngineConfig(out, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(out, std::vector<uint8_t>{7});
  HVolumeImagingQuality q;
  q.SetFloat(8, 99.5F);
  // One record is enough to build from, and it also answers for quality 4 below, where 99.5 rounds
  // to 100.
  ASSERT_TRUE(vr.BuildEngineConfig(out, &q, nullptr, nullptr, nullptr));
  vr.SetEngineConfig(out);
  EXPECT_EQ(vr.Pod().GetQualityParameter(1, 4), 100);
  std::vector<uint8_t> back;
  vr.GetEngineConfig(back);
  EXPECT_EQ(back, out);
}

}  // namespace
