// DIMSE-N command sets: what each builder puts on the wire, read back through
// the decoder, and the exact byte layout of one of them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"

namespace {

// The class and instance UIDs differ, so a builder that put one in the other's element would fail
// the round trip.
constexpr const char* kMpps = "1.2.840.10008.3.1.2.3.3";
constexpr const char* kInstance = "1.2.826.0.1.3680043.2.1.55";

// Encodes the command, checks its group length and decodes the bytes into a plain data set, so
// that the tests judge what was sent and not what the builder holds in memory.
std::unique_ptr<DcmDataset> RoundTrip(DcmCmdSet& cmd) {
  std::vector<uint8_t> bytes = dicomtest::Encode(cmd, EXS_LittleEndianImplicit, EET_UndefinedLength);
  // Command Group Length counts every byte after its own element.
  EXPECT_GE(bytes.size(), 12u);
  // The first element has 4 bytes of tag, 4 of length and 4 of value, so its value lies at offsets
  // 8 to 11, low byte first. A create request of 66 bytes must give 66 - 12 = 54. The cast keeps
  // the top byte from being shifted into the sign bit of an int.
  uint32_t groupLength = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | static_cast<uint32_t>(bytes[11]) << 24;
  EXPECT_EQ(groupLength, bytes.size() - 12);
  DcmMemBuffer in(true, bytes.data(), bytes.size());
  auto ds = std::make_unique<DcmDataset>();
  ds->TransferInit();
  EXPECT_EQ(ds->Read(in, EXS_LittleEndianImplicit), DCM_NORMAL);
  return ds;
}

uint16_t US(const DcmItem& item, uint16_t element) {
  // Starts at a value that differs from the expected ones, so a missing element also fails the
  // comparison in the caller and is not taken for 0.
  uint16_t v = 0xFFFF;
  EXPECT_TRUE(item.FindUint16(0x0000, element, v)) << std::hex << element;
  return v;
}

std::string Text(const DcmItem& item, uint16_t element) {
  std::string t;
  EXPECT_TRUE(item.FindString(0x0000, element, t)) << std::hex << element;
  return t;
}

struct Case {
  const char* name;
  std::function<std::unique_ptr<DcmCmdSet>()> build;
  uint16_t field;
  uint16_t dataSetType;
  bool affected;                // (0000,0002)/(0000,1000) rather than (0000,0003)/(0000,1001)
  uint16_t extraTag;            // 0: none
  uint16_t extraValue;
  uint32_t elements;            // cardinality, group length included
};

// Turns a builder call into a factory for the table. T has to be named, while F is deduced from
// the lambda; a builder that fails is reported when the factory runs, inside the loop over the
// cases.
template <class T, class F>
std::function<std::unique_ptr<DcmCmdSet>()> Make(F f) {
  return [f] {
    auto c = std::make_unique<T>();
    EXPECT_EQ(f(*c), DCM_NORMAL);
    return std::unique_ptr<DcmCmdSet>(std::move(c));
  };
}

TEST(NCmdSet, EachBuilderRoundTripsWithItsFields) {
  dicomtest::InstallPlatform();
  const std::vector<Case> cases = {
      {"N-CREATE", Make<NCreateRQCmd>([](NCreateRQCmd& c) -> const DcmStatus& { return DcmCmd::BuildNCreateRQ(c, 7, kMpps, 1, kInstance); }),
       0x0140, 1, true, 0, 0, 6},
      {"N-SET", Make<NSetRQCmd>([](NSetRQCmd& c) -> const DcmStatus& { return DcmCmd::BuildNSetRQ(c, 8, kMpps, 1, kInstance); }), 0x0120, 1,
       false, 0, 0, 6},
      {"N-GET", Make<NGetRQCmd>([](NGetRQCmd& c) -> const DcmStatus& { return DcmCmd::BuildNGetRQ(c, 9, kMpps, kInstance); }), 0x0110,
       0x0101, false, 0, 0, 6},
      {"N-ACTION",
       Make<NActionRQCmd>([](NActionRQCmd& c) -> const DcmStatus& { return DcmCmd::BuildNActionRQ(c, 10, kMpps, 1, kInstance, 3); }),
       0x0130, 1, false, 0x1008, 3, 7},
      {"N-DELETE", Make<NDeleteRQCmd>([](NDeleteRQCmd& c) -> const DcmStatus& { return DcmCmd::BuildNDeleteRQ(c, 11, kMpps, kInstance); }),
       0x0150, 0x0101, false, 0, 0, 6},
      {"N-EVENT-REPORT-RSP", Make<NEventReportRspCmd>([](NEventReportRspCmd& c) -> const DcmStatus& {
         // The arguments reappear in the expectations: 12 is the message answered, 0x0101 the data
         // set type, 0x0000 the status and 2 the value of (0000,1002).
         return DcmCmd::BuildNEventReportRsp(c, 12, kMpps, 0x0101, 0x0000, kInstance, 2);
       }),
       0x8100, 0x0101, true, 0x1002, 2, 8},
  };
  // Follows the message IDs written into the table, 7 to 12 in order. A case inserted in the
  // middle needs the IDs after it renumbered.
  uint16_t id = 7;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<DcmCmdSet> cmd = k.build();
    EXPECT_EQ(cmd->Card(), k.elements);
    std::unique_ptr<DcmDataset> got = RoundTrip(*cmd);
    EXPECT_EQ(got->Card(), k.elements);
    uint16_t field = 0;
    ASSERT_EQ(DcmCmd::GetCommandField(*got, field), DCM_NORMAL);
    EXPECT_EQ(field, k.field);
    EXPECT_EQ(US(*got, 0x0800), k.dataSetType);
    EXPECT_EQ(DcmCmd::HasDataSet(*got), k.dataSetType != DIMSE_DATASET_ABSENT);
    // The high bit of the command field marks a response, as in 0x8100. Its ID is that of the
    // request being answered, so it is read through GetResponseIDAndStatus() and not from
    // (0000,0110).
    if (k.field & 0x8000) {
      uint16_t responded = 0, status = 0xFFFF;
      ASSERT_EQ(DcmCmd::GetResponseIDAndStatus(*got, responded, status), DCM_NORMAL);
      EXPECT_EQ(responded, id);
      EXPECT_EQ(status, 0x0000);
    } else {
      EXPECT_EQ(US(*got, 0x0110), id);
    }
    EXPECT_EQ(Text(*got, k.affected ? 0x0002 : 0x0003), kMpps);
    EXPECT_EQ(Text(*got, k.affected ? 0x1000 : 0x1001), kInstance);
    // The class UID must not also appear under the other tag of the pair.
    EXPECT_EQ(got->FindElement(0x0000, k.affected ? 0x0003 : 0x0002), nullptr);
    if (k.extraTag) { EXPECT_EQ(US(*got, k.extraTag), k.extraValue); }
    ++id;
  }
}

TEST(NCmdSet, CreateRequestBytesAreLaidOutFieldByField) {
  dicomtest::InstallPlatform();
  NCreateRQCmd cmd;
  // The two bytes of message ID 0x0102 differ, so swapped byte order would show: it is sent as 02
  // 01. The group length is 12 + 10 + 10 + 10 + 12 = 54, with both three-character UIDs counted at
  // their padded length of 4.
  ASSERT_EQ(DcmCmd::BuildNCreateRQ(cmd, 0x0102, "1.2", 1, "1.3"), DCM_NORMAL);
  std::vector<uint8_t> bytes = dicomtest::Encode(cmd, EXS_LittleEndianImplicit, EET_UndefinedLength);
  // Implicit VR little endian: tag group, tag element, 32-bit length, value;
  // UIDs padded with NUL to even length.
  const std::vector<uint8_t> want = {
      0, 0, 0, 0, 4, 0, 0, 0, 54, 0, 0, 0,              // (0000,0000) UL 54
      0, 0, 0x02, 0, 4, 0, 0, 0, '1', '.', '2', 0,      // (0000,0002) "1.2"
      0, 0, 0, 1, 2, 0, 0, 0, 0x40, 0x01,               // (0000,0100) 0x0140
      0, 0, 0x10, 1, 2, 0, 0, 0, 0x02, 0x01,            // (0000,0110) 0x0102
      0, 0, 0, 8, 2, 0, 0, 0, 0x01, 0x00,               // (0000,0800) 1
      0, 0, 0, 0x10, 4, 0, 0, 0, '1', '.', '3', 0,      // (0000,1000) "1.3"
  };
  EXPECT_EQ(bytes, want);
}

TEST(NCmdSet, GetRequestTakesTheAttributeListReplacingAnOlderOne) {
  dicomtest::InstallPlatform();
  auto list = [](std::vector<uint16_t> words) {
    DcmElement* e = nullptr;
    EXPECT_EQ(DcmItem::NewDicomElement(DcmTag(0x0000, 0x1005, EVR_AT), e), DCM_NORMAL);
    std::vector<uint8_t> raw;
    for (uint16_t w : words) {
      // Split by hand, low byte first, so the bytes do not depend on the host: 0x2110 becomes 10
      // 21.
      raw.push_back(static_cast<uint8_t>(w));
      raw.push_back(static_cast<uint8_t>(w >> 8));
    }
    e->PutValue(raw.data(), static_cast<uint32_t>(raw.size()));
    return e;
  };
  NGetRQCmd cmd;
  ASSERT_EQ(cmd.Insert(list({0x0008, 0x0070}), true), DCM_NORMAL);  // left over; the build replaces it
  ASSERT_EQ(DcmCmd::BuildNGetRQ(cmd, 1, "1.2.840.10008.5.1.1.16", "1.2.840.10008.5.1.1.17", list({0x2110, 0x0020})),
            DCM_NORMAL);
  // The six elements of a plain N-GET request plus one attribute list; had the older list been
  // kept beside the new one, there would be eight.
  EXPECT_EQ(cmd.Card(), 7u);
  std::unique_ptr<DcmDataset> got = RoundTrip(cmd);
  DcmElement* e = got->FindElement(0x0000, 0x1005);
  ASSERT_NE(e, nullptr);
  // One attribute tag takes two 16-bit words, 4 bytes. The fatal check also keeps the comparison
  // below from reading past a shorter value.
  ASSERT_EQ(e->GetLengthField(), 4u);
  const uint8_t want[] = {0x10, 0x21, 0x20, 0x00};
  EXPECT_EQ(0, std::memcmp(e->GetValue(), want, 4));
  // The list travels in the command itself, so the request still announces no data set.
  EXPECT_EQ(US(*got, 0x0800), DIMSE_DATASET_ABSENT);
}

}  // namespace
