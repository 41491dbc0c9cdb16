/*
 * Checks the transfer syntax table, the detection of a syntax from the first bytes, and the memory
 * and file streams that data sets are read from and written to. File streams get their platform
 * file from the global PAL factory, so a test can swap in a factory whose files count the writes
 * or run full. That shows how the stream gathers small pieces and when a failed write comes to
 * light. A test that swaps the factory puts the previous one back at its end.
 */
#include <gtest/gtest.h>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmFile.h"

using namespace dicomtest;

namespace {
// The platform's files, counting the writes that reach them; a limit makes
// the file full after that many bytes.
struct WriteCount {
  int writes = 0;
  // Counts accepted bytes only, while writes also counts the refused ones.
  int64_t bytes = 0;
  int64_t limit = INT64_MAX;
};

class CountingFile : public MyDcmFile {
 public:
  explicit CountingFile(WriteCount& count) : m_count(count) {}
  bool Write(void* file, const void* buffer, int32_t length, int32_t* count) override {
    ++m_count.writes;
    // A write that would pass the limit is refused whole: with a limit of 100 and 60 bytes taken,
    // 50 more give 110, so none are written.
    if (m_count.bytes + length > m_count.limit) {
      *count = 0;
      return false;
    }
    m_count.bytes += length;
    return MyDcmFile::Write(file, buffer, length, count);
  }

 private:
  // Refers to the factory's counter, which must outlive the file; files made by one factory add to
  // the same totals.
  WriteCount& m_count;
};

class CountingFactory : public MyDcmPALFactory {
 public:
  IDcmFile* CreateFile() override { return new CountingFile(count); }
  WriteCount count;
};
}  // namespace

class DcmStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPlatform(); }
};

TEST_F(DcmStreamTest, TransferSyntaxTable) {
  EXPECT_EQ(DcmTransferSyntax("1.2.840.10008.1.2.1").GetBit(), EXS_LittleEndianExplicit);
  // The UID must match exactly; even a trailing space makes the syntax unknown.
  EXPECT_EQ(DcmTransferSyntax("1.2.840.10008.1.2.1 ").GetBit(), EXS_Unknown);
  EXPECT_EQ(DcmTransferSyntax("").GetBit(), EXS_Unknown);
  EXPECT_EQ(DcmTransferSyntax("1.2.840.10008.1.2.4.91").GetEncapsulation(), EEC_JPEG2000);
  EXPECT_EQ(DcmTransferSyntax(EXS_BigEndianExplicit).GetByteOrder(), EBO_BigEndian);
  EXPECT_FALSE(DcmTransferSyntax(EXS_LittleEndianImplicit).IsExplicitVR());
  // Explicit OB takes 4 bytes of tag, 2 of VR, 2 reserved and 4 of length. US has a 2 byte length
  // and no reserved bytes, hence 8. Implicit headers have no VR: 4 + 4 = 8 even for OB.
  EXPECT_EQ(DcmTransferSyntax(EXS_LittleEndianExplicit).GetHeaderLength(EVR_OB), 12u);
  EXPECT_EQ(DcmTransferSyntax(EXS_LittleEndianExplicit).GetHeaderLength(EVR_US), 8u);
  EXPECT_EQ(DcmTransferSyntax(EXS_LittleEndianImplicit).GetHeaderLength(EVR_OB), 8u);
}

TEST_F(DcmStreamTest, DetectionFromFirstBytes) {
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t expected;
  } cases[] = {
      {{0x08, 0x00, 0x05, 0x00, 'C', 'S'}, EXS_LittleEndianExplicit},
      {{0x08, 0x00, 0x05, 0x00, 0x0A, 0x00}, EXS_LittleEndianImplicit},
      {{0x00, 0x08, 0x00, 0x05, 'C', 'S'}, EXS_BigEndianExplicit},
  };
  for (Case& c : cases) {
    DcmMemBuffer in(true, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(DetectTransferSyntax(in), c.expected);
    // Detection only peeks: the stream must be back at its start so that the first element can be
    // read in full.
    EXPECT_EQ(in.Tell(), 0u);
  }
}

TEST_F(DcmStreamTest, MemoryStreamLimits) {
  uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  DcmMemBuffer in(true, data, 10);
  in.Seek(4, DcmIOBuffer::FORWARD, true);
  uint8_t got[8];
  // Four of the ten bytes are skipped, so a read of 8 comes back short with 6 and is no error.
  EXPECT_EQ(in.Read(got, 8), 6u);
  // Going back 20 from position 10 stops at the start instead of wrapping below zero.
  in.Seek(20, DcmIOBuffer::BACKWARD, true);
  EXPECT_EQ(in.Tell(), 0u);
  DcmMemBuffer out(false, 8);
  uint8_t twelve[12] = {};
  // The buffer does not grow: of 12 bytes the first 8 are taken and the stream is at its end.
  EXPECT_EQ(out.Write(twelve, 12), 8u);
  EXPECT_TRUE(out.IsEnd());
}

TEST_F(DcmStreamTest, FileStreamRefusesTheOtherDirection) {
  TempRoot root;
  root.WriteFile("D:\\f.bin", "0123456789");
  DcmFileBuffer in("D:\\f.bin", true);
  ASSERT_TRUE(in.Open());
  EXPECT_EQ(in.GetLength(), 10u);
  EXPECT_EQ(in.Write("x", 1), 0u);
  EXPECT_EQ(in.GetStatus(), DCM_ERR_WRONG_STREAM_MODE);
  DcmFileBuffer missing("D:\\missing.bin", true);
  EXPECT_FALSE(missing.Open());
  EXPECT_EQ(missing.GetStatus(), DCM_ERR_FILE_OPEN);
  std::string text;
  int32_t code = 0;
  // A failed open also leaves the platform's error text and a nonzero code on the shared constant.
  DCM_ERR_FILE_OPEN.GetText(text, code);
  EXPECT_EQ(text, "PAL_FILE_ERROR");
  EXPECT_NE(code, 0);
}

TEST_F(DcmStreamTest, FileStreamReadsAcrossItsCacheAndSeeks) {
  TempRoot root;
  std::string big(200000, '\0');
  // The factor 7 is odd, so the pattern repeats only every 256 bytes and a shift by fewer bytes
  // shows up in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  root.WriteFile("D:\\big.bin", big);
  DcmFileBuffer in("D:\\big.bin", true);
  ASSERT_TRUE(in.Open());
  std::vector<uint8_t> got(big.size());
  size_t pos = 0;
  // Small and large reads mixed, as headers and values come.
  for (size_t step : {2, 4, 70000, 6, 100000}) {
    ASSERT_EQ(in.Read(got.data() + pos, step), step);
    pos += step;
  }
  // The steps add up to 170012, so this goes back to 170002, and the ten bytes read again must
  // equal the last ten already delivered.
  in.Seek(10, DcmIOBuffer::BACKWARD, true);
  uint8_t ten[10];
  ASSERT_EQ(in.Read(ten, 10), 10u);
  EXPECT_EQ(0, memcmp(ten, big.data() + pos - 10, 10));
  EXPECT_EQ(0, memcmp(got.data(), big.data(), pos));
}

// A data set is written as many small element headers and values: they reach
// the platform file in a few large writes, the same bytes in the same order;
// a write that fails while the bytes are held is reported when they are let
// go (a later write or the close), never lost.
TEST_F(DcmStreamTest, FileStreamWritesSmallPiecesTogetherAndReportsFailure) {
  TempRoot root;
  CountingFactory counting;
  // Streams take their files from this global pointer. The counting factory is a local object, so
  // the pointer must be put back before the test returns.
  IDcmPALFactory* previous = IDcmPALFactory::m_spPALFactory;
  IDcmPALFactory::m_spPALFactory = &counting;
  std::string expected;
  {
    DcmFileBuffer out("D:\\pieces.bin", false);
    ASSERT_TRUE(out.Open());
    for (int i = 0; i < 3000; ++i) {
      // Pieces are 1 to 9 bytes long, 14991 bytes in all, and the letter changes with each one, so
      // lost or swapped pieces are seen.
      std::string piece(static_cast<size_t>(i % 9 + 1), static_cast<char>('a' + i % 26));
      ASSERT_EQ(out.Write(piece.data(), piece.size()), piece.size());
      expected += piece;
      if (i == 1500) {
        std::string value(100000, 'v');  // a large value passes straight through
        ASSERT_EQ(out.Write(value.data(), value.size()), value.size());
        expected += value;
      }
    }
    // The position includes bytes that are still held and have not reached the platform file.
    EXPECT_EQ(out.Tell(), expected.size());
    EXPECT_TRUE(out.Close());
  }
  EXPECT_EQ(root.ReadFile("D:\\pieces.bin"), expected);
  // Three writes can be enough: the 7498 bytes held before the large value, the value itself and
  // the 7493 bytes after it.
  EXPECT_LE(counting.count.writes, 4);

  counting.count = WriteCount();
  counting.count.limit = 100;
  {
    DcmFileBuffer out("D:\\full.bin", false);
    ASSERT_TRUE(out.Open());
    std::string piece(50, 'x');
    // Ten pieces make 500 bytes against a limit of 100, yet each call reports its full size
    // because the bytes are only held so far.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(out.Write(piece.data(), piece.size()), piece.size());
    // Close lets the held bytes go, so it is the call that has to report the refusal.
    EXPECT_FALSE(out.Close());
    EXPECT_EQ(out.GetStatus(), DCM_ERR_WRITE_FAILED);
  }
  IDcmPALFactory::m_spPALFactory = previous;
}
