// The user's body-mark data carried in a file of its own: the header byte
// for byte as xxd shows it, an export read back and exported again gives
// the same file, and what is not such a file changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/patient/annotation/HBodyMarkDataExport.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"

namespace {

namespace ex = HBodyMarkDataExport;

// A store with records of its own, so that a read can be seen.
class MarksStore : public HDataServerBase {
 public:
  // The id tells whose block an export holds: a block written under another one, such as 2052
  // below, is refused as kOtherBlock.
  explicit MarksStore(int32_t serverId = ex::kServerId) : HDataServerBase(nullptr, 0, serverId) {
    SetKeyName("BodyMark Exam Preset");
    SetVersion(1);
  }
  // The names go out as raw bytes without a NUL; the record's length alone marks their end, and
  // ReadRecord sizes its string by it.
  bool WriteOwnRecords(HIOBuffer& s) override {
    return WritePresetRecord(s, 7, static_cast<uint32_t>(names.size()), names.data());
  }
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override {
    if (tag != 7) return HDataServerBase::ReadRecord(s, tag, length);
    // Read into a local first, so that `names` changes only once the whole record has arrived.
    std::string read(length, '\0');
    if (!ReadPresetBytes(s, length, read.data())) return false;
    names = read;
    return true;
  }
  // Lets a test see that an import read the block exactly once.
  void OnBlockRead() override { ++reads; }
  void SetDefaults() override {}
  std::string names;
  int reads = 0;
};

// For the golden file, which lies in the source tree and not under the TempRoot.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BodyMarkExport : public ::testing::Test {
 protected:
  TempRoot root;
  MarksStore store;
  void SetUp() override { root.WriteFile("D:\\keep.txt", ""); }
};

TEST_F(BodyMarkExport, TheHeaderIsTheGoldenOneAndAReadBackExportIsTheSameFile) {
  store.names = "DOG_1\0Left paw drawn";
  std::string error;
  ASSERT_TRUE(ex::ExportToFile(store, "D:\\marks.bin", error)) << error;
  const std::string first = root.Host("D:\\marks.bin");
  // The dump stops at 48 bytes, so the golden text does not depend on the records further on.
  const ProgramResult xxd = RunProgram({"/usr/bin/xxd", "-l", "48", first});
  ASSERT_EQ(xxd.status, 0);
  EXPECT_EQ(xxd.out, ReadHost(std::string(HALCYRA_SOURCE_DIR) +
                              "/tests/zivudid/component/patient/annotation/golden/body_mark_export_header.xxd"));

  // A second store with no names of its own, so what it holds and exports again can only come from
  // the file.
  MarksStore other;
  ASSERT_TRUE(ex::ImportFromFile(other, "D:\\marks.bin", error)) << error;
  EXPECT_EQ(other.names, store.names);
  EXPECT_EQ(other.reads, 1);
  ASSERT_TRUE(ex::ExportToFile(other, "D:\\again.bin", error)) << error;
  const ProgramResult cmp = RunProgram({"/usr/bin/cmp", first, root.Host("D:\\again.bin")});
  EXPECT_EQ(cmp.status, 0) << cmp.out;
}

TEST_F(BodyMarkExport, WhatIsNotAWholeBodyMarkExportIsRefusedAndChangesNothing) {
  store.names = "kept";
  std::vector<uint8_t> good;
  ASSERT_TRUE(ex::SerializeBodyMarkData(store, good));
  MarksStore comments(2052);
  comments.names = "Liver";
  std::vector<uint8_t> otherStore;
  ASSERT_TRUE(ex::SerializeBodyMarkData(comments, otherStore));
  std::vector<uint8_t> presetFile = good;
  // The copy includes the NUL, so all four bytes at offset 4 are replaced.
  std::memcpy(presetFile.data() + 4, "PSD", 4);
  std::vector<uint8_t> otherProduct = good;
  otherProduct[8] = 'X';
  std::vector<uint8_t> cut(good.begin(), good.end() - 8);  // no end record
  std::vector<uint8_t> longRecord = good;
  // After the header come 8 bytes and then the key record, whose length follows its 4-byte tag.
  // 0xFF in the low byte makes that length at least 255, more than this small block has left.
  longRecord[ex::kHeaderBytes + 8 + 4] = 0xFF;  // the key record claims more than there is
  std::vector<uint8_t> described = good;
  // Neither the description at byte 28 nor byte 3 of the header may be held against a file: this
  // one has to be applied.
  std::memcpy(described.data() + 28, "Another text", 12);
  described[3] = 64;
  // `bytes` is a reference, so the vectors above have to outlive the table. `length` is separate
  // so that the good bytes can be offered one short of the header.
  struct Case {
    const char* what;
    const std::vector<uint8_t>& bytes;
    int32_t length;
    ex::Import want;
  };
  const Case cases[] = {
      {"a preset file", presetFile, static_cast<int32_t>(presetFile.size()), ex::Import::kWrongFile},
      {"another product", otherProduct, static_cast<int32_t>(otherProduct.size()), ex::Import::kWrongFile},
      {"shorter than the header", good, ex::kHeaderBytes - 1, ex::Import::kWrongFile},
      {"another store's block", otherStore, static_cast<int32_t>(otherStore.size()), ex::Import::kOtherBlock},
      {"cut short", cut, static_cast<int32_t>(cut.size()), ex::Import::kDamaged},
      {"a record past the end", longRecord, static_cast<int32_t>(longRecord.size()), ex::Import::kDamaged},
      {"another description and offset", described, static_cast<int32_t>(described.size()), ex::Import::kApplied},
  };
  for (const Case& c : cases) {
    // A new target for each case: "before" has to survive a refusal and gives way to "kept" when
    // the import is applied.
    MarksStore target;
    target.names = "before";
    EXPECT_EQ(ex::DeserializeBodyMarkData(target, c.bytes.data(), c.length), c.want) << c.what;
    EXPECT_EQ(target.names, c.want == ex::Import::kApplied ? "kept" : "before") << c.what;
  }
  std::string error;
  root.WriteFile("D:\\preset.psd", std::string(presetFile.begin(), presetFile.end()));
  MarksStore target;
  EXPECT_FALSE(ex::ImportFromFile(target, "D:\\preset.psd", error));
  EXPECT_EQ(error, "Wrong file data!");
  EXPECT_FALSE(ex::ImportFromFile(target, "D:\\none.bin", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(BodyMarkExport, AnExportThatFillsTheBufferFailsAndLeavesTheOldFile) {
  // The names alone are as large as the buffer, so the header and the other records no longer fit.
  // This has to be noticed before the target is written, or the old file would be lost.
  store.names.assign(ex::kBufferBytes, 'x');
  root.WriteFile("D:\\marks.bin", "old");
  std::string error;
  EXPECT_FALSE(ex::ExportToFile(store, "D:\\marks.bin", error));
  EXPECT_EQ(error, "Saving Failed");
  EXPECT_EQ(root.ReadFile("D:\\marks.bin"), "old");
  std::vector<uint8_t> bytes;
  store.names = "fits";
  // The third argument is the room allowed: 200 bytes hold the whole export, 40 beyond the header
  // do not.
  EXPECT_TRUE(ex::SerializeBodyMarkData(store, bytes, 200));
  EXPECT_FALSE(ex::SerializeBodyMarkData(store, bytes, ex::kHeaderBytes + 40)) << "the end record would not fit";
}

TEST(BodyMarkExportPath, TheDiscsTemporaryFileGetsItsSeparator) {
  // The separator is added when the folder lacks one at its end and is not doubled when it is
  // there.
  EXPECT_EQ(ex::DiscTemporaryPath("D:\\Backup"), "D:\\Backup\\temp.dat");
  EXPECT_EQ(ex::DiscTemporaryPath("D:\\Backup\\"), "D:\\Backup\\temp.dat");
}

}  // namespace
