/*
 * Checks the probe data store from the bytes up: single blocks, the set that holds them, packages
 * with their section table, then the scan, the selection and the reads built on them. The store
 * tests write packages or loose section files into a temporary tree and then scan or select; a
 * selection fills the current set, and the PodGet functions read from it. The store and that set
 * are shared state, so PodFixture releases them around its tests, and the derived-value tests,
 * which use no fixture, do so themselves. Those derived-value tests put bytes straight into the
 * current set's blocks instead of writing files.
 */
#include <cstring>

#include "PodFixture.h"

namespace {

// ------------------------------------------------------------- blocks

TEST(PodBlocks, NameTableMapsNamesCaseIncludedAndKnowsBlocksWithoutClasses) {
  // A name the table does not hold gives 0xFFFF, and an id it has no name for gives an empty
  // string; neither is reported in another way, so callers must test for them.
  HPodNameTable& t = HPodNameTable::GetInstance();
  EXPECT_EQ(t.NameToId("GenInfo"), 0);
  EXPECT_EQ(t.NameToId("genInfo"), 0xFFFF);
  EXPECT_EQ(t.NameToId("_BScanCtrl_16"), 65286);
  EXPECT_EQ(t.IdToName(3), "ScanScope");
  EXPECT_EQ(t.IdToName(1292), "EFovParam");
  EXPECT_EQ(t.IdToName(8), "");
}

TEST(PodBlocks, FixedBlocksTakeTheirSizeOnlyAndVariableOnesGrow) {
  HGenInfo gen;
  std::vector<uint8_t> bytes(100, 7);
  // 79 bytes is the one size this block takes. One byte less is refused whole and leaves the block
  // unloaded, and a read into 78 bytes likewise reports 0 instead of a partial copy.
  EXPECT_FALSE(gen.SetData(bytes.data(), 78));
  EXPECT_FALSE(gen.IsLoaded());
  EXPECT_TRUE(gen.SetData(bytes.data(), 79));
  EXPECT_TRUE(gen.IsLoaded());
  uint8_t out[79];
  EXPECT_EQ(gen.GetData(out, 78), 0);
  EXPECT_EQ(gen.GetData(out, 79), 79);

  // A variable block grows but does not shrink: the shorter write replaces the first 100 bytes and
  // the size stays 40000. So byte 99 reads 2, byte 100 still holds the 1 of the first write, and
  // GetSize does not tell the length of the last write.
  HPrbImg picture;
  std::vector<uint8_t> big(40000, 1), small(100, 2);
  ASSERT_TRUE(picture.SetData(big.data(), 40000));
  EXPECT_EQ(picture.GetSize(), 40000u);
  ASSERT_TRUE(picture.SetData(small.data(), 100));
  EXPECT_EQ(picture.GetSize(), 40000u);
  EXPECT_EQ(picture.Data()[99], 2);
  EXPECT_EQ(picture.Data()[100], 1);

  HTintmap map;  // 1034 bytes in a buffer of 1036
  std::vector<uint8_t> full(1036, 3);
  // All 1036 bytes of the buffer are accepted, yet the size reported stays the block's own 1034.
  ASSERT_TRUE(map.SetData(full.data(), 1036));
  EXPECT_EQ(map.GetSize(), 1034u);
}

// Names 3 and 4 start at 32 and 42, ten bytes apart. At that spacing name 11 would start at 112,
// past the block's 110 bytes, and it reads as empty.
TEST(PodBlocks, TextFieldsAreTerminatedAndTrimmed) {
  HFreqInfo info;
  std::vector<uint8_t> bytes(110, 0);
  std::memcpy(bytes.data() + 32, "  5.0M  ", 8);
  std::memcpy(bytes.data() + 42, "ABCDEFGH", 8);  // no terminator inside its field
  ASSERT_TRUE(info.SetData(bytes.data(), 110));
  EXPECT_STREQ(info.GetName(3), "5.0M");
  EXPECT_STREQ(info.GetName(4), "ABCDEFGH");
  EXPECT_STREQ(info.GetName(11), "");
}

TEST(PodBlockSet, HoldsEightyBlocksByIdAndTheLibraryInOrder) {
  HProbePodSet set(9);
  EXPECT_EQ(set.m_blocks.size(), 80u);
  // The addresses are compared, not the contents: FindBlock hands out the set's own member, so the
  // pointer is good only as long as the set lives.
  EXPECT_EQ(set.FindBlock(0), &set.m_basic.m_GenInfo);
  EXPECT_EQ(set.FindBlock(2050), &set.m_library.m_ApoCurveLib);
  EXPECT_EQ(set.FindBlock(65285), &set.m_HVSwitch1000);
  EXPECT_EQ(set.FindBlock(4099), nullptr);  // the PW scan control is never part of a set
  EXPECT_EQ(set.m_library.m_list.front(), &set.m_library.m_ApoCurveLib);
  EXPECT_EQ(set.m_library.m_list.back(), &set.m_library.m_Graymapgroup);
}

// ------------------------------------------------------------ packages

class PodPackageTest : public PodFixture {
 protected:
  // One package "P" with two sections.
  std::vector<uint8_t> TwoSections() {
    return MakePodPackage("P", {{"a.bin", std::vector<uint8_t>(20, 0xA1)}, {"b.bin", std::vector<uint8_t>(30, 0xB2)}});
  }
  bool Opens(const std::vector<uint8_t>& bytes, const char* name = "a.bin") {
    // Successive calls rewrite the same P.pod, so an index kept from the bytes before must not
    // answer for the new ones. The last bytes written stay on disk, and a test may open them again
    // with its own reader.
    ReleasePodIndexCache();
    EXPECT_TRUE(WriteHostFile(Pid("P.pod"), bytes));
    SetPodRoot("C:\\T7\\image\\PID\\");
    HPODPackageReader r("P");
    const char* names[] = {name};
    return r.Open(names, 1);
  }
};

TEST_F(PodPackageTest, IndexRefusesWhatIsNotAPackageOfThisSystem) {
  std::vector<uint8_t> good = TwoSections();
  EXPECT_TRUE(Opens(good));
  // 47 bytes end one short of the 48 that stand before element 4.
  EXPECT_FALSE(Opens(std::vector<uint8_t>(good.begin(), good.begin() + 47)));
  // Element 4 must hold four bytes.
  std::vector<uint8_t> v = good;
  // Byte 7 of the element is the low byte of its big-endian length, so this turns 4 into 5.
  v[48 + 7] = 5;
  EXPECT_FALSE(Opens(v));
  // CNT says three entries while the table holds two: refused before reading.
  v = good;
  // This gives 76, where the four big-endian bytes of the count begin. Byte 79 is the lowest, so
  // writing 3 there makes the count 3.
  const size_t cnt = 48 + 20 + 8;  // the outer elements, "CNT\0" and its length
  v[cnt + 3] = 3;
  EXPECT_FALSE(Opens(v));
  // A huge CNT is refused the same way, nothing allocated for it.
  v = good;
  // The highest byte of the count: 2 becomes 0x7F000002, over two thousand million entries.
  v[cnt] = 0x7F;
  EXPECT_FALSE(Opens(v));
  // No name of the list in the table.
  EXPECT_FALSE(Opens(good, "c.bin"));
}

TEST_F(PodPackageTest, SectionsAreFoundInAnyCaseAndHeldToTheirBytes) {
  ReleasePodIndexCache();
  SetPodRoot("C:\\T7\\image\\PID\\");
  ASSERT_TRUE(WriteHostFile(Pid("ProbeX.pod"), MakePodPackage("PROBEX", {{"A.BIN", std::vector<uint8_t>(8, 0x11)},
                                                                        {"b.bin", std::vector<uint8_t>(8, 0x22)}})));
  // The reader's name and the name inside the package differ in case, as do the section names
  // asked for below.
  HPODPackageReader r("ProbeX");
  // Open is told of a.bin only; b.bin can still be opened later.
  const char* names[] = {"a.bin"};
  ASSERT_TRUE(r.Open(names, 1));
  std::unique_ptr<HPODReader> s = r.OpenSection("a.bin");
  ASSERT_TRUE(s);
  uint8_t buf[16];
  // Cleared first, so that a zero at byte 8 proves the read wrote nothing past the eight bytes it
  // reported.
  std::memset(buf, 0, sizeof buf);
  // A read past the section's end stops at the end: the next section's
  // bytes never come with it.
  EXPECT_EQ(s->Read(buf, 16), 8);
  EXPECT_EQ(buf[7], 0x11);
  EXPECT_EQ(buf[8], 0);
  // The second section lies outside the window and comes from the file.
  std::unique_ptr<HPODReader> b = r.OpenSection("B.BIN");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Read(buf, 8), 8);
  EXPECT_EQ(buf[0], 0x22);
  EXPECT_FALSE(r.OpenSection("c.bin"));
}

TEST_F(PodPackageTest, TableEntriesOutsideTheDataAreNeverFound) {
  std::vector<uint8_t> v = TwoSections();
  // The second entry's length field (BE at byte 72 of entry 1) made huge.
  const size_t fat = 48 + 20 + 12 + 8;  // past the outer elements, "CNT" and "FAT\0" with its length
  // Entries are 80 bytes, so entry 1 starts at 88 + 80 = 168 and its length at 240. Setting the
  // top byte turns 30 into 0x1000001E, far more than the file holds.
  v[fat + 80 + 72] = 0x10;
  // One bad entry does not make the package unusable: it opens, and the sound section beside it is
  // still found.
  ASSERT_TRUE(Opens(v));
  HPODPackageReader r("P");
  // An empty name list asks for no section in advance, so the open succeeds on the index alone.
  ASSERT_TRUE(r.Open(nullptr, 0));
  EXPECT_TRUE(r.OpenSection("a.bin"));
  EXPECT_FALSE(r.OpenSection("b.bin"));
}

TEST_F(PodPackageTest, BlockPacketsVerifyTheirChecksum) {
  std::vector<uint8_t> packet = MakeBlockSection(5, {1, 2, 3});
  // The checksum is the sum of the data bytes, 1 + 2 + 3 = 6, stored low byte first. With 8 bytes
  // of header and 3 of data it starts at byte 11, and the total is 8 + 3 + 4 = 15. It is appended
  // before SetBuffer because growing the vector may move its bytes.
  packet.insert(packet.end(), {6, 0, 0, 0});
  HPodBlockPacket p;
  p.SetBuffer(packet.data());
  EXPECT_TRUE(p.Verify());
  EXPECT_EQ(p.GetTotalLength(), 15u);
  // The packet reads the caller's buffer in place, so this change is seen without another
  // SetBuffer.
  packet[11] = 7;
  EXPECT_FALSE(p.Verify());
  packet[0] = 0x8E;
  EXPECT_FALSE(p.Verify());
}

// --------------------------------------------------------------- store

TEST_F(PodFixture, ScanRegistersProbesWhoseBasicBlocksLoadFromPatternZero) {
  WriteProbe("probeA", Linear(), false, 10, "PROBEA");   // name differs only in case
  WriteProbe("probeB", Linear(), false, 11, "other");    // name differs: ignored
  WriteProbe("probeC", Linear(), false, 12, "probeC");
  ASSERT_TRUE(WriteHostFile(Pid("probeC.pod"), {1, 2, 3}));  // a file of the same name: one entry
  ASSERT_TRUE(WriteHostFile(Pid("probeD.pod"), {1, 2, 3}));  // no folder: no probe
  // The package is whole, but it lies in pattern 1, and a probe is registered from its pattern 0.
  WritePackage("probeE/pattern1/Normal.pod", "probeE\\pattern1\\Normal", Sections(Linear(), "probeE", false, 13, "probeE"));
  WritePackage("probeF/pattern0/Normal.pod", "probeF\\pattern0\\Normal", Sections(Linear(), "probeF", false, 14, "probeF"));
  ASSERT_TRUE(WriteHostFile(Pid("probeF/patternA/x"), {1}));  // reads as -1 and sorts first
  std::vector<HPodSection> lacking = Sections(Linear(), "probeG", false, 15, "probeG");
  // GenInfo is the first section and stays, so the id and name can be read; the missing last block
  // alone keeps the probe out and marks it as damaged.
  lacking.pop_back();
  WritePackage("probeG/pattern0/Normal.pod", "probeG\\pattern0\\Normal", lacking);
  ASSERT_TRUE(WriteHostFile(Pid("GLOBAL.pod"), MakePodPackage("Global", {})));

  HPodFileSys* store = HPodFileSys::GetInstance();
  std::vector<uint16_t> ids;
  ListPodProbeIds(ids);
  EXPECT_EQ(ids, (std::vector<uint16_t>{10, 12}));
  EXPECT_EQ(store->GlobalPackageName(), "Global");
  EXPECT_EQ(store->Registry().GetProbeName(10), "probeA");
  // An id that was not registered gives -1, not a count of 0.
  EXPECT_EQ(store->GetPatternCount(11), -1);
  // Of the left-out folders only the one whose data is damaged is named.
  EXPECT_EQ(store->UnreadableProbes(), std::vector<std::string>{"probeG"});
}

TEST_F(PodFixture, PatternsAreReadFromFolderNamesAndStopAtTheFirstThatFails) {
  const auto basics = Sections(Linear(), "probeA", false, 10, "probeA");
  WritePackage("probeA/pattern0/Normal.pod", "probeA\\pattern0\\Normal", basics);
  WritePackage("probeA/Pattern2/Normal.pod", "probeA\\pattern2\\Normal", basics);
  // A second folder whose name can be read as 2 adds no second entry to the list.
  ASSERT_TRUE(WriteHostFile(Pid("probeA/pattern02/x"), {1}));
  WritePackage("probeB/pattern0/Normal.pod", "probeB\\pattern0\\Normal", Sections(Linear(), "probeB", false, 11, "probeB"));
  ASSERT_TRUE(WriteHostFile(Pid("probeB/pattern1/Normal.pod"), {0}));  // unreadable
  // This package is sound but is not listed, since the reading of patterns ends at the unreadable
  // pattern 1.
  WritePackage("probeB/pattern3/Normal.pod", "probeB\\pattern3\\Normal", Sections(Linear(), "probeB", false, 11, "probeB"));

  HPodFileSys* store = HPodFileSys::GetInstance();
  std::vector<int32_t> a, b;
  store->GetPatternNumbers(10, a);
  store->GetPatternNumbers(11, b);
  EXPECT_EQ(a, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(b, (std::vector<int32_t>{0}));
  EXPECT_EQ(store->Registry().GetModeState(10, 2, 0), HPodInfo::kLoads);
  // The scan tries only mode 0; another mode stays untried until a selection asks for it.
  EXPECT_EQ(store->Registry().GetModeState(10, 2, 1), HPodInfo::kUntried);
  EXPECT_EQ(store->Registry().GetModeState(10, 9, 0), HPodInfo::kLoads);  // an unknown pattern stands for pattern 0
}

TEST_F(PodFixture, LoadListsEachFailingBlockWithItsReason) {
  std::vector<HPodSection> s = Sections(Linear(), "probeA", true, 10, "probeA");
  auto find = [&](const char* name) -> HPodSection& {
    for (HPodSection& x : s)
      if (x.name == std::string("probeA") + name) return x;
    // A misspelt section name ends the test here, instead of leaving a fault unplanted.
    throw std::runtime_error(name);
  };
  find("DSFilterPara_D.bin").bytes = MakeBlockSection(1027, std::vector<uint8_t>(25, 1));  // 25 for 23 bytes
  // Eight bytes are skipped and the one left, 9, becomes the whole block. It therefore loads with
  // size 1 and is missing from the list of failures below.
  find("TxChipCtrl.bin").bytes = {7, 7, 7, 7, 7, 7, 7, 7, 9};   // no header: read after 8 bytes as its own size
  find("R_Thre.bin").bytes = MakeBlockSection(1537, std::vector<uint8_t>(4, 1));
  // Byte 4 is the low byte of the header's little-endian length.
  find("R_Thre.bin").bytes[4] = 16;  // claims 16 bytes, holds 4
  // The position is worked out from the element's address, which holds because the vector keeps
  // its elements side by side.
  s.erase(s.begin() + static_cast<std::ptrdiff_t>(&find("MIPara.bin") - s.data()));
  WritePackage("probeA/pattern0/Normal.pod", "probeA\\pattern0\\Normal", s);

  std::string package = SelectProbePodSet(10, 0, 0);
  EXPECT_EQ(package, "probeA\\pattern0\\Normal");
  HProbePodSet* set = GetCurProbePodSet();
  HPodFileSys::Results results;
  std::string name;
  HPodFileSys::GetInstance()->LoadProbeSet(results, name, *set, 0, 0);
  // Results for the library's blocks are dropped, so that only the probe's own blocks are
  // compared.
  std::vector<std::pair<int32_t, uint16_t>> got;
  for (auto& [code, block] : results)
    if (!set->m_library.m_blocks.count(block->GetId())) got.emplace_back(code, block->GetId());
  // -2 stands for data that does not fit, whether too long for the block or shorter than its
  // header claims, and -4 for a section that is absent. The comparison also fixes the order of the
  // list.
  const std::vector<std::pair<int32_t, uint16_t>> want = {{-2, 1027}, {-2, 1537}, {-4, 65282}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(set->m_TxChipCtrl.IsLoaded());
  EXPECT_EQ(set->m_TxChipCtrl.Data()[0], 9);
  EXPECT_FALSE(set->m_DSFilterPara_D.IsLoaded());
}

TEST_F(PodFixture, SelectionFallsBackToRegisteredPatternsAndModesThatLoad) {
  WriteProbe("probeA", Linear(), true, 10, "probeA");
  std::vector<HPodSection> tdi = Sections(Linear(), "probeA", true, 10, "probeA");
  tdi.erase(tdi.begin());  // the TDI package lacks GenInfo
  WritePackage("probeA/pattern0/TDI.pod", "probeA\\pattern0\\TDI", tdi);

  // Pattern 5 does not exist, so pattern 0 serves.
  EXPECT_EQ(SelectProbePodSet(10, 5, 0), "probeA\\pattern0\\Normal");
  // Mode 1 is TDI, whose package exists but fails to load. The selection records the failure and
  // gives the Normal package; asking again gives the same answer.
  EXPECT_EQ(SelectProbePodSet(10, 0, 1), "probeA\\pattern0\\Normal");
  EXPECT_EQ(HPodFileSys::GetInstance()->Registry().GetModeState(10, 0, 1), HPodInfo::kFails);
  EXPECT_EQ(SelectProbePodSet(10, 0, 1), "probeA\\pattern0\\Normal");
  EXPECT_EQ(SelectProbePodSet(99, 0, 0), "");
  // An unknown probe leaves an empty set, not the data of probe 10 selected before it.
  EXPECT_FALSE(GetCurProbePodSet()->m_basic.m_GenInfo.IsLoaded());
}

TEST_F(PodFixture, LooseSectionFilesServeAProbeWithoutPackage) {
  // The sections lie as single files in a folder named Normal, where a package would be
  // Normal.pod. Their prefix is in capitals while the folder is not, and they are still found.
  for (const HPodSection& s : Sections(Convex(), "LOOSE", true, 20, "loose"))
    ASSERT_TRUE(WriteHostFile(Pid("loose/pattern0/Normal/" + s.name), s.bytes));
  std::vector<uint16_t> ids;
  ListPodProbeIds(ids);
  ASSERT_EQ(ids, (std::vector<uint16_t>{20}));
  SelectProbePodSet(20, 0, 0);
  EXPECT_EQ(PodGetCurProbeId(), 20);
  EXPECT_EQ(PodGetProbeType(), 1);
  EXPECT_FLOAT_EQ(PodGetRadiusMm(), 40.0f);
}

// The kind the image records take: a probe without data has none (not the
// zeros of "linear"), before and after one with data is selected.
TEST_F(PodFixture, AProbesKnownTypeIsItsOwnAndNoneWithoutData) {
  WriteProbe("probeA", Linear(), false, 10, "probeA");
  for (const HPodSection& s : Sections(Convex(), "LOOSE", true, 20, "loose"))
    ASSERT_TRUE(WriteHostFile(Pid("loose/pattern0/Normal/" + s.name), s.bytes));
  EXPECT_EQ(PodGetKnownProbeType(0), -1) << "no probe selected";
  EXPECT_EQ(PodGetKnownProbeType(99), -1);
  SelectProbePodSet(20, 0, 0);
  // Probe 0 stands for the current one, here the convex probe 20. Probe 10 gives its own type 0
  // without being selected.
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {20, 1}, {10, 0}, {99, -1}};
  for (auto [probe, type] : cases) EXPECT_EQ(PodGetKnownProbeType(probe), type) << probe;
  SelectProbePodSet(99, 0, 0);
  EXPECT_EQ(PodGetKnownProbeType(0), -1) << "the current probe has no data";
}

// --------------------------------------------------------------- reads

TEST_F(PodFixture, ReadsOfMissingBlocksAndRowsGiveZeros) {
  // The reads must work before a first selection, when there is no set to look in.
  EXPECT_EQ(PodGetElementCount(), 0);  // no set at all
  EXPECT_EQ(PodGetBAtgcCurve(0, 0)[100], 0);
  WriteProbe("probeA", Linear(), false, 10, "probeA");
  SelectProbePodSet(10, 0, 0);
  EXPECT_EQ(PodGetElementCount(), 128);
  EXPECT_EQ(PodGetTsi(0), 1540);
  EXPECT_EQ(PodGetTsi(4), 0);                    // past the block
  EXPECT_EQ(PodGetBlindAreaByte(3), 0);          // block not in the package
  EXPECT_EQ(PodGetBDSFilterWord(500), 0);
  EXPECT_EQ(PodGetApoCurve(-1)[0], 0);
  // A missing row is answered with a row of zeros, not a null pointer, and that row must be long
  // enough for index 4095.
  EXPECT_EQ(PodGetBAtgcCurve(9, 9)[4095], 0);    // a row past the block
  // This read differs from those above: for 77 it gives 10, not zero.
  EXPECT_FLOAT_EQ(PodGetCScanCtrlF34(77), 10.0f);
}

TEST(PodDerived, RoundingsAndTablesOfTheDerivedQuantities) {
  ReleasePodStore();
  TempRoot root;
  HProbePodSet* set = nullptr;
  // Selecting in an empty tree still creates a current set, with nothing loaded, which the lambdas
  // below fill by hand.
  SelectProbePodSet(0, 0, 0);
  set = GetCurProbePodSet();
  auto setLine = [&](float v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    set->m_basic.m_LineDensity.SetData(b.data(), 4);
  };
  // The fraction is cut off first, then an odd number goes up to the next even one: 126.99 becomes
  // 126 and stays, 127 becomes 128. Rounding to the nearest first would turn 126.99 into 128.
  const std::pair<float, float> densities[] = {{127.0f, 128.0f}, {126.99f, 126.0f}, {126.9f, 126.0f}, {0.0f, 0.0f}};
  for (auto [in, out] : densities) {
    setLine(in);
    EXPECT_FLOAT_EQ(PodGetLineDensity(), out) << in;
  }
  std::vector<uint8_t> gen(79, 0);
  auto setGen = [&](uint16_t elements, float lower, float upper, float step) {
    std::memcpy(gen.data() + 34, &elements, 2);
    std::memcpy(gen.data() + 20, &lower, 4);
    std::memcpy(gen.data() + 24, &upper, 4);
    std::memcpy(gen.data() + 28, &step, 4);
    set->m_basic.m_GenInfo.SetData(gen.data(), 79);
  };
  // Half of what is lacking to 128 elements, in whole numbers: (128 - 64) / 2 = 32, and (128 -
  // 127) / 2 = 0. More than 128 elements gives 0, not a negative offset.
  const std::pair<uint16_t, int32_t> centring[] = {{128, 0}, {127, 0}, {64, 32}, {200, 0}};
  for (auto [n, want] : centring) {
    setGen(n, 0, 0, 0);
    EXPECT_EQ(PodGetCentringOffset(), want) << n;
  }
  int32_t first = -1, last = -1;
  setGen(64, 20.0f, 160.0f, 0.1f);
  PodGetDepthIndexRange(first, last);
  EXPECT_EQ(first, 18);
  EXPECT_EQ(last, 29);
  // An upper limit below the lower one gives the same last index as 160 did.
  setGen(64, 20.0f, 2.5f, 0.1f);
  PodGetDepthIndexRange(first, last);
  EXPECT_EQ(last, 29);
  // The gain rises by 3 dB a code, 21 + 3 * code, up to code 3. A code past the table falls back
  // to the value of code 0, as it does in the table below.
  const std::pair<uint8_t, float> pga[] = {{0, 21}, {1, 24}, {2, 27}, {3, 30}, {4, 21}};
  const std::pair<uint8_t, float> lna[] = {{0, 15.6f}, {1, 17.9f}, {2, 21.3f}, {3, 15.6f}};
  uint8_t rev[9] = {};
  for (auto [code, db] : pga) {
    rev[0] = code;
    set->m_RevChipCtrl.SetData(rev, 9);
    EXPECT_FLOAT_EQ(PodGetPgaGainDb(), db);
  }
  for (auto [code, db] : lna) {
    rev[1] = code;
    set->m_RevChipCtrl.SetData(rev, 9);
    EXPECT_FLOAT_EQ(PodGetLnaGainDb(), db);
  }
  ReleasePodStore();
}

TEST(PodDerived, EnhancementRecordsAndTheOneKeyRecord) {
  ReleasePodStore();
  TempRoot root;
  SelectProbePodSet(0, 0, 0);
  HProbePodSet* set = GetCurProbePodSet();
  uint32_t first = 0, size = 0;
  uint8_t record[152];
  EXPECT_FALSE(PodLookupBImgEnhance(5, 3, true, 4, &first, record, &size));  // not loaded
  std::vector<uint8_t> table(36480);
  // The table is 240 records of 152 bytes, and each is filled with its own number, so the first
  // byte copied out tells which record was found; 239 is the last.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i / 152);
  set->m_B_ImgEnhance.SetData(table.data(), static_cast<uint32_t>(table.size()));
  ASSERT_TRUE(PodLookupBImgEnhance(9, 3, true, 4, &first, record, &size));  // level 9 is level 5
  EXPECT_EQ(record[0], 239);
  EXPECT_EQ(size, 152u);

  std::vector<uint8_t> onekey(2104, 0);
  // Six records of 344 bytes fill the first 2064 bytes, and the choice bytes follow. Choice 2
  // means the record at (2 - 1) * 344 = 344, where the mark 0x5A is put.
  onekey[2064] = 2;
  onekey[2065] = 9;  // outside 1..6: the defaults stand in
  onekey[344] = 0x5A;
  set->m_OneKeyOptimize.SetData(onekey.data(), 2104);
  HOneKeyOptimize* k = PodSelectOneKeyRecord(0);
  ASSERT_EQ(k->selected, set->m_OneKeyOptimize.Data() + 344);
  EXPECT_EQ(k->selected[0], 0x5A);
  k = PodSelectOneKeyRecord(1);
  // With the defaults in use the pointer is null, so callers must look at usingDefaults before
  // they follow it.
  EXPECT_EQ(k->selected, nullptr);
  EXPECT_TRUE(k->usingDefaults);
  int32_t v;
  std::memcpy(&v, k->defaults + 312, 4);
  EXPECT_EQ(v, 2048);
  ReleasePodStore();
}

TEST_F(PodFixture, ProbePictureMustFitItsBlockAndComesTurnedOver) {
  WriteProbe("probeA", Linear(), false, 10, "probeA");
  HPodPicture p = PodGetProbePicture(10);
  EXPECT_EQ(p.width, 40);
  EXPECT_EQ(p.height, 30);
  ASSERT_EQ(p.pixels.size(), 40u * 30 * 3);
  // Stored row 29 of the 30 is now on top, so the value is 40 + 145 = 185.
  EXPECT_EQ(p.pixels[1], 40 + 5 * 29);  // the last stored row comes first

  std::vector<HPodSection> s = Sections(Linear(), "probeB", false, 11, "probeB");
  std::vector<uint8_t> huge(70, 0);
  // At 24 bits a pixel this claims 30,000,000,000 bytes from a block of 70, a product that does
  // not fit in 32 bits either. The answer must be an empty picture.
  const int32_t size[3] = {100000, 100000, 24};
  std::memcpy(huge.data(), size, 12);
  s[1].bytes = MakeBlockSection(1, huge);
  WritePackage("probeB/pattern0/Normal.pod", "probeB\\pattern0\\Normal", s);
  EXPECT_TRUE(PodGetProbePicture(11).pixels.empty());

  uint8_t rows[3] = {1, 2, 3};
  // One pixel of 8 bits a row, three rows: the outer two change places and the middle one stays.
  FlipRows(rows, 1, 3, 8);
  EXPECT_EQ(rows[0], 3);
  EXPECT_EQ(rows[1], 2);
}

TEST(PodRegistry, ModeFoldersAndStates) {
  HPodModeTable t;
  // The folder of mode 1 depends on the probe: 4D for 231, TDI for 100. A mode the table does not
  // know, such as 7, leads to Normal.
  EXPECT_EQ(t.GetPath(231, 0, 1), "pattern0\\4D");
  EXPECT_EQ(t.GetPath(100, 3, 1), "pattern3\\TDI");
  EXPECT_EQ(t.GetPath(100, 3, 7), "pattern3\\Normal");
  EXPECT_EQ(t.GetPathOfKind(2, 12, 2), "pattern12\\Static3D");
  HPodInfo r;
  // A pattern added before its probe has a name is dropped, so the count below is still -1.
  r.AddPattern(4, 0, 4);
  EXPECT_EQ(r.GetPatternCount(4), -1);
  r.SetProbeName(4, "a");
  // Naming the same id again adds no second probe.
  r.SetProbeName(4, "b");
  EXPECT_EQ(r.GetProbeCount(), 1);
  r.AddPattern(4, 0, 4);
  r.SetModeState(4, 0, 0, true);
  // Adding a pattern that is already there changes nothing: it keeps its 4 modes and the state
  // recorded for mode 0.
  r.AddPattern(4, 0, 7);
  EXPECT_EQ(r.GetModeCount(4, 0), 4);
  EXPECT_EQ(r.GetModeState(4, 0, 0), 1);
  EXPECT_EQ(r.GetModeState(4, 0, 9), -1);
}

}  // namespace
