// The checkers against update files written by an independent writer
// (tests/tools/update_files.py, Python struct): every result code of every
// checker, and the packed files unpacked as `diff -r` finds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/component/UpdateFrame/HUpdateTables.h"

namespace {

const std::string kTool = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/update_files.py";
bool g_ecgOn = false;

// Records what the help bar (17) and the progress bar (21) are sent.
class Bar : public HObject {
 public:
  explicit Bar(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& m) override {
    if (m.mailId == 0x4016 && m.param == 1) text = reinterpret_cast<const char*>(m.data);
    if (m.mailId == 0x4016 && m.param == 0) range = m.data;
    if (m.mailId == 53) ++steps;
    if (m.mailId == 0x4017) ++released;
  }
  std::string text;
  intptr_t range = -1;
  int steps = 0, released = 0;
};

class Checkers : public ::testing::Test {
 protected:
  Checkers() {
    AddScannerComponents();
    HCompatibilityTable& t = HCompatibilityTable::Instance();
    t.SetValue(0xF022, "1.2");
    t.SetValue(0xF054, "4D-7");
    t.SetValue(0xF01F, "");
    SetEcgConnectedQuery([] { return g_ecgOn; });
  }
  ~Checkers() override {
    SetEcgConnectedQuery(nullptr);
    HCompatibilityTable::Instance().Clear();
    HComponentTable::Destroy();
  }
  std::string Work(const std::string& code) const { return root.Host(std::string("C:\\TMP_UPDATE_") + code); }
  TempRoot root;
  Bar help{17}, progress{21};
};

TEST_F(Checkers, EveryCheckerGivesEachResultOfFilesWrittenByAnotherWriter) {
  ASSERT_EQ(RunProgram({"python3", kTool, "cases", root.Host("C:\\cases")}).status, 0);
  std::ifstream list(root.Host("C:\\cases\\cases.tsv"));
  std::string line;
  int rows = 0;
  std::set<int32_t> seen;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string name, kind;
    int32_t expected = -1;
    fields >> name >> kind >> expected;
    SCOPED_TRACE(line);
    std::unique_ptr<HUpdateFileChecker> checker;
    g_ecgOn = kind == "ecg-on";
    if (kind == "buffer") checker.reset(CreateBufferUpdateFileChecker());
    if (kind == "compat") checker.reset(CreateCompabilityFileChecker());
    if (kind == "ecg" || kind == "ecg-on") checker.reset(CreateEcgUpdateFileChecker());
    if (kind == "packed") checker.reset(CreateTmpUpdateFileChecker());
    ASSERT_NE(checker, nullptr);
    const std::string path = "C:\\cases\\" + name;
    EXPECT_EQ(checker->CheckFile(path.c_str()), expected);
    seen.insert(expected);
    ++rows;
    if (kind == "packed" && expected != 0) {
      // A refused packed file leaves no unpacked folder, whole or in part.
      EXPECT_FALSE(std::filesystem::exists(Work("IMD")));
      EXPECT_FALSE(std::filesystem::exists(Work("IMD.part")));
    }
    std::filesystem::remove_all(Work("IMD"));
  }
  EXPECT_GE(rows, 40);
  for (int32_t code : {0, 7, 8, 9, 11, 12, 41, 56, 0xF022, 0xF054, 4}) EXPECT_TRUE(seen.count(code)) << code;
}

TEST_F(Checkers, TheHeaderRecordDescribesTheFileAndEachCheckStartsAfresh) {
  ASSERT_EQ(RunProgram({"python3", kTool, "cases", root.Host("C:\\cases")}).status, 0);
  HBufferUpdateFileChecker checker;
  ASSERT_EQ(checker.CheckFile("C:\\cases\\onefails.KUG"), 0xF054);
  EXPECT_EQ(checker.GetLists().at(0xF022), (std::vector<std::string>{"1.1", "1.2"}));
  ASSERT_EQ(checker.CheckFile("C:\\cases\\emptytext.KUG"), 0);
  EXPECT_EQ(checker.GetLists().at(0xF01F), (std::vector<std::string>{"1.0", "", "2.0"}));
  const UpdateItemInfo& info = checker.GetInfo();
  EXPECT_EQ(info.typeTag, 1);
  EXPECT_EQ(info.typeCode, "KUG");
  EXPECT_EQ(info.versionTag, 4);
  EXPECT_EQ(info.version, "1.0");
  EXPECT_EQ(info.checksumTag, 6);
  EXPECT_EQ(info.checksum, 32u * 'P');
  EXPECT_EQ(info.payloadTag, 7);
  EXPECT_EQ(info.payloadLength, 32u);
  std::ifstream in(root.Host("C:\\cases\\emptytext.KUG"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.substr(info.payloadOffset), std::string(32, 'P'));
  // The next file has no sum and no lists: nothing of the last one stays.
  ASSERT_EQ(checker.CheckFile("C:\\cases\\nosum.KUG"), 0);
  EXPECT_EQ(checker.GetInfo().checksum, 0u);
  EXPECT_TRUE(checker.GetLists().empty());
  // The compatibility checker notes a sum but keeps none.
  HCompabilityFileChecker compat;
  ASSERT_EQ(compat.CheckContent("C:\\cases\\badsum.KUG"), 0);
  EXPECT_EQ(compat.GetInfo().checksumTag, 6);
  EXPECT_EQ(compat.GetInfo().checksum, 0u);
  EXPECT_EQ(HTrivialFileChecker::Instance(), HTrivialFileChecker::Instance());
  EXPECT_EQ(HTrivialFileChecker::Instance()->CheckFile("C:\\nothing"), 0);
  HTrivialFileChecker::Release();
}

TEST_F(Checkers, APackedTreeUnpacksAsDiffFindsItEqualWithItsProgress) {
  // A source tree on the host: nested folders, an empty folder, an empty
  // file, files across block boundaries.
  const std::string src = root.Path() + "/src";
  auto put = [&](const std::string& rel, size_t n, int seed) {
    std::filesystem::create_directories(std::filesystem::path(src + "/" + rel).parent_path());
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + static_cast<size_t>(seed)) & 0xFF);
    std::ofstream(src + "/" + rel, std::ios::binary) << s;
  };
  put("top.bin", 4096, 1);
  put("a/b/c/deep.bin", 4097, 2);
  put("a/zero.bin", 0, 3);
  put("a/b/small.txt", 7, 4);
  std::filesystem::create_directories(src + "/hollow/inner");
  ASSERT_EQ(RunProgram({"python3", kTool, "pack", src, "IMD", root.Host("C:\\in\\tree.IMD")}).status, 0);
  // An earlier unpacking is replaced whole.
  root.WriteFile("C:\\TMP_UPDATE_IMD\\stale.txt", "old");
  HTmpUpdateFileChecker checker;
  ASSERT_EQ(checker.CheckFile("C:\\in\\tree.IMD"), 0);
  EXPECT_EQ(RunProgram({"diff", "-r", src, Work("IMD")}).status, 0);
  EXPECT_EQ(checker.GetEntries().size(), 5u);
  EXPECT_EQ(checker.GetTotalLength(), 4096u + 4097u + 7u);
  // Steps: 2 for 4096 bytes, 3 for 4097, 1 for 7, none for the empty ones.
  EXPECT_EQ(progress.range, static_cast<intptr_t>((4096 + 4097 + 7) / 2048 + 1));
  EXPECT_EQ(progress.steps, 6);
  EXPECT_EQ(help.text, "IMAGE update file is checking.");
  EXPECT_EQ(help.released + progress.released, 2);
  EXPECT_FALSE(std::filesystem::exists(Work("IMD.part")));
}

TEST_F(Checkers, PackedEntriesTakeTheNameAndSumSeenLastAndGroupsAreTransparent) {
  // Hand-made with the format's own words: two contents under one name
  // (the second overwrites the first from its start), a content without a
  // sum element of its own (it takes the one before), nested groups.
  auto be = [](uint32_t v) {
    std::string s;
    for (int k = 24; k >= 0; k -= 8) s += static_cast<char>((v >> k) & 0xFF);
    return s;
  };
  auto el = [&](uint32_t tag, const std::string& v) { return be(tag) + be(static_cast<uint32_t>(v.size())) + v; };
  auto sum = [&](const std::string& v) {
    uint32_t s = 0;
    for (unsigned char c : v) s += c;
    return be(s);
  };
  const std::string body = el(0xE0000000, "f.txt") + el(0xE0000001, sum("LONGER TEXT")) + el(0xE0000002, "LONGER TEXT") +
                           el(0xE0000001, sum("abc")) + el(0xE0000002, "abc") + be(9) + be(0xFFFFFFFF) +
                           el(0xE0000000, std::string("g\\h.txt\0junk", 12)) + el(0xE0000002, "abc") + be(9) + be(0);
  root.WriteFile("C:\\in\\x.GPD", el(1, "GPD") + be(7) + be(0xFFFFFFFF) + body + be(7) + be(0));
  HTmpUpdateFileChecker checker;
  ASSERT_EQ(checker.CheckFile("C:\\in\\x.GPD"), 0);
  EXPECT_EQ(root.ReadFile("C:\\TMP_UPDATE_GPD\\f.txt"), "abcGER TEXT");
  EXPECT_EQ(root.ReadFile("C:\\TMP_UPDATE_GPD\\g\\h.txt"), "abc");
  EXPECT_EQ(help.text, "FPGA update file is checking.");
  // Two files of one byte: a range of 1, two steps.
  root.WriteFile("C:\\in\\y.GPD", el(1, "GPD") + be(7) + be(0xFFFFFFFF) + el(0xE0000000, "a") + el(0xE0000001, be('a')) +
                                      el(0xE0000002, "a") + el(0xE0000000, "b") + el(0xE0000001, be('b')) +
                                      el(0xE0000002, "b") + be(7) + be(0));
  progress.steps = 0;
  ASSERT_EQ(checker.CheckFile("C:\\in\\y.GPD"), 0);
  EXPECT_EQ(progress.range, 1);
  EXPECT_EQ(progress.steps, 2);
}

}  // namespace
