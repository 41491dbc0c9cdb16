// The post-processing snapshots' stored form, and the whole M, spectrum and
// colour M back-end records': the groups written, byte for byte against
// Python's struct, read back from those bytes, and refused when a value has
// another size.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/SysCtrl/HPostParaSnap.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

template <size_t N, typename T>
void PutValues(std::array<uint8_t, N>& block, size_t at, std::initializer_list<T> values) {
  for (T v : values) {
    std::memcpy(block.data() + at, &v, sizeof v);
    at += sizeof v;
  }
}

// The snapshot the Python fixture packs; the bytes that are not stored (the
// padding, block 2 after the enhancement record, block 4 after its first 32
// bytes) hold a pattern that a reader never gets back.
HPostParaSnapB FixtureSnapshot(uint8_t unstored) {
  HPostParaSnapB snap;
  HBePostParams& v = snap.Values();
  v.block2.fill(unstored);
  v.block3.fill(unstored);
  v.block4.fill(unstored);
  v.value1 = 0x1234;
  v.value9 = 0xBEEF;
  for (int32_t i = 1; i <= 27; ++i) PutValues(v.block2, 4 * (i - 1), {1000 + i});
  PutValues(v.block2, 12, {0.75f});
  PutValues(v.block2, 88, {1.5f, 2.25f});
  PutValues(v.block2, 108, {uint8_t{1}, uint8_t{0}});
  PutValues(v.block3, 0, {uint8_t{1}});
  PutValues(v.block3, 4, {int32_t{3}, int32_t{4}});
  PutValues(v.block3, 12, {-0.25f, 0.0f, 0.25f, 0.125f, 0.5f, 0.75f, 1.0f, 2.0f, 3.0f});
  PutValues(v.block3, 48, {uint8_t{5}, uint8_t{6}, uint8_t{7}, uint8_t{8}, uint8_t{9}, uint8_t{10}});
  PutValues(v.block3, 56, {0.25f, 0.5f, 0.25f});
  PutValues(v.block3, 68, {int32_t{11}, int32_t{12}});
  PutValues(v.block3, 76, {0.3f});
  PutValues(v.block3, 80, {int32_t{13}});
  PutValues(v.block3, 84, {uint16_t{256}, uint16_t{200}, uint16_t{512}});
  PutValues(v.block3, 92, {2.5});
  PutValues(v.block3, 100, {int32_t{-16}});
  PutValues(v.block4, 0, {uint8_t{1}, uint8_t{0}, uint8_t{1}});
  for (int32_t i = 0; i < 7; ++i) PutValues(v.block4, 4 + 4 * i, {21 + i});
  return snap;
}

std::string TextOfHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The set written to a file and the file's bytes.
std::string SetFileBytes(HDataSet& set, const TempRoot& root) {
  HFile out;
  EXPECT_TRUE(out.Open("D:\\snap.bin", HFile::MODE_CREATE_TRUNCATE) && set.Write(out) && out.Close());
  return root.ReadFile("D:\\snap.bin");
}

// What a Python fixture of this folder prints, as bytes ("" when it failed).
std::string FixtureBytes(const char* script) {
  const ProgramResult py = RunProgram(
      {"python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/image/records/" + script});
  EXPECT_EQ(py.status, 0);
  return py.status == 0 ? TextOfHex(py.out) : std::string();
}

// Bytes put in a file and read back as a data set that leaves its values of
// more than five bytes in the file.
struct LazySet {
  HFile in;
  HDataSet set{TAG_KIND_INT};
  LazySet(const TempRoot& root, const std::string& bytes) {
    root.WriteFile("D:\\python.bin", bytes);
    EXPECT_TRUE(in.Open("D:\\python.bin", HFile::MODE_READ));
    set.SetLazyLoadThreshold(5);
    EXPECT_TRUE(set.Read(in));
  }
};

TEST(PostParaSnapshot, MatchesPythonStructAndReadsBackFromItsBytes) {
  TempRoot root;
  const HPostParaSnapB snap = FixtureSnapshot(0xA5);
  HPostParaSnapM m;
  m.value1 = -300;
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(snap.WriteSnapshotB(&set, 5));
  ASSERT_TRUE(m.WriteSnapshotM(&set, 6));
  const std::string ours = SetFileBytes(set, root);
  // 97 stored bytes of record S, 110 of the enhancement, 32 of block 4,
  // 37 elements and 5 groups in all.
  EXPECT_EQ(ours.size(), 806u);
  if (!ProgramAvailable("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string theirs = FixtureBytes("post_para_snap_fixture.py");
  EXPECT_EQ(ours, theirs);

  // Python's bytes read back, the longer values left in the file: the
  // stored values return, the unstored bytes keep the reader's.
  LazySet lazy(root, theirs);
  HDataSet& read = lazy.set;
  HFile& in = lazy.in;
  HPostParaSnapB back;
  ASSERT_TRUE(back.ReadSnapshotB(&read, 5, &in));
  EXPECT_TRUE(back.Values() == FixtureSnapshot(0).Values());
  HPostParaSnapM mBack;
  ASSERT_TRUE(mBack.ReadSnapshotM(&read, 6, &in));
  EXPECT_EQ(mBack.value1, -300);
}

TEST(PostParaSnapshot, AValueMissingOrOfAnotherSizeFailsTheReadAndKeepsWhatWasRead) {
  struct Case {
    const char* what;
    int32_t subGroup;  // 0: the snapshot's own group
    int32_t tag;
    int32_t size;  // -1: removed
  } cases[] = {
      {"value 1 of 4 bytes", 0, 1, 4},
      {"value 9 missing", 0, 9, -1},
      {"an enhancement word of 2 bytes", 2, 5, 2},
      {"record S's angles of 8 bytes", 3, 4, 8},
      {"record S's last word missing", 3, 18, -1},
      {"block 4's switch of 4 bytes", 4, 2, 4},
      {"block 4 missing", 0, 4, -1},
  };
  const HPostParaSnapB snap = FixtureSnapshot(0);
  for (const Case& c : cases) {
    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(snap.WriteSnapshotB(&set, 5));
    HElement* g = FindIntTagGroup(&set, 5);
    HElement* holder = c.subGroup ? FindIntTagGroup(g, c.subGroup) : g;
    ASSERT_TRUE(holder->RemoveChild(HIntIDTag(c.tag))) << c.what;
    if (c.size > 0) {
      const std::vector<uint8_t> bytes(static_cast<size_t>(c.size), 0x7F);
      ASSERT_TRUE(AddIntTagValue(bytes.data(), c.size, c.tag, holder));
    }
    HPostParaSnapB back;
    EXPECT_FALSE(back.ReadSnapshotB(&set, 5)) << c.what;
    // What was there was read all the same.
    EXPECT_EQ(back.Values().value1, c.subGroup == 0 && c.tag == 1 ? 0 : 0x1234) << c.what;
    EXPECT_EQ(back.Values().block3 == snap.Values().block3, c.subGroup != 3) << c.what;
  }
  HDataSet empty(TAG_KIND_INT);
  HPostParaSnapB back;
  EXPECT_FALSE(back.ReadSnapshotB(&empty, 5));
  HPostParaSnapM m;
  EXPECT_FALSE(m.ReadSnapshotM(&empty, 6));
  EXPECT_FALSE(snap.WriteSnapshotB(nullptr, 5));
}

// The whole back-end records the Python fixture packs.
struct FixtureRecords {
  HRealMImgBePara m{};
  HRealDImgBePara d{};
  std::unique_ptr<HRealCMImgBePara> cm = std::make_unique<HRealCMImgBePara>();
  FixtureRecords() {
    for (uint32_t i = 0; i < 256; ++i) {
      m.ColorMap[i] = i * 0x010101u;
      d.ColorMap[i] = 0xFF000000u | i;
      m.DynaRangeCoef[i] = static_cast<uint16_t>(1000 + i);
    }
    m.DisplayRect = {10, 20, 790, 460};
    m.WindowOn = true;
    m.DisplayDotPerLine = 480;
    m.DisplayDotEnd = 479;
    for (int32_t i = 0; i < 768; ++i) m.ImageEnhanceCoefTable[i] = static_cast<uint16_t>(i * 3);
    m.Gain = 1.5f;
    m.DynamicRange = 60.0f;
    d.MaxVelTrace = d.ReverseImg = d.IsPlayBackSound = d.ProcSound = true;
    d.TraceRng = 3;
    d.BaseLine = -2;
    d.Speed = 4;
    d.Fn = 5.5f;
    d.IQSpecGain = 1.25, d.ThSpec = 2.5, d.NoiseDecayCoef = 0.125, d.NoiseThresh = -3.0, d.NoiseUpLimit = 8.0,
    d.NoiseGain = 0.5;
    for (int32_t i = 0; i < 6; ++i) d.LogCoef[i] = 0.5f + static_cast<float>(i);
    const float smooth[3] = {0.25f, 0.5f, 0.25f}, snr[3] = {1, 2, 3}, coef[3] = {0.5f, 0.25f, 0.125f};
    std::memcpy(d.SmoothEdgeCoef, smooth, sizeof smooth);
    std::memcpy(d.DownNoiseSNR, snr, sizeof snr);
    std::memcpy(d.DownNoiseCoef, coef, sizeof coef);
    d.PrevNoiseInit = 7.0f, d.PrevNoiseLimit = 9.0f, d.EdgeDispThreshold = 0.75f;
    d.SoundGain = 64.0f, d.Prf = 7100.0f;
    HRealCMImgBePara& c = *cm;
    c.ColorRenderingMode = 2, c.DisplayDotPerLine = 480, c.CMDispStartDotNum = 10, c.CMDispEndDotNum = 400;
    c.m_ColorImgType = 1;
    for (size_t i = 0; i < sizeof c.ColorMap; ++i) c.ColorMap[i] = static_cast<uint8_t>(i % 251);
    c.m_C_Priority_Th = 200;
    for (int32_t i = 0; i < 16; ++i) c.m_bPriority[i] = static_cast<uint8_t>(i % 2);
    c.m_bColorOn = true;
    c.m_FSLevel = 5;
    c.m_TDIM_Mixer_KValue = 3, c.m_TDIM_Mixer_Th1 = 40, c.m_TDIM_Mixer_Th2 = 90;
    c.m_nPostDotPerLine = 243;
  }
  bool Write(HElement* set) const {
    return WriteBeRecordM(m, set, 7) && WriteBeRecordD(d, set, 8) && WriteBeRecordCm(*cm, set, 9);
  }
};

// The M, spectrum and colour M records' groups equal, byte for byte, what
// Python's struct packs; read back from Python's bytes (the long values left
// in the file) and written again they give the same bytes; each applier
// copies its record into the live one of its serial number.
TEST(BeRecordStore, MatchesPythonStructReadsBackWholeAndReachesTheLiveRecords) {
  TempRoot root;
  const FixtureRecords records;
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(records.Write(&set));
  const std::string ours = SetFileBytes(set, root);
  if (!ProgramAvailable("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string theirs = FixtureBytes("be_record_fixture.py");
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_TRUE(ours == theirs) << "the groups differ from Python's";

  LazySet lazy(root, theirs);
  HDataSet& read = lazy.set;
  HFile& in = lazy.in;
  FixtureRecords back;
  back.m = HRealMImgBePara{};
  back.d = HRealDImgBePara{};
  *back.cm = HRealCMImgBePara{};
  ASSERT_TRUE(ReadBeRecordM(back.m, &read, 7, &in));
  ASSERT_TRUE(ReadBeRecordD(back.d, &read, 8, &in));
  ASSERT_TRUE(ReadBeRecordCm(*back.cm, &read, 9, &in));
  HDataSet again(TAG_KIND_INT);
  ASSERT_TRUE(back.Write(&again));
  EXPECT_TRUE(SetFileBytes(again, root) == theirs) << "a field did not come back";

  // The live records, put back as they were afterwards.
  HRealMImgBePara* liveM = HBeImgParam::GetMPara(0);
  HRealDImgBePara* livePw = HBeImgParam::GetPwPara(0);
  HRealDImgBePara* liveCw = HBeImgParam::GetCwPara(0);
  HRealCMImgBePara* liveCm = HBeImgParam::GetCmPara(0);
  ASSERT_TRUE(liveM && livePw && liveCw && liveCm);
  const HRealMImgBePara keptM = *liveM;
  const HRealDImgBePara keptPw = *livePw, keptCw = *liveCw;
  const auto keptCm = std::make_unique<HRealCMImgBePara>(*liveCm);
  ASSERT_TRUE(ApplyBeRecordM(0, back.m));
  ASSERT_TRUE(ApplyBeRecordD(0, true, back.d));
  ASSERT_TRUE(ApplyBeRecordCm(0, *back.cm));
  EXPECT_EQ(liveM->DynaRangeCoef[255], 1255);
  EXPECT_EQ(liveCw->Prf, 7100.0f);
  EXPECT_EQ(livePw->Prf, keptPw.Prf) << "the CW record, not the PW one";
  EXPECT_EQ(liveCm->m_nPostDotPerLine, 243);
  EXPECT_FALSE(ApplyBeRecordM(77, back.m)) << "no M strip 77";
  *liveM = keptM;
  *liveCw = keptCw;
  *liveCm = *keptCm;
}

// A value missing or of another size, or no group: the read fails and the
// record stays as it was.
TEST(BeRecordStore, AValueMissingOrOfAnotherSizeLeavesTheRecordAsItWas) {
  const FixtureRecords records;
  struct Case {
    const char* what;
    int32_t group;
    int32_t tag;
    int32_t size;  // -1: removed, 0: the whole group removed
  } cases[] = {
      {"M dynamic-range table of 510 bytes", 7, 11, 510},
      {"M window switch of 4 bytes", 7, 3, 4},
      {"spectrum PRF missing", 8, 27, -1},
      {"spectrum noise gain of 4 bytes", 8, 16, 4},
      {"colour M two-dimensional map short", 9, 7, 65535},
      {"colour M post dots missing", 9, 16, -1},
      {"no spectrum group", 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(records.Write(&set));
    if (c.size == 0) {
      ASSERT_TRUE(set.RemoveChild(HIntIDTag(c.group)));
    } else {
      HElement* g = FindIntTagGroup(&set, c.group);
      ASSERT_TRUE(g->RemoveChild(HIntIDTag(c.tag)));
      if (c.size > 0) {
        const std::vector<uint8_t> bytes(static_cast<size_t>(c.size), 0x7F);
        ASSERT_TRUE(AddIntTagValue(bytes.data(), c.size, c.tag, g));
      }
    }
    FixtureRecords back;
    back.m.Gain = back.d.Fn = -1.0f;
    back.cm->m_FSLevel = -1;
    const bool m = ReadBeRecordM(back.m, &set, 7), d = ReadBeRecordD(back.d, &set, 8),
               cm = ReadBeRecordCm(*back.cm, &set, 9);
    EXPECT_EQ((std::array<bool, 3>{m, d, cm}), (std::array<bool, 3>{c.group != 7, c.group != 8, c.group != 9}));
    EXPECT_EQ(back.m.Gain, c.group == 7 ? -1.0f : 1.5f);
    EXPECT_EQ(back.d.Fn, c.group == 8 ? -1.0f : 5.5f);
    EXPECT_EQ(back.cm->m_FSLevel, c.group == 9 ? -1 : 5);
  }
}

}  // namespace
