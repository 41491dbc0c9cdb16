#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/framework/commontool/HDBImageList.h"
#include "zivudid/framework/commontool/HFileTool.h"
#include "zivudid/framework/commontool/HImageFactories.h"
#include "zivudid/framework/commontool/HPhotoFile.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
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

class ThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    GetImageFactoryRegistry().Clear();
    RegisterImageFactories();
  }
  void TearDown() override { GetImageFactoryRegistry().Clear(); }
  TempRoot root;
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

  HDIB* missing = list.GetImage("NONE.BMP");
  EXPECT_EQ(missing->GetWidth(), HDBImageList::kErrorPictureSize);
  root.WriteFile("D:\\Big\\X.DCM", "DICM?");  // no factory reads it yet
  HDIB* dicom = list.GetImage("X.DCM");
  EXPECT_EQ(dicom->GetWidth(), HDBImageList::kErrorPictureSize);
  list.ReleaseImage(missing);
  list.ReleaseImage(dicom);

  HDBImageList noFolder;
  HDIB* none = noFolder.GetImage("A.BMP");
  EXPECT_EQ(none->GetHeight(), HDBImageList::kErrorPictureSize);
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

}  // namespace
