/*
 * Writes DICOM files, file-sets and DICOMDIRs into a temporary root, then reads them back with the
 * component's own reader and, where DCMTK's tools are installed, with those too. Test images come
 * as a header that announces its pixels plus frames computed on demand, so the single-file writer
 * and the file-set buffer are fed frame by frame as a job would feed them. The later tests patch
 * the bytes of a finished DICOMDIR to give the reader links, names and depths the writer would not
 * produce. Paths look like "D:\..." throughout; the temporary root maps them to real files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "../DicomTestSupport.h"
#include "../UltrasoundSample.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmDicomDir.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMediaStorageManager.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPixelDataBuild.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmMediaStorageJob.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

using namespace dicomtest;

namespace {

// Rows and columns differ, so swapping them would not go unnoticed. A frame is 12 * 10 * 3 = 360
// bytes.
constexpr uint16_t kRows = 12, kColumns = 10;
constexpr uint32_t kFrameSize = kRows * kColumns * 3;

// The bytes follow from image, frame and position, wrapping at 256, so a test can recompute what
// it expects instead of keeping it. Image 1, frame 2 starts at 50 + 14 = 64 and counts up;
// neighbouring frames differ by 7 at every position, so a swapped or shifted frame shows.
std::vector<uint8_t> FrameBytes(int image, int frame) {
  std::vector<uint8_t> f(kFrameSize);
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint8_t>(image * 50 + frame * 7 + i);
  return f;
}

// A data set whose Pixel Data announces the frames without holding them.
DcmDataset* ImageHeader(uint32_t frames, const std::string& patient = "PID1", const std::string& study = "",
                        const std::string& series = "") {
  DcmDataset* ds = MakeUltrasoundImage(kRows, kColumns, frames, false, patient, study, series);
  // The element carries a length and no bytes: for three frames it announces 1080. That length is
  // what a writer can hold the later frames against.
  ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), kFrameSize * frames), true);
  return ds;
}

// The job's image provider: images of one series and patient.
class TestImages : public DcmShareData {
 public:
  // All images share one study and one series UID, so a directory made from them has a single
  // branch with several image records.
  TestImages(int count, uint32_t frames) {
    std::string study = NewUID(), series = NewUID();
    for (int i = 0; i < count; ++i) m_images.emplace_back(ImageHeader(frames, "PID1", study, series));
  }
  int32_t GetImageNum() override { return static_cast<int32_t>(m_images.size()); }
  // Each call gives out a fresh clone, which the caller may change or delete without touching the
  // original. The clones of one image carry the same instance UID, which the update test relies
  // on. An index past the end gives null.
  DcmDataset* GetImageDataset(int32_t i) override {
    return i < GetImageNum() ? static_cast<DcmDataset*>(m_images[static_cast<size_t>(i)]->Clone()) : nullptr;
  }
  // Hands over a frame in a buffer from the platform's allocator, as the receiver is to release it
  // by the platform's means and not with delete. When the frame is the failing one, buffer and
  // length stay as they were.
  bool GetImageFrame(int32_t image, int32_t frame, uint8_t*& buffer, uint32_t& length,
                     const TmpFileShareParam&) override {
    if (failFrame == frame) return false;
    std::vector<uint8_t> f = FrameBytes(image, frame);
    IDcmMemoryHandle* m = DcmPALFactory()->CreateMemoryHandle();
    buffer = static_cast<uint8_t*>(m->Alloc(kFrameSize));
    // The handle goes back while the buffer is still to be filled, so the block has to outlive the
    // handle it came from.
    DcmPALFactory()->ReleaseMemoryHandle(m);
    std::memcpy(buffer, f.data(), kFrameSize);
    length = kFrameSize;
    return true;
  }
  // The frame number at which GetImageFrame fails, for any image; -1 matches no frame.
  int failFrame = -1;

 private:
  std::vector<std::unique_ptr<DcmDataset>> m_images;
};

}  // namespace

class DcmMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The platform comes first, since the memory handles and file access used by the tests go
    // through it.
    InstallPlatform();
    haveDcmtk = ToolAvailable("dcmdump");
  }
  // Asks the host's file system directly, so the answer does not depend on the code under test.
  bool Exists(const std::string& p) { return access(root.Host(p).c_str(), F_OK) == 0; }
  TempRoot root;
  // Without DCMTK the cross-checks are left out and the rest of each test still runs.
  bool haveDcmtk = false;
};

// Runs once with explicit and once with implicit little endian, as the element headers before the
// pixel data differ in size between the two and the frame positions with them.
TEST_F(DcmMediaTest, NativeFramesWrittenOneByOneReadBackOneByOne) {
  for (const char* ts : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2"}) {
    {
      DcmMWrite writer("D:\\m.dcm", ts, "1.2.840.10008.5.1.4.1.1.3.1");
      std::unique_ptr<DcmDataset> ds(ImageHeader(3));
      ASSERT_EQ(writer.Write(ds.get()), DCM_NORMAL);
      for (int f = 0; f < 3; ++f) ASSERT_EQ(writer.WriteFrame(FrameBytes(0, f).data()), DCM_NORMAL);
      // The header announced three frames, so a fourth is refused, and the file can still be
      // closed normally after it.
      EXPECT_EQ(writer.WriteFrame(FrameBytes(0, 3).data()), DCM_ERR_WRITE_FAILED);
      ASSERT_EQ(writer.Close(), DCM_NORMAL);
    }
    DcmMRead reader("D:\\m.dcm");
    DcmDataset* ds = nullptr;
    ASSERT_EQ(reader.Read(ds), DCM_NORMAL);
    ASSERT_EQ(reader.GetFrameCount(), 3u);
    std::vector<uint8_t> buffer(kFrameSize);
    // Reading out of order shows that each read finds its own frame and does not merely continue
    // after the last one.
    for (uint32_t f : {2u, 0u, 1u}) {
      uint32_t length = 0;
      ASSERT_EQ(reader.ReadFrame(f, buffer.data(), kFrameSize, &length), DCM_NORMAL);
      EXPECT_EQ(length, kFrameSize);
      EXPECT_EQ(buffer, FrameBytes(0, static_cast<int>(f)));
    }
    // Starts at 7 so that the 0 below must have been set by the failing read.
    uint32_t length = 7;
    EXPECT_EQ(reader.ReadFrame(3, buffer.data(), kFrameSize, &length), DCM_UNKNOWN);
    EXPECT_EQ(length, 0u);
    if (haveDcmtk) {
      std::string dump;
      EXPECT_EQ(RunTool({"dcmdump", root.Host("D:\\m.dcm")}, &dump), 0) << dump;
      EXPECT_FALSE(HasWarnings(dump)) << dump;
      // The pattern stops after the O so that it fits both OB and OW; implicit files do not store
      // the VR, and the dump shows the one the tool assumes.
      EXPECT_NE(dump.find("(7fe0,0010) O"), std::string::npos) << dump;
    }
  }
}

// A file stays only if it was completed. Each block ends the writer's life before the check after
// it, because the destructor is what clears up an incomplete file.
TEST_F(DcmMediaTest, UnfinishedFilesAreNotLeftBehind) {
  {
    DcmMWrite writer("D:\\part.dcm", "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.3.1");
    std::unique_ptr<DcmDataset> ds(ImageHeader(3));
    ASSERT_EQ(writer.Write(ds.get()), DCM_NORMAL);
    // Two of three announced frames and no Close: the file exists while the writer lives and goes
    // with it.
    writer.WriteFrame(FrameBytes(0, 0).data());
    writer.WriteFrame(FrameBytes(0, 1).data());
    EXPECT_TRUE(Exists("D:\\part.dcm"));
  }
  EXPECT_FALSE(Exists("D:\\part.dcm"));
  {
    // A frame the coder refuses (baseline JPEG of 16-bit grey) fails and the file goes.
    DcmMWrite writer("D:\\jpeg.dcm", "1.2.840.10008.1.2.4.50", "1.2.840.10008.5.1.4.1.1.3.1");
    std::unique_ptr<DcmDataset> ds(ImageHeader(1));
    // One 16-bit sample per pixel makes a frame of 12 * 10 * 2 = 240 bytes, so the 360 bytes of
    // FrameBytes are more than enough. The header alone is accepted; the refusal comes with the
    // first frame.
    ds->PutUint16(0x0028, 0x0002, 1);
    ds->PutString(0x0028, 0x0004, "MONOCHROME2");
    ds->PutUint16(0x0028, 0x0100, 16);
    ds->PutUint16(0x0028, 0x0101, 12);
    ds->PutUint16(0x0028, 0x0102, 11);
    ASSERT_EQ(writer.Write(ds.get()), DCM_NORMAL);
    EXPECT_EQ(writer.WriteFrame(FrameBytes(0, 0).data()), DCM_ERR_WRITE_FAILED);
  }
  EXPECT_FALSE(Exists("D:\\jpeg.dcm"));
  {
    DcmMWrite writer("D:\\nopi.dcm", "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.3.1");
    std::unique_ptr<DcmDataset> ds(ImageHeader(1));
    // Remove hands the element to the caller, hence the delete. Without the photometric
    // interpretation the image cannot be described, and Write already fails.
    delete ds->Remove(DcmTag(0x0028, 0x0004));
    EXPECT_EQ(writer.Write(ds.get()), DCM_ERR_NOT_DICOM);
  }
  EXPECT_FALSE(Exists("D:\\nopi.dcm"));
  {
    DcmMWrite writer("D:\\plain.dcm", "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.7");
    DcmDataset ds;
    ds.PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.7");
    ds.PutString(0x0008, 0x0018, "1.2.3");
    // A data set without pixel data is complete after Write: no frame may follow, and the file
    // stays although Close was not called.
    EXPECT_EQ(writer.Write(&ds), DCM_NORMAL);
    EXPECT_EQ(writer.WriteFrame(FrameBytes(0, 0).data()), DCM_ERR_ILLEGAL_CALL);
  }
  EXPECT_TRUE(Exists("D:\\plain.dcm"));
}

// Four digits in base 32 and then "_DCM": 32 gives "0010". 25 gives Q and not P, so one letter
// before Q is left out of the digits. From 32^4 = 1048576 on, four digits no longer suffice, and
// the name becomes eight digits without the suffix.
TEST_F(DcmMediaTest, FileNamesOfAFileSet) {
  EXPECT_EQ(DcmFileSetBuffer::NameForNumber(0), "0000_DCM");
  EXPECT_EQ(DcmFileSetBuffer::NameForNumber(32), "0010_DCM");
  EXPECT_EQ(DcmFileSetBuffer::NameForNumber(25), "000Q_DCM");
  EXPECT_EQ(DcmFileSetBuffer::NameForNumber(1048576), "00010000");
}

TEST_F(DcmMediaTest, FileSetIsStagedCommittedAndReadByDcmtk) {
  TestImages images(2, 2);
  std::list<std::string> files;
  {
    DcmFileSetBuffer buffer;
    ASSERT_EQ(buffer.Open("D:\\STAGE\\SET1", nullptr), DCM_NORMAL);
    // A buffer serves one folder; a second Open is refused and the first set goes on unharmed.
    EXPECT_EQ(buffer.Open("D:\\OTHER", nullptr), DCM_ERR_ILLEGAL_CALL);
    std::string name;
    ASSERT_EQ(buffer.AddData(&images, 0, "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.3.1", name), DCM_NORMAL);
    EXPECT_EQ(name, "\\DCMIMG\\0000_DCM");
    ASSERT_EQ(buffer.AddData(&images, 1, "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.3.1", name), DCM_NORMAL);
    EXPECT_EQ(name, "\\DCMIMG\\0001_DCM");
    ASSERT_EQ(buffer.Commit(), DCM_NORMAL);
    // With false the names are relative to the set and begin with a backslash. The DICOMDIR comes
    // last, after the files it refers to.
    buffer.GetFileList(files, false);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.back(), "\\DICOMDIR");
    std::string dicomDir = root.Host("D:\\STAGE\\SET1\\DICOMDIR");
    if (haveDcmtk) {
      std::string dump;
      EXPECT_EQ(RunTool({"dcmdump", dicomDir}, &dump), 0) << dump;
      EXPECT_FALSE(HasWarnings(dump)) << dump;
      EXPECT_NE(dump.find("[DCMIMG\\0001_DCM]"), std::string::npos) << dump;
      EXPECT_NE(dump.find("(0004,1212) US 65535"), std::string::npos);
    }
    // Our reader takes it back; writing it again keeps records and offsets.
    DcmMediaStorageManager manager;
    ASSERT_EQ(manager.ReadDicomDir("D:\\STAGE\\SET1\\DICOMDIR"), DCM_NORMAL);
    std::list<std::string> refs = manager.GetReferencedFiles();
    // File IDs in the directory have no leading backslash, unlike the names AddData returns.
    EXPECT_EQ(refs, (std::list<std::string>{"DCMIMG\\0000_DCM", "DCMIMG\\0001_DCM"}));
    std::string before = root.ReadFile("D:\\STAGE\\SET1\\DICOMDIR");
    // Needed just so that the folder COPY exists; nothing reads x.
    root.WriteFile("D:\\COPY\\x", "");
    ASSERT_EQ(manager.WriteDicomDir("D:\\COPY"), DCM_NORMAL);
    // Byte equality covers the offsets too, since these are recomputed when the directory is
    // written.
    EXPECT_EQ(root.ReadFile("D:\\COPY\\DICOMDIR"), before);
    if (ToolAvailable("dcmmkdir")) {
      // DCMTK appends a file of its own kind to our DICOMDIR.
      DcmFile extra;
      // Another patient, so DCMTK has to add a whole new branch and relink the root records, which
      // our reader must then follow.
      extra.SetDataset(MakeUltrasoundImage(8, 8, 1, true, "PID2"), true);
      ASSERT_EQ(WriteFile(extra, "D:\\STAGE\\SET1\\DCMIMG\\EXTRA", EXS_LittleEndianExplicit), DCM_NORMAL);
      std::string out;
      EXPECT_EQ(RunTool({"dcmmkdir", "--append", "+id", root.Host("D:\\STAGE\\SET1"), "+D", dicomDir,
                         "DCMIMG/EXTRA"},
                        &out),
                0)
          << out;
      EXPECT_FALSE(HasWarnings(out)) << out;
      DcmMediaStorageManager after;
      ASSERT_EQ(after.ReadDicomDir("D:\\STAGE\\SET1\\DICOMDIR"), DCM_NORMAL);
      EXPECT_EQ(after.GetReferencedFiles().size(), 3u);
    }
    // With true the list holds full paths in the staging folder, and the relative names from the
    // first call no longer stand at its front.
    buffer.GetFileList(files, true);
    EXPECT_EQ(files.front(), "D:\\STAGE\\SET1\\DCMIMG\\0000_DCM");
    // EXTRA is not one of the buffer's files, so the test removes it itself before the buffer
    // ends. Writing it first makes the unlink the same whether or not DCMTK's step ran.
    root.WriteFile("D:\\STAGE\\SET1\\DCMIMG\\EXTRA", "");
    unlink(root.Host("D:\\STAGE\\SET1\\DCMIMG\\EXTRA").c_str());
  }
  // The staging folder belongs to the buffer: its destructor removes the images, the DICOMDIR and
  // the folder, even after a successful Commit. Files must be copied to the medium before that.
  EXPECT_FALSE(Exists("D:\\STAGE\\SET1\\DCMIMG\\0000_DCM"));
  EXPECT_FALSE(Exists("D:\\STAGE\\SET1\\DICOMDIR"));
  EXPECT_FALSE(Exists("D:\\STAGE\\SET1"));
}

TEST_F(DcmMediaTest, UpdatingAFileSetSkipsKnownInstancesAndTakenNames) {
  TestImages images(2, 1);
  {
    DcmFileSetBuffer first;
    ASSERT_EQ(first.Open("D:\\SET", nullptr), DCM_NORMAL);
    std::string name;
    ASSERT_EQ(first.AddData(&images, 0, "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.6.1", name), DCM_NORMAL);
    ASSERT_EQ(first.Commit(), DCM_NORMAL);
    // Keep the committed DICOMDIR beyond the buffer's life.
    std::string bytes = root.ReadFile("D:\\SET\\DICOMDIR");
    // Only the DICOMDIR is put on the medium, so the update below learns of known instances and
    // taken names from the records, not from image files.
    root.WriteFile("D:\\MEDIUM\\DICOMDIR", bytes);
  }
  DcmFileSetBuffer update;
  ASSERT_EQ(update.Open("D:\\SET2", "D:\\MEDIUM\\DICOMDIR"), DCM_NORMAL);
  std::string name = "unchanged";
  // Skipping a known instance counts as success; the untouched name is how the caller can tell
  // that no file was made.
  ASSERT_EQ(update.AddData(&images, 0, "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.6.1", name), DCM_NORMAL);
  EXPECT_EQ(name, "unchanged");
  ASSERT_EQ(update.AddData(&images, 1, "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.6.1", name), DCM_NORMAL);
  // 0000_DCM is on the medium, and the skipped image used up 0001_DCM.
  EXPECT_EQ(name, "\\DCMIMG\\0002_DCM");
}

// Frame 0 is delivered and frame 1 is not, so a partly written file is there to be removed. The
// check runs while the buffer is alive, so the file went with the failure and not with the
// buffer's clearing up.
TEST_F(DcmMediaTest, AFailingFrameStopsTheImageAndRemovesItsFile) {
  TestImages images(1, 3);
  images.failFrame = 1;
  DcmFileSetBuffer buffer;
  ASSERT_EQ(buffer.Open("D:\\SETF", nullptr), DCM_NORMAL);
  std::string name;
  EXPECT_EQ(buffer.AddData(&images, 0, "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.3.1", name),
            DCM_ERR_INVALID_VALUE);
  EXPECT_FALSE(Exists("D:\\SETF\\DCMIMG\\0000_DCM"));
}

TEST_F(DcmMediaTest, DicomDirRecordsAndDuplicates) {
  std::string study = NewUID(), series = NewUID();
  for (int i = 0; i < 2; ++i) {
    DcmFile f;
    DcmDataset* ds = MakeUltrasoundImage(8, 8, 1, true, "PID7", study, series);
    // Same patient ID under another name: the ID decides which patient record the image joins, and
    // the record keeps its first name.
    if (i == 1) ds->PutString(0x0010, 0x0010, "OTHER^NAME");
    f.SetDataset(ds, true);
    ASSERT_EQ(WriteFile(f, "D:\\FS\\DCMIMG\\IMG" + std::to_string(i), EXS_LittleEndianExplicit), DCM_NORMAL);
  }
  root.WriteFile("D:\\FS\\DCMIMG\\NOTE", "not a DICOM file at all, just some text long enough");
  DcmMediaStorageManager manager;
  manager.ResetDirectory("TESTSET");
  ASSERT_EQ(manager.AddFile("D:\\FS", "D:\\FS\\DCMIMG\\IMG0"), DCM_NORMAL);
  ASSERT_EQ(manager.AddFile("D:\\FS", "D:\\FS\\DCMIMG\\IMG1"), DCM_NORMAL);
  EXPECT_EQ(manager.AddFile("D:\\FS", "D:\\FS\\DCMIMG\\IMG0"), DCM_ERR_DICOMDIR_DUPLICATE_RECORD);
  // The file must lie under the given root, as its ID in the directory is the path relative to it.
  EXPECT_EQ(manager.AddFile("D:\\B", "D:\\FS\\DCMIMG\\IMG0"), DCM_ERR_ILLEGAL_PARAMETER);
  // One patient (first name kept), study, series and two images.
  std::vector<int32_t> types;
  std::string name;
  // The walk starts after the root node, so the root is not among the types. Pre-order puts each
  // record before its lower-level ones.
  for (DcmDirNode* n = HMultiTree<DcmDirRecord*>::PreOrderNext(manager.GetRootNode()); n;
       n = HMultiTree<DcmDirRecord*>::PreOrderNext(n)) {
    types.push_back(n->record->GetRecordType());
    if (n->record->GetRecordType() == ERT_Patient) n->record->FindString(0x0010, 0x0010, name);
  }
  EXPECT_EQ(types, (std::vector<int32_t>{ERT_Patient, ERT_Study, ERT_Series, ERT_Image, ERT_Image}));
  EXPECT_EQ(name, "DOE^JANE");
  // A rebuild stops at the text file and writes no DICOMDIR.
  EXPECT_TRUE(manager.RebuildDicomDir("D:\\FS").IsError());
  EXPECT_FALSE(Exists("D:\\FS\\DICOMDIR"));
  unlink(root.Host("D:\\FS\\DCMIMG\\NOTE").c_str());
  ASSERT_EQ(manager.RebuildDicomDir("D:\\FS"), DCM_NORMAL);
  ASSERT_TRUE(Exists("D:\\FS\\DICOMDIR"));

  // Offsets: the first root record, lower-level links to the next item.
  std::unique_ptr<DcmFile> dir(ReadFile("D:\\FS\\DICOMDIR"));
  ASSERT_NE(dir, nullptr);
  uint32_t first = 0, last = 0;
  ASSERT_TRUE(dir->GetDataset()->FindUint32(0x0004, 0x1200, first));
  ASSERT_TRUE(dir->GetDataset()->FindUint32(0x0004, 0x1202, last));
  // With a single patient the first and the last root record are the same one.
  EXPECT_EQ(first, last);
  std::string bytes = root.ReadFile("D:\\FS\\DICOMDIR");
  ASSERT_LT(first + 4, bytes.size());
  // Offsets count from the file's first byte, preamble included, and point at the record's item
  // tag (FFFE,E000) in little endian. The explicit length keeps the string from ending at the zero
  // byte.
  EXPECT_EQ(bytes.substr(first, 4), std::string("\xFE\xFF\x00\xE0", 4));
  if (haveDcmtk) {
    std::string dump;
    EXPECT_EQ(RunTool({"dcmdump", root.Host("D:\\FS\\DICOMDIR")}, &dump), 0);
    EXPECT_FALSE(HasWarnings(dump)) << dump;
  }
}

TEST_F(DcmMediaTest, DicomDirsMadeByDcmtkReadBack) {
  if (!ToolAvailable("dcmmkdir")) GTEST_SKIP() << "DCMTK tools not installed (scripts/install-deps.sh)";
  std::string study = NewUID(), series = NewUID();
  for (int i = 0; i < 3; ++i) {
    DcmFile f;
    // The third image has another patient ID under the same study and series UIDs. Two patient
    // records must come out, so records are told apart within their parent and not by UID alone.
    f.SetDataset(MakeUltrasoundImage(8, 8, 1, true, i == 2 ? "PID9" : "PID8", study, series), true);
    ASSERT_EQ(WriteFile(f, "D:\\MK\\IMAGES\\IMG" + std::to_string(i), EXS_LittleEndianExplicit), DCM_NORMAL);
  }
  std::string out;
  ASSERT_EQ(RunTool({"dcmmkdir", "+id", root.Host("D:\\MK"), "+D", root.Host("D:\\MK\\DICOMDIR"), "+r", "IMAGES"},
                    &out),
            0)
      << out;
  DcmMediaStorageManager manager;
  ASSERT_EQ(manager.ReadDicomDir("D:\\MK\\DICOMDIR"), DCM_NORMAL);
  std::list<std::string> refs = manager.GetReferencedFiles();
  // The order of the records follows how the tool listed the folder, so it is sorted away.
  refs.sort();
  EXPECT_EQ(refs, (std::list<std::string>{"IMAGES\\IMG0", "IMAGES\\IMG1", "IMAGES\\IMG2"}));
  int patients = 0;
  for (DcmDirNode* n = HMultiTree<DcmDirRecord*>::PreOrderNext(manager.GetRootNode()); n;
       n = HMultiTree<DcmDirRecord*>::PreOrderNext(n))
    if (n->record->GetRecordType() == ERT_Patient) ++patients;
  EXPECT_EQ(patients, 2);
}

TEST_F(DcmMediaTest, HostileDicomDirsAreRefused) {
  // A record whose next-record offset points at itself.
  DcmMediaStorageManager maker;
  maker.ResetDirectory("LOOP");
  DcmFile f;
  f.SetDataset(MakeUltrasoundImage(8, 8, 1, true, "PIDL"), true);
  ASSERT_EQ(WriteFile(f, "D:\\L\\DCMIMG\\A", EXS_LittleEndianExplicit), DCM_NORMAL);
  ASSERT_EQ(maker.AddFile("D:\\L", "D:\\L\\DCMIMG\\A"), DCM_NORMAL);
  ASSERT_EQ(maker.WriteDicomDir("D:\\L"), DCM_NORMAL);
  std::string bytes = root.ReadFile("D:\\L\\DICOMDIR");
  std::unique_ptr<DcmFile> dir(ReadFile("D:\\L\\DICOMDIR"));
  uint32_t first = 0;
  ASSERT_TRUE(dir->GetDataset()->FindUint32(0x0004, 0x1200, first));
  // (0004,1400) is the first element of the first record: tag, VR, length, value.
  size_t at = first + 8;
  // Checks the layout before patching. The item header takes 8 bytes, tag and length; the
  // element's own header takes another 8, so its value begins at first + 16.
  ASSERT_EQ(bytes.substr(at, 6), std::string("\x04\x00\x00\x14UL", 6));
  std::string looped = bytes;
  // Writes the record's own offset as its successor, lowest byte first. A reader that just
  // followed the link would never end.
  for (int i = 0; i < 4; ++i) looped[at + 8 + i] = static_cast<char>(first >> (8 * i));
  root.WriteFile("D:\\L\\DICOMDIR", looped);
  DcmMediaStorageManager reader;
  EXPECT_TRUE(reader.ReadDicomDir("D:\\L\\DICOMDIR").IsError());
  EXPECT_TRUE(reader.GetReferencedFiles().empty());

  // A file ID that would climb out of the file-set.
  std::string climbing = bytes;
  size_t id = climbing.find("DCMIMG\\A");
  ASSERT_NE(id, std::string::npos);
  // The replacement has the same 8 characters as the original, so lengths and offsets stay valid
  // and the file ID is the one thing wrong. It starts from the unlooped bytes for the same reason.
  climbing.replace(id, 8, "..\\..\\AB");
  root.WriteFile("D:\\L\\DICOMDIR", climbing);
  EXPECT_EQ(reader.ReadDicomDir("D:\\L\\DICOMDIR"), DCM_ERR_DICOMDIR_MISSING_ELEMENT);
  EXPECT_TRUE(reader.GetReferencedFiles().empty());
}

namespace {

// A DICOMDIR of one chain of records, each the only lower-level record of
// the one before, written by our writer and linked by patching the offsets.
std::string NestedDicomDir(TempRoot& root, int levels) {
  DcmDataset* ds = new DcmDataset();
  ds->PutString(0x0004, 0x1130, "DEEP");
  // The offsets are written as zeros and patched afterwards. They are fixed four-byte values, so
  // patching moves nothing in the file.
  ds->PutUint32(0x0004, 0x1200, 0);
  ds->PutUint32(0x0004, 0x1202, 0);
  ds->PutUint16(0x0004, 0x1212, 0);
  DcmSequenceOfItems* records = new DcmSequenceOfItems(DcmTag(0x0004, 0x1220, EVR_SQ), 0);
  for (int i = 0; i < levels; ++i) {
    DcmItem* r = new DcmItem();
    r->PutUint32(0x0004, 0x1400, 0);
    r->PutUint16(0x0004, 0x1410, 0xFFFF);
    r->PutUint32(0x0004, 0x1420, 0);
    // Every level has the same record type, which leaves the depth as the one difference between
    // the accepted and the refused file.
    r->PutString(0x0004, 0x1430, "SERIES");
    records->Append(r);
  }
  ds->Insert(records, true);
  DcmFile file("1.2.840.10008.1.3.10");
  file.SetDataset(ds, true);
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a
  // string.
  EXPECT_EQ(WriteFile(file, "D:\\DEEP\\DICOMDIR", EXS_LittleEndianExplicit), DCM_NORMAL);
  std::string bytes = root.ReadFile("D:\\DEEP\\DICOMDIR");
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  const std::string item("\xFE\xFF\x00\xE0", 4), lower("\x04\x00\x20\x14UL\x04\x00", 8);
  // Looks for the first item tag after the tag of the record sequence (0004,1220), so an earlier
  // match cannot be taken for a record.
  size_t first = bytes.find(item, bytes.find(std::string("\x04\x00\x20\x12", 4)));
  EXPECT_NE(first, std::string::npos);
  put32(bytes.find(std::string("\x04\x00\x00\x12UL\x04\x00", 8)) + 8, static_cast<uint32_t>(first));
  // Goes from item to item and writes the next item's position into the lower-level offset
  // (0004,1420) of the current one, 8 bytes after that element's start. The last record keeps 0
  // and ends the chain; with one level nothing is patched here.
  for (size_t at = first, next; (next = bytes.find(item, at + 8)) != std::string::npos; at = next)
    put32(bytes.find(lower, at) + 8, static_cast<uint32_t>(next));
  return bytes;
}

}  // namespace

// Tries the deepest allowed chain and one level more. Past the limit the whole directory is
// refused and no record of it stays in the tree, not even the levels that would have fitted.
TEST_F(DcmMediaTest, DicomDirNestingIsBounded) {
  for (int levels : {DcmDicomDir::kMaxRecordLevels, DcmDicomDir::kMaxRecordLevels + 1}) {
    SCOPED_TRACE(levels);
    root.WriteFile("D:\\DEEP\\DICOMDIR", NestedDicomDir(root, levels));
    DcmMediaStorageManager reader;
    const DcmStatus& s = reader.ReadDicomDir("D:\\DEEP\\DICOMDIR");
    int read = 0;
    for (DcmDirNode* n = HMultiTree<DcmDirRecord*>::PreOrderNext(reader.GetRootNode()); n;
         n = HMultiTree<DcmDirRecord*>::PreOrderNext(n))
      ++read;
    if (levels <= DcmDicomDir::kMaxRecordLevels) {
      EXPECT_EQ(s, DCM_NORMAL);
      EXPECT_EQ(read, levels);
    } else {
      EXPECT_EQ(s, DCM_ERR_DICOMDIR_MISSING_ELEMENT);
      EXPECT_EQ(read, 0);
    }
  }
}

// A medium's target is a folder path of at most 235 characters without a
// closing backslash; a page's texts keep no markup of their own.
TEST(DcmMediaStorageJob, TargetPathsAndPageTexts) {
  // Two characters and 233 make exactly the 235 allowed; one more is refused.
  const std::string long235 = "E:" + std::string(233, 'a');
  for (const auto& [path, accepted] : std::vector<std::pair<std::string, bool>>{
           {"E:", true}, {"E:\\SET", true}, {long235, true}, {long235 + "a", false}, {"E:\\", false}, {"", false}})
    EXPECT_EQ(DcmMediaStorage::IsAcceptedPath(path), accepted) << path.size();
  // The ampersand is escaped once and the entities made for the other characters are not escaped
  // again; the apostrophe stays as it is.
  EXPECT_EQ(DcmPDIDataCreator::EscapeText("Bo<b>&\"x\"'"), "Bo&lt;b&gt;&amp;&quot;x&quot;'");
  // A byte above 0x7F passes unchanged, so the text keeps its character set.
  EXPECT_EQ(DcmPDIDataCreator::EscapeText("M\xFC" "ller^Rex"), "M\xFC" "ller^Rex");
}
