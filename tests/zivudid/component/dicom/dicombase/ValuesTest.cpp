/*
 * Checks the value classes of the data set elements: how text is split, trimmed, padded and cut,
 * how numbers are stored by index, and how byte and word blocks are encoded. Most tests put a
 * value in through one form and read it back through another, such as text in and a number or
 * encoded bytes out. A failed call can leave an error on a numeric element that blocks later reads
 * until Verify is called, so the order of calls matters there.
 */
#include <gtest/gtest.h>

#include "../DicomTestSupport.h"

using namespace dicomtest;

class DcmValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPlatform(); }
};

TEST_F(DcmValuesTest, CodeStringKeepsMachineAndDicomForms) {
  DcmCodeString cs(DcmTag(0x0008, 0x0008), 0);
  cs.PutString("ORIGINAL\\PRIMARY ");
  EXPECT_EQ(cs.GetVM(), 2u);
  EXPECT_EQ(cs.GetText(), "ORIGINAL\\PRIMARY");
  // The trailing space is dropped: 8 + 1 + 7 characters make 16, which is even and needs no
  // padding.
  EXPECT_EQ(cs.GetLength(EXS_LittleEndianExplicit, 0), 16u);
  DcmUniqueIdentifier ui(DcmTag(0x0008, 0x0016), 0);
  ui.PutString("1.2.3.4.5");
  // Nine characters are padded to an even ten. A UID is padded with a zero byte, not with a space
  // as other text is.
  EXPECT_EQ(ui.GetLength(EXS_LittleEndianExplicit, 0), 10u);
  std::vector<uint8_t> bytes = Encode(ui, EXS_LittleEndianExplicit, 0);
  EXPECT_EQ(bytes.back(), 0);
  DcmPersonName pn(DcmTag(0x0010, 0x0010), 0);
  pn.PutString("DOE^JOHN");
  DcmElement* clone = pn.Clone();
  // The clone is asked through the base class and must still know its own VR.
  EXPECT_EQ(clone->Ident(), EVR_PN);
  delete clone;
}

TEST_F(DcmValuesTest, ValueAccessNormalisesByClass) {
  DcmLongString lo(DcmTag(0x0008, 0x1030), 0);
  lo.PutString("AB\\  CD  \\E");
  std::string v;
  ASSERT_TRUE(lo.GetValueAt(v, 1, true));
  EXPECT_EQ(v, "CD");
  // Index 3 is past the three values: the call fails and leaves the text from the call before in
  // place.
  EXPECT_FALSE(lo.GetValueAt(v, 3, true));
  EXPECT_EQ(v, "CD");
  DcmTime tm(DcmTag(0x0008, 0x0030), 0);
  tm.PutString("101010 \\ 111111");
  ASSERT_TRUE(tm.GetAllValues(v, true));
  // Even with normalising asked for, the spaces around the backslash inside the text stay.
  EXPECT_EQ(v, "101010 \\ 111111");
  DcmLongText lt(DcmTag(0x4000, 0x4000), 0);
  lt.PutString("a\\b");
  // In long text the backslash is an ordinary character and does not separate values.
  EXPECT_EQ(lt.GetVM(), 1u);
  ASSERT_TRUE(lt.GetValueAt(v, 0, false));
  EXPECT_EQ(v, "a\\b");
  DcmDecimalString ds(DcmTag(0x0028, 0x0030), 0);
  ds.PutString(" 1.5\\2");
  double d = 0;
  ASSERT_TRUE(ds.GetNumberAt(d, 0));
  EXPECT_DOUBLE_EQ(d, 1.5);
  ds.PutString("abc");
  EXPECT_FALSE(ds.GetNumberAt(d, 0));
  DcmIntegerString is(DcmTag(0x0028, 0x0008), 0);
  is.PutString("100");
  int32_t n = 0;
  ASSERT_TRUE(is.GetNumberAt(n, 0));
  EXPECT_EQ(n, 100);
}

TEST_F(DcmValuesTest, VerifyCutsOverlongValuesOnlyWithAutocorrect) {
  DcmApplicationEntity ae(DcmTag(0x0002, 0x0016), 0);
  ae.PutString("ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(ae.Verify(false), DCM_ERR_INVALID_VALUE);
  // Without autocorrect Verify only reports; the 17 characters, one more than an AE title may
  // have, are still there.
  EXPECT_EQ(ae.GetText().size(), 17u);
  EXPECT_EQ(ae.Verify(true), DCM_NORMAL);
  EXPECT_EQ(ae.GetText(), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(ae.Verify(false), DCM_NORMAL);
}

TEST_F(DcmValuesTest, NumbersPutGetAndStickyFailure) {
  DcmUnsignedShort us(DcmTag(0x0028, 0x0010), 0);
  const uint16_t two[2] = {7, 9};
  us.PutUint16Array(two, 2);
  uint16_t v = 1;
  // Two values have indexes 0 and 1, so 2 is refused and the output is set to 0.
  EXPECT_EQ(us.GetUint16(v, 2), DCM_ERR_ILLEGAL_CALL);
  EXPECT_EQ(v, 0);
  // Index 0 is valid, but the error of the call before still stands and blocks the read; Verify
  // clears it.
  EXPECT_TRUE(us.GetUint16(v, 0).IsError());
  EXPECT_EQ(us.Verify(false), DCM_NORMAL);
  EXPECT_EQ(us.GetUint16(v, 0), DCM_NORMAL);
  EXPECT_EQ(v, 7);
  // An index equal to the count appends, so the element grows from two values to three.
  us.PutUint16(11, 2);
  EXPECT_EQ(us.GetVM(), 3u);

  DcmFloatingPointSingle fl(DcmTag(0x0018, 0x9087), 0);
  fl.PutString("1.5\\2");
  float f = 0;
  ASSERT_EQ(fl.GetVM(), 2u);
  fl.GetFloat32(f, 1);
  EXPECT_FLOAT_EQ(f, 2.0f);
  DcmSignedShort ss(DcmTag(0x0028, 0x9503), 0);
  ss.PutSint16(-3);
  // Text that is no number is refused before the old value is touched: -3 is still there once
  // Verify has cleared the error.
  EXPECT_EQ(ss.PutString("x"), DCM_ERR_INVALID_VALUE);
  int16_t s = 0;
  ss.Verify(false);
  ss.GetSint16(s);
  EXPECT_EQ(s, -3);
  DcmAttributeTag at(DcmTag(0x0020, 0x5000), 0);
  at.PutString("(0010,0020)");
  uint16_t g = 0, e = 0;
  ASSERT_EQ(at.GetTagVal(g, e), DCM_NORMAL);
  EXPECT_EQ(g, 0x0010);
  EXPECT_EQ(e, 0x0020);
}

TEST_F(DcmValuesTest, ByteBlocksPadOddLengthsAndKeepTheirKind) {
  DcmOtherByteOtherWord ob(DcmTag(0x0009, 0x1000, EVR_OB), 0);
  const uint8_t three[3] = {1, 2, 3};
  ASSERT_EQ(ob.PutUint8Array(three, 3), DCM_NORMAL);
  // Three bytes are padded with a zero to four, as a DICOM value has an even length.
  EXPECT_EQ(ob.GetLengthField(), 4u);
  EXPECT_EQ(ob.GetRawValue()[3], 0);
  uint16_t* words = nullptr;
  EXPECT_EQ(ob.GetUint16Array(words), DCM_ERR_ILLEGAL_CALL);
  DcmOtherByteOtherWord ow(DcmTag(0x0028, 0x1201, EVR_OW), 0);
  EXPECT_EQ(ow.PutUint8Array(three, 3), DCM_ERR_INVALID_VALUE);
  const uint16_t w[2] = {0x0102, 0x0304};
  ASSERT_EQ(ow.PutUint16Array(w, 2), DCM_NORMAL);
  // Words are swapped when encoded big endian, bytes are not.
  std::vector<uint8_t> be = Encode(ow, EXS_BigEndianExplicit, 0);
  // The last four bytes are the value: 0x0102 and 0x0304 come out as 1, 2, 3, 4, high byte first.
  EXPECT_EQ(std::vector<uint8_t>(be.end() - 4, be.end()), (std::vector<uint8_t>{1, 2, 3, 4}));
  // Encoding big endian must not leave the element's own words swapped.
  ASSERT_EQ(ow.GetUint16Array(words), DCM_NORMAL);
  EXPECT_EQ(words[0], 0x0102);
}

TEST_F(DcmValuesTest, OffsetTableFromFrameSizes) {
  DcmPixelItem item(DcmTag(0xFFFE, 0xE000, EVR_OB), 0);
  // Each entry is the start of a frame, the sum of the sizes before it: 0, 100 and 100 + 200 =
  // 300. Three entries of 4 bytes make 12, and the last size does not show up in the table.
  ASSERT_EQ(item.BuildOffsetTable({100, 200, 300}), DCM_NORMAL);
  const uint8_t* v = item.GetRawValue();
  ASSERT_EQ(item.GetLengthField(), 12u);
  EXPECT_EQ(v[0] | v[1] << 8, 0);
  EXPECT_EQ(v[4] | v[5] << 8, 100);
  EXPECT_EQ(v[8] | v[9] << 8, 300);
  DcmPixelItem empty(DcmTag(0xFFFE, 0xE000, EVR_OB), 0);
  EXPECT_EQ(empty.BuildOffsetTable({}), DCM_NORMAL);
  EXPECT_EQ(empty.GetLengthField(), 0u);
}
