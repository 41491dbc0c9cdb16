#include <gtest/gtest.h>

#include "../DicomTestSupport.h"
#include "../UltrasoundSample.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"

using namespace dicomtest;

namespace {

// Reads four bytes, lowest first: 1A 01 00 00 gives 0x011A, or 282. Going through uint8_t keeps a
// byte of 0x80 or more from sign-extending over the others, and the top byte is widened to
// uint32_t because shifting it as an int could reach the sign bit. The caller must make sure that
// at + 3 lies inside the string.
uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

}  // namespace

// The root is a member, so it exists before SetUp() runs and a new one serves each test. The tool
// probe is repeated per test too, and haveDcmtk stands for the whole toolkit on the strength of
// dcmdump alone.
class DcmPart10Test : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPlatform();
    haveDcmtk = ToolAvailable("dcmdump");
  }
  std::string Host(const std::string& p) { return root.Host(p); }
  TempRoot root;
  bool haveDcmtk = false;
};

// Only data set elements are put here; the meta values checked further down have to be derived
// from them and from the requested syntax during the write.
TEST_F(DcmPart10Test, WrittenFileHasPreambleMarkerAndMetaGroup) {
  DcmFile file;
  DcmDataset* ds = file.GetDataset();
  ds->PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.7");
  ds->PutString(0x0008, 0x0018, "1.2.3.99");
  ds->PutString(0x0010, 0x0010, "X");
  ASSERT_EQ(WriteFile(file, "D:\\a.dcm", EXS_LittleEndianExplicit), DCM_NORMAL);
  std::string bytes = root.ReadFile("D:\\a.dcm");
  EXPECT_EQ(bytes.substr(0, 128), std::string(128, '\0'));
  EXPECT_EQ(bytes.substr(128, 4), "DICM");
  // The explicit length of 6 matters, since the literal contains zero bytes and would otherwise
  // end after its first character.
  EXPECT_EQ(bytes.substr(132, 6), std::string("\x02\x00\x00\x00UL", 6));
  // The group length element starts at 132: four bytes of tag, two of VR and two of length put its
  // value at 140. The value ends at 144, and the group length counts from there.
  uint32_t groupLength = Le32(bytes, 140);
  // The data set starts right behind the group: (0008,0016).
  EXPECT_EQ(bytes.substr(144 + groupLength, 4), std::string("\x08\x00\x16\x00", 4));

  std::unique_ptr<DcmFile> back(ReadFile("D:\\a.dcm"));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->HasValidMetaInfo());
  std::string v;
  back->GetMetaInfo()->FindString(0x0002, 0x0002, v);
  EXPECT_EQ(v, "1.2.840.10008.5.1.4.1.1.7");
  back->GetMetaInfo()->FindString(0x0002, 0x0003, v);
  EXPECT_EQ(v, "1.2.3.99");
  back->GetMetaInfo()->FindString(0x0002, 0x0010, v);
  EXPECT_EQ(v, "1.2.840.10008.1.2.1");
  back->GetMetaInfo()->FindString(0x0002, 0x0013, v);
  EXPECT_EQ(v, "VARNE_V1.0");
  // A UID has at most 64 characters, which with the terminator makes 65.
  char impl[65];
  back->GetMetaInfo()->FindString(0x0002, 0x0012, v);
  EXPECT_EQ(v, DcmUID::GetImplementationClassUID(impl));
  // The meta group stays out of the data set.
  EXPECT_EQ(back->GetDataset()->FindElement(0x0002, 0x0010), nullptr);
  EXPECT_EQ(back->GetDataset()->GetSourceXfer(), EXS_LittleEndianExplicit);
}

// Reads a file, loads its pixels and writes the same object in two other syntaxes. The meta group
// read from the first file names explicit little endian, so each write has to replace that UID
// rather than carry it over.
TEST_F(DcmPart10Test, RewrittenInAnotherSyntaxTheMetaFollows) {
  std::unique_ptr<DcmDataset> image(MakeUltrasoundImage(16, 16, 2));
  DcmFile file;
  file.SetDataset(image.release(), true);
  ASSERT_EQ(WriteFile(file, "D:\\in.dcm", EXS_LittleEndianExplicit), DCM_NORMAL);
  DcmFileBuffer* rawStream = nullptr;
  // Passing a stream pointer hands the open file to the caller, who needs it for the deferred
  // pixel value and then has to delete it.
  std::unique_ptr<DcmFile> back(ReadFile("D:\\in.dcm", &rawStream));
  std::unique_ptr<DcmFileBuffer> stream(rawStream);
  ASSERT_NE(back, nullptr);
  // The cast gives null both for an absent element and for one of another class, so one assertion
  // covers the two.
  DcmPixelData* pd = dynamic_cast<DcmPixelData*>(back->GetDataset()->FindElement(0x7FE0, 0x0010));
  ASSERT_NE(pd, nullptr);
  EXPECT_FALSE(pd->HasNativeValue());
  ASSERT_EQ(pd->LoadPixelData(*stream, EXS_LittleEndianExplicit, 0), DCM_NORMAL);
  // The stream goes only after the value is in memory. Closing it here also shows that the writes
  // below do not go back to the source file.
  stream.reset();
  for (int32_t xfer : {EXS_BigEndianExplicit, EXS_LittleEndianImplicit}) {
    ASSERT_EQ(WriteFile(*back, "D:\\out.dcm", xfer), DCM_NORMAL);
    std::unique_ptr<DcmFile> again(ReadFile("D:\\out.dcm"));
    ASSERT_NE(again, nullptr);
    std::string uid;
    again->GetMetaInfo()->FindString(0x0002, 0x0010, uid);
    EXPECT_EQ(uid, DcmTransferSyntax(xfer).GetUID());
    EXPECT_EQ(again->GetDataset()->GetSourceXfer(), xfer);
    if (haveDcmtk) {
      std::string dump;
      EXPECT_EQ(RunTool({"dcmdump", Host("D:\\out.dcm")}, &dump), 0) << dump;
      EXPECT_FALSE(HasWarnings(dump)) << dump;
      EXPECT_NE(dump.find(xfer == EXS_BigEndianExplicit ? "BigEndianExplicit" : "LittleEndianImplicit"),
                std::string::npos);
    }
  }
}

// Two refusals with different codes: a stream with no marker counts as corrupted data, a meta
// group that does not begin with its length as an invalid value.
TEST_F(DcmPart10Test, FilesWithoutPreambleOrGroupLengthAreRefused) {
  DcmDataset ds;
  ds.PutString(0x0008, 0x0016, "1.2");
  // The long name takes the data past the 132 bytes of preamble and marker, so the refusal cannot
  // come merely from a file that is too short.
  ds.PutString(0x0010, 0x0010, std::string(200, 'A').c_str());
  std::vector<uint8_t> raw = Encode(ds, EXS_LittleEndianExplicit, 0);
  root.WriteFile("D:\\raw.dcm", std::string(raw.begin(), raw.end()));
  DcmFileBuffer in("D:\\raw.dcm", true);
  ASSERT_TRUE(in.Open());
  DcmFile f;
  f.TransferInit();
  EXPECT_EQ(f.Read(in), DCM_ERR_CORRUPTED_DATA);

  // Preamble and marker, then (0002,0001) where (0002,0000) belongs.
  std::string bad(128, '\0');
  bad += "DICM";
  // A well-formed element of 14 bytes: tag 4, VR 2, reserved 2, length 4 and value 2. Only its
  // place at the head of the group is wrong.
  bad += std::string("\x02\x00\x01\x00OB\x00\x00\x02\x00\x00\x00\x00\x01", 14);
  root.WriteFile("D:\\bad.dcm", bad);
  DcmFileBuffer in2("D:\\bad.dcm", true);
  ASSERT_TRUE(in2.Open());
  DcmFile f2;
  f2.TransferInit();
  EXPECT_EQ(f2.Read(in2), DCM_ERR_INVALID_VALUE);
}

// Covers three syntaxes times two length encodings, six files in all. The nested sequence is there
// because the choice between explicit and undefined length shows in sequences and items.
TEST_F(DcmPart10Test, DcmtkAcceptsOurFilesInTheNativeSyntaxes) {
  if (!haveDcmtk) GTEST_SKIP() << "DCMTK tools not installed (scripts/install-deps.sh)";
  for (int32_t xfer : {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit}) {
    DcmFile file;
    file.SetDataset(MakeUltrasoundImage(32, 24, 3), true);
    DcmSequenceOfItems* sq = new DcmSequenceOfItems(DcmTag(0x0008, 0x1140), 0);
    DcmItem* item = new DcmItem();
    item->PutString(0x0008, 0x1150, "1.2.840.10008.5.1.4.1.1.6.1");
    item->PutString(0x0008, 0x1155, "1.2.3.4");
    sq->Append(item);
    file.GetDataset()->Insert(sq);
    for (int32_t enc : {EET_ExplicitLength, EET_UndefinedLength}) {
      ASSERT_EQ(WriteFile(file, "D:\\us.dcm", xfer, enc), DCM_NORMAL);
      std::string dump;
      // With -dc dcmdump does not correct data while reading, so the dump shows the values as they
      // were written.
      ASSERT_EQ(RunTool({"dcmdump", "-dc", Host("D:\\us.dcm")}, &dump), 0) << dump;
      EXPECT_FALSE(HasWarnings(dump)) << dump;
      EXPECT_NE(dump.find("[DOE^JANE]"), std::string::npos);
      // The frame increment pointer has a tag as its value; the dump shows whether both halves of
      // that tag kept their order in every syntax.
      EXPECT_NE(dump.find("(0028,0009) AT (0018,1063)"), std::string::npos) << dump;
      std::string ftest;
      EXPECT_EQ(RunTool({"dcmftest", Host("D:\\us.dcm")}, &ftest), 0) << ftest;
      EXPECT_NE(ftest.find("yes:"), std::string::npos) << ftest;
    }
  }
}

TEST_F(DcmPart10Test, UltrasoundImagesPassTheObjectVerifier) {
  if (!ToolAvailable("dciodvfy")) GTEST_SKIP() << "dicom3tools not installed (scripts/install-deps.sh)";
  for (uint32_t frames : {1u, 4u}) {
    DcmFile file;
    file.SetDataset(MakeUltrasoundImage(64, 48, frames), true);
    ASSERT_EQ(WriteFile(file, "D:\\vfy.dcm", EXS_LittleEndianExplicit), DCM_NORMAL);
    std::string out;
    // The exit status is left aside and the verdict taken from the printed text.
    RunTool({"dciodvfy", Host("D:\\vfy.dcm")}, &out);
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    // The verifier prints the object type it chose. Neither name contains the other, so a single
    // frame taken for a multi-frame object, or the reverse, fails here.
    EXPECT_NE(out.find(frames == 1 ? "USImage" : "USMultiFrameImage"), std::string::npos) << out;
  }
}

TEST_F(DcmPart10Test, FilesMadeByDcmtkReadBackWithTheSameValues) {
  if (!haveDcmtk) GTEST_SKIP() << "DCMTK tools not installed (scripts/install-deps.sh)";
  // The text holds no transfer syntax; the option given to dump2dcm decides it. The name carries
  // the single byte FC, which must come back unchanged and not as a UTF-8 pair.
  const std::string dump =
      "(0002,0001) OB 00\\01\n"
      "(0002,0002) UI =UltrasoundImageStorage\n"
      "(0002,0003) UI [1.2.3.4.5.6.7]\n"
      "(0008,0016) UI =UltrasoundImageStorage\n"
      "(0008,0018) UI [1.2.3.4.5.6.7]\n"
      "(0008,0060) CS [US]\n"
      "(0010,0010) PN [M\xfcller^Hans]\n"
      "(0018,5010) LO [L12-5]\n"
      "(0018,6011) SQ (Sequence with undefined length)\n"
      "  (fffe,e000) na (Item with undefined length)\n"
      "    (0018,6012) US 1\n"
      "    (0018,602c) FD 0.0125\n"
      "    (0018,6020) SL -12\n"
      "  (fffe,e00d) na (ItemDelimitationItem)\n"
      "(fffe,e0dd) na (SequenceDelimitationItem)\n"
      "(0028,0010) US 2\n"
      "(0028,0011) US 2\n"
      "(0028,0030) DS [0.1\\0.2]\n"
      "(7fe0,0010) OB 01\\02\\03\\04\n";
  root.WriteFile("D:\\in.txt", dump);
  struct Variant {
    const char* option;
    int32_t xfer;
  } variants[] = {{"+te", EXS_LittleEndianExplicit}, {"+tb", EXS_BigEndianExplicit}, {"+ti", EXS_LittleEndianImplicit}};
  // In the implicit variant the file carries no VRs, so the reader must find them by tag. The
  // casts to the double and signed long classes below check that choice as well as the values.
  for (const Variant& v : variants) {
    std::string out;
    ASSERT_EQ(RunTool({"dump2dcm", v.option, Host("D:\\in.txt"), Host("D:\\from.dcm")}, &out), 0) << out;
    DcmFileBuffer* rawStream = nullptr;
    std::unique_ptr<DcmFile> file(ReadFile("D:\\from.dcm", &rawStream));
    std::unique_ptr<DcmFileBuffer> stream(rawStream);
    ASSERT_NE(file, nullptr) << v.option;
    DcmDataset* ds = file->GetDataset();
    EXPECT_EQ(ds->GetSourceXfer(), v.xfer);
    std::string text;
    ds->FindString(0x0010, 0x0010, text);
    EXPECT_EQ(text, "M\xfcller^Hans");
    ds->FindString(0x0018, 0x5010, text);
    // Five characters are stored as six, because DICOM values have even length; the padding must
    // not show up in the text.
    EXPECT_EQ(text, "L12-5");
    uint16_t rows = 0;
    ASSERT_TRUE(ds->FindUint16(0x0028, 0x0010, rows));
    EXPECT_EQ(rows, 2);
    DcmSequenceOfItems* sq = dynamic_cast<DcmSequenceOfItems*>(ds->FindElement(0x0018, 0x6011));
    ASSERT_NE(sq, nullptr);
    ASSERT_EQ(sq->Card(), 1u);
    DcmFloatingPointDouble* fd = dynamic_cast<DcmFloatingPointDouble*>(sq->GetItem(0)->FindElement(0x0018, 0x602C));
    ASSERT_NE(fd, nullptr);
    double d = 0;
    fd->GetFloat64(d);
    EXPECT_DOUBLE_EQ(d, 0.0125);
    DcmSignedLong* sl = dynamic_cast<DcmSignedLong*>(sq->GetItem(0)->FindElement(0x0018, 0x6020));
    ASSERT_NE(sl, nullptr);
    int32_t s = 0;
    sl->GetSint32(s);
    EXPECT_EQ(s, -12);
    DcmPixelData* pd = dynamic_cast<DcmPixelData*>(ds->FindElement(0x7FE0, 0x0010));
    ASSERT_NE(pd, nullptr);
    // Needs the stream still open and the syntax the file was written in, hence v.xfer and not a
    // fixed one.
    ASSERT_EQ(pd->LoadPixelData(*stream, v.xfer, 0), DCM_NORMAL);
    uint8_t* px = nullptr;
    pd->GetUint8Array(px);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  }
}

TEST_F(DcmPart10Test, ImagesConvertedByDcmtkReadBack) {
  if (!ToolAvailable("img2dcm")) GTEST_SKIP() << "DCMTK tools not installed (scripts/install-deps.sh)";
  // A 4 x 2 24-bit BMP, rows bottom-up, each padded to 4 bytes.
  std::string bmp = "BM";
  auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i)); };
  auto le16 = [&](uint16_t v) { bmp += static_cast<char>(v); bmp += static_cast<char>(v >> 8); };
  // The headers take 14 + 40 = 54 bytes, which is also the offset of the pixels. A row is 4 x 3 =
  // 12 bytes, already a multiple of 4, so two rows make 24 with no padding.
  le32(54 + 24); le32(0); le32(54); le32(40); le32(4); le32(2); le16(1); le16(24); le32(0); le32(24);
  le32(2835); le32(2835); le32(0); le32(0);
  // Byte i holds i * 10, at most 230, so a value in the result tells which byte it came from.
  for (int i = 0; i < 24; ++i) bmp += static_cast<char>(i * 10);
  root.WriteFile("D:\\pic.bmp", bmp);
  std::string out;
  ASSERT_EQ(RunTool({"img2dcm", "-i", "BMP", Host("D:\\pic.bmp"), Host("D:\\pic.dcm")}, &out), 0) << out;
  DcmFileBuffer* rawStream = nullptr;
  std::unique_ptr<DcmFile> file(ReadFile("D:\\pic.dcm", &rawStream));
  std::unique_ptr<DcmFileBuffer> stream(rawStream);
  ASSERT_NE(file, nullptr);
  uint16_t rows = 0, columns = 0;
  EXPECT_TRUE(file->GetDataset()->FindUint16(0x0028, 0x0010, rows));
  EXPECT_TRUE(file->GetDataset()->FindUint16(0x0028, 0x0011, columns));
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 4);
  std::string photometric;
  file->GetDataset()->FindString(0x0028, 0x0004, photometric);
  EXPECT_EQ(photometric, "RGB");
  DcmPixelData* pd = dynamic_cast<DcmPixelData*>(file->GetDataset()->FindElement(0x7FE0, 0x0010));
  ASSERT_NE(pd, nullptr);
  ASSERT_EQ(pd->LoadPixelData(*stream, file->GetDataset()->GetSourceXfer(), 0), DCM_NORMAL);
  EXPECT_EQ(pd->GetLengthField(), 24u);
  // The top row of the picture is the BMP's second row, BGR turned to RGB.
  // Whether OB or OW, the bytes as stored.
  const uint8_t* px = pd->GetValue(EBO_LittleEndian);
  ASSERT_NE(px, nullptr);
  // The second BMP row starts at byte 12 with blue 120, green 130 and red 140. As RGB the first
  // pixel is therefore 140, 130, 120.
  EXPECT_EQ(px[0], 12 * 10 + 2 * 10);
  EXPECT_EQ(px[2], 12 * 10);
}
