// The framework's own data model: unique tags, searches down nest paths,
// deep copies of every kind, and pixel values streamed into their file and
// decoded from it frame by frame.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmDataPathCreator.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmData.h"

using namespace DcmFrmDataStruct;
using dicomtest::RecordAssertion;
using dicomtest::RecordedAssertions;

namespace {

using FrmDataTest = dicomtest::AssertionRecordingTest;

bool Exists(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0;
}

// A refused duplicate leaves the first value in place. AddString() reports it with false and an
// assertion, AddComplex() with a null pointer.
TEST_F(FrmDataTest, TagsAreUniqueAndNestedValuesAreFoundOnlyDownTheirPath) {
  ItemImplHaveData top;
  EXPECT_TRUE(top.AddString(0x00100010, "REX^DOG"));
  EXPECT_FALSE(top.AddString(0x00100010, "OTHER"));
  EXPECT_EQ(top.GetDataset()->GetDataList().size(), 1u);
  EXPECT_EQ(RecordedAssertions(), std::vector<std::string>{"b_result"});
  EXPECT_EQ(top.AddComplex(0x00100010), nullptr);

  ComplexData* sq = top.AddComplex(0x00081110);
  ASSERT_NE(sq, nullptr);
  sq->AddItem()->AddUShort(0x00280010, 480);
  // The same tag may appear again here because uniqueness holds within one item, not across the
  // items of a sequence.
  sq->AddItem()->AddUShort(0x00280010, 600);
  EXPECT_EQ(top.FindData(0x00280010, nullptr), nullptr);
  // A step is a sequence tag and an item index counted from zero, so index 1 leads to the second
  // item and its 600 rows.
  NestPath path = {{0x00081110, 1}};
  auto* rows = dynamic_cast<UShortData*>(top.FindData(0x00280010, &path));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetFirst(), 600);
  // The search uses up the path as it descends. A caller who wants to search again has to build a
  // new one.
  EXPECT_TRUE(path.empty());
  // With two items the last index is 1; index 2 gives null.
  NestPath past = {{0x00081110, 2}};
  EXPECT_EQ(top.FindData(0x00280010, &past), nullptr);
  // A sequence without a path answers for itself.
  EXPECT_EQ(top.FindData(0x00081110, nullptr), sq);
}

// The list holds one value of each kind and the loop clones it through the common base, so a new
// kind belongs in this list too.
TEST_F(FrmDataTest, EveryKindCopiesIntoAnIndependentEqualValue) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  std::vector<std::unique_ptr<Data>> values;
  values.emplace_back(new CharPtrDataImpl(0x00100010, "REX"));
  values.emplace_back(new ULongDataImpl(0x00186020, std::vector<uint32_t>{1, 70000}));
  values.emplace_back(new UShortDataImpl(0x00280010, uint16_t{480}));
  values.emplace_back(new DoubleDataImpl(0x0018602C, 0.25));
  values.emplace_back(new TypeDataImpl(0x00209165, 0x00100010u));
  values.emplace_back(new VoidDataImpl(0x00100030));
  auto* sq = new ComplexDataImpl(0x00081110);
  sq->AddItem()->AddString(0x00081150, "1.2.3");
  values.emplace_back(sq);
  auto* pixel = new PixelDataImpl();
  pixel->SetTag(kPixelDataTag);
  pixel->SetData(bytes, 4, PixelDataImpl::kCopy);
  values.emplace_back(pixel);
  values.emplace_back(new FloatDataImpl(0x00186030, 1.5f));
  values.emplace_back(new SLongDataImpl(0x00186022, -5));
  values.emplace_back(new SShortDataImpl(0x00186024, int16_t{-7}));
  values.emplace_back(new RawDataImpl(0x00091010, bytes, 4));
  for (const auto& v : values) {
    SCOPED_TRACE(v->GetType());
    std::unique_ptr<Data> copy(CloneData(v.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), v->GetType());
    EXPECT_EQ(copy->GetTag(), v->GetTag());
    EXPECT_EQ(copy->GetSize(), v->GetSize());
    if (v->GetType() == kComplex) {
      // The path starts with the sequence's own tag, as the search is asked of the sequence itself
      // and not of the item holding it.
      NestPath p = {{0x00081110, 0}};
      auto* uid = dynamic_cast<CharPtrData*>(copy->FindByTag(0x00081150, &p));
      ASSERT_NE(uid, nullptr);
      EXPECT_STREQ(uid->GetText(), "1.2.3");
      // Different item addresses show that the copy went down into the sequence and did not share
      // its items.
      EXPECT_NE(static_cast<const ComplexData*>(copy.get())->GetItems()[0],
                static_cast<const ComplexData*>(v.get())->GetItems()[0]);
    } else if (v->GetType() != kVoid && v->GetType() < kFloat && v->GetType() != kULong &&
               v->GetType() != kUShort && v->GetType() != kDouble && v->GetType() != kTypeTag) {
      // Texts, pixel and raw bytes: own copies of the same bytes.
      ASSERT_NE(copy->GetValue(), v->GetValue());
      EXPECT_EQ(std::memcmp(copy->GetValue(), v->GetValue(), v->GetSize()), 0);
    }
  }
  auto* numbers = static_cast<ULongDataImpl*>(values[1].get());
  uint32_t out = 9;
  // Two values have indexes 0 and 1. Index 2 fails and leaves the output as it was, which the 9
  // makes visible.
  EXPECT_FALSE(numbers->GetAt(out, 2));
  EXPECT_EQ(out, 9u);
  // A number without values reads as 0, so GetFirst() alone does not tell an empty value from a
  // stored zero.
  EXPECT_EQ(ULongDataImpl(0x00186020).GetFirst(), 0u);
  CharPtrDataImpl none(0x00100010, nullptr);
  EXPECT_EQ(none.GetSize(), 0u);
  EXPECT_EQ(none.GetValue(), nullptr);
}

// Runs once with the value keeping its file and once with the path taken from it; the existence
// checks at the end expect opposite results.
TEST_F(FrmDataTest, PixelChunksGoToTheFileAndTheFileGoesWithTheValue) {
  TempRoot root;
  DcmFrameworkManager* framework = DcmFrameworkManager::GetInstance();
  framework->SetProcessMode(0);
  framework->Init();
  ASSERT_TRUE(framework->IsInitialized());
  ItemImplHaveData item;
  EXPECT_EQ(item.AddPixelData(0x00080016, nullptr, 0), nullptr);
  const std::vector<uint8_t> bytes(60, 7);
  std::string kept;
  for (bool take : {false, true}) {
    SCOPED_TRACE(take);
    DcmDataPathCreator creator;
    const char* made = creator.CreatePath({DcmID::New(), DcmID::New()});
    ASSERT_NE(made, nullptr);
    const std::string path = made;
    {
      // The value lives in a block of its own so that its destructor has run before the file is
      // looked for.
      PixelDataImpl pixel;
      pixel.SetFilePath(path.c_str());
      // With a file path set, chunks are appended: 10 + 20 + 30 bytes give 60 in the file, while
      // nothing is held in memory and GetValue() is null.
      EXPECT_TRUE(pixel.SetData(bytes.data(), 10, PixelDataImpl::kCopy));
      EXPECT_TRUE(pixel.SetData(bytes.data(), 20, PixelDataImpl::kCopy));
      EXPECT_TRUE(pixel.SetData(bytes.data(), 30, PixelDataImpl::kCopy));
      EXPECT_EQ(pixel.GetSize(), 60u);
      EXPECT_EQ(pixel.GetValue(), nullptr);
      EXPECT_EQ(pixel.GetStorageKind(), PixelDataImpl::kInFile);
      EXPECT_EQ(root.ReadFile(path).size(), 60u);
      // Taking the path passes on the duty to delete. The value then leaves the file alone, and
      // DeletePath() below does the work.
      if (take) kept = pixel.TakeFilePath();
    }
    EXPECT_EQ(Exists(root.Host(path)), take);
    // Cutting at the last backslash leaves the directory made for this file. It goes and stays
    // together with the file, but the temporary path above it remains in both cases.
    EXPECT_EQ(Exists(root.Host(path.substr(0, path.rfind('\\')))), take);
  }
  EXPECT_TRUE(Exists(root.Host(framework->GetTempPath())));
  DcmDataPathCreator::DeletePath(kept.c_str());
  framework->Uninit();
}

// Builds a big-endian file with the protocol classes, then reads its frames through the
// framework's pixel value, which knows only a path, an offset and a description of the image.
TEST_F(FrmDataTest, BigEndianWordFramesAreSwappedEveryTimeTheyAreRead) {
  TempRoot root;
  // Two 3 x 2 frames of 16-bit grey, written big-endian.
  const uint16_t values[12] = {1, 2, 0x0102, 0x0304, 4095, 0, 9, 8, 7, 6, 5, 0x0A0B};
  DcmFile file;
  DcmDataset* ds = new DcmDataset();
  ds->PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.7");
  ds->PutString(0x0008, 0x0018, "1.2.3.4");
  ds->PutUint16(0x0028, 0x0010, 2);
  ds->PutUint16(0x0028, 0x0011, 3);
  ds->PutUint16(0x0028, 0x0100, 16);
  ds->PutUint16(0x0028, 0x0101, 12);
  ds->PutUint16(0x0028, 0x0102, 11);
  ds->PutUint16(0x0028, 0x0002, 1);
  ds->PutString(0x0028, 0x0004, "MONOCHROME2");
  ds->PutString(0x0028, 0x0008, "2");
  auto* pd = new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OW), 0);
  pd->PutUint16Array(values, 12);
  ds->Insert(pd, true);
  file.SetDataset(ds, true);
  ASSERT_EQ(dicomtest::WriteFile(file, "D:\\be.dcm", EXS_BigEndianExplicit), DCM_NORMAL);
  const std::string host = root.Host("D:\\be.dcm");
  // The pixel data is the last element, so its 12 x 2 = 24 bytes end the file and start at the
  // size less 24. An element written after it would break this.
  const uint32_t offset = static_cast<uint32_t>(root.ReadFile("D:\\be.dcm").size() - sizeof(values));

  DatasetImpl description;
  // The item fills the description it refers to, and that is what SetImageInfo() is given below.
  // The attributes must agree with those put into the file.
  ItemImplReferenceData item(&description);
  item.AddUShort(0x00280010, 2);
  item.AddUShort(0x00280011, 3);
  item.AddUShort(0x00280100, 16);
  item.AddUShort(0x00280101, 12);
  item.AddUShort(0x00280102, 11);
  item.AddUShort(0x00280002, 1);
  item.AddString(0x00280004, "MONOCHROME2");
  item.AddString(0x00280008, "2");
  auto owner = std::make_unique<PixelDataImpl>(kPixelDataTag, offset, "OW");
  PixelDataImpl& pixel = *owner;
  pixel.SetFilePath("D:\\be.dcm");
  // The UID is that of explicit VR big endian; it tells the value that its 16-bit words need
  // swapping on a little-endian machine.
  ASSERT_TRUE(pixel.SetImageInfo(&description, "1.2.840.10008.1.2.2"));
  uint16_t frame[6] = {};
  uint32_t count = 99;
  // Frame 0 is read again after frame 1. Were the swap applied to bytes already swapped, the first
  // pixel would come back as 256 instead of 1.
  for (uint32_t index : {0u, 1u, 0u}) {
    SCOPED_TRACE(index);
    // A frame takes 3 x 2 x 2 = 12 bytes, so frame 1 starts 12 bytes after the offset.
    ASSERT_TRUE(pixel.GetFrame(index, reinterpret_cast<uint8_t*>(frame), sizeof(frame), count));
    EXPECT_EQ(count, 12u);
    EXPECT_EQ(std::vector<uint16_t>(frame, frame + 6), std::vector<uint16_t>(values + 6 * index, values + 6 * index + 6));
  }
  // Past the last frame the call fails and sets the count to 0 instead of leaving the 12 of the
  // previous read.
  EXPECT_FALSE(pixel.GetFrame(2, reinterpret_cast<uint8_t*>(frame), sizeof(frame), count));
  EXPECT_EQ(count, 0u);
  // The 12-bit grey scaled to 8 bits over the whole stored range.
  uint8_t grey[12] = {};
  ASSERT_TRUE(pixel.GetFrame8(0, grey, sizeof(grey), count));
  EXPECT_EQ(count, 6u);
  // Pixel 4 holds 4095, the largest 12-bit value, and becomes 255; pixel 5 holds 0 and stays 0.
  EXPECT_EQ(grey[4], 255);
  EXPECT_EQ(grey[5], 0);
  // The monochrome form keeps the depth: 16-bit grey over the whole stored
  // range of 12 bits, so with no window both frames come out as stored.
  uint16_t mono[6] = {};
  for (uint32_t index : {0u, 1u}) {
    ASSERT_TRUE(pixel.GetFrameMono(index, reinterpret_cast<uint8_t*>(mono), sizeof(mono), count));
    EXPECT_EQ(count, 12u);
    EXPECT_EQ(std::vector<uint16_t>(mono, mono + 6), std::vector<uint16_t>(values + 6 * index, values + 6 * index + 6));
  }
  // The file stays: the value was made on a file it does not own.
  owner.reset();
  EXPECT_TRUE(Exists(host));
}

}  // namespace
