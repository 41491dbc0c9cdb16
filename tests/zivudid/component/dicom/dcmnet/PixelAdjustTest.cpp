// Crop and colour conversion of sent images: the frame adjustment the image
// provider applies, and the image pixel module the storage SCU announces for
// it, checked in what DCMTK's storescp received (dcmdump, dcm2pnm).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"

namespace {
using nettest::FillRemote;
using nettest::FreePort;
using nettest::Peer;

using Bytes = std::vector<uint8_t>;

// Fills the crop rectangle as column offset, row offset, width, height, whereas the DcmFrameLayout
// initializers here give rows before columns, so the two are easy to swap. As the cases below
// show, conversion 0 keeps the colours, 1 asks for RGB and 2 for grey.
TmpFileShareParam Param(int32_t conversion, bool crop = false, uint16_t x = 0, uint16_t y = 0, uint16_t columns = 0,
                        uint16_t rows = 0) {
  TmpFileShareParam p;
  p.colortype = conversion;
  p.resize.resize = crop ? 1 : 0;
  p.resize.x = x;
  p.resize.y = y;
  p.resize.width = columns;
  p.resize.height = rows;
  return p;
}

// ------------------------------------------------------ frame adjustment

struct FrameCase {
  const char* name;
  DcmFrameLayout layout;
  Bytes source;
  TmpFileShareParam param;
  // Arrangement asked for a three-sample result: 0 for interleaved pixels, 1 for one plane after
  // another.
  uint16_t outPlanar;
  bool ok;
  // Compared only when ok is true, so the refused cases leave it empty.
  Bytes expected;
};

// Runs AdjustFrame over a table without any network, so a wrong byte here points at the adjustment
// itself and not at the transfer tested further down.
TEST(FrameAdjust, CropsAndConvertsExactly) {
  // 4x3 grey ramp, value = 10 * row + column.
  const Bytes grey = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
  // 2x2 RGB: red, green / blue, white, interleaved and as planes.
  const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  // The same four pixels as rgb, sorted by plane: reds 255 0 0 255, greens 0 255 0 255, blues 0 0
  // 255 255. Either array can therefore serve as source or as expected result of the other.
  const Bytes rgbPlanes = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  // 3x2 16-bit little-endian words 0x0100 + index.
  Bytes words;
  // Low byte first, so word 4 is the pair 4, 1. The 2x2 crop at column 1 must yield words 1, 2, 4,
  // 5; an offset counted in bytes instead of samples would split the pairs.
  for (int i = 0; i < 6; ++i) words.insert(words.end(), {uint8_t(i), 0x01});
  // Grey is 0.299 R + 0.587 G + 0.114 B cut to a whole number: 200, 100, 50 gives 59.8 + 58.7 +
  // 5.7 = 124.2, hence 124. Pure green at 149.685 is what tells cutting from rounding. A crop may
  // reach the last column (3 + 1 = 4) but not pass it (2 + 3 = 5 is refused), and MONOCHROME1
  // becomes RGB as 255 - value, so 200 turns into 55.
  const FrameCase cases[] = {
      {"crop grey", {3, 4, 1, 8, 0, "MONOCHROME2"}, grey, Param(0, true, 1, 1, 2, 2), 0, true, {11, 12, 21, 22}},
      {"crop to one pixel at the corner", {3, 4, 1, 8, 0, "MONOCHROME2"}, grey, Param(0, true, 3, 2, 1, 1), 0, true,
       {23}},
      {"crop 16-bit", {2, 3, 1, 16, 0, "MONOCHROME2"}, words, Param(0, true, 1, 0, 2, 2), 0, true,
       {1, 1, 2, 1, 4, 1, 5, 1}},
      {"RGB to grey (BT.601 luminance)", {2, 2, 3, 8, 0, "RGB"}, rgb, Param(2), 0, true, {76, 149, 29, 255}},
      {"RGB planes to grey", {2, 2, 3, 8, 1, "RGB"}, rgbPlanes, Param(2), 0, true, {76, 149, 29, 255}},
      {"grey of a colour is truncated", {1, 1, 3, 8, 0, "RGB"}, {200, 100, 50}, Param(2), 0, true, {124}},
      {"YBR_FULL to grey keeps Y", {1, 2, 3, 8, 0, "YBR_FULL"}, {90, 1, 2, 200, 3, 4}, Param(2), 0, true, {90, 200}},
      {"crop RGB planes stays planar", {2, 2, 3, 8, 1, "RGB"}, rgbPlanes, Param(0, true, 1, 0, 1, 2), 1, true,
       {0, 255, 255, 255, 0, 255}},
      {"RGB planes laid out interleaved", {2, 2, 3, 8, 1, "RGB"}, rgbPlanes, Param(0), 0, true, rgb},
      {"interleaved RGB laid out as planes", {2, 2, 3, 8, 0, "RGB"}, rgb, Param(0), 1, true, rgbPlanes},
      {"grey to RGB interleaved", {1, 2, 1, 8, 0, "MONOCHROME2"}, {7, 9}, Param(1), 0, true, {7, 7, 7, 9, 9, 9}},
      {"grey to RGB planes", {1, 2, 1, 8, 0, "MONOCHROME2"}, {7, 9}, Param(1), 1, true, {7, 9, 7, 9, 7, 9}},
      {"MONOCHROME1 to RGB inverts", {1, 2, 1, 8, 0, "MONOCHROME1"}, {0, 200}, Param(1), 0, true,
       {255, 255, 255, 55, 55, 55}},
      {"crop then convert", {3, 4, 1, 8, 0, "MONOCHROME2"}, grey, Param(1, true, 2, 2, 2, 1), 0, true,
       {22, 22, 22, 23, 23, 23}},
      {"RGB kept when asked for RGB", {1, 1, 3, 8, 0, "RGB"}, {1, 2, 3}, Param(1), 0, true, {1, 2, 3}},
      {"crop beyond the right edge", {3, 4, 1, 8, 0, "MONOCHROME2"}, grey, Param(0, true, 2, 0, 3, 1), 0, false, {}},
      {"crop beyond the bottom", {3, 4, 1, 8, 0, "MONOCHROME2"}, grey, Param(0, true, 0, 1, 1, 3), 0, false, {}},
      {"empty crop", {3, 4, 1, 8, 0, "MONOCHROME2"}, grey, Param(0, true, 0, 0, 0, 1), 0, false, {}},
      {"short frame", {3, 4, 1, 8, 0, "MONOCHROME2"}, {1, 2, 3}, Param(0), 0, false, {}},
      {"16-bit conversion", {2, 3, 1, 16, 0, "MONOCHROME2"}, words, Param(1), 0, false, {}},
      {"palette conversion", {1, 1, 1, 8, 0, "PALETTE COLOR"}, {1}, Param(1), 0, false, {}},
      {"unknown conversion", {1, 1, 1, 8, 0, "MONOCHROME2"}, {1}, Param(3), 0, false, {}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a stray byte: the expected bytes match only if AdjustFrame replaces what the
    // vector held rather than appending to it.
    Bytes out = {0xEE};
    EXPECT_EQ(DcmToolkit::AdjustFrame(c.source.data(), static_cast<uint32_t>(c.source.size()), c.layout, c.param,
                                      c.outPlanar, out),
              c.ok);
    // After a refusal the content of out is left unchecked, so callers have no promise about it
    // from this test.
    if (c.ok) { EXPECT_EQ(out, c.expected); }
  }
}

// ------------------------------------------------- sent through storescp

// One ultrasound image with a known frame; GetImageFrame adjusts it as a job's
// provider does.
class SourceImage : public DcmShareData {
 public:
  SourceImage(const DcmFrameLayout& layout, Bytes frame, bool withRegions)
      : m_layout(layout), m_frame(std::move(frame)), m_regions(withRegions) {}
  int32_t GetImageNum() override { return 1; }
  // Describes the image as it is before any adjustment, from m_layout alone. The SCU has to
  // correct rows, columns, samples and photometric interpretation itself, and that is what the
  // tests compare with the received file. The object is new on each call, with a fresh instance
  // UID, and no pointer to it is kept here.
  DcmDataset* GetImageDataset(int32_t) override {
    auto* ds = new DcmDataset();
    ds->PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.6.1");
    // A DICOM UID has at most 64 characters; the last byte is for the terminator.
    char uid[65];
    ds->PutString(0x0008, 0x0018, DcmUID::GenerateUID(uid));
    ds->PutString(0x0008, 0x0060, "US");
    ds->PutString(0x0010, 0x0010, "Rex^Dog");
    ds->PutUint16(0x0028, 0x0002, m_layout.samples);
    ds->PutString(0x0028, 0x0004, m_layout.photometric);
    // Planar Configuration has a meaning only with more than one sample per pixel, so a grey image
    // goes without it.
    if (m_layout.samples == 3) ds->PutUint16(0x0028, 0x0006, m_layout.planar);
    ds->PutUint16(0x0028, 0x0010, m_layout.rows);
    ds->PutUint16(0x0028, 0x0011, m_layout.columns);
    ds->PutUint16(0x0028, 0x0100, m_layout.bitsAllocated);
    ds->PutUint16(0x0028, 0x0101, m_layout.bitsAllocated);
    // With all allocated bits stored, the high bit is the top one: 7 for 8 bits, 15 for 16.
    ds->PutUint16(0x0028, 0x0102, static_cast<uint16_t>(m_layout.bitsAllocated - 1));
    ds->PutUint16(0x0028, 0x0103, 0);
    if (m_regions) {
      auto* sq = new DcmSequenceOfItems(DcmTag(0x0018, 0x6011), 0);
      // Two regions; the second starts left of and above any crop used here.
      const uint32_t boxes[2][4] = {{2, 3, 5, 4}, {0, 0, 5, 1}};
      // Each box is min x, min y, max x, max y, in the order of the four region location elements
      // written below.
      for (const auto& b : boxes) {
        auto* item = new DcmItem();
        item->PutUint32(0x0018, 0x6018, b[0]);
        item->PutUint32(0x0018, 0x601A, b[1]);
        item->PutUint32(0x0018, 0x601C, b[2]);
        item->PutUint32(0x0018, 0x601E, b[3]);
        sq->Append(item);
      }
      ds->Insert(sq, true);
    }
    // The pixel element goes in without pixels; these come later through GetImageFrame.
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0), true);
    return ds;
  }
  // Replaces the caller's buffer with the adjusted frame. The adjustment comes first, so a refusal
  // returns with the old buffer and length untouched.
  bool GetImageFrame(int32_t, int32_t, uint8_t*& frame, uint32_t& length, const TmpFileShareParam& param) override {
    // A colour source keeps its arrangement. A grey one gets 0, so its RGB form comes out
    // interleaved, which the Planar Configuration check in GreyImageArrivesAsRGB relies on.
    uint16_t outPlanar = m_layout.samples == 3 ? m_layout.planar : 0;
    Bytes out;
    if (!DcmToolkit::AdjustFrame(m_frame.data(), static_cast<uint32_t>(m_frame.size()), m_layout, param, outPlanar,
                                 out))
      return false;
    IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
    // A buffer left from an earlier call is given back through the same kind of handle that
    // allocates the new one, or repeated calls would leak.
    if (frame) mem->Free(frame);
    frame = static_cast<uint8_t*>(mem->Alloc(static_cast<uint32_t>(out.size())));
    DcmPALFactory()->ReleaseMemoryHandle(mem);
    std::copy(out.begin(), out.end(), frame);
    length = static_cast<uint32_t>(out.size());
    return true;
  }

 private:
  DcmFrameLayout m_layout;
  Bytes m_frame;
  bool m_regions;
};

// Sends through a real DcmStorageSCU to a storescp process started per call, then lets DCMTK read
// the stored file, so the library's own reader cannot hide an error of its writer.
class PixelAdjustPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("storescp") || !dicomtest::ToolAvailable("dcm2pnm"))
      GTEST_SKIP() << "DCMTK tools are not installed";
  }
  // Sends the image with param and answers the received file ("" on failure).
  std::string Send(SourceImage& image, const TmpFileShareParam& param, const DcmStatus& expected = DCM_NORMAL) {
    // A folder of its own per call means that any file found below came from this transfer.
    std::string dir = m_root.Path() + "/in" + std::to_string(m_count++);
    mkdir(dir.c_str(), 0755);
    uint16_t port = FreePort();
    Peer peer({"storescp", "-aet", "ARCHIVE", "-od", dir, std::to_string(port)}, port);
    EXPECT_TRUE(peer.Ready());
    DcmStorageSCU scu;
    DcmConfigParam cfg;
    FillRemote(cfg, "ARCHIVE", port);
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&cfg);
    EXPECT_EQ(scu.InitAssocParam(&cfg), DCM_NORMAL);
    scu.AddPresentationContexts("1.2.840.10008.5.1.4.1.1.6.1");
    EXPECT_EQ(scu.Associate(), DCM_NORMAL);
    scu.SetPixelParams(param);
    const DcmStatus& s = scu.ProcessStorage(image, "1.2.840.10008.1.2.1");
    EXPECT_EQ(s, expected) << s.GetFullCode();
    // An association is released in order only after success; after a refused image it is aborted,
    // which also frees the peer to stop.
    if (s.IsGood()) { EXPECT_EQ(scu.Release(), DCM_NORMAL); }
    else scu.Abort();
    // The peer has to end before the folder is listed, so that the received file is complete.
    EXPECT_TRUE(peer.Stop());
    std::string found;
    // An empty result means nothing was stored; were there several files, the last one listed
    // would win.
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') found = dir + "/" + e->d_name;
      closedir(d);
    }
    return found;
  }
  static std::string Dump(const std::string& file) {
    std::string out;
    // +L makes dcmdump print long values in full instead of shortening them.
    EXPECT_EQ(dicomtest::RunTool({"dcmdump", "+L", file}, &out), 0) << out;
    return out;
  }
  // Every value dcmdump shows for an element, in order.
  static std::vector<std::string> Values(const std::string& dump, const std::string& tag) {
    std::vector<std::string> out;
    // Captures the text between the VR and the padding before '#', without the brackets dcmdump
    // puts round strings: "US 3   #" gives 3 and "CS [RGB]   #" gives RGB. The tag goes in as
    // written, so hex letters must be lower case like dcmdump's. Elements nested in sequence items
    // match too, which is how both regions are found.
    std::regex line("\\(" + tag + "\\) [A-Z]{2} \\[?([^\\]#]*?)\\]? +#");
    for (std::sregex_iterator it(dump.begin(), dump.end(), line), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
  }
  // The pixels DCMTK renders from the file, as raw PGM/PPM bytes.
  Bytes Rendered(const std::string& file, const char* header) {
    std::string pnm = m_root.Path() + "/out.pnm";
    std::string out;
    EXPECT_EQ(dicomtest::RunTool({"dcm2pnm", "--write-raw-pnm", file, pnm}, &out), 0) << out;
    std::ifstream in(pnm, std::ios::binary);
    Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string head(header);
    EXPECT_GE(all.size(), head.size());
    // Without this, a file shorter than the header would make the iterators below run past its
    // end.
    if (all.size() < head.size()) return {};
    EXPECT_EQ(std::string(all.begin(), all.begin() + head.size()), head);
    return Bytes(all.begin() + head.size(), all.end());
  }
  TempRoot m_root;
  int m_count = 0;
};

// Takes crop, grey conversion and region shift through the whole send path at once. The crop
// starts at column 1, row 2 and spans 4 columns and 3 rows, the bottom rows of the image.
TEST_F(PixelAdjustPeerTest, CroppedColourImageArrivesAsGrey) {
  // 6x5 RGB: column c, row r has grey value 40 * r + c, except one red, one
  // green and one blue pixel inside the crop.
  DcmFrameLayout layout{5, 6, 3, 8, 0, "RGB"};
  Bytes frame;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) {
      // The largest value is 40 * 4 + 5 = 165, so nothing wraps, and equal R, G and B keep their
      // value as grey.
      uint8_t v = static_cast<uint8_t>(40 * r + c);
      frame.insert(frame.end(), {v, v, v});
    }
  auto set = [&](int r, int c, Bytes px) { std::copy(px.begin(), px.end(), frame.begin() + (r * 6 + c) * 3); };
  set(2, 1, {255, 0, 0});
  set(3, 2, {0, 255, 0});
  set(4, 4, {0, 0, 255});
  SourceImage image(layout, frame, true);
  std::string file = Send(image, Param(2, true, 1, 2, 4, 3));
  ASSERT_FALSE(file.empty());
  std::string dump = Dump(file);
  EXPECT_EQ(Values(dump, "0028,0010"), std::vector<std::string>{"3"});
  EXPECT_EQ(Values(dump, "0028,0011"), std::vector<std::string>{"4"});
  EXPECT_EQ(Values(dump, "0028,0002"), std::vector<std::string>{"1"});
  EXPECT_EQ(Values(dump, "0028,0004"), std::vector<std::string>{"MONOCHROME2"});
  EXPECT_TRUE(Values(dump, "0028,0006").empty()) << dump;
  // 4 columns * 3 rows * 1 sample make the 12 bytes of the element.
  EXPECT_TRUE(std::regex_search(dump, std::regex("\\(7fe0,0010\\) OB [^#]*# +12,"))) << dump;
  // Both regions moved with the crop; the one above and left of it stops at 0.
  EXPECT_EQ(Values(dump, "0018,6018"), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(Values(dump, "0018,601a"), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(Values(dump, "0018,601c"), (std::vector<std::string>{"4", "4"}));
  EXPECT_EQ(Values(dump, "0018,601e"), (std::vector<std::string>{"2", "0"}));
  // Luminance truncated: pure green gives 149.
  const Bytes expected = {76, 82, 83, 84, 121, 149, 123, 124, 161, 162, 163, 29};
  // The P5 header names width before height, so swapped rows and columns would fail here already.
  EXPECT_EQ(Rendered(file, "P5\n4 3\n255\n"), expected);
}

TEST_F(PixelAdjustPeerTest, GreyImageArrivesAsRGB) {
  DcmFrameLayout layout{2, 3, 1, 8, 0, "MONOCHROME2"};
  SourceImage image(layout, {10, 20, 30, 40, 50, 60}, false);
  std::string file = Send(image, Param(1));
  ASSERT_FALSE(file.empty());
  std::string dump = Dump(file);
  EXPECT_EQ(Values(dump, "0028,0002"), std::vector<std::string>{"3"});
  EXPECT_EQ(Values(dump, "0028,0004"), std::vector<std::string>{"RGB"});
  EXPECT_EQ(Values(dump, "0028,0006"), std::vector<std::string>{"0"});
  const Bytes expected = {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40, 50, 50, 50, 60, 60, 60};
  EXPECT_EQ(Rendered(file, "P6\n3 2\n255\n"), expected);
}

// The first crop needs columns 2 to 3 of an image that ends at column 2; the second request names
// conversion 5. Both must fail as illegal parameters before the peer stores a file.
TEST_F(PixelAdjustPeerTest, CropOutsideTheImageSendsNothing) {
  DcmFrameLayout layout{2, 3, 1, 8, 0, "MONOCHROME2"};
  SourceImage image(layout, {10, 20, 30, 40, 50, 60}, false);
  EXPECT_TRUE(Send(image, Param(0, true, 2, 0, 2, 2), DCM_ERR_ILLEGAL_PARAMETER).empty());
  EXPECT_TRUE(Send(image, Param(5), DCM_ERR_ILLEGAL_PARAMETER).empty());
}

}  // namespace
