// Conversion between the framework's own data sets and DICOM data sets,
// checked in both directions and against what DCMTK reads from the file.
#include <gtest/gtest.h>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataTransfer.h"

using namespace DcmFrmDataStruct;
using dicomtest::RecordAssertion;
using dicomtest::RecordedAssertions;

namespace {

// Gives each test below a fresh converter and, through its base, the assertion record that
// RecordedAssertions() returns.
class AppDataTransferTest : public dicomtest::AssertionRecordingTest {
 protected:
  DcmAppDataTransfer t;
};

TEST_F(AppDataTransferTest, OurDataSetBecomesTheFileDcmtkReads) {
  ItemImplHaveData item;
  item.AddString(0x00080016, "1.2.840.10008.5.1.4.1.1.7");
  item.AddString(0x00080018, "1.2.3.4.5");
  item.AddString(0x00100010, "REX^DOG");
  item.AddUShort(0x00280010, 480);
  item.AddTags(0x00209165, {0x00080016, 0x00100010});  // AT
  item.AddString(0x00280011, "640");                  // text under a US tag: left out
  const uint8_t six[6] = {1, 0, 2, 0, 3, 0};
  // Six bytes, already even, so the size checked after the way back needs no padding.
  item.AddData(new RawDataImpl(0x00282000, six, 6));  // OB
  // Two items: the first holds a plain UID, the second another sequence, so the way back must keep
  // both item order and nesting.
  ComplexData* sq = item.AddComplex(0x00081115);
  sq->AddItem()->AddString(0x0020000E, "1.2.3.9");
  ComplexData* nested = sq->AddItem()->AddComplex(0x0008114A);
  nested->AddItem()->AddString(0x00081155, "1.2.3.10");

  std::unique_ptr<DcmDataset> ds(t.ToDcmDataset(item.GetDataset()));
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->FindElement(0x0028, 0x0011), nullptr);
  // The whole list is compared, so one assertion more or fewer, or one with another text, fails
  // the test.
  EXPECT_EQ(RecordedAssertions(), (std::vector<std::string>{"false", "false"}));

  // Back again: the same structure, the AT values as tags.
  std::unique_ptr<DatasetImpl> back(t.FromDcmDataset(ds.get()));
  auto* at = dynamic_cast<TypeData*>(back->FindData(0x00209165, nullptr));
  ASSERT_NE(at, nullptr);
  ASSERT_EQ(at->GetCount(), 2u);
  uint32_t v = 0;
  EXPECT_TRUE(at->GetAt(v, 1));
  EXPECT_EQ(v, 0x00100010u);
  // Each step pairs a sequence tag with an item index counted from 0: the second item of
  // (0008,1115), then the first of (0008,114A), where (0008,1155) is looked up.
  NestPath path = {{0x00081115, 1}, {0x0008114A, 0}};
  auto* deep = dynamic_cast<CharPtrData*>(back->FindData(0x00081155, &path));
  ASSERT_NE(deep, nullptr);
  EXPECT_STREQ(deep->GetText(), "1.2.3.10");
  auto* raw = dynamic_cast<RawData*>(back->FindData(0x00282000, nullptr));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->GetSize(), 6u);

  // The skip stands after the in-memory checks, so those run even on a machine without DCMTK.
  if (!dicomtest::ToolAvailable("dcmdump")) GTEST_SKIP() << "DCMTK tools are not installed";
  TempRoot root;
  DcmFile file;
  // The unique_ptr lets go here, so ds is null from now on and file is the one that holds the data
  // set.
  file.SetDataset(ds.release(), true);
  ASSERT_EQ(dicomtest::WriteFile(file, "D:\\ours.dcm", EXS_LittleEndianExplicit), DCM_NORMAL);
  std::string dump;
  ASSERT_EQ(dicomtest::RunTool({"dcmdump", "-q", root.Host("D:\\ours.dcm")}, &dump), 0) << dump;
  // dcmdump prints tags in lower-case hex, hence 000e for 0x000E, and separates the two AT values
  // with one backslash.
  for (const char* line : {"(0010,0010) PN [REX^DOG]", "(0028,0010) US 480", "(0020,9165) AT (0008,0016)\\(0010,0010)",
                           "(0008,1155) UI [1.2.3.10]", "(0020,000e) UI [1.2.3.9]"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

TEST_F(AppDataTransferTest, ElementsBecomeValuesOfTheirKind) {
  DcmDataset ds;
  // Nine characters go in and eight are expected back: the trailing space is padding, not part of
  // the name.
  ds.PutString(0x0010, 0x0010, "DOE^JANE ");
  auto* us = new DcmUnsignedShort(DcmTag(0x0028, 0x0010), 0);
  // An element without values is not the same as a missing one: FindData must still return it,
  // with a count of 0.
  us->PutUint16Array(nullptr, 0);
  ds.Insert(us, true);
  auto* ow = new DcmOtherByteOtherWord(DcmTag(0x0028, 0x1201, EVR_OW), 0);
  const uint16_t words[3] = {1, 2, 0xFFFF};
  ow->PutUint16Array(words, 3);
  ds.Insert(ow, true);
  auto* fd = new DcmFloatingPointDouble(DcmTag(0x0018, 0x602C), 0);
  fd->PutFloat64(0.25);
  fd->PutFloat64(0.5, 1);
  ds.Insert(fd, true);
  std::unique_ptr<DatasetImpl> ours(t.FromDcmDataset(&ds));
  auto* name = dynamic_cast<CharPtrData*>(ours->FindData(0x00100010, nullptr));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetText(), "DOE^JANE");
  auto* rows = dynamic_cast<UShortData*>(ours->FindData(0x00280010, nullptr));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetCount(), 0u);
  auto* lut = dynamic_cast<RawData*>(ours->FindData(0x00281201, nullptr));
  ASSERT_NE(lut, nullptr);
  // The size counts bytes, not words: 3 words of 2 bytes are 6.
  EXPECT_EQ(lut->GetSize(), 6u);
  auto* doubles = dynamic_cast<DoubleData*>(ours->FindData(0x0018602C, nullptr));
  ASSERT_NE(doubles, nullptr);
  double second = 0;
  // Index 1 is the second value; a conversion that kept just the first would fail here.
  EXPECT_TRUE(doubles->GetAt(second, 1));
  EXPECT_EQ(second, 0.5);

  // And out again: an empty US stays empty, OW keeps its three words.
  std::unique_ptr<DcmElement> e(t.ToDcmElement(rows));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetLengthField(), 0u);
  std::unique_ptr<DcmElement> w(t.ToDcmElement(lut));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetVRCode(), EVR_OW);
  EXPECT_EQ(w->GetLengthField(), 6u);
  // Three OB bytes give an even element.
  const uint8_t three[3] = {9, 8, 7};
  RawDataImpl ob(0x00282000, three, 3);
  std::unique_ptr<DcmElement> b(t.ToDcmElement(&ob));
  ASSERT_NE(b, nullptr);
  // The 3 bytes are padded to 4. The length is that of the value alone, as an explicit OB header
  // would add 12.
  EXPECT_EQ(b->GetLength(EXS_LittleEndianExplicit, EET_ExplicitLength), 4u);
}

}  // namespace
