// The saver end to end on the test's thread: parts written, merged into
// "TmpImage.bin" with "PageNum.txt", read back by the cine's file reader and
// by an independent reader; and what a failure leaves behind (nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "SaverFixture.h"
#include "support/RunProgram.h"
#include "zivudid/component/imaging/cine/HCinePageCounts.h"
#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFileSaver.h"

namespace {

using HSaveGroups::kBc;
using HSaveGroups::kEcg;
using HSaveGroups::kM;
using HSaveGroups::kPw;
using HSaveGroups::kVolume;

const std::vector<std::string> kMerged = {"PageNum.txt", "TmpImage.bin"};

class Saver : public SaverFixture {
 protected:
  // The range table with nothing asked for.
  static std::vector<int32_t> NoRanges() { return std::vector<int32_t>(HImgFileSaver::kRangeWords, -1); }
  static void Ask(std::vector<int32_t>& table, int32_t group, int32_t area, int32_t first, int32_t last) {
    table[static_cast<size_t>((group * 4 + area) * 2)] = first;
    table[static_cast<size_t>((group * 4 + area) * 2 + 1)] = last;
  }
  // The merged section holds exactly frames first..last of the kind.
  void ExpectSection(int32_t group, int32_t area, int32_t kind, int32_t first, int32_t last, int32_t size) {
    std::vector<std::vector<uint8_t>> got = ReadSection(group, area);
    ASSERT_EQ(static_cast<int32_t>(got.size()), last - first + 1) << group << " " << area;
    for (int32_t i = first; i <= last; ++i)
      EXPECT_EQ(got[static_cast<size_t>(i - first)], Frame(kind, i, size)) << group << " " << area << " frame " << i;
  }
  // What the independent reader prints for a section of those frames.
  static std::string ReaderSection(const std::string& key, int32_t kind, int32_t first, int32_t last, int32_t size,
                                   int32_t params = 0) {
    std::string s = key + " frames=" + std::to_string(last - first + 1) + " volumes=0 params=" + std::to_string(params) + "\n";
    for (int32_t i = first; i <= last; ++i) {
      std::vector<uint8_t> f = Frame(kind, i, size);
      s += "  " + std::to_string(i - first) + " " + std::to_string(size) + " " +
           std::to_string(std::accumulate(f.begin(), f.end(), 0LL)) + "\n";
    }
    return s;
  }
  // The independent reader's view of the folder (skipped without python3).
  std::string Independent() {
    if (!ProgramAvailable(Python3())) return "skipped";
    const std::string script = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/frame_file_reader.py";
    ProgramResult r = RunProgram({Python3(), script, root.Host("D:\\EXAM")}, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
};

TEST_F(Saver, RetrospectiveCineKeepsTheFramesEveryTimeLineKindHolds) {
  // Each memory counts its own frames (the kinds step at different rates):
  // every part keeps as many of its newest frames as the shortest holds,
  // whatever their numbers.
  struct Case {
    const char* what;
    int32_t mHeld, mNext, pwHeld, pwNext;
  };
  const Case cases[] = {
      {"M 10..89, PW 30..99", 80, 90, 70, 100},
      {"M 90..99, PW 0..9: no number in common", 10, 100, 10, 10},
      {"M 0..59, PW 140..199", 60, 60, 60, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    std::filesystem::remove_all(root.Host("D:\EXAM"));
    MakeCine(CINE_KIND_M, 0, 64, c.mHeld, c.mNext);
    MakeCine(CINE_KIND_PW, 0, 100, c.pwHeld, c.pwNext);
    SetModeM();
    SetModePw();
    statuses.clear();
    HImgFileSaver saver;
    saver.SaveLastCine(kFolder, 5000, 0, -1);
    const int32_t kept = std::min(c.mHeld, c.pwHeld);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), Status(0, 60));
    EXPECT_EQ(FolderNames(), kMerged);
    const std::string n = std::to_string(kept);
    EXPECT_EQ(root.ReadFile("D:\\EXAM\\PageNum.txt"), "BMCM0=" + n + "\nPW0=" + n + "\n");
    ExpectSection(kM, 0, CINE_KIND_M, c.mNext - kept, c.mNext - 1, 64);
    ExpectSection(kPw, 0, CINE_KIND_PW, c.pwNext - kept, c.pwNext - 1, 100);
    // PW holds more frame bytes: it is the base, M follows its frames.
    EXPECT_EQ(HRealCineFileHeader::Decode(MergedHeader(kPw, 0).data()).dataOffset, 8192);
    EXPECT_EQ(HRealCineFileHeader::Decode(MergedHeader(kM, 0).data()).dataOffset, 8192 + kept * 100);
    const std::string independent = Independent();
    if (independent != "skipped") {
      EXPECT_EQ(independent, ReaderSection("BMCM0", CINE_KIND_M, c.mNext - kept, c.mNext - 1, 64) +
                                 ReaderSection("PW0", CINE_KIND_PW, c.pwNext - kept, c.pwNext - 1, 100));
    }
  }
}

TEST_F(Saver, RetrospectiveCineRefusesWhatCannotBeSaved) {
  struct Case {
    const char* what;
    int32_t ms, cycles, mWritten;
    Status status;
  };
  // M holds its frames 0..mWritten-1 (at most 10), PW 0..9.
  const Case cases[] = {
      {"no duration", 0, 0, 10, {1, 1}},
      {"an active time-line part without frames", 1000, 0, 0, {2, 0}},
  };
  for (const Case& c : cases) {
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    MakeCine(CINE_KIND_M, 0, 64, 10, c.mWritten);
    MakeCine(CINE_KIND_PW, 0, 100, 10, 10);
    SetModeM();
    SetModePw();
    statuses.clear();
    HImgFileSaver saver;
    saver.SaveLastCine(kFolder, c.ms, c.cycles, -1);
    EXPECT_EQ(statuses, std::vector<Status>{c.status}) << c.what;
    EXPECT_TRUE(FolderNames().empty()) << c.what;
  }
  // An active kind whose cine does not exist cannot be saved.
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_PW, -1);
  statuses.clear();
  HImgFileSaver saver;
  saver.SaveLastCine(kFolder, 1000, 0, -1);
  EXPECT_EQ(statuses, std::vector<Status>{Status(2, 0)});
  EXPECT_TRUE(FolderNames().empty());
}

TEST_F(Saver, RangesOfSeveralAreasMergeWithTheirParameterBlocks) {
  MakeCine(CINE_KIND_2D, 0, 300, 10, 10);
  MakeCine(CINE_KIND_2D, 1, 200, 10, 4);
  const std::vector<uint8_t> params = {1, 2, 3, 4, 5};
  HImgFilePara::GetInstance().SetBlock(params.data(), 5, 1, kBc);
  std::vector<int32_t> ranges = NoRanges();
  Ask(ranges, kBc, 0, 2, 5);
  Ask(ranges, kBc, 1, 0, 2);
  HImgFileSaver saver;
  saver.SaveCineRanges(kFolder, ranges.data());
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), Status(0, 60));
  EXPECT_EQ(FolderNames(), kMerged);
  ExpectSection(kBc, 0, CINE_KIND_2D, 2, 5, 300);
  ExpectSection(kBc, 1, CINE_KIND_2D, 0, 2, 200);
  HRealCineFileHeader h1 = HRealCineFileHeader::Decode(MergedHeader(kBc, 1).data());
  EXPECT_EQ(h1.dataOffset, 8192 + 4 * 300);
  ASSERT_EQ(h1.paramBytes, 5);
  const std::string file = root.ReadFile("D:\\EXAM\\TmpImage.bin");
  EXPECT_EQ(file.substr(static_cast<size_t>(h1.paramOffset)), std::string("\x01\x02\x03\x04\x05"));
  // The cine tag follows the 36 headers.
  EXPECT_EQ(file[1024 + 3460], 1);
  // "PageNum.txt" reads the same with either line end.
  const std::string text = root.ReadFile("D:\\EXAM\\PageNum.txt");
  EXPECT_EQ(text, "BC0=4\nBC1=3\n");
  for (const std::string& t : {text, std::string("BC0=4\r\nBC1=3\r\n")}) {
    HCinePageCounts::Table table;
    ASSERT_TRUE(HCinePageCounts::Parse(t.data(), t.size(), table));
    EXPECT_EQ(table[HCinePageCounts::kBc][0], 4);
    EXPECT_EQ(table[HCinePageCounts::kBc][1], 3);
  }
  const std::string independent = Independent();
  if (independent != "skipped") {
    EXPECT_EQ(independent, ReaderSection("BC0", CINE_KIND_2D, 2, 5, 300) + ReaderSection("BC1", CINE_KIND_2D, 0, 2, 200, 5));
  }
}

// A picture kept alone takes the file's first B/colour part, whichever area
// holds its frames: the part reads the source area's frames at its size.
TEST_F(Saver, TheFirstBPartTakesTheFramesOfTheSourceArea) {
  MakeCine(CINE_KIND_2D, 3, 200, 10, 8);
  std::vector<int32_t> ranges = NoRanges();
  Ask(ranges, kBc, 0, 3, 6);
  HImgFileSaver saver;
  saver.SaveCineRanges(kFolder, ranges.data(), 3);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), Status(0, 60));
  EXPECT_EQ(FolderNames(), kMerged);
  ExpectSection(kBc, 0, CINE_KIND_2D, 3, 6, 200);
  EXPECT_EQ(root.ReadFile("D:\\EXAM\\PageNum.txt"), "BC0=4\n");
  // Without the source the first part has no frames to take.
  statuses.clear();
  saver.SaveCineRanges(kFolder, ranges.data());
  ASSERT_FALSE(statuses.empty());
  EXPECT_NE(statuses.back().first, 0);
  // The first part's ECG records come from the source area too, at its
  // record size, not from area 0's trace.
  MakeCine(CINE_KIND_ECG, 0, 32, 20, 20);
  MakeCine(CINE_KIND_ECG, 3, 40, 20, 20);
  Ask(ranges, kEcg, 0, 5, 14);
  statuses.clear();
  saver.SaveCineRanges(kFolder, ranges.data(), 3);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), Status(0, 60));
  ExpectSection(kBc, 0, CINE_KIND_2D, 3, 6, 200);
  ExpectSection(kEcg, 0, CINE_KIND_ECG, 5, 14, 40);
}

TEST_F(Saver, FinishingReportsProgressInFivePercentSteps) {
  MakeCine(CINE_KIND_M, 0, 64, 40, 40);
  std::vector<int32_t> ranges = NoRanges();
  Ask(ranges, kM, 0, 0, 39);
  HImgFileSaver saver;
  saver.SaveCineRanges(kFolder, ranges.data());
  std::vector<Status> want;
  for (int32_t p = 5; p <= 100; p += 5) want.push_back({3, p});
  want.push_back({0, 60});
  EXPECT_EQ(statuses, want);
}

TEST_F(Saver, RangeRequestsThatCannotBeSavedLeaveNothingBehind) {
  MakeCine(CINE_KIND_M, 0, 64, 10, 20);  // holds 10..19
  MakeCine(CINE_KIND_ECG, 0, 40, 200, 120);
  const std::vector<std::string> old = {"TmpImage.bin"};
  struct Case {
    const char* what;
    std::vector<std::vector<int32_t>> asks;  // group, area, first, last
    // A merge that fails also removes an older frame file; a request
    // refused before any part is written leaves the folder as it was.
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"nothing asked for", {}, {}},
      {"frames the cine no longer holds", {{kM, 0, 5, 15}}, old},
      {"a cine that does not exist", {{kPw, 2, 0, 1}}, old},
      {"time-line sections of different lengths", {{kEcg, 0, 0, 9}, {kM, 0, 10, 18}}, {}},
  };
  for (const Case& c : cases) {
    root.WriteFile("D:\\EXAM\\TmpImage.bin", "an old frame file");
    std::vector<int32_t> ranges = NoRanges();
    for (const auto& a : c.asks) Ask(ranges, a[0], a[1], a[2], a[3]);
    statuses.clear();
    HImgFileSaver saver;
    saver.SaveCineRanges(kFolder, ranges.data());
    ASSERT_FALSE(statuses.empty()) << c.what;
    EXPECT_EQ(statuses.back().first, 2) << c.what;
    EXPECT_EQ(FolderNames(), c.left) << c.what;
  }
}

TEST_F(Saver, AFullDiskLeavesNoPartialFileAndSaysSo) {
  MakeCine(CINE_KIND_M, 0, 64, 50, 50);
  MakeCine(CINE_KIND_PW, 0, 100, 50, 50);
  std::vector<int32_t> ranges = NoRanges();
  Ask(ranges, kM, 0, 0, 49);
  Ask(ranges, kPw, 0, 0, 49);
  {
    HImgFileSaver saver;
    saver.SaveCineRanges(kFolder, ranges.data());
    ASSERT_EQ(statuses.back(), Status(0, 60));
  }
  const int64_t whole = LimitedFile::written;
  // The disk fills in the first reserve, among the frames, in the tables
  // and in the merge's copy.
  for (int64_t budget : {int64_t{100}, int64_t{8192 + 2000}, whole - 5000, whole - 100, whole - 1}) {
    std::filesystem::remove_all(root.Host("D:\\EXAM"));
    std::filesystem::create_directories(root.Host("D:\\EXAM"));
    LimitedFile::budget = budget;
    statuses.clear();
    HImgFileSaver saver;
    saver.SaveCineRanges(kFolder, ranges.data());
    ASSERT_FALSE(statuses.empty()) << budget;
    EXPECT_EQ(statuses.back().first, 2) << budget;
    EXPECT_TRUE(FolderNames().empty()) << budget;
  }
  // A frame that did not fit reports the file layer's code.
  LimitedFile::budget = 8192 + 2000;
  std::filesystem::create_directories(root.Host("D:\\EXAM"));
  statuses.clear();
  HImgFileSaver saver;
  saver.SaveCineRanges(kFolder, ranges.data());
  EXPECT_EQ(statuses.back(), Status(2, LimitedFile::kNoSpace));
}

TEST_F(Saver, ScreenImagesSaveWhatTheImagesShow) {
  HRealCinePartition* bc = MakeCine(CINE_KIND_2D, 0, 300, 10, 10);
  HRealCinePartition* m = MakeCine(CINE_KIND_M, 0, 64, 50, 50);
  const int32_t bcId = HBaseImgParam::AddBcParam();
  const int32_t mId = HBaseImgParam::AddMParam();
  HScreenImg* bcScreen = HBaseImgParam::GetBcScreenImg(bcId);
  bcScreen->Lock();
  bcScreen->StoreImage(bc, Frame(CINE_KIND_2D, 7, 300).data(), 300, 2);
  bcScreen->StoreImage(bc, Frame(CINE_KIND_2D, 8, 300).data(), 300, 2);
  bcScreen->Unlock();
  HScreenImg* mScreen = HBaseImgParam::GetMScreenImg(mId);
  mScreen->Lock();
  for (int32_t n = 20; n < 25; ++n) mScreen->AddFrameNumber(m, n, 100);
  mScreen->Unlock();
  std::vector<int8_t> selection(HImgFileSaver::kSelectionBytes, -1);
  selection[0] = static_cast<int8_t>(bcId);
  selection[2 * 16] = static_cast<int8_t>(mId);
  HImgFileSaver saver;
  saver.SaveScreenImages(kFolder, selection.data());
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), Status(0, 60));
  ExpectSection(kBc, 0, CINE_KIND_2D, 7, 8, 300);
  ExpectSection(kM, 0, CINE_KIND_M, 20, 24, 64);
  EXPECT_EQ(root.ReadFile("D:\\EXAM\\PageNum.txt"), "BC0=2\nBMCM0=5\n");

  // A selected image that shows nothing of a cine fails the save.
  std::filesystem::remove_all(root.Host("D:\\EXAM"));
  std::filesystem::create_directories(root.Host("D:\\EXAM"));
  selection[2 * 16 + 1] = static_cast<int8_t>(HBaseImgParam::AddMParam());
  statuses.clear();
  saver.SaveScreenImages(kFolder, selection.data());
  EXPECT_EQ(statuses, std::vector<Status>{Status(2, 2)});
  EXPECT_TRUE(FolderNames().empty());
}

TEST_F(Saver, VolumeRangesKeepTheirRecordsCountedFromTheFirstFrame) {
  HRealCinePartition* v = MakeCine(CINE_KIND_4D, 0, 50, 40, 30);
  v->Lock();
  for (int32_t j = 0; j < 3; ++j) {
    HImgDef::VolumeInfo vol;
    vol.frameCount = 10;
    vol.firstFrame = 10 * j;
    v->GetVolumeInfo()->PushBack(vol);
  }
  v->Unlock();
  std::vector<int32_t> ranges = NoRanges();
  Ask(ranges, kVolume, 0, 1, 2);
  HImgFileSaver saver;
  saver.SaveCineRanges(kFolder, ranges.data());
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), Status(0, 60));
  EXPECT_EQ(root.ReadFile("D:\\EXAM\\PageNum.txt"), "4D0=2\n");
  ExpectSection(kVolume, 0, CINE_KIND_4D, 10, 29, 50);
  const HRealCineFileHeader h = HRealCineFileHeader::Decode(MergedHeader(kVolume, 0).data());
  ASSERT_EQ(h.volumeCount, 2);
  const std::string file = root.ReadFile("D:\\EXAM\\TmpImage.bin");
  HImgDef::VolumeInfo second =
      HImgDef::VolumeInfo::Decode(reinterpret_cast<const uint8_t*>(file.data()) + h.volumeTableOffset + 32);
  EXPECT_EQ(second.firstFrame, 10);
  EXPECT_EQ(HImgDef::VolumeInfo::Decode(reinterpret_cast<const uint8_t*>(file.data()) + h.volumeTableOffset).firstFrame, 0);
}

TEST_F(Saver, ProspectiveCineWritesQueuedFramesAndEndsOnceItsLengthIsWritten) {
  HRealCinePartition* m = MakeCine(CINE_KIND_M, 0, 64, 100, 0);
  HRealCinePartition* pw = MakeCine(CINE_KIND_PW, 0, 100, 100, 0);
  SetModeM();
  SetModePw();
  RecordingWindow timeLine(IMG_WINDOW_TIMELINE);
  RecordingWindow save(IMG_WINDOW_SAVE);
  HTimeLineBackFiles files;
  timeLine.onMessage = [&](const RecordingWindow::Message& msg) {
    if (msg.id == 1050 && msg.lparam) files = *reinterpret_cast<const HTimeLineBackFiles*>(msg.lparam);
  };
  HImgFileSaver saver;
  saver.StartFutureCine(kFolder, 100, 0, -1);  // 10 frames of each
  ASSERT_TRUE(files.m && files.pw);
  EXPECT_EQ(saver.PlannedBytes(), 10 * 64 + 10 * 100);
  auto acquire = [&](int32_t n) {
    for (HRealCinePartition* p : {m, pw}) {
      p->Lock();
      p->WriteFrame(Frame(p->GetKind(), n, p->GetFrameSize()).data(), p->GetFrameSize(), -1);
      p->Unlock();
    }
    files.m->QueueIndex(n, false, 0);
    files.pw->QueueIndex(n, false, 0);
  };
  for (int32_t n = 0; n < 12; ++n) {
    acquire(n);
    ASSERT_TRUE(saver.WriteQueuedFrames(false, -1));
  }
  // One end request once the planned bytes were passed.
  GetImgWindow(IMG_WINDOW_SAVE)->Pump();
  int32_t ends = 0;
  for (const auto& msg : save.messages) ends += msg.id == 1046 && msg.wparam == 1;
  EXPECT_EQ(ends, 1);
  saver.EndFutureCine();
  EXPECT_EQ(statuses.back(), Status(0, 0));
  EXPECT_TRUE(saver.IsIdle());
  // The end withdrew the back files from the time-line images.
  EXPECT_EQ(files.m, nullptr);
  ExpectSection(kM, 0, CINE_KIND_M, 0, 11, 64);
  ExpectSection(kPw, 0, CINE_KIND_PW, 0, 11, 100);
}

// The ECG of a prospective cine steps at the module's pace, so that its
// part may end a record or two apart from the strip's; the file's strip and
// ECG end together on the shorter, whether the surplus was still queued or
// already written, and the file is kept. A part whose written surplus
// cannot be cut fails the save with the file's own error, and nothing stays.
TEST_F(Saver, AProspectiveCinesStripAndEcgEndTogether) {
  struct Case {
    const char* name;
    int32_t mFrames, ecgFrames;
    int32_t writtenBeforeEnd;  // frames of each kind written before the end; the rest are queued
    int32_t cutError;          // the file layer's error when a part is shortened (0: it works)
  };
  constexpr int32_t kCutFails = 5;
  const Case cases[] = {{"strip longer, surplus queued", 12, 10, 10, 0},
                        {"strip longer, surplus written", 12, 10, 12, 0},
                        {"ECG longer, surplus written", 9, 12, 12, 0},
                        {"even", 8, 8, 4, 0},
                        {"strip longer, surplus written, the part cannot be cut", 12, 10, 12, kCutFails}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LimitedFile::cutError = c.cutError;
    HRealCinePartition* m = MakeCine(CINE_KIND_M, 0, 64, 100, 0);
    HRealCinePartition* ecg = MakeCine(CINE_KIND_ECG, 0, 40, 100, 0);
    SetModeM();
    SetModeEcg();
    RecordingWindow timeLine(IMG_WINDOW_TIMELINE);
    HTimeLineBackFiles files;
    timeLine.onMessage = [&](const RecordingWindow::Message& msg) {
      if (msg.id == 1050 && msg.lparam) files = *reinterpret_cast<const HTimeLineBackFiles*>(msg.lparam);
    };
    HImgFileSaver saver;
    saver.StartFutureCine(kFolder, 0, 0, -1);
    ASSERT_TRUE(files.m && files.ecg);
    for (int32_t n = 0; n < std::max(c.mFrames, c.ecgFrames); ++n) {
      for (auto [p, back, count] : {std::tuple{m, files.m, c.mFrames}, std::tuple{ecg, files.ecg, c.ecgFrames}}) {
        if (n >= count) continue;
        p->Lock();
        p->WriteFrame(Frame(p->GetKind(), n, p->GetFrameSize()).data(), p->GetFrameSize(), -1);
        p->Unlock();
        back->QueueIndex(n, false, 0);
      }
      if (n < c.writtenBeforeEnd) {
        ASSERT_TRUE(saver.WriteQueuedFrames(false, -1));
      }
    }
    saver.EndFutureCine();
    ASSERT_FALSE(statuses.empty());
    if (c.cutError) {
      EXPECT_EQ(statuses.back(), Status(2, c.cutError));
      EXPECT_TRUE(saver.IsIdle());
      EXPECT_TRUE(FolderNames().empty());
    } else {
      EXPECT_EQ(statuses.back(), Status(0, 0));
      const int32_t kept = std::min(c.mFrames, c.ecgFrames);
      ExpectSection(kM, 0, CINE_KIND_M, 0, kept - 1, 64);
      ExpectSection(kEcg, 0, CINE_KIND_ECG, 0, kept - 1, 40);
      const std::string independent = Independent();
      if (independent != "skipped") {
        EXPECT_EQ(independent, ReaderSection("ECG0", CINE_KIND_ECG, 0, kept - 1, 40) +
                                   ReaderSection("BMCM0", CINE_KIND_M, 0, kept - 1, 64));
      }
    }
    // The next case starts from empty memories and an empty folder.
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    for (const std::string& name : FolderNames()) std::filesystem::remove(root.Host(std::string("D:\\EXAM\\") + name));
    statuses.clear();
  }
}

TEST_F(Saver, ProspectiveCineFailsOnAFrameTheCineNoLongerHolds) {
  HRealCinePartition* m = MakeCine(CINE_KIND_M, 0, 64, 5, 0);
  SetModeM();
  RecordingWindow timeLine(IMG_WINDOW_TIMELINE);
  HBackFile* back = nullptr;
  timeLine.onMessage = [&](const RecordingWindow::Message& msg) {
    if (msg.id == 1050 && msg.lparam) back = reinterpret_cast<const HTimeLineBackFiles*>(msg.lparam)->m;
  };
  HImgFileSaver saver;
  saver.StartFutureCine(kFolder, 0, 0, -1);
  ASSERT_NE(back, nullptr);
  m->Lock();
  for (int32_t n = 0; n < 8; ++n) m->WriteFrame(Frame(CINE_KIND_M, n, 64).data(), 64, -1);
  m->Unlock();
  back->QueueIndex(0, false, 0);  // overwritten by frames 5..7
  EXPECT_FALSE(saver.WriteQueuedFrames(false, -1));
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back().first, 2);
  EXPECT_TRUE(saver.IsIdle());
  EXPECT_TRUE(FolderNames().empty());
}

TEST_F(Saver, EndAbortAndCancelSayWhatHappened) {
  HImgFileSaver saver;
  saver.EndFutureCine();
  saver.AbortFutureCine();
  saver.CancelSave();
  EXPECT_EQ(statuses, (std::vector<Status>{{1, 0}, {1, 1}, {1, 2}}));
  MakeCine(CINE_KIND_M, 0, 64, 5, 0);
  SetModeM();
  statuses.clear();
  saver.StartFutureCine(kFolder, 100, 0, -1);
  EXPECT_FALSE(FolderNames().empty());
  saver.AbortFutureCine();
  EXPECT_EQ(statuses, std::vector<Status>{Status(1, 1)});
  EXPECT_TRUE(FolderNames().empty());
}

TEST_F(Saver, AReferenceFrameAccompaniesATimeLineCine) {
  MakeCine(CINE_KIND_M, 0, 64, 20, 20);
  MakeCine(CINE_KIND_2D, 1, 300, 5, 9);
  SetModeM();
  RecordingWindow save(IMG_WINDOW_SAVE);
  HImgFileSaver saver;
  saver.SaveLastCine(kFolder, 100, 0, 1);
  EXPECT_EQ(statuses.back(), Status(0, 60));
  // The frame beyond the planned length ends no cine.
  GetImgWindow(IMG_WINDOW_SAVE)->Pump();
  EXPECT_TRUE(save.messages.empty());
  EXPECT_EQ(root.ReadFile("D:\\EXAM\\PageNum.txt"), "BC0=1\nBMCM0=10\n");
  ExpectSection(kBc, 0, CINE_KIND_2D, 8, 8, 300);
  ExpectSection(kM, 0, CINE_KIND_M, 10, 19, 64);
}

TEST_F(Saver, RequestsWithoutAUsableFolderOrArgumentAreRefused) {
  MakeCine(CINE_KIND_M, 0, 64, 20, 20);
  SetModeM();
  const std::string tooLong = "D:\\" + std::string(250, 'A') + "\\";
  const std::vector<int32_t> ranges = NoRanges();
  const std::vector<int8_t> selection(HImgFileSaver::kSelectionBytes, -1);
  for (const char* folder : {static_cast<const char*>(nullptr), "", tooLong.c_str()}) {
    statuses.clear();
    HImgFileSaver saver;
    saver.SaveLastCine(folder, 100, 0, -1);
    saver.SaveCineRanges(folder, ranges.data());
    saver.SaveScreenImages(folder, selection.data());
    EXPECT_EQ(statuses, (std::vector<Status>{{2, 0}, {2, 0}, {2, 2}})) << (folder ? folder : "null");
  }
  statuses.clear();
  {
    HImgFileSaver saver;
    saver.SaveCineRanges(kFolder, nullptr);
    saver.SaveScreenImages(kFolder, nullptr);
  }
  EXPECT_EQ(statuses, (std::vector<Status>{{2, 0}, {2, 2}}));
  EXPECT_TRUE(FolderNames().empty());
  // A second prospective cine gives up the first one, which says so.
  statuses.clear();
  HImgFileSaver saver;
  saver.StartFutureCine(kFolder, 100, 0, -1);
  saver.StartFutureCine(kFolder, 100, 0, -1);
  EXPECT_EQ(statuses, std::vector<Status>{Status(1, 1)});
  EXPECT_FALSE(saver.IsIdle());
  // While it runs, other saves are refused and leave it as it was.
  saver.SaveLastCine(kFolder, 100, 0, -1);
  EXPECT_EQ(statuses.back(), Status(2, 0));
  EXPECT_FALSE(saver.IsIdle());
}

TEST_F(Saver, ProspectiveCineHandsItsPartsToTheAcquisitionThreadsAndTakesThemBack) {
  MakeCine(CINE_KIND_2D, 0, 300, 10, 0);
  MakeCine(CINE_KIND_ECG, 0, 40, 10, 0);
  SetModeB();
  SetModeEcg();
  RecordingWindow read(IMG_WINDOW_READ);
  HImgFileSaver saver;
  saver.StartFutureCine(kFolder, 100, 3, -1);
  ASSERT_EQ(read.messages.size(), 2u);
  EXPECT_EQ(read.messages[0].id, 1071u);  // the ECG cycle counter
  EXPECT_NE(read.messages[0].lparam, 0);
  EXPECT_EQ(read.messages[1].id, 1050u);  // the 2-D part
  EXPECT_EQ(read.messages[1].wparam, 1);
  const auto* bc = reinterpret_cast<HBackFile*>(read.messages[1].lparam);
  ASSERT_NE(bc, nullptr);
  EXPECT_EQ(bc->GetKind(), CINE_KIND_2D);
  saver.AbortFutureCine();
  ASSERT_EQ(read.messages.size(), 4u);
  EXPECT_EQ(read.messages[2].id, 1071u);
  EXPECT_EQ(read.messages[2].lparam, 0);
  EXPECT_EQ(read.messages[3].id, 1050u);
  EXPECT_EQ(read.messages[3].lparam, 0);
  EXPECT_TRUE(FolderNames().empty());
}

}  // namespace
