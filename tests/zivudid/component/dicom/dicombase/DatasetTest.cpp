#include <gtest/gtest.h>

#include "../DicomTestSupport.h"

using namespace dicomtest;

namespace {

const int32_t kAllSyntaxes[] = {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit,
                                EXS_JPEGBaseline,         EXS_JPEGLossless,         EXS_RLELossless,
                                EXS_JPEG2000LosslessOnly, EXS_JPEG2000};

// A data set with one element of most kinds and a nested sequence.
DcmDataset* MakeSample() {
  DcmDataset* ds = new DcmDataset();
  ds->PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.6.1");
  ds->PutString(0x0008, 0x0018, "1.2.3.4.5.6");
  ds->PutString(0x0010, 0x0010, "DOE^JANE");
  ds->PutString(0x0010, 0x0020, "ID0001");
  ds->PutString(0x0028, 0x0030, "0.1\\0.2");
  ds->PutUint16(0x0028, 0x0010, 480);
  ds->PutUint32(0x0018, 0x6020, 70000);
  DcmSignedLong* sl = new DcmSignedLong(DcmTag(0x0018, 0x6020 + 0x0002, EVR_SL), 0);
  sl->PutSint32(-5);
  ds->Insert(sl, true);
  DcmFloatingPointDouble* fd = new DcmFloatingPointDouble(DcmTag(0x0018, 0x602C), 0);
  fd->PutFloat64(0.25);
  ds->Insert(fd, true);
  DcmSequenceOfItems* sq = new DcmSequenceOfItems(DcmTag(0x0018, 0x6011), 0);
  for (int i = 0; i < 2; ++i) {
    DcmItem* item = new DcmItem();
    item->PutUint16(0x0018, 0x6012, static_cast<uint16_t>(i + 1));
    item->PutString(0x0018, 0x6024, "3");
    sq->Append(item);
  }
  ds->Insert(sq, true);
  return ds;
}

DcmDataset* Decode(const std::vector<uint8_t>& bytes, int32_t xfer, const DcmStatus** status = nullptr) {
  DcmMemBuffer in(true, const_cast<uint8_t*>(bytes.data()), bytes.size());
  DcmDataset* ds = new DcmDataset();
  ds->TransferInit();
  const DcmStatus& s = ds->Read(in, xfer);
  if (status) *status = &s;
  return ds;
}

}  // namespace

class DcmDatasetTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPlatform(); }
};

TEST_F(DcmDatasetTest, InsertKeepsTagOrderAndRefusesDuplicates) {
  DcmDataset ds;
  ds.PutString(0x0010, 0x0010, "A");
  ds.Insert(new DcmUniqueIdentifier(DcmTag(0x0008, 0x0016), 0));
  ds.PutString(0x0010, 0x0020, "B");
  ASSERT_EQ(ds.Card(), 3u);
  EXPECT_EQ(ds.GetElement(0)->GetTag().GetKey(), 0x00080016u);
  EXPECT_EQ(ds.GetElement(1)->GetTag().GetKey(), 0x00100010u);
  DcmPersonName* second = new DcmPersonName(DcmTag(0x0010, 0x0010), 0);
  EXPECT_EQ(ds.Insert(second, false), DCM_ERR_ILLEGAL_CALL);
  std::string name;
  ds.FindString(0x0010, 0x0010, name);
  EXPECT_EQ(name, "A");
  EXPECT_EQ(ds.Insert(second, true), DCM_NORMAL);
  ds.FindString(0x0010, 0x0010, name);
  EXPECT_EQ(name, "");
}

TEST_F(DcmDatasetTest, RoundTripInEverySyntax) {
  std::unique_ptr<DcmDataset> sample(MakeSample());
  for (int32_t xfer : kAllSyntaxes) {
    for (int32_t enc : {EET_ExplicitLength, EET_UndefinedLength}) {
      std::vector<uint8_t> bytes = Encode(*sample, xfer, enc);
      const DcmStatus* s = nullptr;
      std::unique_ptr<DcmDataset> back(Decode(bytes, xfer, &s));
      ASSERT_EQ(*s, DCM_NORMAL) << xfer;
      ASSERT_EQ(back->Card(), sample->Card()) << xfer;
      std::string text;
      back->FindString(0x0010, 0x0010, text);
      EXPECT_EQ(text, "DOE^JANE");
      uint16_t rows = 0;
      ASSERT_TRUE(back->FindUint16(0x0028, 0x0010, rows)) << xfer;
      EXPECT_EQ(rows, 480);
      DcmSequenceOfItems* sq = dynamic_cast<DcmSequenceOfItems*>(back->FindElement(0x0018, 0x6011));
      ASSERT_NE(sq, nullptr);
      ASSERT_EQ(sq->Card(), 2u);
      uint16_t v = 0;
      ASSERT_TRUE(sq->GetItem(1)->FindUint16(0x0018, 0x6012, v));
      EXPECT_EQ(v, 2);
      // Writing what was read gives the same bytes again.
      EXPECT_EQ(Encode(*back, xfer, enc), bytes) << xfer;
      // Detection finds the native syntaxes by themselves.
      if (xfer <= EXS_BigEndianExplicit) {
        std::unique_ptr<DcmDataset> detected(Decode(bytes, EXS_Unknown, &s));
        EXPECT_EQ(detected->GetSourceXfer(), xfer);
      }
    }
  }
}

TEST_F(DcmDatasetTest, ExplicitBigEndianEncodingOfOneElement) {
  DcmDataset ds;
  ds.PutUint16(0x0028, 0x0010, 512);
  std::vector<uint8_t> bytes = Encode(ds, EXS_BigEndianExplicit, 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x28, 0x00, 0x10, 'U', 'S', 0x00, 0x02, 0x02, 0x00}));
}

TEST_F(DcmDatasetTest, UndefinedLengthSequenceEndsWithDelimiters) {
  DcmDataset ds;
  DcmSequenceOfItems* sq = new DcmSequenceOfItems(DcmTag(0x0008, 0x1115), 0);
  sq->Append(new DcmItem());
  sq->Append(new DcmItem());
  ds.Insert(sq);
  std::vector<uint8_t> bytes = Encode(ds, EXS_LittleEndianExplicit, EET_UndefinedLength);
  const std::vector<uint8_t> expected = {0x08, 0x00, 0x15, 0x11, 'S',  'Q',  0,    0,    0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x0D, 0xE0,
                                         0,    0,    0,    0,    0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFE, 0xFF, 0x0D, 0xE0, 0,    0,    0,    0,    0xFE, 0xFF, 0xDD, 0xE0,
                                         0,    0,    0,    0};
  EXPECT_EQ(bytes, expected);
}

TEST_F(DcmDatasetTest, ResumableWriteIntoSmallPiecesGivesTheSameBytes) {
  std::unique_ptr<DcmDataset> sample(MakeSample());
  std::vector<uint8_t> whole = Encode(*sample, EXS_LittleEndianExplicit, EET_UndefinedLength);
  std::vector<uint8_t> pieces;
  sample->TransferInit();
  for (int guard = 0; guard < 1000; ++guard) {
    DcmMemBuffer out(false, 16);
    const DcmStatus& s = sample->Write(out, EXS_LittleEndianExplicit, EET_UndefinedLength);
    pieces.insert(pieces.end(), out.GetData(), out.GetData() + out.GetEnd());
    if (s == DCM_NORMAL) break;
    ASSERT_EQ(s, DCM_WARN_STREAM_INCOMPLETE);
  }
  EXPECT_EQ(pieces, whole);
}

TEST_F(DcmDatasetTest, ItemNeedsEightBytesOfRoom) {
  DcmItem item;
  item.PutString(0x0010, 0x0010, "X");
  DcmMemBuffer out(false, 7);
  item.TransferInit();
  EXPECT_EQ(item.Write(out, EXS_LittleEndianExplicit, EET_UndefinedLength), DCM_WARN_STREAM_INCOMPLETE);
  EXPECT_EQ(out.GetEnd(), 0u);
}

TEST_F(DcmDatasetTest, TruncatedInput) {
  std::unique_ptr<DcmDataset> sample(MakeSample());
  std::vector<uint8_t> bytes = Encode(*sample, EXS_LittleEndianExplicit, 0);
  // Cut inside the last element's header: the elements before it are read.
  DcmDataset two;
  two.PutString(0x0008, 0x0016, "1.2");
  two.PutString(0x0010, 0x0010, "AB");
  std::vector<uint8_t> b2 = Encode(two, EXS_LittleEndianExplicit, 0);
  b2.resize(b2.size() - 8 + 3);
  const DcmStatus* s = nullptr;
  std::unique_ptr<DcmDataset> back(Decode(b2, EXS_LittleEndianExplicit, &s));
  EXPECT_EQ(*s, DCM_NORMAL);
  EXPECT_EQ(back->Card(), 1u);
  // Cut inside a value.
  b2 = Encode(two, EXS_LittleEndianExplicit, 0);
  b2.resize(b2.size() - 1);
  back.reset(Decode(b2, EXS_LittleEndianExplicit, &s));
  EXPECT_EQ(*s, DCM_ERR_ILLEGAL_CALL);
}

TEST_F(DcmDatasetTest, DeclaredLengthBeyondTheInputAllocatesNothing) {
  // (0009,1000) OB announcing 0xFFFFFFF0 bytes with only a few present.
  std::vector<uint8_t> bytes = {0x09, 0x00, 0x00, 0x10, 'O', 'B', 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
  const DcmStatus* s = nullptr;
  std::unique_ptr<DcmDataset> back(Decode(bytes, EXS_LittleEndianExplicit, &s));
  EXPECT_TRUE(s->IsError());
}

TEST_F(DcmDatasetTest, OddLengthIsReadAsAnnounced) {
  // (0010,0010) PN length 3 "ABC", then (0010,0020) LO length 2 "ID".
  std::vector<uint8_t> bytes = {0x10, 0x00, 0x10, 0x00, 'P', 'N', 3, 0, 'A', 'B', 'C',
                                0x10, 0x00, 0x20, 0x00, 'L', 'O', 2, 0, 'I', 'D'};
  const DcmStatus* s = nullptr;
  std::unique_ptr<DcmDataset> back(Decode(bytes, EXS_LittleEndianExplicit, &s));
  ASSERT_EQ(*s, DCM_NORMAL);
  std::string name, id;
  EXPECT_TRUE(back->FindString(0x0010, 0x0010, name));
  EXPECT_TRUE(back->FindString(0x0010, 0x0020, id));
  EXPECT_EQ(name, "ABC");
  EXPECT_EQ(id, "ID");
}

TEST_F(DcmDatasetTest, ShortLengthFieldOverflowFailsTheWrite) {
  DcmDataset ds;
  std::vector<uint16_t> many(40000, 1);
  DcmUnsignedShort* us = new DcmUnsignedShort(DcmTag(0x0028, 0x1101, EVR_US), 0);
  us->PutUint16Array(many.data(), static_cast<uint32_t>(many.size()));
  ds.Insert(us);
  DcmMemBuffer out(false, 1 << 20);
  ds.TransferInit();
  EXPECT_EQ(ds.Write(out, EXS_LittleEndianExplicit, 0), DCM_ERR_INVALID_VALUE);
  // Implicit VR has a 32-bit length for every element.
  DcmMemBuffer out2(false, 1 << 20);
  ds.TransferInit();
  EXPECT_EQ(ds.Write(out2, EXS_LittleEndianImplicit, 0), DCM_NORMAL);
}

TEST_F(DcmDatasetTest, GroupLengthsAreRecomputedWhereTheyStand) {
  DcmDataset ds;
  ds.PutUint32(0x0008, 0x0000, 1234);
  ds.PutString(0x0008, 0x0016, "1.2");
  ds.PutString(0x0008, 0x0060, "US");
  ds.PutString(0x0010, 0x0010, "X");
  Encode(ds, EXS_LittleEndianExplicit, 0);
  uint32_t gl = 0;
  ASSERT_TRUE(ds.FindUint32(0x0008, 0x0000, gl));
  EXPECT_EQ(gl, (8u + 4u) + (8u + 2u));
  EXPECT_EQ(ds.FindElement(0x0010, 0x0000), nullptr);
  ds.ComputeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianImplicit, 0);
  ASSERT_TRUE(ds.FindUint32(0x0010, 0x0000, gl));
  EXPECT_EQ(gl, 8u + 2u);
}

TEST_F(DcmDatasetTest, DeepNestingIsRefused) {
  std::vector<uint8_t> bytes;
  auto put = [&](std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); };
  for (int i = 0; i < 200; ++i) {
    put({0x08, 0x00, 0x15, 0x11, 'S', 'Q', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    put({0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF});
  }
  const DcmStatus* s = nullptr;
  std::unique_ptr<DcmDataset> back(Decode(bytes, EXS_LittleEndianExplicit, &s));
  EXPECT_TRUE(s->IsError());
}

TEST_F(DcmDatasetTest, SplitAboveMovesTheTail) {
  DcmDataset ds;
  ds.PutString(0x0008, 0x0016, "1.2");
  ds.Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0));
  ds.Insert(new DcmOtherByteOtherWord(DcmTag(0xFFFC, 0xFFFC, EVR_OB), 0));
  std::unique_ptr<DcmDataset> tail(ds.SplitAbove(DcmTag(0x7FE0, 0x0010)));
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->Card(), 1u);
  EXPECT_EQ(ds.Card(), 2u);
  EXPECT_EQ(ds.SplitAbove(DcmTag(0x7FE0, 0x0010)), nullptr);
}

TEST_F(DcmDatasetTest, NestedSequenceLongerThanItsInputEndsTheRead) {
  // Found by the data set fuzzer: a big-endian data set whose nested,
  // defined-length sequences announce more bytes than the input holds.
  const std::vector<uint8_t> bytes = {
      0x00, 0x08, 0x00, 0x16, 0x55, 0x49, 0x00, 0x1C, 0x31, 0x2E, 0x32, 0x2E, 0x38, 0x34, 0x30, 0x2E,
      0x31, 0x30, 0x30, 0x30, 0x38, 0x2E, 0x35, 0x2E, 0x31, 0x2E, 0x34, 0x2E, 0x2F, 0x2E, 0x31, 0x2E,
      0x36, 0x2E, 0x31, 0x00, 0x00, 0x08, 0x00, 0x18, 0x55, 0x49, 0x00, 0x0E, 0x31, 0x2E, 0x32, 0x2E,
      0x33, 0x2E, 0x34, 0x2E, 0x35, 0x2E, 0x36, 0x2E, 0x37, 0x00, 0x00, 0x08, 0x00, 0x60, 0x43, 0x53,
      0x00, 0x02, 0x55, 0x53, 0x00, 0x10, 0x00, 0x10, 0x50, 0x4E, 0x00, 0x08, 0x44, 0x6F, 0x65, 0x5E,
      0x4A, 0x61, 0x6E, 0x65, 0x00, 0x10, 0x00, 0x20, 0x4C, 0x4F, 0x00, 0x02, 0x50, 0x30, 0x00, 0x18,
      0x60, 0x11, 0x53, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22, 0xFF, 0xFE, 0xE0, 0x00, 0x00, 0x00,
      0x00, 0x1A, 0x00, 0x18, 0x60, 0x12, 0x55, 0x53, 0x00, 0x02, 0x00, 0x30, 0x00, 0x18, 0x60, 0x11,
      0x53, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22, 0xFF, 0xFE, 0xE0, 0x00, 0x00, 0x00, 0x00,
  };
  for (int32_t xfer : {EXS_Unknown, EXS_BigEndianExplicit}) {
    const DcmStatus* s = nullptr;
    std::unique_ptr<DcmDataset> back(Decode(bytes, xfer, &s));
    EXPECT_NE(*s, DCM_NORMAL);
  }
}
