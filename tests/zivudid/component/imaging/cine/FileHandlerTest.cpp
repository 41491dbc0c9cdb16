// The own file handler end to end over the save controller: a save writes
// frames, container and the application groups (patient, date, cover
// picture of the screen) that our reader and the independent one read; a
// full disk leaves nothing and says so; a load hands the data set up the
// tree and puts the stored date back on the image clock; the cover picture
// readers; the save tool's wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "CineSaveFixture.h"
#include "support/MemoryCap.h"
#include "support/MessageBoxes.h"
#include "support/OwnStillFile.h"
#include "zivudid/component/imaging/cine/HCinSaveTool.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCineFileSaver.h"
#include "zivudid/component/imaging/cine/HCinePageCounts.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

using namespace cinesave;
namespace fs = std::filesystem;

// The image clock: answers its date and time, keeps what it is set to.
class ImageClock : public HObject {
 public:
  ImageClock() : HObject(nullptr, 26) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != 16399) return;
    if (r.param == 9) r.result = reinterpret_cast<intptr_t>(&now);
    if (r.param == 4) set.push_back(*reinterpret_cast<const HDateTime*>(r.data));
  }
  HDateTime now{HDate::HDateYMD(2026, 12, 18), HTime::HTimeHMS(1, 2, 3, 0)};
  std::vector<HDateTime> set;
};

// What reaches the tree above the handler when a file loads.
class LoadTarget : public HObject {
 public:
  LoadTarget() : HObject(nullptr, AutoId{}) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId != HSysFileHandler::kLoadNotice) return;
    const auto* request = reinterpret_cast<const HOwnFileLoadRequest*>(r.data);
    params.push_back(r.param);
    types.push_back(request->fileType);
    // The loader finds the cine container among the groups.
    containers.push_back(FindIntTagGroup(request->dataSet, 1) != nullptr);
    r.result = answer;
  }
  intptr_t answer = 1;
  std::vector<int32_t> params, types;
  std::vector<bool> containers;
};

bool CurrentPatient(HOwnFilePatient& p) {
  p.patientId = "A-17";
  p.lastName = "Bramble";
  p.sex = 2;
  return true;
}

class FileHandler : public CineSave {
 protected:
  void SetUp() override {
    CineSave::SetUp();
    SetOwnFilePatientSource(&CurrentPatient);
    handler.SetReporter(&boxes);
    handler.SetSaveArea(HRect(0, 0, SmallScreen::kWidth, SmallScreen::kHeight));
  }
  void TearDown() override {
    SetOwnFilePatientSource(nullptr);
    CineSave::TearDown();
  }
  std::string CoverLine() const { return screen.CoverLine(); }

  SmallScreen screen;
  ImageClock clock;
  MessageBoxes boxes;
  LoadTarget parent;
  HSysFileHandler handler{&parent};
};

// A frozen cine and one frame saved through the handler, each read by both
// readers with every group; the current frame read back is the one shown.
TEST_F(FileHandler, SavesFramesContainerAndEveryApplicationGroup) {
  struct Case {
    const char* path;
    const char* head;
    const char* busy;
    bool wholeCine;
  };
  const Case cases[] = {{"D:\\Exam\\CINE.MFR", "kind MFR\nframe-word MFrame\n", "Saving Cine Image. . .", true},
                        {"D:\\Exam\\STILL.SFR", "kind SFR\nframe-word SFrame\n", "Saving Image. . .", false}};
  Freeze(3, 7);
  // A cine shows its current frame within the stored range; a still is the
  // frame on screen.
  const int32_t position = memory.GetPartition(0)->GetPosition();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    help.texts.clear();
    ASSERT_TRUE(handler.SaveFile(0, c.path));
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_FALSE(help.texts.empty());
    EXPECT_EQ(help.texts.front(), c.busy);
    const std::string out = Reader(c.path);
    for (const std::string& line : {std::string(c.head), std::string("checksum ok\n"),
                                    std::string("patient 6=2 7=4 8=0 10=7 0=A-17 3=Bramble\n"),
                                    std::string("date 0=2026 1=12 2=18 3=1 4=2 5=3\n"), CoverLine()})
      EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;

    HOwnFileInfo info;
    ASSERT_TRUE(HOwnFile::Load(c.path, info));
    HCineFileContent content;
    ASSERT_TRUE(content.Load(c.path, nullptr));
    const int32_t frames = content.parts.bc[0].frameCount;
    std::vector<uint8_t> back, engine;
    ASSERT_TRUE(HOwnFile::ReadFrame(c.path, info, frames, content.parts.bc[0].position - 1, back));
    const int32_t shown = c.wholeCine ? std::min(std::max(position, 3), 7) : position;
    ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(0, shown, engine));
    EXPECT_EQ(back, engine);
  }
  std::vector<std::string> names = FolderFiles();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CINE.MFR", "STILL.SFR"})) << "no temporary file stays";
}

// Nothing to save, or a disk that fills anywhere in the save (frames,
// container or application groups), leaves no file and shows the box.
TEST_F(FileHandler, AFailedSaveLeavesNoFileAndSaysSo) {
  EXPECT_FALSE(handler.SaveFile(0, "D:\\Exam\\LIVE.MFR")) << "live: no frozen cine";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Warning: Save image data or application data failed."});
  EXPECT_TRUE(FolderFiles().empty());

  Freeze();
  int64_t whole = 0;
  {
    FullDisk unlimited(-1);
    ASSERT_TRUE(handler.SaveFile(0, "D:\\Exam\\W.MFR"));
    whole = FullDisk::written;
  }
  fs::remove_all(root.Host("D:\\Exam"));
  for (int64_t budget : {int64_t{0}, int64_t{1000}, whole / 2, whole - 400, whole - 1}) {
    SCOPED_TRACE("room for " + std::to_string(budget) + " of " + std::to_string(whole));
    boxes.shown.clear();
    FullDisk full(budget);
    EXPECT_FALSE(handler.SaveFile(0, "D:\\Exam\\F.MFR"));
    Deliver();
    EXPECT_TRUE(FolderFiles().empty());
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"Warning: Save image data or application data failed."});
  }
}

// A saved file loads: the data set reaches the tree with the file type and
// the stored date goes back on the image clock; a loader that refuses
// fails the load and restores nothing.
TEST_F(FileHandler, LoadHandsTheDataSetUpAndRestoresTheDate) {
  Freeze();
  ASSERT_TRUE(handler.SaveFile(0, "D:\\Exam\\L.MFR"));
  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\L.MFR"));
  EXPECT_EQ(parent.params, std::vector<int32_t>{3});
  EXPECT_EQ(parent.types, std::vector<int32_t>{2});
  EXPECT_EQ(parent.containers, std::vector<bool>{true});
  ASSERT_EQ(clock.set.size(), 1u);
  EXPECT_EQ(clock.set[0], clock.now);

  parent.answer = 0;
  EXPECT_FALSE(handler.LoadFile("D:\\Exam\\L.MFR"));
  EXPECT_EQ(clock.set.size(), 1u);
  EXPECT_FALSE(handler.LoadFile("D:\\Exam\\NONE.MFR"));
  EXPECT_EQ(boxes.shown, std::vector<std::string>(2, std::string("Warning: ") + HSysFileHandler::kLoadFailed))
      << "a load that fails says so";
}

// A file of the layout with a chosen date, kind and product word.
std::string MakeFile(TempRoot& root, const char* name, HOwnFileDate date, const char* kind = "MFR") {
  return WriteTwoPixelOwnFile(root, std::string("D:\\Exam\\") + name, date, kind);
}

// Only a date of the Gregorian calendar with a real day and time goes back
// on the image clock.
TEST_F(FileHandler, OnlyARealStoredDateIsPutBackOnTheClock) {
  struct Case {
    HOwnFileDate date;
    bool applied;
  };
  const Case cases[] = {
      {{2024, 2, 29, 10, 0, 0}, true},    {{2023, 2, 29, 10, 0, 0}, false}, {{1752, 9, 13, 0, 0, 0}, false},
      {{1752, 9, 14, 0, 0, 0}, true},     {{2026, 12, 18, 24, 0, 0}, false}, {{2026, 12, 18, 23, 59, 60}, false},
      {{2026, 13, 1, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" + std::to_string(c.date.day));
    clock.set.clear();
    const std::string path = MakeFile(root, "D.MFR", c.date);
    ASSERT_TRUE(handler.LoadFile(path.c_str()));
    ASSERT_EQ(clock.set.size(), c.applied ? 1u : 0u);
    if (c.applied) {
      EXPECT_EQ(clock.set[0].GetDay(), c.date.day);
    }
  }
}

// The cover picture readers and the data set seek: another product word is
// refused by all; a kind other than MFR or SFR still loads but gives no
// cover; a lent buffer too small takes nothing.
TEST_F(FileHandler, CoverPictureReadersAndTheDataSetSeek) {
  const std::string good = MakeFile(root, "G.MFR", {2026, 1, 2, 3, 4, 5});
  HDIB picture;
  HDibPixelHolder holder;
  ASSERT_TRUE(HSysFileHandler::ReadCoverPicture(good.c_str(), picture, holder, 0));
  EXPECT_EQ(std::vector<int32_t>({picture.GetWidth(), picture.GetHeight(), picture.GetBitCount()}),
            std::vector<int32_t>({2, 1, 24}));
  EXPECT_EQ(holder.bytes, (std::vector<uint8_t>{0xC0, 0xB0, 0xA0, 0x03, 0x02, 0x01}));
  EXPECT_EQ(picture.GetBits(), holder.bytes.data());
  HDibPixelHolder small;
  EXPECT_FALSE(HSysFileHandler::ReadCoverPicture(good.c_str(), picture, small, 5));
  EXPECT_TRUE(small.bytes.empty());
  HRect area(1, 2, 3, 4);
  EXPECT_TRUE(HSysFileHandler::ReadCoverPictureArea(good.c_str(), area));
  EXPECT_EQ(area, HRect(1, 2, 3, 4)) << "a size without layout keys keeps the area";

  HFile file;
  ASSERT_TRUE(file.Open(good.c_str(), HFile::MODE_READ));
  EXPECT_TRUE(HSysFileHandler::SeekToDataSet(file));
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load(good, info));
  EXPECT_EQ(file.Seek(0, 1), static_cast<int64_t>(info.dataStart));
  file.Close();

  const std::string odd = MakeFile(root, "K.MFR", {2026, 1, 2, 3, 4, 5}, "XYZ");
  EXPECT_TRUE(handler.LoadFile(odd.c_str()));
  EXPECT_FALSE(HSysFileHandler::ReadCoverPicture(odd.c_str(), picture, holder, 0));

  std::string bytes = root.ReadFile(good);
  bytes[96] = 'X';  // the product word
  root.WriteFile("D:\\Exam\\P.MFR", bytes);
  EXPECT_FALSE(handler.LoadFile("D:\\Exam\\P.MFR"));
  EXPECT_FALSE(HSysFileHandler::ReadCoverPicture("D:\\Exam\\P.MFR", picture, holder, 0));
  ASSERT_TRUE(file.Open("D:\\Exam\\P.MFR", HFile::MODE_READ));
  EXPECT_FALSE(HSysFileHandler::SeekToDataSet(file));
  file.Close();
}

// A file of the own layout whose data set starts right behind the offsets:
// body there, zeros up to size (a hole, so a large file costs little disk).
void WriteHostileFile(const std::string& host, const std::string& header, uint64_t size, uint64_t appStart,
                      const std::string& body) {
  const int fd = ::open(host.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0) << host;
  uint8_t offsets[16];
  for (int i = 0; i < 8; ++i) {
    offsets[i] = static_cast<uint8_t>(uint64_t{152} >> (8 * i));
    offsets[8 + i] = static_cast<uint8_t>(appStart >> (8 * i));
  }
  const std::string head = header.substr(0, 136) + std::string(reinterpret_cast<char*>(offsets), 16) + body;
  EXPECT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

// Files whose data set starts near the front and claims the rest: refused
// or read, every reader (file information, thumbnail cover, review load,
// container) stays within a small, fixed memory, however large the file.
TEST_F(FileHandler, HostileLargeFilesAreReadInBoundedMemory) {
  const std::string header = root.ReadFile(MakeFile(root, "G.MFR", {2026, 1, 2, 3, 4, 5}));
  constexpr uint64_t k64MB = uint64_t{64} << 20, k1_5GB = uint64_t{3} << 29;
  // Group 1 holding nothing but one-byte items, never closed.
  std::string items = std::string("\0\0\0\x01\xff\xff\xff\xff", 8);
  const std::string item("\0\0\0\x02\0\0\0\x01\xaa", 9);
  items.reserve(k64MB);
  while (items.size() + item.size() <= k64MB - 152) items += item;
  const std::string emptyContainer("\0\0\0\x01\xff\xff\xff\xff\0\0\0\x01\0\0\0\0", 16);
  struct Case {
    const char* what;
    uint64_t size, appStart;
    const std::string& body;
  };
  const std::string none;
  const Case cases[] = {
      {"64 MB of zeros as the container", k64MB, k64MB, none},
      {"1.5 GB of zeros as the container", k1_5GB, k1_5GB, none},
      {"1.5 GB of zeros after an empty container", k1_5GB, 152 + 16, emptyContainer},
      {"64 MB of one-byte items in the container", k64MB, k64MB, items},
  };
  const std::string path = "D:\\Exam\\H.MFR";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHostileFile(root.Host(path), header, c.size, c.appStart, c.body);
    const memorycap::Outcome outcome = memorycap::RunWithin(int64_t{100} << 20, [&] {
      HOwnFileInfo info;
      HOwnFile::Load(path, info);
      HDIB picture;
      HDibPixelHolder holder;
      HSysFileHandler::ReadCoverPicture(path.c_str(), picture, holder, 0);
      handler.LoadFile(path.c_str());
      HCineFileContent content;
      content.Load(path, nullptr, nullptr);
      return true;
    });
    EXPECT_EQ(outcome, memorycap::kDone);
  }
  HFsObj().DeleteFile(path.c_str());
}

// The wait ends when the controller's end reaches the tool during a
// dispatch; a second save while one waits fails at once.
TEST_F(FileHandler, TheSaveToolWaitsThroughTheMailLoop) {
  Freeze();
  HCinSaveTool tool(nullptr);
  struct Nested : HObject {
    explicit Nested(HCinSaveTool& t) : HObject(nullptr, 8000), tool(t) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 30001) answers.push_back(tool.Save("D:\\Exam\\N.SFR", 1, 0));
    }
    HCinSaveTool& tool;
    std::vector<bool> answers;
  } nested(tool);
  // Queued ahead of the controller's report: mails the wait delivers first.
  sender.PostMail(nested.GetObjectId(), 30001, 0, 0);
  EXPECT_TRUE(tool.Save("D:\\Exam\\T.MFR", 2, 0));
  EXPECT_EQ(nested.answers, std::vector<bool>{false}) << "busy while it waits";
  EXPECT_FALSE(tool.IsBusy());
  EXPECT_TRUE(HFsObj().IsFileExist("D:\\Exam\\T.MFR"));

  // While live a frozen-cine request fails at once, without a wait.
  Restart();
  EXPECT_FALSE(tool.Save("D:\\Exam\\U.MFR", 2, 0));
  EXPECT_FALSE(tool.Save("D:\\Exam\\U.BMP", 3, 0)) << "neither still nor cine";
}

// A recorder that leaves the frames and their counts in the folder, as the
// engine's save thread does.
class FrameFileRecorder : public HLiveCineRecorder {
 public:
  void Start(bool, int32_t, int32_t, int32_t, const std::string& folder) override { this->folder = folder; }
  void End() override {}
  void Cancel(bool) override {}
  HLiveCineSaveResult Save(const std::string&) override { return {}; }
  bool LeavesFrameFile() const override { return true; }
  // Frames 1..n of B cine 0 and their page line.
  void Record(int32_t n) const {
    EXPECT_TRUE(HOwnFile::WriteFrameFile(HOwnFile::FrameFilePath(folder), 0, 1, n));
    HCinePageCounts::Table pages = HCinePageCounts::Empty();
    pages[HCinePageCounts::kBc][0] = n;
    EXPECT_TRUE(HCinePageCounts::Write(HCinePageCounts::PathIn(folder), pages));
  }
  std::string folder;
};

// A retrospective live cine finished by the controller's live saver: a cine
// file marked live, without a sync table, whose frames are the recording's;
// a recording with nothing the layout keeps leaves no file.
TEST_F(FileHandler, ALiveCineLeftInTheFolderIsFinishedByTheLiveSaver) {
  struct Case {
    const char* what;
    int32_t scanMode;
    bool pageFile;
    bool saved;
  };
  const Case cases[] = {{"B", 0, true, true},
                        {"M alone: not kept here", 1, true, false},
                        {"a mode that records nothing", 6, true, false},
                        {"no page file", 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Freeze();
    FrameFileRecorder recorder;
    ctrl->SetLiveRecorder(&recorder);
    struct ScanMode : HObject {
      explicit ScanMode(int32_t m) : HObject(nullptr, 3630), mode(m) {}
      void OnMail(HMessage& r) override { r.result = r.mailId == 24404 ? mode : 0; }
      int32_t mode;
    } scanMode(c.scanMode);
    ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveLastCine, "D:\\Exam\\LIVE.MFR"), 2);
    recorder.Record(4);
    if (!c.pageFile) fs::remove(root.Host("D:\\Exam\\PageNum.txt"));
    sender.SendMail(HAsyncCineSaveCtrl::kObjectId, MAIL_SAVE_STATUS, 0, 0);
    EXPECT_EQ(done.outcomes, std::vector<int32_t>{c.saved ? 1 : 0});
    if (!c.saved) {
      EXPECT_TRUE(FolderFiles().empty());
      EXPECT_EQ(help.texts.back(), "No Cine data to be saved!");
      continue;
    }
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"LIVE.MFR"});
    const std::string out = Reader("D:\\Exam\\LIVE.MFR");
    for (const std::string& line : {std::string("frame-word Live Cine File\n"),
                                    std::string("file-info format=400 kind=2 live=1\n"),
                                    std::string("bc-part 0 position=4 frames=4\n"), std::string("sync-table no\n"),
                                    "frame-stamps " + Stamps(1, 4) + "\n"})
      EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
  }
}

// The display code a live cine keeps and the B image it takes.
TEST(LiveCineSaver, KeepsTheCodeAndImageOfItsLayout) {
  struct Case {
    int32_t code, stored, bIndex;
    bool extraB;
  };
  const Case cases[] = {{0x1103, 0x1101, 2, false}, {0x1212, 0x1101, 1, false}, {0x1403, 0x1401, 2, false},
                        {0x2006, 0x2002, 1, true},  {0x400B, 0x1101, 3, false}, {0x500B, 0x1101, 3, false},
                        {0x4005, 0x4004, 0, true},  {0x1101, 0x1101, 0, false}};
  for (const Case& c : cases) {
    const HRealtimeCineFileSaver::Mapping m = HRealtimeCineFileSaver::MapCode(c.code);
    EXPECT_EQ(std::tuple(m.storedCode, m.bIndex, m.extraB), std::tuple(c.stored, c.bIndex, c.extraB)) << c.code;
  }
}

}  // namespace
