/*
 * These tests drive the DICOM platform layer through its concrete classes and through the
 * installed factory: files, folders, disk backup, events, threads, pixel coding, error texts and
 * sockets. The fixture gives a test its own temporary root, and the drive-letter paths in the
 * calls name files under it. The last error, the assertion count and the loaded dictionary outlive
 * a single object, so tests set them, take a baseline or unload them around their checks. Two
 * plain tests at the exchange threads and the report kinds need neither the root nor the factory.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicomapp/src/HExchangeThreads.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmFile.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPixelCoder.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmThread.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyMediaVisitor.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomStructuredReport.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

class MyDcmPlatformTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for every test, so root already exists when this runs. The
  // install must come before a test body uses the factory pointer or DcmPALFactory().
  void SetUp() override { MyDcmPALFactory::Install(); }
  TempRoot root;
};

TEST_F(MyDcmPlatformTest, OpenModesRecordFailures) {
  MyDcmFile file;
  // The last error is shared through one instance. Clearing it first proves that the code read
  // below comes from this failed Open and not from an earlier test.
  MyDcmPALErr::Instance().SetLastError(0);
  EXPECT_EQ(file.Open("D:\\missing.bin", "rb"), nullptr);
  char text[64];
  int32_t code = 0;
  file.GetLastError(text, sizeof(text), &code);
  EXPECT_STREQ(text, "PAL_FILE_ERROR");
  EXPECT_NE(code, 0);
  EXPECT_EQ(MyDcmPALErr::Instance().GetLastError(), code);
  void* h = file.Open("D:\\new.bin", "wb");
  ASSERT_NE(h, nullptr);
  int32_t n = 0;
  EXPECT_TRUE(file.Write(h, "0123456789", 10, &n));
  EXPECT_EQ(file.Tell(h), 10);
  EXPECT_TRUE(file.Close(h));
  // Append mode keeps the ten bytes already there, so the two new ones bring the file to twelve.
  h = file.Open("D:\\new.bin", "a+");
  EXPECT_TRUE(file.Write(h, "AB", 2, &n));
  file.Close(h);
  EXPECT_EQ(root.ReadFile("D:\\new.bin"), "0123456789AB");
}

TEST_F(MyDcmPlatformTest, ExclusiveCreationNeverOpensWhatIsThere) {
  MyDcmFile file;
  void* h = file.Open("D:\\x.bin", "wbx");
  ASSERT_NE(h, nullptr);
  int32_t n = 0;
  EXPECT_TRUE(file.Write(h, "first", 5, &n));
  file.Close(h);
  // A second creator, and one that finds a link where the name should be.
  std::string outside = root.Path() + "/outside.bin";
  // The link dangles, since outside.bin is never created. A creation that followed links would
  // make that file outside the D: tree; an exclusive one has to treat the link itself as a taken
  // name.
  ASSERT_EQ(symlink(outside.c_str(), root.Host("D:\\link.bin").c_str()), 0);
  for (const char* taken : {"D:\\x.bin", "D:\\link.bin"}) {
    SCOPED_TRACE(taken);
    EXPECT_EQ(file.Open(taken, "wbx"), nullptr);
  }
  EXPECT_EQ(root.ReadFile("D:\\x.bin"), "first");
  // Checks the link's target and not the link: a refused Open must also leave nothing behind at
  // the far end.
  EXPECT_NE(access(outside.c_str(), F_OK), 0);
}

TEST_F(MyDcmPlatformTest, SeekOriginsAndDirections) {
  root.WriteFile("D:\\s.bin", "0123456789ABCDEFGHIJ");
  MyDcmFile file;
  void* h = file.Open("D:\\s.bin", "rb");
  ASSERT_NE(h, nullptr);
  char c = 0;
  int32_t n = 0;
  // The offset is given as a positive count and the direction carries the sign: 10 back from the
  // end of 20 bytes is offset 10, which holds 'A'.
  EXPECT_TRUE(file.Seek(h, 10, IDcmFile::SEEK_ORIGIN_END, IDcmFile::SEEK_BACKWARD));
  file.Read(h, &c, 1, &n);
  EXPECT_EQ(c, 'A');
  EXPECT_TRUE(file.Seek(h, 0, IDcmFile::SEEK_ORIGIN_BEGIN, IDcmFile::SEEK_FORWARD));
  file.Read(h, &c, 1, &n);
  EXPECT_EQ(c, '0');
  // Reading '0' moved the position to 1, so two forward is offset 3. A seek that ignored the read
  // would give '2'.
  EXPECT_TRUE(file.Seek(h, 2, IDcmFile::SEEK_ORIGIN_CURRENT, IDcmFile::SEEK_FORWARD));
  file.Read(h, &c, 1, &n);
  EXPECT_EQ(c, '3');
  // An origin or a direction outside the known values is refused, each tried here with the other
  // argument valid.
  EXPECT_FALSE(file.Seek(h, 0, 3, 0));
  EXPECT_FALSE(file.Seek(h, 0, 0, 2));
  EXPECT_EQ(file.GetLength(h), 20);
  file.Close(h);
  EXPECT_EQ(file.GetLength(nullptr), -1);
}

TEST_F(MyDcmPlatformTest, FolderSearchAndDirectories) {
  root.WriteFile("D:\\DIR\\A.DCM", "a");
  root.WriteFile("D:\\DIR\\SUB\\B.DCM", "b");
  MyDcmFile file;
  DcmFindData entry;
  void* search = file.FindFirst("D:\\DIR\\*", &entry);
  ASSERT_NE(search, nullptr);
  int files = 0, folders = 0;
  // FindFirst has already filled the first entry, so it is counted before FindNext is asked for
  // another. The search stays in one folder: A.DCM and SUB count, B.DCM inside SUB does not, and
  // no further entry such as ".." may be reported as a folder.
  do {
    if (entry.kind == DcmFindData::KIND_FILE) ++files;
    if (entry.kind == DcmFindData::KIND_FOLDER) ++folders;
  } while (file.FindNext(search, &entry));
  EXPECT_TRUE(file.FindClose(search));
  EXPECT_EQ(files, 1);
  EXPECT_EQ(folders, 1);
  EXPECT_TRUE(file.IsDirectory("D:\\DIR\\SUB"));
  EXPECT_FALSE(file.FileExists("D:\\DIR\\SUB"));
  // A folder that still holds a file is not removed; the same call succeeds once B.DCM is deleted.
  EXPECT_FALSE(file.RemoveDirectory("D:\\DIR\\SUB"));
  EXPECT_TRUE(file.DeleteFile("D:\\DIR\\SUB\\B.DCM"));
  EXPECT_TRUE(file.RemoveDirectory("D:\\DIR\\SUB"));
  EXPECT_TRUE(file.CreateEmptyFile("D:\\DIR\\C.DCM"));
  EXPECT_FALSE(file.CreateEmptyFile("D:\\DIR\\C.DCM"));
}

// Two jobs making their folders under one new parent at once (a send's
// instances and a medium's work folder under the temporary folder): each
// gets its folders, whichever makes the shared parent first.
TEST_F(MyDcmPlatformTest, FoldersMadeAtOnceUnderOneNewParentAllStand) {
  // The race exists only while the parent is missing, so every round uses a new name, and many
  // rounds raise the chance that both threads meet in the gap.
  for (int round = 0; round < 200; ++round) {
    const std::string parent = "D:\\RACE\\R" + std::to_string(round);
    std::atomic<int> ready{0};
    bool made[2] = {false, false};
    auto make = [&](int i) {
      ++ready;
      // Spins until both threads have arrived, so that they start making folders as nearly
      // together as possible.
      while (ready.load() < 2) {
      }
      made[i] = DcmToolkit::MakeDirectories((parent + "\\J" + std::to_string(i) + "\\Temp.dcm").c_str());
    };
    std::thread a(make, 0), b(make, 1);
    // Both joins come before the assertion. They make the plain bool results readable without a
    // lock, and a failed ASSERT returns from the test, which must not destroy a thread still
    // joinable.
    a.join();
    b.join();
    ASSERT_TRUE(made[0] && made[1]) << "round " << round;
  }
}

TEST_F(MyDcmPlatformTest, DiskBackupMakesFoldersAndStopsWhenCancelled) {
  root.WriteFile("D:\\SRC\\ONE", "1");
  root.WriteFile("D:\\SRC\\TWO", "22");
  char s1[] = "D:\\SRC\\ONE", t1[] = "D:\\MEDIA\\DICOM\\IMG1", s2[] = "D:\\SRC\\TWO", t2[] = "D:\\MEDIA\\DICOM\\IMG2";
  // The entries form a linked list, so the second is built first for the first to point to.
  DcmMediaFileEntry second{s2, t2, nullptr};
  DcmMediaFileEntry first{s1, t1, &second};
  MyMagneticDiskVisitor visitor("D:\\MEDIA");
  ASSERT_TRUE(visitor.Backup(&first, nullptr));
  EXPECT_EQ(root.ReadFile("D:\\MEDIA\\DICOM\\IMG2"), "22");
  struct Stop : IMediaVisitorProgressNotify {
    bool Notify(double) override { return false; }
  } stop;
  // A Notify that returns false cancels the backup, which then reports failure with code 59. An
  // empty list, tried last, fails as well.
  EXPECT_FALSE(visitor.Backup(&first, &stop));
  char text[32];
  int32_t code = 0;
  visitor.GetLastError(text, sizeof(text), &code);
  EXPECT_EQ(code, 59);
  EXPECT_FALSE(visitor.Backup(nullptr, nullptr));
}

TEST_F(MyDcmPlatformTest, EventsAndSuspendedThreads) {
  MyEvent event;
  ASSERT_TRUE(event.Create(true, false));
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));  // manual reset stays set

  struct Shared {
    std::atomic<int> runs{0};
    MyEvent done;
  } shared;
  // Unlike the event above, this one is created without manual reset.
  shared.done.Create(false, false);
  MyDcmThread threads;
  void* t = threads.Create(
      [](void* p) -> uint32_t {
        Shared* s = static_cast<Shared*>(p);
        s->runs++;
        // Set comes after the count is raised, so once the wait returns the main thread finds runs
        // at 1.
        s->done.Set();
        return 0;
      },
      &shared, nullptr, 64 * 1024, 1);
  ASSERT_NE(t, nullptr);
  // The thread was created suspended, so its function must not have run before Resume.
  EXPECT_EQ(shared.runs.load(), 0);
  ASSERT_TRUE(threads.Resume(t));
  EXPECT_TRUE(shared.done.Wait(0xFFFFFFFFu));
  EXPECT_TRUE(threads.Close(t));
  EXPECT_EQ(shared.runs.load(), 1);
}

// Each exchange thread carries the name its owner gave, where the host's
// tools read it (cut to the 15 bytes Linux keeps), and all are joined.
TEST(ExchangeThreads, EachExchangeRunsOnAThreadOfItsOwnersName) {
  // Sized before any thread starts, so each thread writes its own element and the vector never
  // reallocates under them.
  std::vector<std::string> names(2);
  {
    // The inner scope ends this object's life, and with it the threads are joined, before names is
    // compared.
    HExchangeThreads threads;
    // The first name has 11 characters and fits; the second has 16 and loses its final "h". Linux
    // refuses a longer name instead of shortening it, so the cut must happen before the name is
    // set.
    const char* given[] = {"HMppsSender", "HDicomPrintBatch"};
    for (size_t i = 0; i < names.size(); ++i)
      threads.Start(given[i], [&names, i] {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        names[i] = name;
      });
  }
  EXPECT_EQ(names, (std::vector<std::string>{"HMppsSender", "HDicomPrintBatc"}));
}

TEST_F(MyDcmPlatformTest, PixelCoderArgumentsAndMissingCoders) {
  EXPECT_EQ(MyDcmPixelCoder::PhotometricCode("RGB"), 3);
  EXPECT_EQ(MyDcmPixelCoder::PhotometricCode("rgb"), 0);
  EXPECT_STREQ(MyDcmPixelCoder::PhotometricText(5), "YBR_FULL_422");
  EXPECT_EQ(MyDcmPixelCoder::MapLevel(0), 1);
  EXPECT_EQ(MyDcmPixelCoder::MapLevel(3), 4);
  MyDcmPixelCoder coder;
  uint8_t frame[12] = {};
  uint8_t* out = nullptr;
  uint32_t length = 0;
  // The count runs on across calls, so it is compared with this baseline. The first refused Encode
  // adds one assertion; the second is refused without adding another.
  uint64_t asserts = DcmAssertCount();
  EXPECT_FALSE(coder.Encode(frame, 2, 2, 24, "RGB", 0, 8, 1, 4, "YBR_FULL_422", 0, &out, &length));
  EXPECT_EQ(DcmAssertCount(), asserts + 1);
  EXPECT_FALSE(coder.Encode(frame, 2, 2, 24, "RGB", 0, 8, 4, 0, "RGB", 0, &out, &length));
  EXPECT_EQ(DcmAssertCount(), asserts + 1);
  // A frame the coder refuses (baseline JPEG takes 8 or 24 bits) hands nothing out.
  EXPECT_FALSE(coder.Encode(frame, 2, 2, 16, "MONOCHROME2", 0, 12, 1, 0, "MONOCHROME2", 0, &out, &length));
  EXPECT_EQ(out, nullptr);
}

TEST_F(MyDcmPlatformTest, ToolkitClockAndErrorObject) {
  MyDcmToolkit toolkit;
  DcmTimeRecord t;
  ASSERT_EQ(toolkit.GetLocalTime(&t), &t);
  EXPECT_GE(t.year, 2020);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.million_second, 999);
  EXPECT_FALSE(toolkit.SaveJpeg(2, 2, 16, nullptr, "D:\\x.jpg"));
  IDcmPALErr* err = IDcmPALFactory::m_spPALFactory->GetErrorObject();
  err->SetLastError(77);
  EXPECT_EQ(err->GetLastError(), 77);
  IDcmPALFactory::m_spPALFactory->ReleaseErrorObject(err);
  // The value set through one error object is still there after its release, when the factory is
  // asked again.
  EXPECT_EQ(IDcmPALFactory::m_spPALFactory->GetErrorObject()->GetLastError(), 77);
}

// The user's message for a failed file operation, by the operating
// system's code: the five codes that have one (translated where the
// language has it, the write-protection key as it is stored), none for any
// other; and the file object keeps it for a name that is taken.
TEST_F(MyDcmPlatformTest, FileErrorsHaveTheirMessagesAndOtherCodesNone) {
  const struct {
    int32_t code;
    const char* text;  // none: the caller's general texts
  } cases[] = {
      {112, "Operation failed. No enough space. Please clean the disk and retry."},
      {80, "The file exists."},
      {19, "Destination is write-protecte"},
      {32, "The process cannot access the file because it is being used by another process."},
      {39, "The disk is full."},
      {0, nullptr},
      {5, nullptr},
      {-1, nullptr},
      {-112, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const char* text = GetFileErrorText(c.code);
    if (!c.text) {
      EXPECT_EQ(text, nullptr);
      continue;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
  }
  // Keys and translations alternate, each ended by a null. The hex escape stops at "t", which is
  // no hex digit, so \xFC stays a single byte.
  static const char kGerman[] =
      "The process cannot access the file because it is being used by another process.\0"
      "Die Datei wird von einem anderen Prozess verwendet.\0"
      "Destination is write-protecte\0Ziel ist schreibgesch\xFCtzt\0";
  LoadDictionary(kGerman, sizeof(kGerman));
  EXPECT_STREQ(GetFileErrorText(32), "Die Datei wird von einem anderen Prozess verwendet.");
  EXPECT_STREQ(GetFileErrorText(19), "Ziel ist schreibgesch\xFCtzt");
  // The dictionary is not tied to an object here, so it is unloaded before the untranslated text
  // is expected again and before other tests run.
  UnloadLanguage();
  // A name that is taken, met by the DICOM library's exclusive creation.
  MyDcmFile file;
  void* h = file.Open("D:\\x.bin", "wbx");
  ASSERT_NE(h, nullptr);
  file.Close(h);
  EXPECT_EQ(file.Open("D:\\x.bin", "wbx"), nullptr);
  char text[128];
  int32_t code = 0;
  file.GetLastError(text, sizeof(text), &code);
  EXPECT_STREQ(text, "The file exists.") << code;
}

TEST_F(MyDcmPlatformTest, ConnectByNameTakesAHostAndPortText) {
  IDcmSocket* server = DcmPALFactory()->CreateSocket();
  ASSERT_TRUE(server->Create(1));
  // Port 0 lets the system pick a free port, so the real number can be read only after listening.
  ASSERT_TRUE(server->Listen("127.0.0.1", 0, 4));
  const std::string port = std::to_string(server->GetLocalPort());
  const struct {
    std::string text;
    bool connects;
  } cases[] = {
      {"127.0.0.1:" + port, true}, {"localhost:" + port, true}, {"127.0.0.1", false},
      {"127.0.0.1:", false},       {"127.0.0.1:x1", false},     {":" + port, false},
      {"127.0.0.1:70000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    IDcmSocket* client = DcmPALFactory()->CreateSocket();
    ASSERT_TRUE(client->Create(0));
    EXPECT_EQ(client->ConnectByName(c.text.c_str(), 5, 1), c.connects);
    if (c.connects) {
      // Takes the finished connection off the queue so that it cannot be mistaken for the next
      // case's.
      IDcmSocket* accepted = server->Accept(5000);
      EXPECT_NE(accepted, nullptr);
      if (accepted) DcmPALFactory()->ReleaseSocket(accepted);
    } else {
      // The malformed texts share one error kind: no colon, an empty or non-numeric port, no host,
      // and 70000, which is above the highest port, 65535.
      EXPECT_EQ(client->GetLastErrorKind(), 15);
    }
    DcmPALFactory()->ReleaseSocket(client);
  }
  DcmPALFactory()->ReleaseSocket(server);
}

TEST(DicomReportKinds, TheListHoldsExactlyTheSixKindsInOrder) {
  // The second start holds strangers, duplicates and a wrong order, and lacks 4. Getting 0 to 5
  // from it shows that the list is replaced, not appended to or filtered.
  for (const std::vector<int32_t>& before : {std::vector<int32_t>{}, std::vector<int32_t>{9, 0, 5, 5, 1, 2, 3, 7}}) {
    std::vector<int32_t> kinds = before;
    EXPECT_TRUE(HDicomStructuredReport::GetSRReportKinds(kinds));
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  }
}
