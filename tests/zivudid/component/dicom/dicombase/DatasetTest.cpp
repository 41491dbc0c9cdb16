/*
 * Checks how data sets are held in memory and how they turn into bytes and back. Most tests build
 * a data set or lay out raw bytes by hand, pass them through Encode or Decode, and compare values,
 * statuses or exact bytes. Transfers keep their progress inside the data set, so TransferInit
 * comes before a new read or write, but not between the pieces of one that continues. Malformed
 * input must end in the expected status, and one test has DCMTK read the same file as a second
 * opinion.
 */
#include <gtest/gtest.h>

#include "../DicomTestSupport.h"

using namespace dicomtest;

namespace {

// The three native syntaxes and six compressed ones. The sample has no pixel data, so the
// compressed ones exercise just the encoding of the elements around it.
const int32_t kAllSyntaxes[] = {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit,
                                EXS_JPEGBaseline,         EXS_JPEGLossless,         EXS_RLELossless,
                                EXS_JPEG2000LosslessOnly, EXS_JPEG2000,           EXS_JPEGLosslessAnyPredictor};

// A data set with one element of most kinds and a nested sequence.
DcmDataset* MakeSample() {
  // The caller owns the result. Elements are put in out of tag order, (0028,0010) before
  // (0018,6020) for instance, and Insert has to sort them.
  DcmDataset* ds = new DcmDataset();
  ds->PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.6.1");
  ds->PutString(0x0008, 0x0018, "1.2.3.4.5.6");
  ds->PutString(0x0010, 0x0010, "DOE^JANE");
  ds->PutString(0x0010, 0x0020, "ID0001");
  // One string with two values: the backslash separates them.
  ds->PutString(0x0028, 0x0030, "0.1\\0.2");
  ds->PutUint16(0x0028, 0x0010, 480);
  ds->PutUint32(0x0018, 0x6020, 70000);
  // The VR is given with the tag instead of being looked up. The negative value shows whether the
  // sign survives.
  DcmSignedLong* sl = new DcmSignedLong(DcmTag(0x0018, 0x6020 + 0x0002, EVR_SL), 0);
  sl->PutSint32(-5);
  ds->Insert(sl, true);
  DcmFloatingPointDouble* fd = new DcmFloatingPointDouble(DcmTag(0x0018, 0x602C), 0);
  fd->PutFloat64(0.25);
  ds->Insert(fd, true);
  DcmSequenceOfItems* sq = new DcmSequenceOfItems(DcmTag(0x0018, 0x6011), 0);
  for (int i = 0; i < 2; ++i) {
    DcmItem* item = new DcmItem();
    // The items carry 1 and 2, so a reader that swaps them or repeats one is noticed.
    item->PutUint16(0x0018, 0x6012, static_cast<uint16_t>(i + 1));
    item->PutString(0x0018, 0x6024, "3");
    sq->Append(item);
  }
  ds->Insert(sq, true);
  return ds;
}

// Reads bytes into a new data set that the caller owns. It is returned even when the read fails,
// holding what was read so far, so the status has to be checked apart. The status is handed out as
// an address, which relies on Read returning a reference to an object that outlives this call.
DcmDataset* Decode(const std::vector<uint8_t>& bytes, int32_t xfer, const DcmStatus** status = nullptr) {
  // The buffer ends with this function and some callers pass a temporary vector, so the data set
  // must hold its values itself by the time it is returned.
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
  // Runs before each test, ahead of any data set the test creates.
  void SetUp() override { InstallPlatform(); }
};

TEST_F(DcmDatasetTest, InsertKeepsTagOrderAndRefusesDuplicates) {
  DcmDataset ds;
  ds.PutString(0x0010, 0x0010, "A");
  // Put in after (0010,0010) but with a lower tag, so it must end up at index 0.
  ds.Insert(new DcmUniqueIdentifier(DcmTag(0x0008, 0x0016), 0));
  ds.PutString(0x0010, 0x0020, "B");
  ASSERT_EQ(ds.Card(), 3u);
  EXPECT_EQ(ds.GetElement(0)->GetTag().GetKey(), 0x00080016u);
  EXPECT_EQ(ds.GetElement(1)->GetTag().GetKey(), 0x00100010u);
  DcmPersonName* second = new DcmPersonName(DcmTag(0x0010, 0x0010), 0);
  // A refused element stays with the caller. That is why second is still valid and can be inserted
  // again below, this time replacing the old one.
  EXPECT_EQ(ds.Insert(second, false), DCM_ERR_ILLEGAL_CALL);
  std::string name;
  ds.FindString(0x0010, 0x0010, name);
  EXPECT_EQ(name, "A");
  EXPECT_EQ(ds.Insert(second, true), DCM_NORMAL);
  ds.FindString(0x0010, 0x0010, name);
  // The new element has no value. name held "A" before the call, so this also shows that
  // FindString clears the old text.
  EXPECT_EQ(name, "");
}

TEST_F(DcmDatasetTest, RoundTripInEverySyntax) {
  std::unique_ptr<DcmDataset> sample(MakeSample());
  for (int32_t xfer : kAllSyntaxes) {
    // Nine syntaxes with two length encodings make 18 round trips.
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
        // The compressed syntaxes are left out because their data sets are encoded as Explicit VR
        // Little Endian, and nothing in the bytes tells them apart. The condition relies on the
        // native constants having the lowest values.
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
  // Tag, VR, a 16-bit length of 2, then 512 = 0x0200 as 02 00. The two bytes of the value differ,
  // so a wrong byte order would show.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x28, 0x00, 0x10, 'U', 'S', 0x00, 0x02, 0x02, 0x00}));
}

TEST_F(DcmDatasetTest, UndefinedLengthSequenceEndsWithDelimiters) {
  DcmDataset ds;
  DcmSequenceOfItems* sq = new DcmSequenceOfItems(DcmTag(0x0008, 0x1115), 0);
  sq->Append(new DcmItem());
  sq->Append(new DcmItem());
  ds.Insert(sq);
  std::vector<uint8_t> bytes = Encode(ds, EXS_LittleEndianExplicit, EET_UndefinedLength);
  // 52 bytes: 12 for the sequence header with its 32-bit length, 16 for each empty item (start and
  // end marker of 8 each), and 8 for the sequence delimiter. Even an empty item needs its end
  // marker when its length is undefined.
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
  // Called once, before the loop: the data set remembers where it stopped, and a call between
  // pieces would start it from the beginning.
  sample->TransferInit();
  // The bound stops a writer that makes no progress. 1000 rounds of 16 bytes are far more than the
  // sample needs, and running out of rounds shows as a difference below.
  for (int guard = 0; guard < 1000; ++guard) {
    DcmMemBuffer out(false, 16);
    const DcmStatus& s = sample->Write(out, EXS_LittleEndianExplicit, EET_UndefinedLength);
    // Takes what was really written, which can be less than 16 bytes when the next part did not
    // fit.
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
  // An item header is a 4-byte tag and a 4-byte length. With room for 7 bytes the writer must put
  // out nothing, since half a header could not be resumed cleanly.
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
  // "1.2" is padded to 4, so the elements take 12 and 10 bytes, 22 in all. 22 - 8 + 3 = 17 leaves
  // 5 bytes of the second one: its tag and one letter of the VR.
  b2.resize(b2.size() - 8 + 3);
  const DcmStatus* s = nullptr;
  std::unique_ptr<DcmDataset> back(Decode(b2, EXS_LittleEndianExplicit, &s));
  EXPECT_EQ(*s, DCM_NORMAL);
  EXPECT_EQ(back->Card(), 1u);
  // Cut inside a value.
  b2 = Encode(two, EXS_LittleEndianExplicit, 0);
  // The header still announces 2 bytes and one is left. Unlike a cut header, this is an error and
  // not a quiet end of the data.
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
  // Rounding the length 3 up to 4 would swallow the 0x10 that opens the next tag, and the ID after
  // it would be lost.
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
  // 40000 values of 2 bytes are 80000 bytes, more than the 65535 a 16-bit length can state. The
  // buffer holds 1048576, so lack of room is not what fails the write.
  std::vector<uint16_t> many(40000, 1);
  DcmUnsignedShort* us = new DcmUnsignedShort(DcmTag(0x0028, 0x1101, EVR_US), 0);
  us->PutUint16Array(many.data(), static_cast<uint32_t>(many.size()));
  ds.Insert(us);
  DcmMemBuffer out(false, 1 << 20);
  ds.TransferInit();
  EXPECT_EQ(ds.Write(out, EXS_LittleEndianExplicit, 0), DCM_ERR_INVALID_VALUE);
  // Implicit VR has a 32-bit length for every element.
  DcmMemBuffer out2(false, 1 << 20);
  // Needed again because the failed write left the data set in the middle of a transfer.
  ds.TransferInit();
  EXPECT_EQ(ds.Write(out2, EXS_LittleEndianImplicit, 0), DCM_NORMAL);
}

TEST_F(DcmDatasetTest, GroupLengthsAreRecomputedWhereTheyStand) {
  DcmDataset ds;
  // A wrong value on purpose: writing must replace it with the real length.
  ds.PutUint32(0x0008, 0x0000, 1234);
  ds.PutString(0x0008, 0x0016, "1.2");
  ds.PutString(0x0008, 0x0060, "US");
  ds.PutString(0x0010, 0x0010, "X");
  // Run for its effect on ds; the bytes are not used.
  Encode(ds, EXS_LittleEndianExplicit, 0);
  uint32_t gl = 0;
  ASSERT_TRUE(ds.FindUint32(0x0008, 0x0000, gl));
  // Counts what follows the group length element in its group: a header of 8 plus "1.2" padded to
  // 4, and 8 plus 2 for "US", so 22.
  EXPECT_EQ(gl, (8u + 4u) + (8u + 2u));
  EXPECT_EQ(ds.FindElement(0x0010, 0x0000), nullptr);
  // This mode adds a length to groups that have none, where the write above updated the existing
  // one and left group 0010 alone. The 10 bytes are an 8-byte header and "X" padded to 2.
  ds.ComputeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianImplicit, 0);
  ASSERT_TRUE(ds.FindUint32(0x0010, 0x0000, gl));
  EXPECT_EQ(gl, 8u + 2u);
}

TEST_F(DcmDatasetTest, DeepNestingIsRefused) {
  std::vector<uint8_t> bytes;
  auto put = [&](std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); };
  // Each level is a sequence header of 12 bytes and an item header of 8, so 4000 bytes of input
  // ask for 200 nested levels.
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
  // The given tag itself stays: pixel data remains in ds and only the element after it moves. The
  // caller owns the new data set. With nothing above the tag the result is null, not an empty data
  // set.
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
  // Once with the syntax to be detected and once with it given, as the two reads start
  // differently.
  for (int32_t xfer : {EXS_Unknown, EXS_BigEndianExplicit}) {
    const DcmStatus* s = nullptr;
    std::unique_ptr<DcmDataset> back(Decode(bytes, xfer, &s));
    // Which error comes back is left open; the read has to end, and not with success.
    EXPECT_NE(*s, DCM_NORMAL);
  }
}

namespace {

// Little helpers to lay out elements byte by byte.
struct Bytes {
  std::vector<uint8_t> b;
  // Byte order for the numbers written by u16 and u32; text is the same in both.
  bool big = false;
  void u16(uint16_t v) {
    if (big) b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
    else b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  void u32(uint32_t v) {
    // The halves change places too: 0x11223344 becomes 11 22 33 44 in big endian and 44 33 22 11
    // in little endian.
    if (big) { u16(uint16_t(v >> 16)); u16(uint16_t(v)); }
    else { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
  }
  void text(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
  // Explicit VR with a 16-bit length.
  void shortElement(uint16_t g, uint16_t e, const char* vr, const std::string& value) {
    // Adds no padding, so callers pass values of even length. The length is cut to 16 bits, so a
    // value must stay below 65536 bytes.
    u16(g); u16(e); text(vr); u16(uint16_t(value.size())); text(value);
  }
  void implicitElement(uint16_t g, uint16_t e, const std::string& value) {
    u16(g); u16(e); u32(uint32_t(value.size())); text(value);
  }
};

// A private element of VR UN and undefined length holding one item, its
// content in Implicit VR Little Endian as the standard says, between two
// ordinary elements of the data set's own syntax.
std::vector<uint8_t> UnknownVRSequence(bool big) {
  Bytes d;
  d.big = big;
  // The private creator, which reserves the elements (0009,1000) to (0009,10FF) for the one that
  // follows.
  d.shortElement(0x0009, 0x0010, "LO", "ACME 1.0");
  // UN has the long header: two reserved bytes, then a 32-bit length. It is still in the byte
  // order of the data set; the change comes with the content.
  d.u16(0x0009); d.u16(0x1010); d.text("UN"); d.u16(0); d.u32(0xFFFFFFFF);
  Bytes inner;  // always little endian, implicit VR
  inner.u16(0xFFFE); inner.u16(0xE000); inner.u32(0xFFFFFFFF);
  inner.implicitElement(0x0010, 0x0010, "REX^DOG ");
  inner.implicitElement(0x0009, 0x1011, "ABCD");
  inner.u16(0xFFFE); inner.u16(0xE00D); inner.u32(0);
  // The closing delimiter is little endian as well, even inside a big-endian data set, so the
  // reader may switch back only after it.
  inner.u16(0xFFFE); inner.u16(0xE0DD); inner.u32(0);
  d.b.insert(d.b.end(), inner.b.begin(), inner.b.end());
  // Can be read only if the reader has returned to the data set's own syntax.
  d.shortElement(0x0010, 0x0020, "LO", "ID0042");
  return d.b;
}

}  // namespace

TEST_F(DcmDatasetTest, UnknownVRSequencesAreReadInImplicitLittleEndian) {
  for (int32_t xfer : {EXS_LittleEndianExplicit, EXS_BigEndianExplicit}) {
    SCOPED_TRACE(xfer);
    const DcmStatus* s = nullptr;
    std::unique_ptr<DcmDataset> ds(Decode(UnknownVRSequence(xfer == EXS_BigEndianExplicit), xfer, &s));
    ASSERT_EQ(*s, DCM_NORMAL);
    auto* sq = dynamic_cast<DcmSequenceOfItems*>(ds->FindElement(0x0009, 0x1010));
    ASSERT_NE(sq, nullptr);
    // The element arrived as UN and is held as a sequence, so code that walks sequences finds its
    // items.
    EXPECT_EQ(sq->GetVRCode(), EVR_SQ);
    ASSERT_EQ(sq->Card(), 1u);
    std::string text;
    EXPECT_TRUE(sq->GetItem(0)->FindString(0x0010, 0x0010, text));
    EXPECT_EQ(text, "REX^DOG");
    EXPECT_TRUE(ds->FindString(0x0010, 0x0020, text));
    EXPECT_EQ(text, "ID0042");
    // Written again it is an ordinary sequence, and reads back the same.
    std::unique_ptr<DcmDataset> again(Decode(Encode(*ds, xfer, EET_UndefinedLength), xfer, &s));
    ASSERT_EQ(*s, DCM_NORMAL);
    sq = dynamic_cast<DcmSequenceOfItems*>(again->FindElement(0x0009, 0x1010));
    ASSERT_NE(sq, nullptr);
    ASSERT_EQ(sq->Card(), 1u);
    EXPECT_TRUE(sq->GetItem(0)->FindString(0x0010, 0x0010, text));
    EXPECT_EQ(text, "REX^DOG");
  }
}

TEST_F(DcmDatasetTest, UnknownVRSequenceFileReadsAsDcmtkReadsIt) {
  if (!ToolAvailable("dcmdump")) GTEST_SKIP() << "DCMTK tools are not installed";
  TempRoot root;
  DcmFile file;
  DcmDataset* ds = new DcmDataset();
  ds->PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.7");
  ds->PutString(0x0008, 0x0018, "1.2.3.4.5");
  file.SetDataset(ds, true);
  ASSERT_EQ(WriteFile(file, "D:\\un.dcm", EXS_LittleEndianExplicit), DCM_NORMAL);
  std::vector<uint8_t> tail = UnknownVRSequence(false);
  // Plain appending works because the file ends with its data set, whose last element is in group
  // 0008, so groups 0009 and 0010 follow in order. The tail is little endian like the file.
  root.WriteFile("D:\\un.dcm", root.ReadFile("D:\\un.dcm") + std::string(tail.begin(), tail.end()));
  std::unique_ptr<DcmFile> ours(ReadFile("D:\\un.dcm"));
  ASSERT_NE(ours, nullptr);
  ASSERT_EQ(WriteFile(*ours, "D:\\again.dcm", EXS_LittleEndianExplicit), DCM_NORMAL);
  for (const char* f : {"D:\\un.dcm", "D:\\again.dcm"}) {
    SCOPED_TRACE(f);
    std::string dump;
    // +P limits the output to (0010,0010) and +p puts the enclosing sequence in front of it, which
    // shows that DCMTK found the name inside the private element.
    ASSERT_EQ(RunTool({"dcmdump", "-q", "+p", "+P", "0010,0010", root.Host(f)}, &dump), 0) << dump;
    EXPECT_NE(dump.find("(0009,1010).(0010,0010) PN [REX^DOG]"), std::string::npos) << dump;
  }
}

TEST_F(DcmDatasetTest, FragmentsInANativeSyntaxAreRefused) {
  // Encapsulated pixel data under a syntax that says native: what the reader
  // sees of a file in a syntax it does not know (JPEG Extended, JPEG-LS).
  Bytes d;
  // The length is given because the value contains a zero byte, at which a plain literal would
  // end.
  d.shortElement(0x0028, 0x0010, "US", std::string("\x08\x00", 2));
  d.u16(0x7FE0); d.u16(0x0010); d.text("OB"); d.u16(0); d.u32(0xFFFFFFFF);
  // The first item is the offset table, empty here; the next holds a single fragment of 4 bytes,
  // just the JPEG start and end markers.
  d.u16(0xFFFE); d.u16(0xE000); d.u32(0);
  d.u16(0xFFFE); d.u16(0xE000); d.u32(4); d.text("\xFF\xD8\xFF\xD9");
  d.u16(0xFFFE); d.u16(0xE0DD); d.u32(0);
  // With the syntax unknown, detection sees explicit little-endian elements and settles on a
  // native syntax, so the refusal must be the same.
  for (int32_t xfer : {EXS_LittleEndianExplicit, EXS_Unknown}) {
    const DcmStatus* s = nullptr;
    std::unique_ptr<DcmDataset> ds(Decode(d.b, xfer, &s));
    EXPECT_EQ(*s, DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX) << xfer;
  }
  // In an encapsulated syntax the same bytes are fine.
  const DcmStatus* s = nullptr;
  // Shows that the refusal comes from the syntax and not from the layout of the fragments.
  std::unique_ptr<DcmDataset> ds(Decode(d.b, EXS_JPEGLossless, &s));
  EXPECT_EQ(*s, DCM_NORMAL);
}
