// Picture files: exact BMP layout, each format against PIL in both
// directions, hostile headers, full disks and the image factory registry.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "support/AllocationWatch.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HWinFile.h"
#include "support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

const std::string kPeer = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/framework/commontool/photo_peer.py";

// Gives the same bytes on each run. The i / 13 term stops the pattern from repeating every 256
// bytes: byte 0 is 0, but byte 256 is (1792 + 19) & 0xFF = 19, so shifted or swapped rows show up
// in a comparison.
std::vector<uint8_t> Pattern(int w, int h, int bytesPerPixel) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * bytesPerPixel);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 7 + i / 13) & 0xFF);
  return px;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Turns blue-green-red triples into red-green-blue and back, so applying it twice restores the
// input. The DIBs hold blue first, while PIL reads and writes red first.
std::vector<uint8_t> SwapRB(std::vector<uint8_t> px) {
  for (size_t i = 0; i + 2 < px.size(); i += 3) std::swap(px[i], px[i + 2]);
  return px;
}

// The defaults describe a failed read: zero sizes, an empty mode and no pixels, which no expected
// picture matches.
struct PeerRead {
  int width = 0, height = 0, frames = 0;
  std::string mode, palette;
  int transparency = -1;
  std::vector<uint8_t> raw;
};

// The script prints the picture's properties on standard output and puts the pixels in a side file
// next to the picture. If it fails, the defaults come back and the caller's checks on size, mode
// or pixels fail.
PeerRead PilRead(const std::string& hostPath) {
  PeerRead r;
  std::string raw = hostPath + ".raw";
  ProgramResult p = RunProgram({"/usr/bin/python3", kPeer, "read", hostPath, raw});
  if (p.status != 0) return r;
  std::istringstream in(p.out);
  in >> r.width >> r.height >> r.mode >> r.frames;
  // Palette and transparency are read only for mode P; for other modes transparency stays -1.
  if (r.mode == "P") in >> r.palette >> r.transparency;
  std::ifstream f(raw, std::ios::binary);
  r.raw.assign(std::istreambuf_iterator<char>(f), {});
  return r;
}

// Hands the pixels to the script through a side file named after the picture with ".in" added. A
// negative transparency leaves the last argument out. The result is true only if the script exits
// with status 0.
bool PilWrite(const std::string& hostPath, const std::string& mode, int w, int h, const std::vector<uint8_t>& px,
              int transparency = -1) {
  std::string raw = hostPath + ".in";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the script opens the file.
  std::ofstream(raw, std::ios::binary) << Bytes(px);
  std::vector<std::string> args = {"/usr/bin/python3", kPeer, "write", hostPath, mode, std::to_string(w),
                                   std::to_string(h), raw};
  if (transparency >= 0) args.push_back(std::to_string(transparency));
  return RunProgram(args).status == 0;
}

// Each char goes through uint8_t first, since a signed char of 0xFF would otherwise extend its
// sign over the higher bytes. The top byte is widened to uint32_t so that the shift by 24 cannot
// reach the sign bit of an int.
uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

// A drive whose free space and write budget the test sets.
struct LimitedDrive {
  // Create takes no arguments, so the limits are static for each Medium to find them. They
  // therefore hold for all media at once, and a test can change them while the drive is
  // registered.
  static inline uint32_t freeKiB = 0;
  static inline int64_t writeBudget = -1;  // bytes; -1 without limit
  class Medium : public HWinFile {
   public:
    // Reports the configured figure for any path, so the free space of the host disk has no
    // influence.
    bool GetAvailableSpace(const char*, uint32_t& kib) override {
      kib = freeKiB;
      return true;
    }
    // Writes as much as the budget allows, then reports a full medium. With 200 bytes left and a
    // count of 1024, 200 bytes reach the file, 200 is returned and the next non-empty write
    // returns 0. A count equal to the budget still succeeds in full.
    int32_t Write(const void* buffer, int32_t count) override {
      if (writeBudget >= 0) {
        if (writeBudget < count) {
          int32_t n = static_cast<int32_t>(writeBudget);
          if (n > 0) HWinFile::Write(buffer, n);
          writeBudget = 0;
          m_error = FILE_ERR_NO_SPACE;
          return n;
        }
        writeBudget -= count;
      }
      return HWinFile::Write(buffer, count);
    }
  };
  static HMediumFile* Create() { return new Medium; }
  // Sets the limits, then ties drive F: to the creator through the common number 20. Other drives
  // keep their usual medium, so pictures on D: are not limited.
  LimitedDrive(uint32_t kib, int64_t budget) {
    freeKiB = kib;
    writeBudget = budget;
    HDrvSymbol::Instance().RegisterCreator(Create, 20);
    HDrvSymbol::Instance().SetFsType('F', 20);
  }
  // Drops the registration at the end of the scope, so a later test finds F: on its host default
  // again.
  ~LimitedDrive() { HDrvSymbol::Instance().ResetToHostDefaults(); }
};

// A drive tree with the folders the tests write into.
struct PictureRoot : TempRoot {
  // create_directories also makes the parents, so the root of D: exists along with its pics
  // folder.
  PictureRoot() {
    for (const char* f : {"D:\\pics", "F:\\"}) fs::create_directories(Host(f));
  }
};

// Keeps the totals announced and the steps made, so that a test can compare the two after a save
// or load.
class CountingNotify : public HPhotoFileNotify {
 public:
  void Begin(int32_t total) override { begins.push_back(total); }
  void Step(int32_t v) override { steps.push_back(v); }
  void End() override { ++ends; }
  std::vector<int32_t> begins, steps;
  int ends = 0;
};

}  // namespace

// Extensions match in any mix of case. The four-letter .JPEG is known but .tiff is not, and a path
// without a known extension, an empty path or a null path gives a null pointer.
TEST(PhotoFile, ExtensionChoosesTheClass) {
  struct Case {
    const char* path;
    const char* kind;  // typeid fragment, or none
  };
  const Case cases[] = {{"D:\\a.bmp", "HBmpFile"}, {"D:\\a.JPEG", "HJpgFile"}, {"D:\\a.jpg", "HJpgFile"},
                        {"D:\\a.Tif", "HTiffFile"}, {"D:\\a.tiff", nullptr},  {"D:\\a.png", "HPngFile"},
                        {"D:\\a.GIF", "HGifFile"},  {"D:\\noext", nullptr},   {"", nullptr}};
  for (const Case& c : cases) {
    std::unique_ptr<HPhotoFile> f(CreatePhotoFileByExtension(c.path));
    if (!c.kind) {
      EXPECT_EQ(f, nullptr) << c.path;
    } else {
      ASSERT_NE(f, nullptr) << c.path;
      // typeid gives the dynamic class only for an object, not for a pointer to it. The text of
      // name() depends on the compiler and may be mangled, so the test searches for the class name
      // inside it.
      const HPhotoFile& object = *f;
      EXPECT_NE(std::string(typeid(object).name()).find(c.kind), std::string::npos) << c.path;
    }
  }
  EXPECT_EQ(CreatePhotoFileByExtension(nullptr), nullptr);
}

TEST(PhotoFile, BmpHeaderIsExactAndPilReadsIt) {
  PictureRoot root;
  std::vector<uint8_t> px = Pattern(100, 100, 3);
  HBmpFile bmp;
  ASSERT_TRUE(bmp.SetPixels(100, 100, 24, px.data()));
  ASSERT_TRUE(bmp.Save("D:\\pics\\a.bmp")) << bmp.GetErrorCode();
  std::string file = root.ReadFile("D:\\pics\\a.bmp");
  // 54 bytes of headers, 256 palette entries of 4 bytes and 100 * 100 * 3 pixel bytes: 54 + 1024 +
  // 30000 = 31078. A row takes 300 bytes, a multiple of 4, so no padding is added.
  ASSERT_EQ(file.size(), 31078u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  const std::pair<size_t, uint32_t> fields[] = {{2, 31078}, {6, 0},  {10, 1078}, {14, 40},    {18, 100},   {22, 100},
                                                {30, 0},    {34, 30000}, {38, 11813}, {42, 11813}, {46, 0}, {50, 0}};
  for (auto [at, v] : fields) EXPECT_EQ(Le32(file, at), v) << at;
  // Planes and bit count are 16-bit fields side by side, so a 32-bit read at 26 would mix them;
  // their low bytes are checked instead.
  EXPECT_EQ(file[26], 1);
  EXPECT_EQ(file[28], 24);
  // Even a 24-bit file carries a full grey palette, which is why its pixels start at 1078. Entry i
  // repeats i in blue, green and red with a zero fourth byte, so entry 255 reads as 0x00FFFFFF.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Le32(file, 54 + 4 * i), static_cast<uint32_t>(i * 0x010101)) << i;

  PeerRead r = PilRead(root.Host("D:\\pics\\a.bmp"));
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.mode, "RGB");
  EXPECT_EQ(r.raw, SwapRB(px));  // PIL gives RGB rows from the top

  HBmpFile back;
  ASSERT_TRUE(back.Load("D:\\pics\\a.bmp"));
  HDIB dib;
  back.GetDib(dib);
  // After a save and a load the DIB holds the very bytes given to SetPixels, in the same row and
  // colour order.
  EXPECT_EQ(std::vector<uint8_t>(dib.GetBits(), dib.GetBits() + 30000), px);
}

// --- files whose headers claim more than they hold ---

void PutBe32(std::string& out, uint32_t v) {
  // PNG stores its numbers with the highest byte first, unlike the other formats built here.
  for (int i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
}

// The length counts the data alone, while the checksum covers the type and the data. Both are
// correct here, so a reader cannot refuse the file for a broken chunk and has to judge the claimed
// size.
std::string PngChunk(const char* type, const std::string& data) {
  std::string c;
  PutBe32(c, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  c += body;
  PutBe32(c, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return c;
}

// A PNG whose header says width x height RGBA with one small deflated block.
std::string ClaimingPng(uint32_t width, uint32_t height) {
  std::string ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  // Eight bits per sample and colour type 6, which is RGBA. The length is passed explicitly
  // because the zero bytes would otherwise end the string early.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  std::string raw(4096, '\0');
  // compressBound gives the largest size the output can need; compress then stores the real size
  // in n, and the string is cut to it. The 4096 bytes inside do not fill even one row of 8000
  // pixels, which takes 1 + 8000 * 4 = 32001 bytes.
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  z.resize(n);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", z) + PngChunk("IEND", "");
}

// A little-endian one-strip grey TIFF of the given size and compression with
// sixteen bytes of strip data.
std::string ClaimingTiff(uint32_t width, uint32_t height, uint16_t compression) {
  std::string t("II\x2A\x00", 4);
  auto put16 = [&](uint32_t v) { t += static_cast<char>(v), t += static_cast<char>(v >> 8); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  put32(8);
  // The strip follows the 8-byte header, the 2-byte entry count, ten entries of 12 bytes and the
  // 4-byte link to a next directory: 8 + 2 + 120 + 4 = 134. A new tag changes this sum and the
  // count written by put16(10).
  const uint32_t dataAt = 8 + 2 + 10 * 12 + 4;
  struct Tag {
    uint16_t tag, type;
    uint32_t value;
  } tags[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, compression}, {262, 3, 1},
              {273, 4, dataAt}, {277, 3, 1},     {278, 4, height}, {279, 4, 16},          {284, 3, 1}};
  put16(10);
  for (const Tag& g : tags) {
    // The value is written as 32 bits even for type 3, a 16-bit number. In little-endian order its
    // low half comes first, where a reader expects it, and the upper half is zero.
    put16(g.tag), put16(g.type), put32(1), put32(g.value);
  }
  put32(0);
  return t + std::string(16, '\x55');
}

// A 24-bit BMP header of the given size followed by a hundred bytes.
std::string ClaimingBmp(uint32_t width, uint32_t height) {
  std::string b("BM", 2);
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
  };
  // Six numbers after the two letters make 26 bytes; the 4 and 24 bytes added below bring the
  // header to 54, the pixel offset given here.
  put32(0), put32(0), put32(54), put32(40), put32(width), put32(height);
  b += std::string("\x01\x00\x18\x00", 4);
  b += std::string(24, '\0');
  return b + std::string(100, '\x33');
}

// A GIF with a logical screen of the given size and one 16 x 12 frame.
std::string ClaimingGif(uint32_t width, uint32_t height) {
  std::string g("GIF89a", 6);
  auto put16 = [&](uint32_t v) { g += static_cast<char>(v), g += static_cast<char>(v >> 8); };
  put16(width), put16(height);
  g += std::string("\x80\x00\x00", 3);  // a global table of two colours
  g += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  g += '\x2C';
  // The frame's place and size are independent of the logical screen's, so the canvas can be made
  // huge while the frame stays at 16 x 12.
  put16(0), put16(0), put16(16), put16(12);
  g += '\x00';
  g += std::string("\x02\x02\x4C\x01\x00\x3B", 6);  // clear, one pixel, end; trailer
  return g;
}

// Each input has a plausible header for its format but far too little data or too large a canvas.
// Load must return false, and the largest single allocation shows that it did so before reserving
// memory for the claimed picture.
TEST(PhotoFile, HeadersClaimingMoreThanTheFileHoldsAreRefusedBeforeAnythingIsAllocated) {
  PictureRoot root;
  struct Case {
    const char* path;
    std::string bytes;
  } cases[] = {
      {"D:\\big.bmp", ClaimingBmp(30000, 30000)},
      {"D:\\big.png", ClaimingPng(8000, 8000)},
      {"D:\\big.tif", ClaimingTiff(8000, 8000, 1)},   // no coding: 16 bytes for 64 MB
      {"D:\\lzw.tif", ClaimingTiff(8000, 8000, 5)},   // LZW: 16 bytes cannot hold 64 MB either
      {"D:\\pack.tif", ClaimingTiff(4000, 4000, 32773)},
      {"D:\\big.gif", ClaimingGif(6657, 4108)},       // found by fuzzing: a huge canvas, a small frame
      {"D:\\wide.gif", ClaimingGif(HJpgFile::kMaxWidth + 1, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    root.WriteFile(c.path, c.bytes);
    std::unique_ptr<HPhotoFile> f(CreatePhotoFileByExtension(c.path));
    // Set up after the file and the object exist, right before Load. The 16 MiB limit lies well
    // below the 64000000 bytes that an 8000 x 8000 grey TIFF claims.
    AllocationWatch watch;
    EXPECT_FALSE(f->Load(c.path));
    if (AllocationWatch::Available()) {
      EXPECT_LT(watch.LargestBytes(), size_t{16} << 20);
    }
  }
  // The screen's own size is still a picture.
  root.WriteFile("D:\\screen.gif", ClaimingGif(HJpgFile::kMaxWidth, HJpgFile::kMaxHeight));
  HGifFile screen;
  ASSERT_TRUE(screen.Load("D:\\screen.gif"));
  HDIB d;
  screen.GetDib(d);
  // The DIB takes the size of the logical screen, not that of the 16 x 12 frame. The limits are
  // those of HJpgFile, and a canvas exactly on them is still accepted; the wide.gif case above is
  // one column over.
  EXPECT_EQ(d.GetWidth(), HJpgFile::kMaxWidth);
  EXPECT_EQ(d.GetHeight(), HJpgFile::kMaxHeight);
}

TEST(PhotoFile, BmpRowsOrderWidthRoundingAndHostileHeaders) {
  PictureRoot root;
  // A hand-made 2x2 8-bit file, top-down, and the same bottom-up.
  auto header = [](int32_t width, int32_t height, int bits, uint32_t offset) {
    // Fields not set below stay zero. put stores the low n bytes of a value, lowest first, so a
    // height of -2 is kept as 0xFFFFFFFE.
    std::string h(54, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) h[at + i] = static_cast<char>(v >> (8 * i));
    };
    h[0] = 'B';
    h[1] = 'M';
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<uint32_t>(bits), 2);
    return h;
  };
  // Fills the space between header and pixels with zeros, so the palette is black and offset must
  // be at least 54. The default 1078 leaves 1024 bytes for 256 entries. The case with offset
  // 0x7FFFFFF0 uses header directly, since make would build padding of that size.
  auto make = [&](int32_t width, int32_t height, int bits, const std::string& pixels, uint32_t offset = 1078) {
    return header(width, height, bits, offset) + std::string(offset - 54, '\0') + pixels;
  };
  // Two 8-bit pixels per row, padded to 4 bytes as BMP requires.
  std::string rows("\x01\x02\0\0\x03\x04\0\0", 8);
  root.WriteFile("D:\\td.bmp", make(2, -2, 8, rows));
  root.WriteFile("D:\\bu.bmp", make(2, 2, 8, rows));
  for (auto [path, first] : {std::pair{"D:\\td.bmp", 1}, std::pair{"D:\\bu.bmp", 3}}) {
    HBmpFile f;
    ASSERT_TRUE(f.Load(path)) << path;
    HDIB d;
    f.GetDib(d);
    // The DIB starts with the top row. A negative height means the file does too, giving 1; with a
    // positive height the last stored row is the top one, giving 3.
    EXPECT_EQ(d.GetBits()[0], first) << path;
  }
  // 1-bit, width 10: a row of 4 bytes; the palette's first entry black.
  root.WriteFile("D:\\mono.bmp", make(10, 1, 1, std::string("\xFF\xC0\0\0", 4), 62));
  HBmpFile mono;
  ASSERT_TRUE(mono.Load("D:\\mono.bmp"));
  HDIB md;
  mono.GetDib(md);
  // The 10 pixels take two bytes of the row, and the width comes back as 16, the full number of
  // pixels in them.
  EXPECT_EQ(md.GetWidth(), 16);
  EXPECT_TRUE(mono.FirstPaletteEntryBlack());

  // Damaged headers: refused, nothing read past the file.
  const std::string hostile[] = {
      make(2, 2, 8, rows).substr(0, 60),                 // cut in the header
      make(2, 2, 8, rows.substr(0, 5)),                  // pixel data short
      make(60000, 60000, 24, rows),                      // sizes far beyond the file
      header(2, 2, 8, 0x7FFFFFF0u) + std::string(1046, '\0'),  // offset beyond the file
      make(2, 2, 4, rows),                               // unsupported bit count
      make(0, 2, 8, rows),                               // no width
      "BM",
      "PK\x03\x04 not a bitmap at all, but long enough to hold a header.........",
  };
  // A new object for each input keeps one refusal from influencing the next; the index in the
  // message tells which entry was accepted.
  for (size_t i = 0; i < std::size(hostile); ++i) {
    root.WriteFile("D:\\bad.bmp", hostile[i]);
    HBmpFile f;
    EXPECT_FALSE(f.Load("D:\\bad.bmp")) << i;
  }
  HBmpFile none;
  EXPECT_FALSE(none.Load(nullptr));
  // A null path has a different code in each direction, 1 for Load and 18 for Save, and the later
  // failure replaces the earlier code.
  EXPECT_EQ(none.GetErrorCode(), 1);
  EXPECT_FALSE(none.Save(nullptr));
  EXPECT_EQ(none.GetErrorCode(), 18);
  // A code may have no text: GetErrorText returns null for 18, so a caller has to check before
  // showing it.
  EXPECT_STREQ(none.GetErrorText(), nullptr);
  none.SetErrorCode(4);
  EXPECT_STREQ(none.GetErrorText(), "Operation failed. This format is not supported.");
}

TEST(PhotoFile, BmpProgressCountsChunks) {
  PictureRoot root;
  std::vector<uint8_t> px = Pattern(300, 300, 3);  // 270000 bytes: 4 whole chunks and a rest
  HBmpFile bmp;
  CountingNotify n;
  bmp.SetNotify(&n);
  ASSERT_TRUE(bmp.SetPixels(300, 300, 24, px.data()));
  ASSERT_TRUE(bmp.Save("D:\\p.bmp"));
  ASSERT_TRUE(bmp.Load("D:\\p.bmp"));
  // Save and Load each announce 5, so the rest counts as a chunk of its own. Together they make 10
  // steps and end twice.
  EXPECT_EQ(n.begins, (std::vector<int32_t>{5, 5}));
  EXPECT_EQ(n.steps.size(), 10u);
  EXPECT_EQ(n.ends, 2);
}

TEST(PhotoFile, FullDiskGivesError22AndLeavesNoFile) {
  PictureRoot root;
  std::vector<uint8_t> px = Pattern(200, 100, 3);
  {
    // The budget of -1 leaves writes unlimited, so error 22 can only come from the space check
    // here. The picture needs 60000 pixel bytes plus headers and palette.
    LimitedDrive drive(39, -1);  // less than the 60 KiB + 10 needed
    HBmpFile bmp;
    ASSERT_TRUE(bmp.SetPixels(200, 100, 24, px.data()));
    EXPECT_FALSE(bmp.Save("F:\\a.bmp"));
    EXPECT_EQ(bmp.GetErrorCode(), 22);
    EXPECT_FALSE(fs::exists(root.Host("F:\\a.bmp")));
  }
  {
    // The space check passes but the medium fills up during the write: the
    // old file stays and no partial one is left.
    root.WriteFile("F:\\b.bmp", "old");
    // The drive now reports 1 GiB free, so only the write budget can stop a save.
    LimitedDrive drive(1u << 20, 20000);
    for (const char* path : {"F:\\b.bmp", "F:\\b.jpg"}) {
      std::unique_ptr<HPhotoFile> f(CreatePhotoFileByExtension(path));
      ASSERT_TRUE(f->SetPixels(200, 100, 24, px.data()));
      // Set anew for each path, because a failed write leaves the budget at 0. 200 bytes do not
      // even cover the 1078 bytes before the pixels of a BMP.
      LimitedDrive::writeBudget = 200;
      EXPECT_FALSE(f->Save(path)) << path;
      // Running full in the middle of a write gives the same code as the failed space check, so a
      // caller handles one error for both.
      EXPECT_EQ(f->GetErrorCode(), 22) << path;
    }
    EXPECT_EQ(root.ReadFile("F:\\b.bmp"), "old");
    EXPECT_FALSE(fs::exists(root.Host("F:\\b.jpg")));
    // Listing the whole folder catches a leftover temporary under whatever name it was written.
    for (auto& e : fs::directory_iterator(root.Host("F:\\"))) EXPECT_EQ(e.path().filename(), "b.bmp");
  }
}

// A save over a read-only picture fails with the file layer's read-only
// error; the file keeps its bytes and its mode, and no temporary is left.
TEST(PhotoFile, ReadOnlyPictureFilesAreNotReplaced) {
  PictureRoot root;
  std::vector<uint8_t> px = Pattern(8, 4, 3);
  for (const char* path : {"D:\\p.bmp", "D:\\p.jpg", "D:\\p.png", "D:\\p.tif"}) {
    SCOPED_TRACE(path);
    root.WriteFile(path, "old");
    root.SetMode(path, 0444);
    std::unique_ptr<HPhotoFile> f(CreatePhotoFileByExtension(path));
    ASSERT_TRUE(f->SetPixels(8, 4, 24, px.data()));
    EXPECT_FALSE(f->Save(path));
    EXPECT_EQ(f->GetErrorCode(), FILE_ERR_READ_ONLY);
    EXPECT_EQ(root.ReadFile(path), "old");
    EXPECT_EQ(root.Mode(path), 0444u);
  }
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(root.Host("D:\\"))) names.insert(e.path().filename().string());
  // The pics folder comes from PictureRoot; any further name would be a file left by a failed
  // save.
  EXPECT_EQ(names, (std::set<std::string>{"p.bmp", "p.jpg", "p.png", "p.tif", "pics"}));
}

TEST(PhotoFile, JpegQualitySizeLimitsAndPil) {
  PictureRoot root;
  // The levels do not rise with quality: 0 gives 70, 2 gives 80 and 1 gives 100. The level is
  // shared state that new HJpgFile objects pick up, so it is put back to 0 after the checks.
  SetJpegQualityLevel(0);
  EXPECT_EQ(HJpgFile().GetQuality(), 70);
  SetJpegQualityLevel(2);
  EXPECT_EQ(HJpgFile().GetQuality(), 80);
  SetJpegQualityLevel(1);
  EXPECT_EQ(HJpgFile().GetQuality(), 100);
  SetJpegQualityLevel(0);

  // Smooth picture, so lossy coding stays close.
  const int w = 64, h = 48;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
      // The largest values are 63 * 4 = 252 and 47 * 5 = 235, so nothing wraps around at 256 and
      // no hard edge appears.
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = 128;
    }
  HJpgFile jpg;
  jpg.SetQuality(95);
  ASSERT_TRUE(jpg.SetPixels(w, h, 24, px.data()));
  ASSERT_TRUE(jpg.Save("D:\\a.jpg"));
  PeerRead r = PilRead(root.Host("D:\\a.jpg"));
  ASSERT_EQ(r.raw.size(), px.size());
  std::vector<uint8_t> rgb = SwapRB(px);
  for (size_t i = 0; i < px.size(); ++i) EXPECT_NEAR(r.raw[i], rgb[i], 8) << i;

  ASSERT_TRUE(PilWrite(root.Host("D:\\pil.jpg"), "RGB", w, h, rgb));
  HJpgFile back;
  ASSERT_TRUE(back.Load("D:\\pil.jpg"));
  HDIB d;
  back.GetDib(d);
  ASSERT_EQ(d.GetBitCount(), 24);
  for (size_t i = 0; i < px.size(); ++i) EXPECT_NEAR(d.GetBits()[i], px[i], 12) << i;

  // 16-bit pictures are widened before coding.
  std::vector<uint8_t> p16(static_cast<size_t>(w) * h * 2);
  for (size_t i = 0; i < p16.size(); i += 2) {
    // The low byte comes first, so the pixel is 0x001F, with all five blue bits set.
    p16[i] = 0x1F;  // pure blue in 5-5-5
    p16[i + 1] = 0;
  }
  HJpgFile j16;
  ASSERT_TRUE(j16.SetPixels(w, h, 16, p16.data()));
  ASSERT_TRUE(j16.Save("D:\\b16.jpg"));
  PeerRead r16 = PilRead(root.Host("D:\\b16.jpg"));
  ASSERT_EQ(r16.raw.size(), static_cast<size_t>(w) * h * 3);
  // PIL returns red first, so blue is the third byte of the pixel.
  EXPECT_NEAR(r16.raw[2], 255, 8);
  EXPECT_NEAR(r16.raw[0], 0, 8);

  // The refused picture has fewer pixels than the accepted one, 980000 against 1050624, so the
  // limit applies to the sides and not to the area.
  for (auto [pw, ph, ok] : {std::tuple{1400, 700, false}, {1368, 768, true}}) {
    std::vector<uint8_t> big(static_cast<size_t>(pw) * ph * 3, 90);
    ASSERT_TRUE(PilWrite(root.Host("D:\\big.jpg"), "RGB", pw, ph, big));
    HJpgFile f;
    EXPECT_EQ(f.Load("D:\\big.jpg"), ok) << pw;
  }
  // A file cut off after 300 bytes must make Load fail rather than deliver a partly decoded
  // picture.
  root.WriteFile("D:\\cut.jpg", root.ReadFile("D:\\pil.jpg").substr(0, 300));
  EXPECT_FALSE(HJpgFile().Load("D:\\cut.jpg"));
}

TEST(PhotoFile, TiffAndPngMatchPilBothWays) {
  PictureRoot root;
  // A row of 37 * 3 = 111 bytes is not a multiple of 4, so padding wrongly kept or added at row
  // ends would break the exact comparisons.
  const int w = 37, h = 21;
  std::vector<uint8_t> px = Pattern(w, h, 3);
  for (const char* path : {"D:\\a.tif", "D:\\a.png"}) {
    std::unique_ptr<HPhotoFile> f(CreatePhotoFileByExtension(path));
    ASSERT_TRUE(f->SetPixels(w, h, 24, px.data()));
    ASSERT_TRUE(f->Save(path)) << path;
    PeerRead r = PilRead(root.Host(path));
    EXPECT_EQ(r.mode, "RGB") << path;
    EXPECT_EQ(r.raw, SwapRB(px)) << path;
  }
  // A little-endian directory entry: tag 0x0103, type 3, count 1, value 5. It is the same entry
  // that ClaimingTiff writes for compression 5.
  EXPECT_NE(root.ReadFile("D:\\a.tif").find(std::string("\x03\x01\x03\x00\x01\x00\x00\x00\x05\x00", 10)),
            std::string::npos);  // Compression = LZW

  for (const char* path : {"D:\\p.tif", "D:\\p.png"}) {
    ASSERT_TRUE(PilWrite(root.Host(path), "RGB", w, h, SwapRB(px)));
    std::unique_ptr<HPhotoFile> f(CreatePhotoFileByExtension(path));
    ASSERT_TRUE(f->Load(path)) << path;
    HDIB d;
    f->GetDib(d);
    EXPECT_EQ(std::vector<uint8_t>(d.GetBits(), d.GetBits() + px.size()), px) << path;
  }

  // Grey TIFF keeps one sample; 16-bit TIFF is refused.
  std::vector<uint8_t> grey = Pattern(w, h, 1);
  ASSERT_TRUE(PilWrite(root.Host("D:\\g.tif"), "L", w, h, grey));
  HTiffFile g;
  ASSERT_TRUE(g.Load("D:\\g.tif"));
  HDIB gd;
  g.GetDib(gd);
  EXPECT_EQ(gd.GetBitCount(), 8);
  EXPECT_EQ(std::vector<uint8_t>(gd.GetBits(), gd.GetBits() + grey.size()), grey);
  std::vector<uint8_t> wide = Pattern(w, h, 2);
  ASSERT_TRUE(PilWrite(root.Host("D:\\w.tif"), "I;16", w, h, wide));
  EXPECT_FALSE(HTiffFile().Load("D:\\w.tif"));

  // RGBA PNG: colour to the picture, alpha kept and written back.
  std::vector<uint8_t> rgba = Pattern(w, h, 4);
  ASSERT_TRUE(PilWrite(root.Host("D:\\a4.png"), "RGBA", w, h, rgba));
  HPngFile p4;
  ASSERT_TRUE(p4.Load("D:\\a4.png"));
  EXPECT_EQ(p4.GetChannels(), 4);
  ASSERT_TRUE(p4.Save("D:\\a4out.png"));
  PeerRead r4 = PilRead(root.Host("D:\\a4out.png"));
  EXPECT_EQ(r4.mode, "RGBA");
  // Equal bytes show that both colour and alpha survive loading and saving, although GetDib and
  // GetAlpha hand them out separately.
  EXPECT_EQ(r4.raw, rgba);
  // The same with a background colour named in the file: still four
  // channels, the colours not blended onto the background.
  ASSERT_TRUE(PilWrite(root.Host("D:\\bg.png"), "RGBA+bKGD", w, h, rgba));
  // Makes sure the script really wrote the background chunk; without it the checks below would
  // pass without testing anything new.
  ASSERT_NE(root.ReadFile("D:\\bg.png").find("bKGD"), std::string::npos);
  HPngFile bg;
  ASSERT_TRUE(bg.Load("D:\\bg.png"));
  EXPECT_EQ(bg.GetChannels(), 4);
  std::vector<uint8_t> alpha(static_cast<size_t>(w) * h), colour(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < alpha.size(); ++i) {
    alpha[i] = rgba[4 * i + 3];
    for (int c = 0; c < 3; ++c) colour[3 * i + c] = rgba[4 * i + 2 - c];  // blue, green, red
  }
  EXPECT_EQ(bg.GetAlpha(), alpha);
  HDIB bgd;
  bg.GetDib(bgd);
  EXPECT_EQ(std::vector<uint8_t>(bgd.GetBits(), bgd.GetBits() + colour.size()), colour);

  // Palette PNG expands to RGB.
  std::vector<uint8_t> idx = Pattern(w, h, 1);
  ASSERT_TRUE(PilWrite(root.Host("D:\\pal.png"), "P", w, h, idx));
  HPngFile pp;
  ASSERT_TRUE(pp.Load("D:\\pal.png"));
  HDIB pd;
  pp.GetDib(pd);
  // Follows the palette the script writes, where byte k is k * 37 % 256. The first index of
  // Pattern is 0, so its blue is byte 2, or 74.
  EXPECT_EQ(pd.GetBits()[0], (idx[0] * 3 + 2) * 37 % 256);  // blue of palette entry idx[0]

  for (const char* path : {"D:\\cut.tif", "D:\\cut.png"}) {
    // The character at index 7 is the first letter of the extension, t or p, and picks the
    // matching whole file to cut in half.
    std::string whole = root.ReadFile(path[7] == 't' ? "D:\\p.tif" : "D:\\p.png");
    root.WriteFile(path, whole.substr(0, whole.size() / 2));
    std::unique_ptr<HPhotoFile> f(CreatePhotoFileByExtension(path));
    EXPECT_FALSE(f->Load(path)) << path;
  }
}

TEST(PhotoFile, GifFramesTransparencyAndRewrite) {
  PictureRoot root;
  const int w = 30, h = 17;
  std::vector<uint8_t> idx(static_cast<size_t>(w) * h);
  // Every seventh pixel gets the transparent index 5 and the others run through 0 to 15, so both
  // kinds occur in each row.
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i % 7 == 0 ? 5 : (i * 3) % 16);
  ASSERT_TRUE(PilWrite(root.Host("D:\\a.gif"), "P2", w, h, idx, 5));
  HGifFile gif;
  ASSERT_TRUE(gif.Load("D:\\a.gif"));
  EXPECT_EQ(gif.GetFrameCount(), 2);
  EXPECT_EQ(gif.GetIndices(), idx);
  EXPECT_EQ(gif.GetTransparentIndex(), 5);
  HDIB d;
  gif.GetDib(d);
  ASSERT_EQ(d.GetBitCount(), 24);
  for (size_t i = 0; i < idx.size(); ++i) {
    const uint8_t* p = d.GetBits() + 3 * i;
    if (idx[i] == 5) {
      // Transparent pixels come out black whatever colour the palette has for index 5; the OR is 0
      // only if all three bytes are.
      EXPECT_EQ(p[0] | p[1] | p[2], 0) << i;
    } else {
      // For index 3, red is 9 * 37 % 256 = 77 and blue is 11 * 37 % 256 = 151.
      EXPECT_EQ(p[2], idx[i] * 3 * 37 % 256) << i;      // red
      EXPECT_EQ(p[0], (idx[i] * 3 + 2) * 37 % 256) << i;  // blue
    }
  }
  ASSERT_TRUE(gif.Save("D:\\out.gif"));
  PeerRead r = PilRead(root.Host("D:\\out.gif"));
  EXPECT_EQ(r.mode, "P");
  // Save writes the palette indices themselves, so they come back unchanged and not merely as
  // equal colours.
  EXPECT_EQ(r.raw, idx);
  EXPECT_EQ(r.transparency, 5);

  EXPECT_EQ(gif.ShowNextFrame(), 1);
  // The writer may renumber the second frame's palette; its indices differ.
  EXPECT_NE(gif.GetIndices(), idx);
  // ShowNextFrame returns the number of the frame now shown and wraps to 0 after the last.
  EXPECT_EQ(gif.ShowNextFrame(), 0);

  HGifFile fresh;
  std::vector<uint8_t> px = Pattern(4, 4, 3);
  ASSERT_TRUE(fresh.SetPixels(4, 4, 24, px.data()));
  // Pixels from SetPixels are not enough to save a GIF, and without loaded frames ShowNextFrame
  // returns -1.
  EXPECT_FALSE(fresh.Save("D:\\never.gif"));
  EXPECT_EQ(fresh.ShowNextFrame(), -1);
}

TEST(ImageFactories, RegistryKeepsSameNamedFactoryAndRoutesByType) {
  // Counts its calls through a pointer to the test's variable and loads nothing, so a counter
  // shows which factory LoadImage chose.
  struct Named : HAbstractImageFactory {
    Named(const char* n, int* loads) : name(n), loads(loads) {}
    bool Load(const char*, HDIB&, HLargeBuffer&) override {
      ++*loads;
      return false;
    }
    const char* GetName() override { return name; }
    const char* name;
    int* loads;
  };
  HImageFactoryRegistry& reg = GetImageFactoryRegistry();
  // The registry is shared by the whole program, so it is emptied before counting.
  reg.Clear();
  int first = 0, second = 0, avi = 0, other = 0;
  reg.Register(14, new Named("UPhotoImage", &first));
  // The type and the name, compared without case, match the first factory, so that one stays:
  // Count is 3 and second remains 0 until the next replacement.
  reg.Register(14, new Named("uphotoimage", &second));
  reg.Register(23, new Named("UAviImage", &avi));
  reg.Register(28, new Named("UnknownFile", &other));
  EXPECT_EQ(reg.Count(), 3u);
  HDIB d;
  HLargeBuffer b;
  LoadImage("D:\\x.jpg", d, b);
  LoadImage("D:\\clip.AVI", d, b);
  LoadImage("D:\\notes.txt", d, b);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(avi, 1);
  EXPECT_EQ(other, 1);
  // A different name under the same type does replace the factory, and the .jpeg path, which has
  // the same type as .jpg, now reaches it.
  reg.Register(14, new Named("Other", &second));
  LoadImage("D:\\x.jpeg", d, b);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(FileTypeOfPath("a.MFR"), 2);
  EXPECT_EQ(FileTypeOfPath("nodot"), -1);

  PictureRoot root;
  reg.Clear();
  // This is the only factory left, so loading the .bmp below has to go through type 0.
  reg.Register(0, new HPhotoImageFactory);
  std::vector<uint8_t> px = Pattern(8, 4, 3);
  HBmpFile bmp;
  ASSERT_TRUE(bmp.SetPixels(8, 4, 24, px.data()));
  ASSERT_TRUE(bmp.Save("D:\\f.bmp"));
  HDIB pic;
  HLargeBuffer pixels;
  ASSERT_TRUE(LoadImage("D:\\f.bmp", pic, pixels));
  // A successful load marks the buffer as in use, and the caller gives it back with FreeBuffer
  // once the pixels have been compared.
  EXPECT_EQ(pixels.inUse, 1);
  EXPECT_EQ(std::vector<uint8_t>(pic.GetBits(), pic.GetBits() + px.size()), px);
  FreeBuffer(pixels);
  reg.Clear();
}
