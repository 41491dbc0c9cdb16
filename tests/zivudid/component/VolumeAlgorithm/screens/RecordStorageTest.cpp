// The volume records in a tagged data set: written to a file, read back
// equal, and read by an independent Python reader of the byte layout
// (tests/tools/volume_records.py) value by value; a record with parts
// missing reads what is there and says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/HexText.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRecordStorage.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// Word w of group g is 10 * g + w, so a swapped group or word shows up: groups[2][8] is 28. Word 3
// is the exception and alternates 0 and 1 with the group.
HVolumeTextureRecord SomeTexture() {
  HVolumeTextureRecord t;
  t.mode = 2;
  t.set = 1;
  for (int32_t g = 0; g < HVolumeTextureRecord::kGroups; ++g)
    for (int32_t w = 0; w < HVolumeTextureRecord::kWords; ++w) t.groups[g][w] = w == 3 ? g % 2 : 10 * g + w;
  return t;
}

// Map 3 of 18 shown, each entry's curve and values its own.
HGrayMapValue SomeGrayMaps() {
  HGrayMapValue set;
  // The selection counts from 1, so 3 shows entries[2], whose first is 12 and second 22.
  set.selection = 3;
  for (int32_t n = 0; n < HGrayMapValue::kColumns; ++n) {
    HGrayMapEntry& e = set.entries[n];
    e.first = 10 + n, e.second = 20 + n;
    // The cast keeps the low byte, so the curve wraps where i + n passes 255: for n = 2, i = 253
    // gives 0 and i = 254 gives 255.
    for (int32_t i = 0; i < 256; ++i) e.curve[i] = static_cast<uint8_t>(255 - i - n);
  }
  return set;
}

// The fractions are all exact in binary, so they can be compared bit for bit and print as short
// decimals in the Python text.
HVolumeRenderParaRec SomeRenderRecord() {
  HVolumeRenderParaRec r;
  r.sweepType = 1, r.sweepRange = 120, r.sweepAngle = 35, r.freehandQuality = 3;
  r.roi.scan = {0.0F, 2.5F, 64.0F, 120.0F};
  r.roi.box = {0.25F, 0.125F, 0.75F, 0.875F};
  r.unusedWord = 0;
  for (int32_t i = 0; i < 6; ++i) r.voi[i] = 0.5F * i;
  r.valid = {true, false, true, true};
  r.rects = {HRect(0, 0, 320, 240), HRect(320, 0, 640, 240), HRect(0, 240, 320, 480), HRect(320, 240, 640, 480)};
  r.zoom = 150;
  r.texture = SomeTexture();
  r.sceneSize = {256, 192, 2};
  for (int32_t c = 0; c < 3; ++c)
    for (int32_t i = 0; i < 6; ++i) r.coordinates[c][i] = static_cast<float>(c) + 0.25F * i;
  r.sectionColourOn = false;
  r.sectionMap = 3;
  // Only the shown map stays in the record: colourCount 3, the curve of entries[2], and lastColour
  // holding 22 and then 12.
  r.StoreGrayMaps(SomeGrayMaps());
  r.adjustingVoi = true;
  r.layoutSelect = 1, r.renderSelect = 3, r.sliceMarkStyle = 2, r.showSliceMark = true;
  r.viewRotation = 90, r.initialRotation = 180, r.viewDirection = 4;
  r.camber[0] = 1.5F, r.camber[1] = -2.0F, r.camber[2] = 0.0F;
  r.curver[0] = 0.0F, r.curver[1] = 0.75F, r.curver[2] = 0.0F;
  return r;
}

HVolumeImgParaRec SomeImageRecord() {
  HVolumeImgParaRec r;
  r.frontEndVolume = 20.5F;
  r.capturedSplay = 45, r.capturedQuality = 3, r.dataCaptureMode = 1;
  r.value2155 = 7, r.value2156 = -8;
  r.value2164 = 12.5F;
  r.modeFloats[0] = 0.5F, r.modeFloats[1] = 2.0F;
  r.pair2001[0] = 16, r.pair2001[1] = 480;
  r.sampleRange[0] = 12, r.sampleRange[1] = 400;
  // One pair per range, first and last. The reader prints them in a row, as 0,63,2,199,0,29.
  const int32_t hand[3][2] = {{0, 63}, {2, 199}, {0, 29}};
  std::memcpy(r.handRanges, hand, sizeof hand);
  for (int32_t a = 0; a < HVolumeImgParaRec::kArrays; ++a)
    for (int32_t i = 0; i < HVolumeImgParaRec::kArrayBytes; ++i) r.arrays[a][i] = static_cast<uint8_t>(a * 16 + i);
  // Runs downwards from 0xF0 to 0xD1 over the 32 bytes, while the arrays run upwards, so the block
  // cannot pass for a piece of an array.
  for (int32_t i = 0; i < HVolumeImgParaRec::kBlockBytes; ++i) r.block[i] = static_cast<uint8_t>(0xF0 - i);
  // B's depth and tissue setting are B's values, not the volume's own.
  EXPECT_FALSE(r.Store(1900, 7));
  // Store answers false for a value that is not the volume's own, yet still keeps it in bc: the
  // tests below find the depth 7 at tag 17.9 and this 2 at 17.12.
  EXPECT_FALSE(r.Store(1902, 2));
  return r;
}

// Compares field by field, so a field added to the record must be added here too or its round trip
// goes unchecked. The float arrays are compared as bytes, which asks for the same bits and not
// just equal numbers. unusedWord is left out; its tag 6 is checked in the Python text.
bool SameRender(const HVolumeRenderParaRec& a, const HVolumeRenderParaRec& b) {
  return a.sweepType == b.sweepType && a.sweepRange == b.sweepRange && a.sweepAngle == b.sweepAngle &&
         a.freehandQuality == b.freehandQuality && a.roi == b.roi && std::memcmp(a.voi, b.voi, sizeof a.voi) == 0 &&
         a.valid == b.valid && a.rects == b.rects && a.zoom == b.zoom && a.texture == b.texture &&
         a.sceneSize == b.sceneSize && std::memcmp(a.coordinates, b.coordinates, sizeof a.coordinates) == 0 &&
         a.sectionColourOn == b.sectionColourOn && a.sectionMap == b.sectionMap && a.colourCount == b.colourCount &&
         std::memcmp(a.colourTable, b.colourTable, sizeof a.colourTable) == 0 && a.lastColour[0] == b.lastColour[0] &&
         a.lastColour[1] == b.lastColour[1] && a.adjustingVoi == b.adjustingVoi && a.layoutSelect == b.layoutSelect &&
         a.renderSelect == b.renderSelect && a.sliceMarkStyle == b.sliceMarkStyle &&
         a.showSliceMark == b.showSliceMark && a.viewRotation == b.viewRotation &&
         a.initialRotation == b.initialRotation && a.viewDirection == b.viewDirection &&
         std::memcmp(a.camber, b.camber, sizeof a.camber) == 0 && std::memcmp(a.curver, b.curver, sizeof a.curver) == 0;
}

// A test builds a set in memory, puts it on file with WriteFile, and then reads that file back
// through ReadFile and through Python. Both need WriteFile to have run first, as they open the
// same kPath.
class RecordStorage : public ::testing::Test {
 protected:
  // The symbol table is one shared instance, so each test starts it from the defaults, whatever an
  // earlier test left in it.
  void SetUp() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  // The set on file, and read back from it.
  void WriteFile(HDataSet& set) {
    // ASSERT returns from this helper only; the calling test is marked as failed but runs on.
    HFile f;
    ASSERT_TRUE(f.Open(kPath, HFile::MODE_CREATE_TRUNCATE));
    ASSERT_TRUE(set.Write(f));
    // Closed before anyone else opens the file, so that the later readers find all of it.
    ASSERT_TRUE(f.Close());
  }
  void ReadFile(HDataSet& set) {
    HFile f;
    ASSERT_TRUE(f.Open(kPath, HFile::MODE_READ));
    ASSERT_TRUE(set.Read(f));
  }
  // The kind picks the layout the script reads and the tag names the group in the file. The script
  // is a separate program and needs the host's path, not the D: one. The status is checked with
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string Python(const char* kind, int32_t tag) {
    ProgramResult py = RunProgram({Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/volume_records.py",
                                   root.Host(kPath), kind, std::to_string(tag)});
    EXPECT_EQ(py.status, 0) << py.out;
    return py.out;
  }
  static constexpr const char* kPath = "D:\\volume.bin";
  TempRoot root;
};

// The round trip alone would miss an error that writer and reader share, such as two swapped tags;
// the Python text pins the layout itself.
TEST_F(RecordStorage, TheRenderRecordsThirtyOneTagsRoundTripAndReadInPython) {
  const HVolumeRenderParaRec written = SomeRenderRecord();
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(WriteRenderParaRec(written, &set, 40));
  WriteFile(set);
  HDataSet back(TAG_KIND_INT);
  ReadFile(back);
  // A fresh record read from a fresh set, so what matches below can only have come from the file.
  HVolumeRenderParaRec read;
  ASSERT_TRUE(ReadRenderParaRec(read, &back, 40));
  EXPECT_TRUE(SameRender(read, written));
  const std::string out = Python("render", 40);
  // Every value at its tag with its size, in the written order.
  const std::string expected =
      "1=1\n2=120\n3=35\n4=3\n5=0,2.5,64,120,0.25,0.125,0.75,0.875\n6=0\n7=0,0.5,1,1.5,2,2.5\n8=1,0,1,1\n"
      "9=0,0,320,240,320,0,640,240,0,240,320,480,320,240,640,480\n11=150\n10.1=2\n10.7=1\n"
      "10.2=0,1,2,0,4,5,6,7,8\n10.4=10,11,12,1,14,15,16,17,18\n10.3=20,21,22,0,24,25,26,27,28\n"
      "10.5=30,31,32,1,34,35,36,37,38\n10.8=40,41,42,0,44,45,46,47,48\n10.10=50,51,52,1,54,55,56,57,58\n"
      "10.9=60,61,62,0,64,65,66,67,68\n10.11=70,71,72,1,74,75,76,77,78\n12=256,192,2\n"
      "13=0,0.25,0.5,0.75,1,1.25\n14=1,1.25,1.5,1.75,2,2.25\n15=2,2.25,2.5,2.75,3,3.25\n16=0\n17=3\n18=3\n"
      "19=" + HexText(SomeGrayMaps().entries[2].curve, 256) +
      "\n20=22\n21=12\n22=1\n23=1\n24=3\n25=2\n26=1\n27=90\n29=180\n"
      "28=4\n30=1.5,-2,0\n31=0,0.75,0\n";
  // The whole text must match, so a missing, extra or reordered tag fails as well as a wrong
  // value. The order is the written one, not the numeric one: 11 stands before 10, and 29 before
  // 28.
  EXPECT_EQ(out, expected);
}

TEST_F(RecordStorage, TheImageRecordAndTheTextureRecordRoundTripAndReadInPython) {
  const HVolumeImgParaRec image = SomeImageRecord();
  const HVolumeTextureRecord texture = SomeTexture();
  HDataSet set(TAG_KIND_INT);
  // Both records share one set and one file, kept apart by their group tags 41 and 42.
  ASSERT_TRUE(WriteImgParaRec(image, &set, 41));
  ASSERT_TRUE(WriteTextureRecord(texture, &set, 42));
  WriteFile(set);
  HDataSet back(TAG_KIND_INT);
  ReadFile(back);
  HVolumeImgParaRec readImage;
  ASSERT_TRUE(ReadImgParaRec(readImage, &back, 41));
  EXPECT_EQ(readImage, image);
  // The arrays and the hand's ranges are compared on their own because the record's == does not
  // look at them: further down, records that differ in these still compare equal.
  EXPECT_EQ(std::memcmp(readImage.arrays, image.arrays, sizeof image.arrays), 0);
  EXPECT_EQ(std::memcmp(readImage.block, image.block, sizeof image.block), 0);
  EXPECT_EQ(std::memcmp(readImage.handRanges, image.handRanges, sizeof image.handRanges), 0);
  EXPECT_EQ(readImage.frontEndVolume, image.frontEndVolume);
  EXPECT_EQ(readImage.modeFloats[1], image.modeFloats[1]);
  HVolumeTextureRecord readTexture;
  ASSERT_TRUE(ReadTextureRecord(readTexture, &back, 42));
  EXPECT_EQ(readTexture, texture);
  // The 296-byte form of the same record.
  uint8_t bytes[HVolumeTextureRecord::kBytes];
  readTexture.Encode(bytes);
  HVolumeTextureRecord decoded;
  decoded.Decode(bytes);
  EXPECT_EQ(decoded, texture);

  const std::string out = Python("image", 41);
  const auto hex = [](const uint8_t* b, size_t n) { return HexText(b, n); };
  // In brackets stand the signature words stored with an array, and after them its bytes in hex.
  // arrays[0] is at tag 4, arrays[1] to arrays[5] at 5.1 to 5.5, and arrays[6] at tag 6.
  std::string expected = "1=20.5\n2=45\n3=3\n4=[30,0,3,2] " + hex(image.arrays[0], 120) + "\n";
  for (int32_t i = 1; i <= 5; ++i)
    expected += "5." + std::to_string(i) + "=[30,0,1,2,3] " + hex(image.arrays[i], 120) + "\n";
  // Tag 18, the sample range, is written between 12 and 15.
  expected += "6=[30] " + hex(image.arrays[6], 120) + "\n7=1\n8=7\n9=-8\n10=12.5\n11=0.5\n12=2\n18=12,400\n15=16,480\n";
  expected += "16=[8,5] " + hex(image.block, 32) + "\n";
  // Only the beginning is compared, since B's record and the hand's ranges come after it.
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  // B's record follows in its own form, its depth and tissue setting there.
  const std::string b = out.substr(std::min(out.size(), expected.size()));
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // rest begins with B's record.
  EXPECT_EQ(b.rfind("17.", 0), 0U) << b.substr(0, 40);
  // The bytes are shown in file order, low byte first, so the depth 7 reads 07000000.
  EXPECT_NE(b.find("\n17.9=07000000\n"), std::string::npos) << "B's depth";
  EXPECT_NE(b.find("\n17.12=02000000\n"), std::string::npos) << "B's tissue setting";
  const std::string hand = "\n19=0,63,2,199,0,29\n";
  // Taking the larger size before subtracting keeps the start from wrapping below zero when the
  // output is shorter than the expected tail; the comparison then simply fails.
  EXPECT_EQ(b.substr(std::max(b.size(), hand.size()) - hand.size()), hand) << "the hand's ranges last";
  EXPECT_EQ(readImage.bc.depthLevel, 7);
  HVolumeImgParaRec deeper = readImage;
  deeper.Store(1900, 8);
  EXPECT_FALSE(deeper == readImage) << "B values that differ make the records differ";
  EXPECT_NE(Python("texture", 42).find("42.1=2\n42.7=1\n42.2=0,1,2,0,4,5,6,7,8\n"), std::string::npos);
}

// The record keeps the shown map of a grey-map set, as B's record does:
// its number, its curve and its rejection and gamma. A number outside the
// set's maps keeps no entry, even after one that named a map.
TEST_F(RecordStorage, AGreyMapSetLeavesItsShownMapAndNoneForANumberOutsideItsMaps) {
  HGrayMapValue set = SomeGrayMaps();
  // One record takes all the numbers in turn, and each one that names a map is followed by one
  // that does not, so a curve or value left over from the map before would be seen.
  const int32_t numbers[] = {3, -3, 18, 0, 1000, 1, 19, INT32_MIN};
  HVolumeRenderParaRec r;
  for (int32_t number : numbers) {
    SCOPED_TRACE(number);
    set.selection = number;
    r.StoreGrayMaps(set);
    // The valid numbers are 1 to 18 and the entry is one less: 18 takes entries[17], with second
    // 37 and first 27.
    const bool named = number >= 1 && number <= HGrayMapValue::kColumns;
    EXPECT_EQ(r.colourCount, named ? number : 0);
    const uint8_t none[256] = {};
    const uint8_t* curve = named ? set.entries[number - 1].curve : none;
    EXPECT_TRUE(std::equal(curve, curve + 256, r.colourTable));
    EXPECT_EQ(r.lastColour[0], named ? set.entries[number - 1].second : 0) << "rejection";
    EXPECT_EQ(r.lastColour[1], named ? set.entries[number - 1].first : 0) << "gamma";
  }
}

TEST_F(RecordStorage, PartsMissingOrForeignReadWhatIsThereAndSaySo) {
  // The VOI's two points are never missed; what was there before stays.
  {
    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(WriteRenderParaRec(SomeRenderRecord(), &set, 40));
    HGroupElement* g = FindIntTagGroup(&set, 40);
    ASSERT_TRUE(g->RemoveChild(HIntIDTag(30)));
    ASSERT_TRUE(g->RemoveChild(HIntIDTag(31)));
    HVolumeRenderParaRec read;
    // Set to something other than the written 0.75, so that a value left alone can be told from
    // one that was read.
    read.curver[1] = 0.3F;
    EXPECT_TRUE(ReadRenderParaRec(read, &set, 40));
    EXPECT_EQ(read.zoom, 150);
    EXPECT_EQ(read.curver[1], 0.3F);
    // A grey-map number beyond the maps, or below them, names none.
    ASSERT_TRUE(g->RemoveChild(HIntIDTag(18)));
    // Low byte first this is 65535, far above the last map. The old value is removed before each
    // new one is added under the same tag.
    const uint8_t huge[4] = {0xFF, 0xFF, 0, 0};
    ASSERT_TRUE(AddIntTagValue(huge, 4, 18, g));
    EXPECT_TRUE(ReadRenderParaRec(read, &set, 40));
    EXPECT_EQ(read.colourCount, 0);
    ASSERT_TRUE(g->RemoveChild(HIntIDTag(18)));
    const uint8_t negative[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(AddIntTagValue(negative, 4, 18, g));
    EXPECT_TRUE(ReadRenderParaRec(read, &set, 40));
    EXPECT_EQ(read.colourCount, 0);
    // A value of another size is not taken.
    ASSERT_TRUE(g->RemoveChild(HIntIDTag(11)));
    const uint8_t two[2] = {7, 0};
    ASSERT_TRUE(AddIntTagValue(two, 2, 11, g));
    // Neither the 150 read before nor the 7 in the two bytes, so 100 afterwards shows that zoom
    // was not touched.
    read.zoom = 100;
    EXPECT_FALSE(ReadRenderParaRec(read, &set, 40));
    EXPECT_EQ(read.zoom, 100);
    EXPECT_FALSE(ReadRenderParaRec(read, &set, 39)) << "no such group";
  }
  // The image record without the third of its five arrays, and with a
  // foreign signature: false, but the rest is filled.
  {
    const HVolumeImgParaRec image = SomeImageRecord();
    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(WriteImgParaRec(image, &set, 41));
    // Group 5 lies inside group 41 and holds arrays[1] to arrays[5] under their own numbers, so
    // child 3 is arrays[3].
    HGroupElement* five = FindIntTagGroup(FindIntTagGroup(&set, 41), 5);
    ASSERT_TRUE(five->RemoveChild(HIntIDTag(3)));
    HVolumeImgParaRec read;
    EXPECT_FALSE(ReadImgParaRec(read, &set, 41));
    EXPECT_EQ(read, image);
    // arrays[4] comes after the gap, which shows that the reader goes on past a missing array.
    EXPECT_EQ(std::memcmp(read.arrays[4], image.arrays[4], 120), 0);
    // Without its B record: false, the rest read and B's values kept.
    ASSERT_TRUE(FindIntTagGroup(&set, 41)->RemoveChild(HIntIDTag(17)));
    HVolumeImgParaRec withoutB;
    // The file's B record held depth 7, so a 3 that survives the read was kept and not read.
    withoutB.Store(1900, 3);
    EXPECT_FALSE(ReadImgParaRec(withoutB, &set, 41));
    EXPECT_EQ(withoutB.capturedSplay, image.capturedSplay);
    EXPECT_EQ(withoutB.bc.depthLevel, 3);
    // Written before a hand's sweep kept its ranges: read whole, the
    // ranges as they were.
    HDataSet older(TAG_KIND_INT);
    ASSERT_TRUE(WriteImgParaRec(image, &older, 41));
    ASSERT_TRUE(FindIntTagGroup(&older, 41)->RemoveChild(HIntIDTag(19)));
    HVolumeImgParaRec fromOlder;
    // The written value here is 199 and that of handRanges[2][1] is 29; 77 and the initial 0 must
    // both survive.
    fromOlder.handRanges[1][1] = 77;
    EXPECT_TRUE(ReadImgParaRec(fromOlder, &older, 41));
    EXPECT_EQ(fromOlder, image);
    EXPECT_EQ(fromOlder.handRanges[1][1], 77);
    EXPECT_EQ(fromOlder.handRanges[2][1], 0);
    HDataSet foreign(TAG_KIND_INT);
    HVolumeImgParaRec other = image;
    ASSERT_TRUE(WriteImgParaRec(other, &foreign, 41));
    // The signature of arrays[6] lies in group 1 of group 6, with its first word at tag 1. That
    // word was written as 30 and becomes 31 below.
    HGroupElement* sig = FindIntTagGroup(FindIntTagGroup(FindIntTagGroup(&foreign, 41), 6), 1);
    ASSERT_TRUE(sig->RemoveChild(HIntIDTag(1)));
    const uint8_t word[4] = {31, 0, 0, 0};
    ASSERT_TRUE(AddIntTagValue(word, 4, 1, sig));
    HVolumeImgParaRec fromForeign;
    EXPECT_FALSE(ReadImgParaRec(fromForeign, &foreign, 41));
    EXPECT_EQ(std::memcmp(fromForeign.arrays[6], image.arrays[6], 120), 0) << "the array is still copied";
  }
  // A texture block without its set and set 1's groups reads back true;
  // those keep their values.
  {
    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(WriteTextureRecord(SomeTexture(), &set, 42));
    HGroupElement* g = FindIntTagGroup(&set, 42);
    // Tag 7 is the set, and 8 to 11 are the groups of set 1, that is groups[4] to groups[7].
    for (int32_t tag : {7, 8, 9, 10, 11}) ASSERT_TRUE(g->RemoveChild(HIntIDTag(tag)));
    HVolumeTextureRecord read;
    // groups[5] is stored at tag 10, now removed; had it been read, its word 0 would be 50.
    read.groups[5][0] = 99;
    EXPECT_TRUE(ReadTextureRecord(read, &set, 42));
    EXPECT_EQ(read.set, 0);
    EXPECT_EQ(read.groups[5][0], 99);
    EXPECT_EQ(read.groups[2][8], 28);
    // Tag 3 holds groups[2], which belongs to set 0, and those groups are required.
    ASSERT_TRUE(g->RemoveChild(HIntIDTag(3)));
    EXPECT_FALSE(ReadTextureRecord(read, &set, 42)) << "a group of set 0 missing";
  }
  // A parent that refuses the group: false and nothing left behind.
  HSingleElement leaf(TAG_KIND_INT, nullptr, 0);
  // A single element holds a value and no children, so the record's group cannot be added to it.
  EXPECT_FALSE(WriteRenderParaRec(SomeRenderRecord(), &leaf, 40));
  EXPECT_FALSE(WriteImgParaRec(SomeImageRecord(), nullptr, 41));
}

}  // namespace
