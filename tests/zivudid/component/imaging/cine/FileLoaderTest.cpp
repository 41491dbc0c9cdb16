// Loading an own cine file back for review over the engine's channels: the
// frames go back into the engine at their saved stamps and the partition
// freezes at the saved position; files whose container and frames disagree
// are refused before anything changes, and a channel keeps its frames when
// it cannot take the loaded ones.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CineSaveFixture.h"
#include "support/OwnCineFiles.h"
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCineFileLoader.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

using namespace cinesave;

class FileLoader : public CineSave {
 protected:
  // A frozen cine of positions 3..7 saved by the key; its stamps.
  std::string SaveFrozenCine() {
    Freeze(3, 7);
    EXPECT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2);
    Deliver();
    return Stamps(3, 7);
  }
  // The engine's B channel holds other frames, frozen.
  static void ScanOn(const std::vector<uint32_t>& stamps) {
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t s : stamps) {
      frames.emplace_back(kFrameBytes, static_cast<uint8_t>(s));
      PutLE32(frames.back().data(), s);
    }
    ASSERT_TRUE(HCineInterface::GetInstance().LoadFrames(HCineFamily::Bc, 0, frames));
  }
  // The saved cine written again with its container changed.
  std::string Rewrite(const char* name, const std::function<void(HCineFileContent&)>& change) {
    HCineFileContent content;
    EXPECT_TRUE(content.Load("D:\\Exam\\IMG0001.MFR", nullptr));
    change(content);
    HIntIDTag one(1);
    HGroupElement container(TAG_KIND_INT, &one);
    EXPECT_TRUE(content.Write(container, nullptr));
    const std::string path = std::string("D:\\Exam\\") + name;
    EXPECT_TRUE(HOwnFile::Save("D:\\Exam", path, true, 0, 3, 7, container, HOwnFileAppData{}));
    return path;
  }
};

TEST_F(FileLoader, ASavedCineComesBackAtItsStampsAndPosition) {
  const std::string saved = SaveFrozenCine();
  HCineFileContent content;
  ASSERT_TRUE(content.Load("D:\\Exam\\IMG0001.MFR", nullptr));
  ScanOn({40, 41, 42, 43, 44, 45, 46, 47, 48});

  HCineFileLoader loader;
  ASSERT_TRUE(ReadForReview("D:\\Exam\\IMG0001.MFR", loader));
  EXPECT_EQ(loader.FileKind(), 2);
  EXPECT_EQ(loader.FrameCount(HCineFamily::Bc, 0), 5);
  EXPECT_EQ(Stamps(1, 9), "40,41,42,43,44,45,46,47,48") << "reading changes nothing";
  ASSERT_TRUE(loader.PutFrames());
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, 0), 5);
  EXPECT_EQ(Stamps(1, 5), saved);

  HCinePartition* partition = memory.GetPartition(0);
  partition->ResetToLive();
  ASSERT_TRUE(loader.ApplyPart(*partition));
  EXPECT_TRUE(partition->IsFrozen());
  EXPECT_EQ(partition->GetFrameCount(), 5);
  EXPECT_EQ(partition->GetPosition(), content.parts.bc[0].position);
  uint8_t block[HCinePartition::kBodyMarkBytes];
  ASSERT_TRUE(partition->GetBodyMarkBlock(0, block));
  EXPECT_EQ(std::vector<uint8_t>(block, block + sizeof block),
            std::vector<uint8_t>(content.parts.bc[0].blocks[0].begin(), content.parts.bc[0].blocks[0].end()));
  // The file has no M part for an M partition.
  HMCinePartition m(3750, 0);
  EXPECT_FALSE(loader.ApplyPart(m));
}

TEST_F(FileLoader, ASingleFrameComesBackAsTheOneFrameOfItsKind) {
  Freeze();
  const std::string shown = Stamps(memory.GetPartition(0)->GetPosition(), memory.GetPartition(0)->GetPosition());
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveImage), 1);
  ScanOn({40, 41, 42});
  HCineFileLoader loader;
  ASSERT_TRUE(ReadForReview("D:\\Exam\\IMG0001.SFR", loader));
  EXPECT_EQ(loader.FileKind(), HReviewFileState::kSingleFrame);
  ASSERT_TRUE(loader.PutFrames());
  EXPECT_EQ(Stamps(1, 1), shown);
  HCinePartition* partition = memory.GetPartition(0);
  ASSERT_TRUE(loader.ApplyPart(*partition));
  EXPECT_EQ(std::pair(partition->GetFrameCount(), partition->GetPosition()), std::pair(1, 1));
}

// A recorded B, M and PW cine: each channel gets its own frames back, and
// the M and PW partitions freeze at their saved lines.
TEST_F(FileLoader, ARecordedFileGivesEachChannelItsOwnFrames) {
  channels.Add(0, 16, {}, CINE_KIND_M);
  channels.Add(0, 16, {}, CINE_KIND_PW);
  const std::string path = "D:\\Exam\\BM.MFR";
  root.WriteFile(path, std::string(1024, '\0') + RecordedCineRegion({21, 22}, {31, 32, 33}, {41, 42, 43, 44}));
  const auto container = CineContainer({0x1101, 2, 2, 3, 2, {}, 4, 4});
  ASSERT_TRUE(container);
  ASSERT_TRUE(HOwnFile::WriteContainer(path, HOwnFile::kMultiFrameKind, HOwnFile::kFrozenCineWord, *container));
  ASSERT_TRUE(HOwnFile::AppendApplicationData(path, HOwnFileAppData{}));

  HCineFileLoader loader;
  ASSERT_TRUE(ReadForReview(path, loader));
  EXPECT_EQ(loader.FrameCount(HCineFamily::M, 0), 3);
  ASSERT_TRUE(loader.PutFrames());
  EXPECT_EQ(Stamps(1, 2), "21,22");
  const HFrozenRange& m = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::M, 0);
  ASSERT_EQ(m.count, 3);
  EXPECT_EQ((std::vector<int32_t>{m.frames[0].stamp, m.frames[2].stamp}), (std::vector<int32_t>{31, 33}));
  HMCinePartition partition(3750, 0);
  ASSERT_TRUE(loader.ApplyPart(partition));
  EXPECT_EQ(std::pair(partition.GetFrameCount(), partition.GetPosition()), std::pair(3, 2));
  const HFrozenRange& pw = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Pw, 0);
  ASSERT_EQ(pw.count, 4);
  EXPECT_EQ(pw.frames[3].stamp, 44);
  HPwCinePartition spectrum(3815, 0);
  ASSERT_TRUE(loader.ApplyPart(spectrum));
  EXPECT_EQ(std::pair(spectrum.GetFrameCount(), spectrum.GetPosition()), std::pair(4, 4));
}

// The ECG records the engine saved beside the pictures take the ECG
// channel's place and the trace partition freezes on them, on the last;
// a file without them leaves the channel and the trace empty.
TEST_F(FileLoader, TheFilesEcgRecordsBecomeTheTrace) {
  channels.Add(0, 16, {}, CINE_KIND_M);
  channels.Add(0, 16, {7, 8}, CINE_KIND_ECG);
  struct Case {
    const char* name;
    std::vector<uint32_t> ecg;
    int32_t records;                   // the ECG channel's frozen records after the load
    std::pair<int32_t, int32_t> last;  // their newest stamp, the partition's frames
  };
  // A file without ECG records empties the channel: the records there
  // before (the live scan's, or another file's) are no trace of its
  // pictures.
  for (const Case& c : {Case{"ECG.MFR", {61, 62, 63, 64, 65}, 5, {65, 5}}, Case{"NOECG.MFR", {}, 0, {0, 0}}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(HCineInterface::GetInstance().FreezeChannel(HCineFamily::Ecg, 0));
    // The trace's partition stands frozen on those records.
    HECGCinePartition trace(3820, 0);
    ASSERT_TRUE(trace.LoadFrozen(1, {}));
    const std::string path = std::string("D:\\Exam\\") + c.name;
    root.WriteFile(path, std::string(1024, '\0') + RecordedCineRegion({21, 22}, {31, 32, 33}, {}, {}, {}, c.ecg));
    const auto container = CineContainer({0x1101, 2, 2, 3, 2});
    ASSERT_TRUE(container);
    ASSERT_TRUE(HOwnFile::WriteContainer(path, HOwnFile::kMultiFrameKind, HOwnFile::kFrozenCineWord, *container));
    ASSERT_TRUE(HOwnFile::AppendApplicationData(path, HOwnFileAppData{}));
    HCineFileLoader loader;
    ASSERT_TRUE(ReadForReview(path, loader));
    EXPECT_EQ(loader.FrameCount(HCineFamily::Ecg, 0), static_cast<int32_t>(c.ecg.size()));
    ASSERT_TRUE(loader.PutFrames());
    const HFrozenRange& ecg = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Ecg, 0);
    ASSERT_EQ(ecg.count, c.records);
    const bool applied = loader.ApplyPart(trace);
    EXPECT_EQ(std::pair(ecg.frames.empty() ? 0 : static_cast<int32_t>(ecg.frames.back().stamp), trace.GetFrameCount()),
              c.last);
    EXPECT_EQ(HCineMemoryAccess(CINE_KIND_ECG, 0)->GetFrameCount(), c.records) << "the engine keeps other records";
    EXPECT_EQ(trace.IsFrozen(), applied);
    EXPECT_EQ(applied ? trace.GetPosition() : c.records, c.records) << "the trace does not stand on its last record";
  }
}

// The loaded frames replace the channel's: the pictures' kept copies of the
// frames they showed go with them, so that no redraw or still of a window
// takes a frame of the file shown before.
TEST_F(FileLoader, TheShownCopiesOfTheReplacedFramesGo) {
  const bool added = HBaseImgParam::GetBcScreenImg(0) == nullptr;
  if (added) {
    ASSERT_EQ(HBaseImgParam::AddBcParam(), 0);
  }
  HScreenImg* shown = HBaseImgParam::GetBcScreenImg(0);
  ASSERT_NE(shown, nullptr);
  const std::vector<uint8_t> frame(kFrameBytes, 9);
  shown->Lock();
  shown->StoreImage(nullptr, frame.data(), kFrameBytes, 2, 1);
  shown->Unlock();
  ScanOn({41, 42});
  std::vector<uint8_t> copy(kFrameBytes);
  shown->Lock();
  EXPECT_FALSE(shown->ReadImage(copy.data(), kFrameBytes, 1)) << "a window keeps the replaced frame";
  shown->Unlock();
  if (added) HBaseImgParam::DelBcParam(0);
}

// The B/colour and M images' post-processing values go into the file beside
// their records, where an independent reader finds them; review gives them
// to the images and their areas, and the live ones come back at its end. A
// file of an earlier version, without them, leaves the images' own.
TEST_F(FileLoader, PostProcessingValuesGoWithTheImagesAndReviewGivesThemBack) {
  HBCImg b{nullptr, 3737};
  HMImg m{nullptr};
  HPostParaSnapB savedB, liveB;
  savedB.Values().value1 = 320;
  savedB.Values().value9 = 7;
  savedB.Values().block2[108] = 1;
  savedB.Values().block3[0] = 1;
  PutLE32(savedB.Values().block3.data() + 4, 3);
  HPostParaSnapM savedM, liveM;
  savedM.value1 = 200;
  liveB.Values().value9 = 99;
  liveM.value1 = 50;
  // The whole back-end records of the M strip, its colour side and the
  // spectrum, as saved.
  HCineMBeRecords savedMBe;
  savedMBe.m.Gain = 2.5f;
  savedMBe.m.DynamicRange = 55.0f;
  savedMBe.m.ColorMap[200] = 0x123456;
  savedMBe.cm->m_FSLevel = 5;
  savedMBe.cm->m_nPostDotPerLine = 200;
  HRealDImgBePara savedPwBe{};
  savedPwBe.Prf = 7100.0f;
  savedPwBe.BaseLine = 96;
  // The processing set the spectrum was drawn with, and the probe's now.
  HZivudidProcSet savedSet{}, liveSet{};
  savedSet.gainCurve1[15] = 3.5f;
  savedSet.compression[3] = 40.0f;
  savedSet.backEnd2 = 0.25f;
  liveSet.gainCurve1[15] = 1.0f;
  liveSet.compression[3] = 60.0f;
  const HZivudidProcSet original = GetZivudidProcTable()->first;
  GetZivudidProcTable()->first = liveSet;
  const auto set = [] {
    const HZivudidProcSet& s = GetZivudidProcTable()->first;
    return std::tuple(s.gainCurve1[15], s.compression[3], s.backEnd2);
  };
  const auto write = [&](const std::string& path, bool withValues) {
    root.WriteFile(path, std::string(1024, '\0') + RecordedCineRegion({21, 22}, {31, 32, 33}, {41, 42, 43, 44}));
    CineParts parts{0x2001, 2, 2, 3, 2};
    parts.pwFrames = parts.pwPosition = 4;
    if (withValues)
      parts.more = [&](HCineFileContent& c) {
        c.images.bc[0].post = savedB;
        c.images.m[0].post = savedM;
        c.images.bc[0].hasPost = c.images.m[0].hasPost = true;
        c.images.m[0].be = savedMBe;
        c.images.pw.be = savedPwBe;
        c.images.m[0].hasBe = c.images.pw.hasBe = true;
        c.images.pw.proc = savedSet;
        c.images.pw.hasProc = true;
      };
    const auto container = CineContainer(parts);
    ASSERT_TRUE(container);
    ASSERT_TRUE(HOwnFile::WriteContainer(path, HOwnFile::kMultiFrameKind, HOwnFile::kFrozenCineWord, *container));
    ASSERT_TRUE(HOwnFile::AppendApplicationData(path, HOwnFileAppData{}));
  };
  write("D:\\Exam\\POST.MFR", true);
  write("D:\\Exam\\OLD.MFR", false);
  const std::string reading = IndependentReading(root, "D:\\Exam\\POST.MFR");
  EXPECT_NE(reading.find("bc-post 0 value1=320 value9=7 enhance=1 compound=1 angles=3\n"), std::string::npos)
      << reading;
  EXPECT_NE(reading.find("m-post 0 value1=200\n"), std::string::npos) << reading;
  EXPECT_NE(reading.find("m-be 0 gain=2.5 range=55 map200=123456 fs=5 dots=200\n"), std::string::npos) << reading;
  EXPECT_NE(reading.find("pw-be prf=7100 baseline=96\n"), std::string::npos) << reading;
  const std::string old = IndependentReading(root, "D:\\Exam\\OLD.MFR");
  EXPECT_EQ(old.find("-post"), std::string::npos);
  EXPECT_EQ(old.find("-be "), std::string::npos);

  HPwImg pw{nullptr};
  b.TakePostParaSnap(liveB);
  m.TakePostParaSnap(liveM);
  const auto shown = [&] {
    return std::tuple(HBeImgParam::GetDscCUploadDotPerLine(0), HBeImgParam::GetDscPostValue9(0),
                      HBeImgParam::GetDscBSpatCompPara(0)[0], HBeImgParam::GetCmPostDotPerLine(0),
                      b.GetPostParaSnap().Values().value9, m.GetPostParaSnap().value1);
  };
  const auto engine = [&] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HRealMImgBePara& r = *HBeImgParam::GetMPara(m.EngineRecord());
    const HRealDImgBePara& d = *HBeImgParam::GetPwPara(0);
    return std::tuple(r.Gain, r.DynamicRange, r.ColorMap[200], HBeImgParam::GetCmPara(m.EngineRecord())->m_FSLevel,
                      d.Prf, d.BaseLine);
  };
  const auto before = shown();
  const auto engineBefore = engine();
  ASSERT_EQ(std::get<1>(before), 99);
  ASSERT_EQ(std::get<3>(before), 50);
  ASSERT_NE(std::get<0>(engineBefore), 2.5f);
  HCineFileLoader::ShownImages images;
  images.b[0] = &b;
  images.m[0] = &m;
  images.pw = &pw;
  {
    HCineFileLoader loader;
    ASSERT_TRUE(ReadForReview("D:\\Exam\\POST.MFR", loader));
    HLiveImageRecords live;
    loader.ApplyImageRecords(images, &live);
    EXPECT_EQ(shown(), std::tuple(320, 7, 1, 200, uint16_t{7}, int16_t{200}));
    EXPECT_EQ(HBeImgParam::GetDscBSpatCompPara(0), savedB.Values().block3);
    EXPECT_EQ(engine(), std::tuple(2.5f, 55.0f, 0x123456u, 5, 7100.0f, 96)) << "the saved strip and spectrum";
    EXPECT_EQ(set(), std::tuple(3.5f, 40.0f, 0.25f)) << "the spectrum's saved processing set";
    live.Restore();
    EXPECT_EQ(set(), std::tuple(1.0f, 60.0f, 0.0f)) << "the probe's set back at review's end";
    EXPECT_EQ(shown(), before) << "the live values back at review's end";
    EXPECT_EQ(engine(), engineBefore) << "the live records back at review's end";
  }
  HCineFileLoader earlier;
  ASSERT_TRUE(ReadForReview("D:\\Exam\\OLD.MFR", earlier));
  earlier.ApplyImageRecords(images, nullptr);
  EXPECT_EQ(shown(), before) << "a file without the values keeps the images' own";
  EXPECT_EQ(std::get<0>(engine()), std::get<0>(engineBefore)) << "a file without the records keeps the engine's";
  EXPECT_EQ(set(), std::tuple(1.0f, 60.0f, 0.0f)) << "a file without the set keeps the probe's";
  GetZivudidProcTable()->first = original;
}

// A colour image filed before the priority could be chosen holds 0 there and
// was drawn at the engine's fixed level: reviewed, it shows its flow at that
// level; a priority chosen since comes back as it was.
TEST_F(FileLoader, AColourImageFiledBeforeThePriorityCouldBeChosenShowsItsFlow) {
  for (const auto& [stored, shown] : {std::pair(0, 8), std::pair(3, 3)}) {
    SCOPED_TRACE(stored);
    const std::string path = "D:\\Exam\\PRIO" + std::to_string(stored) + ".MFR";
    root.WriteFile(path, std::string(1024, '\0') + RecordedCineRegion({21, 22}, {31, 32, 33}, {41, 42, 43, 44}));
    CineParts parts{0x2001, 2, 2, 3, 2};
    parts.pwFrames = parts.pwPosition = 4;
    parts.more = [stored = stored](HCineFileContent& c) {
      c.images.bc[0].record.colorMode = 1;
      c.images.bc[0].record.cPriority = stored;
    };
    const auto container = CineContainer(parts);
    ASSERT_TRUE(container);
    ASSERT_TRUE(HOwnFile::WriteContainer(path, HOwnFile::kMultiFrameKind, HOwnFile::kFrozenCineWord, *container));
    ASSERT_TRUE(HOwnFile::AppendApplicationData(path, HOwnFileAppData{}));
    HBCImg b{nullptr, 3737};
    HMImg m{nullptr};
    HPwImg pw{nullptr};
    HCineFileLoader::ShownImages images;
    images.b[0] = &b;
    images.m[0] = &m;
    images.pw = &pw;
    HCineFileLoader loader;
    ASSERT_TRUE(ReadForReview(path, loader));
    loader.ApplyImageRecords(images, nullptr);
    EXPECT_EQ(b.GetParaRec().cPriority, shown);
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    EXPECT_FLOAT_EQ(HBeImgParam::GetInstance()->GetRecord(b.GetImgIndex())->colourPriority, shown / 10.0f);
  }
}

// A CW+B file: the CW channel gets its own lines back and the CW partition
// freezes at its saved line; the independent reader finds the CW part and
// its section, and the CW image's record comes back as saved.
TEST_F(FileLoader, ARecordedCwFileGivesTheCwChannelItsLines) {
  channels.Add(0, 16, {}, CINE_KIND_CW);
  const std::string path = "D:\\Exam\\CWB.MFR";
  root.WriteFile(path, std::string(1024, '\0') + RecordedCineRegion({21, 22}, {}, {}, {}, {51, 52, 53, 54, 55}));
  CineParts parts{0x5004, 2, 2};
  parts.cwFrames = 5;
  parts.cwPosition = 3;
  auto container = CineContainer(parts);
  ASSERT_TRUE(container);
  ASSERT_TRUE(HOwnFile::WriteContainer(path, HOwnFile::kMultiFrameKind, HOwnFile::kFrozenCineWord, *container));
  ASSERT_TRUE(HOwnFile::AppendApplicationData(path, HOwnFileAppData{}));

  HCineFileLoader loader;
  ASSERT_TRUE(ReadForReview(path, loader));
  EXPECT_EQ(loader.Content().display.values[0], 0x5004);
  EXPECT_EQ(loader.FrameCount(HCineFamily::Cw, 0), 5);
  ASSERT_TRUE(loader.PutFrames());
  const HFrozenRange& cw = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Cw, 0);
  ASSERT_EQ(cw.count, 5);
  EXPECT_EQ((std::vector<int32_t>{cw.frames[0].stamp, cw.frames[4].stamp}), (std::vector<int32_t>{51, 55}));
  HCwCinePartition spectrum(3816, 0);
  ASSERT_TRUE(loader.ApplyPart(spectrum));
  EXPECT_EQ(std::pair(spectrum.GetFrameCount(), spectrum.GetPosition()), std::pair(5, 3));

  const std::string reading = IndependentReading(root, path);
  EXPECT_NE(reading.find("cw-part 0 position=3 frames=5"), std::string::npos) << reading;
  EXPECT_NE(reading.find("cw-section 0 frames=5"), std::string::npos) << reading;
  EXPECT_NE(reading.find("cw-image yes"), std::string::npos) << reading;
}

// The CW and anatomical-M parts and records go through the data set as they
// were; an anatomical-M record that is not there is left out, one that is
// there must be whole, and a CW flag needs its part.
TEST(CineFileContentParts, CwAnatomicalMAndAPanoramaComeBackAsSaved) {
  HCineFileContent saved;
  saved.info.fileKind = 2;
  saved.parts.bcCount = saved.images.bcCount = 1;
  saved.parts.bc[0].frameCount = 4;
  saved.parts.cwPresent = saved.images.cwPresent = 1;
  saved.parts.cw.frameCount = 7;
  saved.parts.cw.position = 6;
  saved.parts.cw.record.prf = 9600;
  saved.images.cw.record.prf = 9600;
  saved.images.cw.second.traceRange = 3;
  saved.parts.amCount = saved.images.amCount = 2;
  saved.parts.am[1].frameCount = 4;
  saved.parts.am[1].position = 2;
  saved.images.am[1].record.depthLevel = 5;
  saved.images.am[1].label = "AM 2";
  // A panorama's record holds its picture (width, height, levels).
  const uint8_t picture[] = {3, 0, 0, 0, 1, 0, 0, 0, 10, 20, 30};
  saved.images.wvPresent = 1;
  saved.images.wv.SetEngineState(picture, static_cast<int32_t>(sizeof picture));
  saved.images.wv.zoomFactor = 1.5f;
  saved.images.wvBlocks[1][0] = 7;
  saved.images.bc[0].hasPost = true;
  saved.images.bc[0].post.Values().value9 = 5;
  const auto write = [](const HCineFileContent& content, const std::function<void(HGroupElement&)>& change) {
    HIntIDTag one(1);
    auto group1 = std::make_unique<HGroupElement>(TAG_KIND_INT, &one);
    EXPECT_TRUE(content.Write(*group1, nullptr));
    if (change) {
      change(*group1);
      // The checksum item taken again, so that only the change is judged.
      group1->RemoveChild(HIntIDTag(1));
      uint8_t b[4];
      PutLE32(b, static_cast<uint32_t>(group1->ComputeChecksum()));
      EXPECT_TRUE(AddIntTagValue(b, 4, 1, group1.get()));
    }
    return group1;
  };
  HFile none;
  HCineFileContent read;
  auto group1 = write(saved, nullptr);
  ASSERT_TRUE(read.Read(*group1, none, nullptr));
  EXPECT_EQ(std::pair(read.parts.cw.frameCount, read.parts.cw.position), std::pair(7, 6));
  EXPECT_EQ(read.parts.cw.record.prf, 9600);
  EXPECT_EQ(read.images.cw.record.prf, 9600);
  EXPECT_EQ(read.images.cw.second.traceRange, 3);
  ASSERT_EQ(read.parts.amCount, 2);
  EXPECT_EQ(std::pair(read.parts.am[1].frameCount, read.parts.am[1].position), std::pair(4, 2));
  EXPECT_EQ(read.images.am[1].record.depthLevel, 5);
  EXPECT_EQ(read.images.am[1].label, "AM 2");
  EXPECT_EQ(read.images.amRead, (std::array<bool, 4>{true, true, false, false}));
  ASSERT_EQ(read.images.wvPresent, 1);
  EXPECT_EQ(read.images.wv.EngineState(), std::vector<uint8_t>(std::begin(picture), std::end(picture)));
  EXPECT_EQ(read.images.wv.zoomFactor, 1.5f);
  EXPECT_EQ(read.images.wvBlocks[1][0], 7);
  EXPECT_TRUE(read.images.bc[0].hasPost);
  EXPECT_EQ(read.images.bc[0].post.Values().value9, 5);

  struct Case {
    const char* name;
    std::function<void(HGroupElement&)> change;
    bool reads;
  };
  const auto images = [](HGroupElement& g) { return FindIntTagGroup(&g, 5); };
  const auto parts = [](HGroupElement& g) { return FindIntTagGroup(&g, 4); };
  const Case cases[] = {
      {"am record missing", [&](HGroupElement& g) { images(g)->RemoveChild(HIntIDTag(14)); }, true},
      {"am record cut", [&](HGroupElement& g) {
         HGroupElement* am = FindIntTagGroup(images(g), 15);
         am->RemoveChild(HIntIDTag(2));
       }, false},
      {"cw part missing", [&](HGroupElement& g) { parts(g)->RemoveChild(HIntIDTag(22)); }, false},
      {"cw image missing", [&](HGroupElement& g) { images(g)->RemoveChild(HIntIDTag(26)); }, false},
      {"am part missing", [&](HGroupElement& g) { parts(g)->RemoveChild(HIntIDTag(27)); }, false},
      {"panorama missing", [&](HGroupElement& g) { images(g)->RemoveChild(HIntIDTag(30)); }, false},
      {"panorama's block missing", [&](HGroupElement& g) {
         FindIntTagGroup(images(g), 30)->RemoveChild(HIntIDTag(5));
       }, false},
      // A file of an earlier version has no post-processing values; one
      // that has them must hold them whole.
      {"b post-processing values missing", [&](HGroupElement& g) {
         FindIntTagGroup(images(g), 2)->RemoveChild(HIntIDTag(12));
       }, true},
      {"b post-processing values cut", [&](HGroupElement& g) {
         FindIntTagGroup(FindIntTagGroup(images(g), 2), 12)->RemoveChild(HIntIDTag(9));
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto changed = write(saved, c.change);
    EXPECT_EQ(read.Read(*changed, none, nullptr), c.reads);
  }
}

// While a loaded single frame is shown, the cine key's request saves the
// frame: there is no cine to save.
// A frozen 4D sweep's volumes through a file and back: the engine's save
// thread writes the volumes asked for (their slices, and their table
// counted from the first slice kept) beside the B frames; read from the
// file, the slices and the volume records are the ones written, byte for
// byte, and the volume cine made of them holds them so. A table naming
// slices the section does not hold is refused, and so is a volume cine
// whose volumes leave its slices.
TEST_F(FileLoader, AFourDCinesVolumesComeBackFromTheFileByteForByte) {
  // Three volumes of four slices each, every byte its own.
  constexpr int32_t kSliceBytes = 96, kSlices = 12;
  std::vector<std::vector<uint8_t>> slices;
  for (int32_t i = 0; i < kSlices; ++i) {
    std::vector<uint8_t> slice(kSliceBytes);
    for (int32_t b = 0; b < kSliceBytes; ++b) slice[static_cast<size_t>(b)] = static_cast<uint8_t>(31 * i + b);
    slices.push_back(std::move(slice));
  }
  std::vector<HImgDef::VolumeInfo> volumes(3);
  for (int32_t v = 0; v < 3; ++v) {
    volumes[static_cast<size_t>(v)].frameCount = 4;
    volumes[static_cast<size_t>(v)].firstFrame = 4 * v;
    volumes[static_cast<size_t>(v)].frameSize = kSliceBytes;
    volumes[static_cast<size_t>(v)].value = 7 + v;
  }
  HSysCtrlFacade& cine = HSysCtrlFacade::GetInstance();
  ASSERT_TRUE(cine.LoadVolumeCine(slices, volumes));
  ASSERT_EQ(cine.GetVolumeCount(), 3);
  const auto encoded = [](HImgDef::VolumeInfo v, int32_t base) {
    v.firstFrame -= base;
    std::vector<uint8_t> bytes(HImgDef::RECORD_BYTES);
    v.Encode(bytes.data());
    return bytes;
  };

  // The B frames 3..7 and volumes 2 and 3 (1-based, as the cine counts).
  Freeze(3, 7);
  std::array<int32_t, HCineInterface::kSaveRangeWords> table;
  table.fill(-1);
  table[0] = 3, table[1] = 7;
  const auto fourD = static_cast<size_t>(static_cast<int32_t>(HCineFamily::Volume) * kCineFamilyChannels * 2);
  table[fourD] = 2, table[fourD + 1] = 3;
  fs::create_directories(root.Host("D:\\Exam"));
  ASSERT_TRUE(HCineInterface::GetInstance().RequestCineSave("D:\\Exam\\4D.MFR", table.data()));
  // Its progress reports (3), then its end (0 done).
  HMessage report;
  do
    ASSERT_TRUE(app.Next(MAIL_SAVE_STATUS, report, 3000)) << "the save thread did not report";
  while (report.param == 3);
  ASSERT_EQ(report.param, 0) << "the save failed";
  const std::string path = HOwnFile::FrameFilePath("D:\\Exam");
  const auto container = CineContainer({0x7000, 5, 3});
  ASSERT_TRUE(container);
  ASSERT_TRUE(HOwnFile::WriteContainer(path, HOwnFile::kMultiFrameKind, HOwnFile::kFrozenCineWord, *container));
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load(path, info));
  const std::array<int32_t, HOwnFile::kSavedAreas> bcCounts{5, 0, 0, 0};
  std::vector<std::vector<uint8_t>> read;
  std::vector<HImgDef::VolumeInfo> readVolumes;
  ASSERT_TRUE(HOwnFile::ReadChannelFrames(path, info, HOwnFile::kSavedVolume, 0, bcCounts, read, &readVolumes));
  ASSERT_EQ(read.size(), 8u);
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], slices[4 + i]) << "slice " << i;
  ASSERT_EQ(readVolumes.size(), 2u);
  for (size_t v = 0; v < 2; ++v)
    EXPECT_EQ(encoded(readVolumes[v], 0), encoded(volumes[v + 1], 4)) << "volume " << v;

  // Back into the volume cine: its slices and volumes are the file's.
  ASSERT_TRUE(cine.LoadVolumeCine(read, readVolumes));
  ASSERT_EQ(cine.GetVolumeCount(), 2);
  {
    HCineMemoryAccess store(CINE_KIND_4D, 0);
    ASSERT_TRUE(store);
    ASSERT_EQ(store->GetFrameCount(), 8);
    std::vector<uint8_t> slice(kSliceBytes);
    for (int32_t i = 0; i < 8; ++i) {
      ASSERT_TRUE(store->ReadFrame(slice.data(), kSliceBytes, store->GetFirstIndex() + i));
      EXPECT_EQ(slice, slices[static_cast<size_t>(4 + i)]) << "slice " << i;
    }
    for (int32_t v = 0; v < 2; ++v) {
      HImgDef::VolumeInfo held;
      store->GetVolumeInfo()->Get(v, held);
      EXPECT_EQ(encoded(held, store->GetFirstIndex()), encoded(volumes[static_cast<size_t>(v + 1)], 4)) << v;
    }
  }

  // A table whose second volume runs past the slices kept.
  {
    std::string file = root.ReadFile(path);
    HRealCineFileHeader h = HRealCineFileHeader::Decode(
        reinterpret_cast<const uint8_t*>(file.data()) + 1024 + HOwnFile::kSavedVolume * 4 * CINE_HEADER_BYTES);
    HImgDef::VolumeInfo past = readVolumes[1];
    past.frameCount = 5;
    past.Encode(reinterpret_cast<uint8_t*>(file.data()) + h.volumeTableOffset + HImgDef::RECORD_BYTES);
    root.WriteFile(path, file);
    EXPECT_FALSE(HOwnFile::ReadChannelFrames(path, info, HOwnFile::kSavedVolume, 0, bcCounts, read, &readVolumes));
    EXPECT_TRUE(read.empty() && readVolumes.empty());
  }
  std::vector<HImgDef::VolumeInfo> outside = volumes;
  outside[2].frameCount = 5;
  EXPECT_FALSE(cine.LoadVolumeCine(slices, outside));
  EXPECT_EQ(cine.GetVolumeCount(), 0) << "a refused cine holds no volumes";
}

TEST_F(FileLoader, ACineRequestWhileALoadedSingleFrameIsShownSavesTheFrame) {
  Freeze();
  GetReviewFileState().SetKind(HReviewFileState::kSingleFrame);
  EXPECT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 1) << "answered as a frame save";
  GetReviewFileState().SetKind(HReviewFileState::kNone);
  Deliver();
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"IMG0001.SFR"});
}

TEST_F(FileLoader, ContainersThatDisagreeWithTheFileAreRefused) {
  SaveFrozenCine();
  struct Case {
    const char* name;
    std::function<void(HCineFileContent&)> change;
    bool loads;
    int32_t position;  // after ApplyPart
  };
  const Case cases[] = {
      {"MORE.MFR", [](HCineFileContent& c) { c.parts.bc[0].frameCount = 6; }, false, 0},
      {"NOB.MFR", [](HCineFileContent& c) { c.parts.bcCount = c.images.bcCount = 0; }, false, 0},
      {"KIND.MFR", [](HCineFileContent& c) { c.info.fileKind = 3; }, false, 0},
      // An M part whose lines a region of B frames does not hold.
      {"MPART.MFR", [](HCineFileContent& c) { c.parts.mCount = 1, c.parts.m[0].frameCount = 5; }, false, 0},
      // A CW part whose lines the file does not hold.
      {"CWPART.MFR", [](HCineFileContent& c) { c.parts.cwPresent = 1, c.parts.cw.frameCount = 5; }, false, 0},
      {"PAST.MFR", [](HCineFileContent& c) { c.parts.bc[0].position = 99; }, true, 5},
      {"BEFORE.MFR", [](HCineFileContent& c) { c.parts.bc[0].position = -4; }, true, 1},
  };
  // Every file is written from the frozen cine before any load replaces it.
  for (const Case& c : cases) Rewrite(c.name, c.change);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HCineFileLoader loader;
    ASSERT_EQ(ReadForReview(std::string("D:\\Exam\\") + c.name, loader), c.loads);
    if (!c.loads) continue;
    ASSERT_TRUE(loader.PutFrames());
    HCinePartition* partition = memory.GetPartition(0);
    ASSERT_TRUE(loader.ApplyPart(*partition));
    EXPECT_EQ(partition->GetPosition(), c.position) << "held to the loaded frames";
  }
}

TEST_F(FileLoader, AChannelThatCannotTakeTheFramesKeepsItsOwn) {
  ScanOn({40, 41, 42});
  const auto frames = [](int32_t n, size_t bytes) {
    return std::vector<std::vector<uint8_t>>(static_cast<size_t>(n), std::vector<uint8_t>(bytes, 1));
  };
  std::vector<std::vector<uint8_t>> backwards = frames(2, kFrameBytes);
  PutLE32(backwards[0].data(), 9);
  PutLE32(backwards[1].data(), 8);
  std::vector<std::vector<uint8_t>> mixed = frames(2, kFrameBytes);
  mixed[1].resize(kFrameBytes + 4);
  struct Case {
    const char* name;
    int32_t index;
    std::vector<std::vector<uint8_t>> frames;
  };
  const Case cases[] = {
      {"more than it holds", 0, frames(17, kFrameBytes)},
      {"sizes differ", 0, mixed},
      {"smaller than a frame header", 0, frames(2, 8)},
      {"none", 0, {}},
      {"stamps going back", 0, backwards},
      {"no such channel", 3, frames(2, kFrameBytes)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(HCineInterface::GetInstance().LoadFrames(HCineFamily::Bc, c.index, c.frames));
    EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, 0), 3);
    EXPECT_EQ(Stamps(1, 3), "40,41,42");
  }
}

}  // namespace
