/*
 * Checks the lookup layer beneath the data classes: the tag table and its search, the properties
 * of value representations, the text form of tags and the byte swapping. The dictionary is reached
 * through one shared instance, which the tests only read.
 */
#include <gtest/gtest.h>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"

using namespace dicomtest;

class DcmDictTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPlatform(); }
};

// The minimum count keeps both loops from passing on an empty table. Strict order also rules out
// duplicate tags, and the search must return the address of the table row itself, not an equal
// entry elsewhere.
TEST_F(DcmDictTest, TableIsStrictlyAscendingAndEveryRowIsFound) {
  const DcmDict& dict = DcmDict::Instance();
  ASSERT_GT(dict.GetCount(), 2700u);
  const DcmDictEntry* e = dict.GetEntries();
  for (uint32_t i = 1; i < dict.GetCount(); ++i)
    ASSERT_LT(DCM_TAG_KEY(e[i - 1].group, e[i - 1].element), DCM_TAG_KEY(e[i].group, e[i].element)) << i;
  for (uint32_t i = 0; i < dict.GetCount(); ++i) ASSERT_EQ(dict.Find(e[i].group, e[i].element), &e[i]);
}

// Lower-case names such as ox, xs and up are the table's own and are not written to files; a tag
// with one of them needs GetValidName() to get a real VR.
TEST_F(DcmDictTest, KnownTagsGiveTheirVR) {
  struct Case {
    uint16_t g, e;
    const char* vr;
  } cases[] = {{0x0010, 0x0010, "PN"}, {0x0002, 0x0010, "UI"}, {0x7FE0, 0x0010, "ox"}, {0xFFFE, 0xE000, "na"},
               {0x0018, 0x1700, "CS"}, {0x0004, 0x1400, "up"}, {0x0028, 0x0106, "xs"}, {0x6000, 0x3000, "ox"},
               {0x0041, 0x9001, "CS"}, {0x0041, 0x9002, "SQ"}, {0x0008, 0x0000, "UL"}};
  for (const Case& c : cases) {
    const DcmDictEntry* e = DcmDict::Instance().Find(c.g, c.e);
    ASSERT_NE(e, nullptr) << std::hex << c.g << "," << c.e;
    EXPECT_STREQ(DcmVR(e->vr).GetName(), c.vr);
  }
  // Repeating groups are known only by their base group; private tags not at all.
  EXPECT_EQ(DcmDict::Instance().Find(0x6002, 0x3000), nullptr);
  EXPECT_EQ(DcmDict::Instance().Find(0x0029, 0x1010), nullptr);
  EXPECT_EQ(DcmTag(0x0029, 0x1010).GetVR().GetCode(), EVR_UN);
}

// The open VRs resolve to one fixed name each. Equivalence does not carry across: OB matches ox,
// yet OB does not match OW.
TEST_F(DcmDictTest, ValueRepresentationProperties) {
  EXPECT_STREQ(DcmVR(EVR_ox).GetValidName(), "OB");
  EXPECT_STREQ(DcmVR(EVR_up).GetValidName(), "UL");
  EXPECT_STREQ(DcmVR(EVR_xs).GetValidName(), "US");
  EXPECT_STREQ(DcmVR(EVR_UNKNOWN).GetValidName(), "UN");
  DcmVR unknown("QQ");
  EXPECT_EQ(unknown.GetCode(), EVR_UNKNOWN);
  EXPECT_TRUE(unknown.UsesExtendedLength());
  EXPECT_EQ(DcmVR("US").GetCode(), EVR_US);
  EXPECT_TRUE(DcmVR(EVR_OB).IsEquivalent(DcmVR(EVR_ox)));
  EXPECT_TRUE(DcmVR(EVR_up).IsEquivalent(DcmVR(EVR_UL)));
  EXPECT_FALSE(DcmVR(EVR_OB).IsEquivalent(DcmVR(EVR_OW)));
  EXPECT_TRUE(DcmVR(EVR_UT).IsString());
  EXPECT_TRUE(DcmVR(EVR_UT).UsesExtendedLength());
  EXPECT_FALSE(DcmVR(EVR_xs).UsesExtendedLength());
}

// The limit is a fixed 16 bytes, although "(0008,0016)" with its terminator needs only 12.
TEST_F(DcmDictTest, TagToStringNeedsSixteenBytes) {
  char small[15], buf[16];
  EXPECT_FALSE(DcmTag(0x0008, 0x0016).ToString(small, sizeof(small)));
  ASSERT_TRUE(DcmTag(0x0008, 0x0016).ToString(buf, sizeof(buf)));
  EXPECT_STREQ(buf, "(0008,0016)");
  ASSERT_TRUE(DcmTag().ToString(buf, sizeof(buf)));
  // The question marks are escaped because two of them before a closing parenthesis form a
  // trigraph.
  EXPECT_STREQ(buf, "(\?\?\?\?,\?\?\?\?)");
}

// Five bytes in units of two give two swapped pairs and a fifth byte left alone, and the call
// still succeeds. An unknown byte order is the failing case.
TEST_F(DcmDictTest, SwapReversesWholeUnitsOnly) {
  uint8_t words[5] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(SwapIfNecessary(EBO_BigEndian, EBO_LittleEndian, words, 5, 2));
  EXPECT_EQ(std::vector<uint8_t>(words, words + 5), (std::vector<uint8_t>{2, 1, 4, 3, 5}));
  uint8_t longs[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SwapIfNecessary(EBO_BigEndian, EBO_LittleEndian, longs, 8, 4);
  EXPECT_EQ(std::vector<uint8_t>(longs, longs + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_FALSE(SwapIfNecessary(EBO_unknown, EBO_LittleEndian, longs, 8, 4));
}
