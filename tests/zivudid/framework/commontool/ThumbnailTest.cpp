#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HWinFile.h"
#include "support/RunProgram.h"

namespace {

// Writes a BMP through the picture files.
void WriteBmp(const char* path, int32_t w, int32_t h, int32_t bits, uint8_t seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * bits / 8);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(seed + i * 7);
  ASSERT_TRUE(CreateParentFolder(path));
  HBmpFile f;
  ASSERT_TRUE(f.SetPixels(w, h, bits, px.data()));
  ASSERT_TRUE(f.Save(path)) << f.GetErrorCode();
}

// Lists the store's elements with an independent reader: key, length, and
// the record header fields.
std::string PeerList(const std::string& hostFile) {
  const char* script =
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read();p=0\n"
      "while p<len(d):\n"
      " z=d.index(b'\\0',p);k=d[p:z].decode('latin-1');n=struct.unpack('>I',d[z+1:z+5])[0]\n"
      " v=d[z+5:z+5+n];b,w,h,l=struct.unpack('<BHHI',v[:9])\n"
      " print(k,n,b,w,h,l);p=z+5+n\n";
  ProgramResult r = RunProgram({Python3(), "-c", script, hostFile});
  EXPECT_EQ(r.status, 0);
  return r.out;
}

// The error picture: the confirmation icon, 20 x 14 of one colour.
constexpr int32_t kIconWidth = 20, kIconHeight = 14;
constexpr uint32_t kIconColour = 0x3366CC;

class ThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    GetImageFactoryRegistry().Clear();
    RegisterImageFactories();
    std::vector<uint32_t> px(static_cast<size_t>(kIconWidth) * kIconHeight, kIconColour);
    auto* icon = new HImage;
    icon->SetImage(kIconWidth, kIconHeight, px.data());
    HIconLib::Instance().Put(HDBImageList::kErrorIcon, icon);
  }
  void TearDown() override {
    GetImageFactoryRegistry().Clear();
    HIconLib::Instance().Clear();
    HDrvSymbol::Instance().ResetToHostDefaults();
  }
  TempRoot root;
};

// Records, for every write to a thumbnail store and every cut of one,
// whether another open file description could have taken its lock then.
class LockCheckingFile : public HWinFile {
 public:
  static std::vector<bool>& Unlocked() {
    static std::vector<bool> seen;
    return seen;
  }
  static HMediumFile* Create() { return new LockCheckingFile; }
  int32_t Write(const void* buffer, int32_t count) override {
    Note();
    return HWinFile::Write(buffer, count);
  }
  bool SetLength(int64_t length) override {
    Note();
    return HWinFile::SetLength(length);
  }

 private:
  void Note() {
    const char* path = GetPath();
    if (!path || !std::strstr(path, "Thumbs.dbu")) return;
    std::string host;
    HHostPath::ToHost(path, host);
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    Unlocked().push_back(free);
  }
};

TEST_F(ThumbnailTest, StoreLayoutKeysAndSharedPixels) {
  WriteBmp("D:\\Exam\\IMG1.BMP", 64, 48, 24, 1);
  WriteBmp("D:\\Exam\\GREY.BMP", 64, 48, 8, 2);
  HDBImageList list;
  list.SetThumbWidth(120);
  list.SetThumbHeight(90);
  list.SetFolder("D:\\Exam");
  ASSERT_TRUE(list.OpenStore());
  EXPECT_EQ(list.MakeKey("IMG1.BMP"), "D:\\Exam\\IMG1.BMP_0120_0090");
  HDIB* a = list.GetImage("IMG1.BMP");
  HDIB* b = list.GetImage("IMG1.BMP");
  ASSERT_NE(a, b);
  EXPECT_EQ(a->GetBits(), b->GetBits());
  EXPECT_EQ(a->GetWidth(), 120);
  EXPECT_EQ(a->GetHeight(), 90);
  HDIB* g = list.GetImage("GREY.BMP");
  EXPECT_EQ(g->GetBitCount(), 8);
  std::string peer = PeerList(root.Host("D:\\Exam\\Thumbs.dbu"));
  // The grey thumbnail is kept raw: 120 x 90 bytes after the 9-byte header.
  EXPECT_NE(peer.find("D:\\Exam\\GREY.BMP_0120_0090 10809 8 120 90 10800\n"), std::string::npos) << peer;
  EXPECT_NE(peer.find("D:\\Exam\\IMG1.BMP_0120_0090 "), std::string::npos) << peer;
  list.ReleaseImage(a);
  list.ReleaseImage(b);
  list.ReleaseImage(g);
  EXPECT_EQ(list.HandedOutCount(), 0u);

  // A new list reads the thumbnail back from the store, not from the file.
  HDBImageList again;
  again.SetThumbWidth(120);
  again.SetThumbHeight(90);
  again.SetFolder("D:\\Exam");
  ASSERT_TRUE(again.OpenStore());
  root.WriteFile("D:\\Exam\\GREY.BMP", "not a picture any more");
  HDIB* back = again.GetImage("GREY.BMP");
  EXPECT_EQ(back->GetWidth(), 120);
  EXPECT_EQ(back->GetBitCount(), 8);
}

TEST_F(ThumbnailTest, PicturesOutliveEvictionAndFailuresGiveTheErrorPicture) {
  // 24-bit raw thumbnails of 1000 x 1000 take 3 MB each: six overflow the budget.
  HDBImageList list(true);
  list.SetThumbWidth(1000);
  list.SetThumbHeight(1000);
  list.SetFolder("D:\\Big");
  std::vector<HDIB*> got;
  for (int i = 0; i < 7; ++i) {
    std::string name = "P" + std::to_string(i) + ".BMP";
    WriteBmp(("D:\\Big\\" + name).c_str(), 40, 30, 24, static_cast<uint8_t>(i));
    got.push_back(list.GetImage(name.c_str()));
  }
  EXPECT_FALSE(list.IsCached(list.MakeKey("P0.BMP")));  // oldest went first
  EXPECT_TRUE(list.IsCached(list.MakeKey("P6.BMP")));
  // The first picture is still whole (ASan checks the reads).
  ASSERT_EQ(got[0]->GetWidth(), 1000);
  uint32_t sum = 0;
  for (size_t i = 0; i < 1000u * 1000u * 3u; i += 4099) sum += got[0]->GetBits()[i];
  EXPECT_GT(sum, 0u);
  ASSERT_EQ(got[0]->GetWidth(), 1000);
  for (HDIB* d : got) list.ReleaseImage(d);

  // The error picture is the icon library's confirmation icon at its own size.
  HDIB* missing = list.GetImage("NONE.BMP");
  ASSERT_EQ(missing->GetWidth(), kIconWidth);
  EXPECT_EQ(missing->GetHeight(), kIconHeight);
  EXPECT_EQ(missing->GetBitCount(), 24);
  const uint8_t* p = missing->GetBits() + 3 * (kIconWidth * 5 + 7);
  EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16, static_cast<int>(kIconColour));
  root.WriteFile("D:\\Big\\X.DCM", "DICM?");  // no factory for DICOM files here
  HDIB* dicom = list.GetImage("X.DCM");
  EXPECT_EQ(dicom->GetWidth(), kIconWidth);
  list.ReleaseImage(missing);
  list.ReleaseImage(dicom);

  HDBImageList noFolder;
  HDIB* none = noFolder.GetImage("A.BMP");
  EXPECT_EQ(none->GetHeight(), kIconHeight);
  noFolder.ReleaseImage(none);
}

TEST_F(ThumbnailTest, CompactionDropsGoneFilesAndSurvivesAnInterruptedRun) {
  for (const char* n : {"A.BMP", "B.BMP", "C.BMP"}) WriteBmp((std::string("D:\\F\\") + n).c_str(), 20, 10, 8, 3);
  {
    HDBImageList list;
    list.SetThumbWidth(16);
    list.SetThumbHeight(8);
    list.SetFolder("D:\\F");
    ASSERT_TRUE(list.OpenStore());
    for (const char* n : {"A.BMP", "MISSING.BMP", "B.BMP", "C.BMP"}) list.ReleaseImage(list.GetImage(n));
  }
  // Store the error entry the way older stores hold it, before the others.
  std::string host = root.Host("D:\\F\\Thumbs.dbu");
  std::string before = root.ReadFile("D:\\F\\Thumbs.dbu");
  std::string err = std::string("DefaultErrorDib") + '\0' + std::string("\0\0\0\x0a", 4) +
                    std::string("\x08\x01\x00\x01\x00\x01\x00\x00\x00\x7f", 10);
  root.WriteFile("D:\\F\\Thumbs.dbu", err + before);
  // A crash in an earlier compaction left a half-written temporary file, and
  // a crash during an append left a torn element at the end.
  root.WriteFile("D:\\F\\Thumbs2.dbu", "D:\\F\\A.BMP_0016_0008");
  root.WriteFile("D:\\F\\Thumbs.dbu", err + before + "D:\\F\\Z.BMP_0016_0008" + std::string(1, '\0') + "\x00\x00");
  root.WriteFile("D:\\F\\B.BMP", "");  // exists, so it stays
  HFsObj fs;
  fs.DeleteFile("D:\\F\\C.BMP");

  HDBImageList list;
  list.SetThumbWidth(16);
  list.SetThumbHeight(8);
  list.SetFolder("D:\\F");
  ASSERT_TRUE(list.OpenStore());
  ASSERT_TRUE(list.Compact());
  EXPECT_EQ(PeerList(host), "D:\\F\\A.BMP_0016_0008 137 8 16 8 128\nD:\\F\\B.BMP_0016_0008 137 8 16 8 128\n");
  EXPECT_FALSE(fs.IsFileExist("D:\\F\\Thumbs2.dbu"));
  HDIB* a = list.GetImage("A.BMP");
  EXPECT_EQ(a->GetWidth(), 16);
  list.ReleaseImage(a);
}

// A crash during an append leaves a torn element at the end. Whatever byte
// it was torn at, the store is cut at its first byte: the elements before it
// stay, and the next append starts a whole element there.
TEST_F(ThumbnailTest, ATornTailIsCutWhereItsElementBegins) {
  for (const char* n : {"A.BMP", "B.BMP"}) WriteBmp((std::string("D:\\T\\") + n).c_str(), 20, 10, 8, 4);
  auto list = [] {
    auto l = std::make_unique<HDBImageList>();
    l->SetThumbWidth(16);
    l->SetThumbHeight(8);
    l->SetFolder("D:\\T");
    return l;
  };
  {
    auto l = list();
    ASSERT_TRUE(l->OpenStore());
    l->ReleaseImage(l->GetImage("A.BMP"));
  }
  const std::string whole = root.ReadFile("D:\\T\\Thumbs.dbu");
  const std::string key = "D:\\T\\Z.BMP_0016_0008";
  const std::string torn = key + std::string(1, '\0') + std::string("\0\0\0\x89", 4) + std::string(40, '\x08');
  struct Case {
    const char* where;
    size_t keep;
  } cases[] = {{"inside the key", 5},
               {"after the key's end", key.size() + 1},
               {"inside the length", key.size() + 3},
               {"after a whole header", key.size() + 5},
               {"inside the record", key.size() + 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    root.WriteFile("D:\\T\\Thumbs.dbu", whole + torn.substr(0, c.keep));
    auto l = list();
    ASSERT_TRUE(l->OpenStore());
    EXPECT_EQ(root.ReadFile("D:\\T\\Thumbs.dbu"), whole);
    l->ReleaseImage(l->GetImage("B.BMP"));
    EXPECT_EQ(PeerList(root.Host("D:\\T\\Thumbs.dbu")),
              "D:\\T\\A.BMP_0016_0008 137 8 16 8 128\nD:\\T\\B.BMP_0016_0008 137 8 16 8 128\n");
  }
}

// Two lists on one folder stand for two processes writing one store: every
// write to it and every cut of it happens under its lock, and a store that
// one of them compacted is the one the other appends to afterwards.
TEST_F(ThumbnailTest, WritersOfOneStoreTakeItsLockAndFollowACompaction) {
  for (const char* n : {"A.BMP", "B.BMP", "C.BMP", "D.BMP"}) WriteBmp((std::string("D:\\S\\") + n).c_str(), 20, 10, 8, 5);
  root.WriteFile("D:\\S\\Thumbs.dbu", std::string("D:\\S\\TORN", 9));
  LockCheckingFile::Unlocked().clear();
  HDrvSymbol::Instance().RegisterCreator(&LockCheckingFile::Create, Fs_Win32);
  HDBImageList first, second;
  for (HDBImageList* l : {&first, &second}) {
    l->SetThumbWidth(16);
    l->SetThumbHeight(8);
    l->SetFolder("D:\\S");
    ASSERT_TRUE(l->OpenStore());
  }
  first.ReleaseImage(first.GetImage("A.BMP"));
  second.ReleaseImage(second.GetImage("B.BMP"));
  ASSERT_TRUE(first.Compact());
  second.ReleaseImage(second.GetImage("C.BMP"));  // after the other one compacted
  first.ReleaseImage(first.GetImage("D.BMP"));
  HDrvSymbol::Instance().ResetToHostDefaults();
  ASSERT_FALSE(LockCheckingFile::Unlocked().empty());
  for (size_t i = 0; i < LockCheckingFile::Unlocked().size(); ++i)
    EXPECT_FALSE(LockCheckingFile::Unlocked()[i]) << "write " << i << " without the lock";
  EXPECT_EQ(PeerList(root.Host("D:\\S\\Thumbs.dbu")),
            "D:\\S\\A.BMP_0016_0008 137 8 16 8 128\nD:\\S\\B.BMP_0016_0008 137 8 16 8 128\n"
            "D:\\S\\C.BMP_0016_0008 137 8 16 8 128\nD:\\S\\D.BMP_0016_0008 137 8 16 8 128\n");
}

}  // namespace
