// Package processors and the packet parser: frame numbers, loss detection,
// the reshaping of each mode's payload, and refusal of packages that do not
// hold what their header claims.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"
#include "support/AppMailQueue.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/Image/HImgFactoryImp.h"
#include "zivudid/application/UltraSys/Image/HImgPreProcImp.h"
#include "zivudid/application/UltraSys/Image/HParsePacketImp.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HMPackProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/application/UltraSys/Image/Algm/HEcgImgPostprocAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// The application's device, factory and fresh parameters for each test.
class ImagingSide : public ::testing::Test {
 protected:
  // Modes, parameters, device and factory are process-wide, so a test would otherwise start with
  // whatever the one before it left. The factory is set and installed after the device.
  ImagingSide() {
    ClearAllModes();
    ClearModeEcg();
    HFeImgParam::GetInstance().ResetForTests();
    HBaseImgParam::ResetForTests();
    HRealDevice::Install(new HRealDeviceImp);
    auto factory = std::make_unique<HImgFactoryImp>();
    HImgFactoryCtrl::GetInstance().SetFactory(std::move(factory));
    HImgFactoryCtrl::GetInstance().Install();
    // Channel 4 is read back by the PW test and channel 6 by the ECG test. Records left there by
    // an earlier test would upset their counts and their order check.
    for (int32_t k : {4, 5, 6}) HRecordingPreproc::Clear(k);
  }
  // The factory is released while the device is still installed, the reverse of the order in the
  // constructor.
  ~ImagingSide() override {
    HImgFactoryCtrl::GetInstance().Release();
    HRealDevice::Install(nullptr);
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    ClearAllModes();
    ClearModeEcg();
  }
  // Builds an encoded header with a zeroed payload behind it. The header counts in 32-bit words:
  // 1024 bytes in one frame give payloadWords 256 and blockLength 256. A payloadBytes that is not
  // a multiple of 4 is rounded down in the header, while the vector keeps its full length.
  static std::vector<uint8_t> Package(uint32_t number, uint8_t mode, uint32_t payloadBytes, uint32_t counter = 0,
                                      uint8_t frames = 1) {
    std::vector<uint8_t> p(PACKAGE_HEADER_BYTES + payloadBytes, 0);
    HPackageHeader h;
    h.number = number;
    h.mode = mode;
    h.payloadWords = payloadBytes / 4;
    // A frame count of 0 is divided as 1, so a header with no frames can be built without a
    // division by zero.
    h.blockLength = payloadBytes / 4 / (frames ? frames : 1);
    h.frames = frames;
    h.counter = counter;
    h.Encode(p.data());
    return p;
  }
  // Swaps the two 16-bit halves, the order in which a stamp travels: 0x01234567 becomes
  // 0x45670123. Applying it twice gives the number back.
  static uint32_t Raw(uint32_t frame) { return frame << 16 | frame >> 16; }
  AppMailQueue app;
};

TEST_F(ImagingSide, FrameNumbersUnwrapAcrossThe25BitWrap) {
  HPackProc p(0);
  // The steps go through one processor in turn, so each result depends on those before it. A wrap
  // adds 0x1FFFFFF: 5 after 0x1FFFFFE comes out as 0x2000004. The large jump from 6 to 0x1FFFFF0
  // goes forward within the second round and not back into the first, which is why the final 2
  // counts as a second wrap.
  const struct {
    uint32_t decoded;
    int32_t unwrapped;
  } steps[] = {{0x1FFFFF0, 0x1FFFFF0}, {0x1FFFFFE, 0x1FFFFFE}, {5, 0x1FFFFFF + 5}, {6, 0x1FFFFFF + 6},
               {0x1FFFFF0, 0x1FFFFFF + 0x1FFFFF0}, {2, 2 * 0x1FFFFFF + 2}};
  for (const auto& s : steps) EXPECT_EQ(p.UnwrapRaw(Raw(s.decoded)), s.unwrapped) << s.decoded;
  EXPECT_EQ(DecodeFrameCounter(Raw(0x1234567)), 0x1234567u);
  // Bit 25 is set in this input and has to be dropped, which leaves the same number as the line
  // above.
  EXPECT_EQ(DecodeFrameCounter(Raw(0x3234567)), 0x1234567u) << "25 bits";
  // Reset forgets the wraps counted so far; without it 7 would come out with their offset added.
  p.Reset();
  EXPECT_EQ(p.Unwrap(7), 7);
}

TEST_F(ImagingSide, LossSequencesCountTheMissingAndSignalOnce) {
  struct Case {
    std::vector<uint32_t> numbers;
    std::vector<uint32_t> missing;
  };
  // Numbers run modulo 256, so 255 followed by 1 misses only 0. A longer gap is noted by its two
  // ends: from 250 to 2 the list gets 251 and 1, not the five numbers between them. A repeated
  // number is no loss, and neither is a jump from 0.
  const Case cases[] = {{{5, 6, 7}, {}},     {{5, 8}, {6, 7}}, {{255, 1}, {0}}, {{5, 5}, {}},
                        {{0, 9}, {}},        {{250, 2}, {251, 1}}};
  for (const Case& c : cases) {
    HPackageLostDetect d("D");
    for (uint32_t n : c.numbers) d.Check(n);
    // The list already holds ten entries before any loss is noted, so the recorded numbers start
    // at index 10. For 5, 6, 7 exactly those ten are there and the rest is empty.
    std::vector<uint32_t> got(d.Missing().begin() + 10, d.Missing().end());
    EXPECT_EQ(got, c.missing) << c.numbers.front() << "," << c.numbers.back();
  }
  // Count takes the mails it counts off the queue, as the 1 and then 0 further down show. This
  // call discards the signals raised by the cases above, so that the next count covers only the
  // new detector.
  app.Count(MAIL_PACKAGE_LOST);
  HPackageLostDetect d("D");
  for (uint32_t n : {1u, 3u, 5u, 7u}) d.Check(n);
  EXPECT_EQ(d.LostTotal(), 3);
  EXPECT_EQ(app.Count(MAIL_PACKAGE_LOST), 1) << "only the first loss is signalled";
  d.Reset();
  // 9 comes two after the 7 checked last, so without the reset it would be a loss of 8.
  d.Check(9);
  EXPECT_EQ(app.Count(MAIL_PACKAGE_LOST), 0) << "the first package after a reset is never a loss";
  d.Check(12);
  EXPECT_EQ(app.Count(MAIL_PACKAGE_LOST), 1);
  // Every step skips one number, 993 steps in all. The total must go on counting although the list
  // of missing numbers stops growing at its limit.
  for (uint32_t n = 14; n < 2000; n += 2) d.Check(n);
  EXPECT_LE(d.Missing().size(), static_cast<size_t>(LOST_LIST_LIMIT));
  EXPECT_GT(d.LostTotal(), 900);
}

TEST_F(ImagingSide, GapLengthFollowsTheFrameSpacing) {
  const struct {
    int32_t a, b, f1, f2;
    float s;
    // With lengths 3 and 9 to choose from, frames 6 apart take 3 and frames 18 apart take 9. A
    // second length of 0 leaves the first in use even at a spacing of 1000, and a frame number
    // that falls from 10 to 2 takes the second.
    int32_t want;
  } cases[] = {{3, 0, 0, 1000, 1.0f, 3}, {3, 9, 0, 6, 1.0f, 3}, {3, 9, 0, 18, 1.0f, 9}, {3, 9, 10, 2, 1.0f, 9}};
  for (const auto& c : cases) EXPECT_EQ(HDPackProc::ChooseGapLength(c.a, c.b, c.f1, c.f2, c.s), c.want);
}

TEST_F(ImagingSide, EcgGroupsSamplesAndTakesTheMarkedValue) {
  HEcgPackProc ecg;
  std::vector<uint8_t> payload(48 * 16, 0);
  for (int32_t i = 0; i < 48; ++i) {
    // An ECG record is 16 bytes, with the swapped stamp at offset 2 and the sample value at offset
    // 12. Record i is stamped 100 + i, so an output stamp tells which input record it came from.
    PutLE32(&payload[static_cast<size_t>(i) * 16 + 2], Raw(100 + static_cast<uint32_t>(i)));
    PutLE32(&payload[static_cast<size_t>(i) * 16 + 12], 1022);
  }
  PutLE32(&payload[4 * 16 + 12], 1023);  // group 1 of three: record 4 marked
  payload[4 * 16 + 8] = 5;
  struct Case {
    int32_t k;
    int32_t group1Amplitude;
    int32_t group1Frame;
    uint8_t group1Marker;
  };
  // ReadDotCount is the number of groups the 48 records are cut into. At 48 each group is one
  // record, so group 1 is record 1 with stamp 101. At 16 a group is three records, so group 1 is
  // records 3 to 5: it takes its stamp, 103, from the first of them and its amplitude and marker
  // from record 4.
  const Case cases[] = {{48, 126, 101, 0}, {16, 127, 103, 1}};
  for (const Case& c : cases) {
    HFeImgParam::GetInstance().m_Ecg.ReadDotCount = c.k;
    ecg.Reset();
    ASSERT_TRUE(ecg.ProcessPackage(payload.data(), static_cast<int32_t>(payload.size()), 1));
    // Output records are 40 bytes long, so this is group 1: stamp at offset 0, marker at 32,
    // amplitude at 36.
    const uint8_t* out = ecg.Output() + 40;
    EXPECT_EQ(static_cast<int32_t>(GetLE32(out + 36)), c.group1Amplitude) << c.k;
    EXPECT_EQ(static_cast<int32_t>(GetLE32(out)), c.group1Frame);
    EXPECT_EQ(out[32], c.group1Marker);
  }
  HFeImgParam::GetInstance().m_Ecg.ReadDotCount = 0;
  EXPECT_FALSE(ecg.ProcessPackage(payload.data(), static_cast<int32_t>(payload.size()), 2)) << "K = 0 is refused";
  HFeImgParam::GetInstance().m_Ecg.ReadDotCount = 16;
  EXPECT_FALSE(ecg.ProcessPackage(payload.data(), 100, 3)) << "a short package is refused";
  // Package numbers 2 and 3 follow 1 without a gap, so both losses come from the refusals
  // themselves.
  EXPECT_EQ(ecg.Lost().LostTotal(), 2);
}

// The records go on into the ECG line buffer the drawing side keeps, each
// journalled by its own 40-byte record's stamp.
TEST_F(ImagingSide, EcgRecordsReachTheLineBufferWithTheirStamps) {
  // Nothing below calls this object. It is here so that the drawing side exists while the package
  // is processed.
  HEcgImgPostprocAlgm drawing;
  HEcgPackProc ecg;
  std::vector<uint8_t> payload(48 * 16, 0);
  for (int32_t i = 0; i < 48; ++i) PutLE32(&payload[static_cast<size_t>(i) * 16 + 2], Raw(100 + static_cast<uint32_t>(i)));
  HFeImgParam::GetInstance().m_Ecg.ReadDotCount = 48;
  ASSERT_TRUE(ecg.ProcessPackage(payload.data(), static_cast<int32_t>(payload.size()), 1));
  HTImgBuffer* buffer = HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_ECG);
  ASSERT_NE(buffer, nullptr);
  buffer->Lock();
  EXPECT_EQ(buffer->Available(), 48);
  buffer->Unlock();
  // With 48 groups from 48 records each record is journalled for itself, so entry i carries stamp
  // 100 + i.
  const HRecordingPreproc::Journal journal = HRecordingPreproc::Read(6);
  ASSERT_EQ(journal.frames.size(), 48u);
  EXPECT_EQ(journal.frames[1], 101);
  EXPECT_EQ(journal.frames[47], 147);
  EXPECT_EQ(journal.outOfOrder, 0);
}

// M packages of n lines stamped from `first` on, every `step`.
std::vector<uint8_t> MPackage(uint32_t number, int32_t n, uint32_t first, uint32_t step) {
  // A line takes 520 bytes: 8 bytes of its own header, with the swapped stamp at offset 2, and 512
  // samples. That makes 130 words a line in the package header.
  std::vector<uint8_t> p(PACKAGE_HEADER_BYTES + static_cast<size_t>(n) * 520, 0);
  HPackageHeader h;
  h.number = number;
  h.mode = 4;
  h.payloadWords = static_cast<uint32_t>(n) * 520 / 4;
  h.Encode(p.data());
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* line = &p[PACKAGE_HEADER_BYTES + static_cast<size_t>(i) * 520];
    uint32_t f = first + step * static_cast<uint32_t>(i);
    PutLE32(line + 2, f << 16 | f >> 16);
    // All samples of a line have the same value, 0 for the first line and 150 for the sixteenth.
    // The colour M test relies on this when it compares two places within one line.
    std::memset(line + 8, static_cast<int>(i * 10), 512);
  }
  return p;
}

TEST_F(ImagingSide, MLinesLeaveInStampOrderAcrossPackages) {
  RecordingWindow timeLine(IMG_WINDOW_TIMELINE);
  std::vector<uint32_t> frames;
  // The message carries the address of LineUpCount lines of 544 bytes, each a 32-byte header that
  // starts with the frame number and then 512 samples. The numbers are copied out inside the
  // callback, and no pointer is kept. A failed ASSERT here leaves only the lambda, not the test.
  timeLine.onMessage = [&](const RecordingWindow::Message& m) {
    ASSERT_EQ(m.id, 1039u);
    ASSERT_EQ(m.wparam, 3);
    const auto* lines = reinterpret_cast<const uint8_t*>(m.lparam);
    for (int32_t i = 0; i < HFeImgParam::GetInstance().m_M.LineUpCount; ++i) frames.push_back(GetLE32(lines + i * 544));
  };
  HFeImgParam& fe = HFeImgParam::GetInstance();
  fe.m_M.ReadLineCount = 32;  // 16 lines a package
  fe.m_M.LineUpSpeed = 3;     // three lines out for every eight in
  HMPackProc m;
  // Sixteen lines at a step of 2 cover 32 frames, so the next package continues exactly where the
  // last one ended. 12 packages bring in 192 lines; at three out for every eight about 72 leave,
  // well over the 50 asked for below.
  for (uint32_t pkg = 0; pkg < 12; ++pkg) {
    std::vector<uint8_t> p = MPackage(pkg, 16, 1000 + 32 * pkg, 2);
    ASSERT_TRUE(m.ProcessPackage(p.data(), static_cast<int32_t>(p.size()), pkg));
  }
  ASSERT_GT(frames.size(), 50u);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_LE(frames[i - 1], frames[i]) << i;
  // A single line: the extra line is one frame on.
  fe.m_M.ReadLineCount = 2;
  fe.m_M.LineUpSpeed = 8;
  HMPackProc one;
  std::vector<uint8_t> p = MPackage(1, 1, 500, 2);
  frames.clear();
  ASSERT_TRUE(one.ProcessPackage(p.data(), static_cast<int32_t>(p.size()), 1));
  std::vector<uint8_t> next = MPackage(2, 1, 510, 2);
  ASSERT_TRUE(one.ProcessPackage(next.data(), static_cast<int32_t>(next.size()), 2));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0], 501u) << "the line carried over is the extra one, a frame on";
  // Colour-M imaging still draws its M packages; short packages are refused.
  SetModeCm();
  frames.clear();
  EXPECT_TRUE(one.ProcessPackage(p.data(), static_cast<int32_t>(p.size()), 2));
  EXPECT_FALSE(frames.empty());
  ClearModeCm();
  // 32 again means sixteen lines a package, and p holds just one, so it has to be refused.
  fe.m_M.ReadLineCount = 32;
  EXPECT_FALSE(one.ProcessPackage(p.data(), static_cast<int32_t>(p.size()), 3));
}

// One sample laid in: the echo keeps 7 bits, flow inside the stretch and
// under the priority takes the picture's colour codes by its velocity.
TEST(ColourMFlow, EachSampleShowsEchoOrTheFlowsColourCode) {
  // Flow is stored around 0x7F, which means none. Half the distance from it is added to a base: 40
  // below gives 0xC0 + 20, 40 above gives 0x80 + 20, and the largest distance, 127, gives 63.
  // Where flow is not shown the echo comes out halved, 200 as 100. The priority is compared with
  // that halved echo.
  struct Case {
    uint8_t echo, flow;
    int32_t at, first, last, priority;
    uint8_t shown;
  } cases[] = {
      {200, 0x7F, 5, 0, 100, 127, 100},         // no flow: the echo, 7 bits
      {40, 0x7F - 40, 5, 0, 100, 127, 0xC0 + 20},  // towards the probe
      {40, 0x7F + 40, 5, 0, 100, 127, 0x80 + 20},  // away from it
      {40, 0x7F - 127, 5, 0, 100, 127, 0xC0 + 63}, // the fastest
      {40, 0x7F - 1, 5, 0, 100, 127, 20},         // below the threshold
      {40, 0x7F - 40, 5, 10, 100, 127, 20},       // before the colour box
      {40, 0x7F - 40, 5, 0, 4, 127, 20},          // after it
      {200, 0x7F - 40, 5, 0, 100, 60, 100},       // bright echo keeps its place
      {100, 0x7F - 40, 5, 0, 100, 60, 0xC0 + 20}, // echo 50 is under 60
  };
  for (const Case& c : cases) {
    uint8_t samples[8] = {};
    uint8_t flow[8];
    // The other samples carry no flow, so only the one at c.at can change colour. LayInFlow writes
    // its result into samples in place.
    std::memset(flow, 0x7F, sizeof flow);
    samples[c.at] = c.echo;
    flow[c.at] = c.flow;
    HMPackProc::LayInFlow(samples, flow, 8, c.first, c.last, c.priority);
    EXPECT_EQ(samples[c.at], c.shown) << int(c.echo) << " " << int(c.flow) << " " << c.first << ".." << c.last;
  }
}

// A flow package is held for the next M package of colour M, whose lines
// come out with the flow where it was sent and never blended with lines
// beside them; without colour M a flow package changes nothing.
TEST_F(ImagingSide, ColourMLaysTheHeldFlowIntoTheNextMLines) {
  RecordingWindow timeLine(IMG_WINDOW_TIMELINE);
  std::vector<std::vector<uint8_t>> out;
  timeLine.onMessage = [&](const RecordingWindow::Message& m) {
    const auto* lines = reinterpret_cast<const uint8_t*>(m.lparam);
    for (int32_t i = 0; i < HFeImgParam::GetInstance().m_M.LineUpCount; ++i)
      out.emplace_back(lines + i * 544 + 32, lines + i * 544 + 32 + 512);
  };
  HFeImgParam& fe = HFeImgParam::GetInstance();
  fe.m_M.ReadLineCount = 32;
  fe.m_M.ScanDotPerLine = 480;
  fe.m_M.LineUpSpeed = 3;  // lines in between are resampled
  HBeImgParam::ResetTimeLineRecords();
  // A flow package has the layout of an M package, so one is built and its mode byte, at offset 4
  // of the header, is overwritten after encoding. The samples are then replaced: 60 below 0x7F at
  // places 100 to 119, which should come out as 0xC0 + 30, and no flow elsewhere.
  auto flowPackage = [](uint32_t number) {
    std::vector<uint8_t> f = MPackage(number, 16, 0, 1);
    f[4] = HMPackProc::kFlowMode;
    for (int32_t i = 0; i < 16; ++i) {
      uint8_t* line = &f[PACKAGE_HEADER_BYTES + static_cast<size_t>(i) * 520 + 8];
      std::memset(line, 0x7F, 512);
      std::memset(line + 100, 0x7F - 60, 20);  // samples 100 to 119: towards
    }
    return f;
  };
  SetModeCm();
  HMPackProc m;
  for (uint32_t pkg = 0; pkg < 6; ++pkg) {
    // The flow goes in ahead of the M package it belongs to. Flow has the even numbers and M the
    // odd ones, so the sequence has no gap.
    std::vector<uint8_t> f = flowPackage(2 * pkg);
    ASSERT_TRUE(m.ProcessPackage(f.data(), static_cast<int32_t>(f.size()), 2 * pkg));
    std::vector<uint8_t> p = MPackage(2 * pkg + 1, 16, 1000 + 32 * pkg, 2);
    ASSERT_TRUE(m.ProcessPackage(p.data(), static_cast<int32_t>(p.size()), 2 * pkg + 1));
  }
  ASSERT_GT(out.size(), 10u);
  for (size_t i = 2; i < out.size(); ++i) {
    // The code must be exact even in resampled lines, because an average of codes and echoes would
    // be some other colour. Place 110 lies inside the flow; 50 and 130 lie on either side of it,
    // where a halved echo stays below 128.
    EXPECT_EQ(out[i][110], 0xC0 + 30) << "line " << i << ": the flow's colour code";
    EXPECT_LT(out[i][50], 128) << "line " << i << ": echo outside the flow";
    EXPECT_LT(out[i][130], 128) << "line " << i;
  }
  // Without colour M the same flow package is dropped and M is as before.
  ClearModeCm();
  out.clear();
  HMPackProc plain;
  std::vector<uint8_t> f = flowPackage(0);
  ASSERT_TRUE(plain.ProcessPackage(f.data(), static_cast<int32_t>(f.size()), 0));
  EXPECT_TRUE(out.empty());
  std::vector<uint8_t> p = MPackage(1, 16, 1000, 2);
  ASSERT_TRUE(plain.ProcessPackage(p.data(), static_cast<int32_t>(p.size()), 1));
  ASSERT_FALSE(out.empty());
  // The M lines are flat, so places 110 and 50 can differ only if flow was laid in at 110.
  for (const std::vector<uint8_t>& line : out) EXPECT_EQ(line[110], line[50]) << "no flow without colour M";
}

// PW packages of r records stamped from `first` on.
std::vector<uint8_t> PwPayload(int32_t r, uint32_t first) {
  // Unlike MPackage this returns the bare records without a package header, as the PW processor is
  // called directly with the payload.
  std::vector<uint8_t> p(static_cast<size_t>(r) * 16, 0);
  for (int32_t i = 0; i < r; ++i) {
    uint32_t f = first + static_cast<uint32_t>(i);
    PutLE32(&p[static_cast<size_t>(i) * 16 + 2], f << 16 | f >> 16);
  }
  return p;
}

// The gap lengths reach the PW processor through the block's setters, which
// take them only while imaging is frozen: a gap given live leaves the
// stream as it came.
TEST_F(ImagingSide, PwRecordsLeaveInStampOrderWithAndWithoutGaps) {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  HZivudidFePara& pw = fe.m_Pw;
  pw.ReadDotCount = 64;
  const struct {
    const char* what;
    int32_t gap;
    bool live;
    bool filled;
  } cases[] = {{"no gaps", 0, false, false}, {"gaps given frozen", 4, false, true}, {"gaps given live", 4, true, false}};
  for (const auto& c : cases) {
    HRecordingPreproc::Clear(4);
    // Imaging has to be stopped here, or the setters would ignore the zeros and the gaps of the
    // case before would stay in force. Only then does the case choose whether its own gap is given
    // live.
    g_bImagingRunning = false;
    fe.SetPwBGapDotCount(0);
    fe.SetPwCGapDotCount(0);
    g_bImagingRunning = c.live;
    fe.SetPwBGapDotCount(c.gap);
    fe.SetPwContinueDotCount(c.gap > 0 ? 40 : 0);
    g_bImagingRunning = false;
    HPwPackProc proc;
    proc.Reset();
    for (uint32_t pkg = 1; pkg <= 20; ++pkg) {
      std::vector<uint8_t> p = PwPayload(64, 1000 + 64 * pkg);
      ASSERT_TRUE(proc.ProcessPackage(p.data(), static_cast<int32_t>(p.size()), pkg));
    }
    HRecordingPreproc::Journal j = HRecordingPreproc::Read(4);
    // 20 packages of 64 records make 1280. The count must be exactly that when no gap is in force
    // and must differ when the gaps are filled.
    EXPECT_EQ(j.taken == 1280, !c.filled) << c.what;
    EXPECT_GT(j.taken, 1000) << c.what;
    EXPECT_EQ(j.outOfOrder, 0) << c.what;
  }
  // A package without all its records is refused and counted lost.
  fe.SetPwBGapDotCount(0);
  HPwPackProc proc;
  // 10 records against a ReadDotCount of 64. It is the first package this processor sees, so the
  // one loss counted is the refusal and not a gap in the numbers.
  std::vector<uint8_t> p = PwPayload(10, 5);
  EXPECT_FALSE(proc.ProcessPackage(p.data(), static_cast<int32_t>(p.size()), 1));
  EXPECT_EQ(proc.Lost().LostTotal(), 1);
  EXPECT_EQ(app.Count(MAIL_PACKAGE_LOST), 1);
}

class BcProcessing : public ImagingSide {
 protected:
  // The partition works directly in this vector's memory, so the vector must not be resized while
  // the partition exists. A frame is a 32-byte header and four lines of 512 samples, two of B and
  // two of colour, 2080 bytes in all.
  BcProcessing() : block(1 << 20) {
    HBaseImgParam::AddBcParam();
    HRealCinePartitionDesc d;
    d.kind = CINE_KIND_PRE_2D;
    d.index = 0;
    d.storage = CINE_STORAGE_MEMORY;
    d.totalBytes = static_cast<int64_t>(block.size());
    d.frameSize = 32 + 4 * 512;
    d.block = block.data();
    HRealCineDevice::GetInstance().CreatePartition(d);
    HFeImgParam::GetInstance().m_Bc.BLineCount = 2;
    HFeImgParam::GetInstance().m_Bc.CLineCount = 2;
    SetModeB();
  }
  std::vector<uint8_t> block;
  HBcPreProcessor pre;
};

TEST_F(BcProcessing, FramesLandInCineMemoryAndWakeTheTwoDThread) {
  HBCPackProc bc;
  // The release counter keeps its value from earlier tests, so only the difference is compared.
  const int64_t before = SImgThreadSemReleases();
  // The last two numbers lie on either side of the wrap, so 3 has to be stored as something above
  // 0x1FFFFFF.
  for (uint32_t f : {0x1FFFFFEu, 0x1FFFFFFu, 3u}) {
    std::vector<uint8_t> p = Package(1, 1, 1024, Raw(f));
    ASSERT_TRUE(bc.ProcessPackage(p.data(), static_cast<int32_t>(p.size()), &pre, 1));
  }
  EXPECT_EQ(SImgThreadSemReleases() - before, 3);
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
  ASSERT_EQ(cine->GetFrameCount(), 3);
  uint8_t header[32];
  int32_t last = -1;
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(cine->ReadFrame(header, 32, i));
    auto n = static_cast<int32_t>(GetLE32(header));
    EXPECT_GT(n, last) << "frame numbers keep rising across the wrap";
    last = n;
  }
  // A block that claims more than the package holds is refused.
  std::vector<uint8_t> bad = Package(2, 1, 1024);
  bad[12] = 0xFF, bad[13] = 0xFF;
  EXPECT_FALSE(bc.ProcessPackage(bad.data(), static_cast<int32_t>(bad.size()), &pre, 2));
  EXPECT_EQ(bc.Lost().LostTotal(), 1);
}

TEST_F(BcProcessing, InColourABlockWaitsForItsPartnerAndTheLatestBWins) {
  SetModeC();
  pre.Holder().Reset(true);
  HBCPackProc bc;
  std::vector<uint8_t> b1 = Package(1, 1, 1024), b2 = Package(1, 1, 1024), c = Package(1, 2, 1024, Raw(77));
  std::memset(&b1[32], 1, 1024);
  std::memset(&b2[32], 2, 1024);
  std::memset(&c[32], 3, 1024);
  // False here means that the block is held until its colour partner comes. The second B block
  // replaces the first, and the colour block completes the frame.
  EXPECT_FALSE(bc.ProcessPackage(b1.data(), static_cast<int32_t>(b1.size()), &pre, 1));
  EXPECT_FALSE(bc.ProcessPackage(b2.data(), static_cast<int32_t>(b2.size()), &pre, 1));
  EXPECT_TRUE(bc.ProcessPackage(c.data(), static_cast<int32_t>(c.size()), &pre, 1));
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
  // The frame is a 32-byte header, 1024 bytes of B, then 1024 bytes of colour in which velocity
  // and power alternate. Both were sent as 3, but only the power at the odd place is kept. The
  // frame number 77 is the colour package's; the B packages carried 0.
  std::vector<uint8_t> frame(32 + 2048);
  ASSERT_TRUE(cine->ReadFrame(frame.data(), static_cast<int32_t>(frame.size()), -1));
  EXPECT_EQ(GetLE32(frame.data()), 77u);
  EXPECT_EQ(frame[9], 1) << "the header carries the package's first byte";
  EXPECT_EQ(frame[32], 2) << "the second B block goes with the colour";
  EXPECT_EQ(frame[32 + 1024], 0) << "a weak velocity does not persist";
  EXPECT_EQ(frame[32 + 1025], 3) << "its power stays";
}

TEST_F(ImagingSide, ParserRoutesByModeAndRefusesWhatDidNotArrive) {
  HParsePacketImp parser;
  HBcPreProcessor pre;
  std::vector<uint8_t> c = Package(1, 2, 64);
  EXPECT_FALSE(parser.Parse(c.data(), static_cast<int32_t>(c.size()), reinterpret_cast<intptr_t>(&pre), 0))
      << "colour with B off";
  SetModeVolume();
  std::vector<uint8_t> b = Package(1, 1, 64);
  EXPECT_TRUE(parser.Parse(b.data(), static_cast<int32_t>(b.size()), 0, 0));
  // Parse rewrites the mode byte in the caller's own buffer, so a package must be writable and is
  // not the same afterwards.
  EXPECT_EQ(b[4], 0x80) << "a volume sweep takes every package";
  ClearModeVolume();
  SetModePw();
  std::vector<uint8_t> pw = Package(3, 16, 4096);
  EXPECT_FALSE(parser.Parse(pw.data(), 1000, 0, 0)) << "the header claims more than came";
  EXPECT_EQ(parser.Zivudid()->Lost().LostTotal(), 1);
  EXPECT_EQ(parser.OnZivudidCommand(1050, 6, 0), 1);
  EXPECT_EQ(parser.OnZivudidCommand(1050, 4, 0), 1);
  EXPECT_EQ(parser.OnZivudidCommand(1050, 7, 0), 0);
  SetModeCw();
  // The processor is looked up after ResetProcessors, so each mode change is followed by a reset
  // before the type is checked.
  parser.ResetProcessors();
  EXPECT_NE(dynamic_cast<HCwPackProc*>(parser.Zivudid()), nullptr);
  ClearModeCw();
  parser.ResetProcessors();
  EXPECT_NE(dynamic_cast<HPwPackProc*>(parser.Zivudid()), nullptr);
}

TEST_F(ImagingSide, RawDumpCollectsPerModeAndWritesWholeBuffers) {
  TempRoot root;
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nPresetTempDir=E:\\dump\\\n");
  HEnvironmentConfig::Instance().Reset();
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  // Writing any file here makes the dump directory exist before the first buffer goes to it.
  root.WriteFile("E:\\dump\\keep.txt", "");
  HSaveCine dump;
  std::vector<uint8_t> pkg(100, 7);
  dump.Dump(pkg.data(), 100, 4);
  EXPECT_FALSE(dump.HasBuffer(4)) << "off: nothing is kept";
  dump.SetEnabled(true);
  // Ten packages of 100 bytes fill 1000 of the 1050; an eleventh would need 1100. The buffer is
  // therefore written out at 1000 bytes, with no package cut in two.
  dump.SetCapacity(4, 1050);
  for (int32_t i = 0; i < 12; ++i) dump.Dump(pkg.data(), 100, 4);
  EXPECT_EQ(dump.FilesWritten(4), 1);
  EXPECT_EQ(dump.Fill(4), 100) << "the eleventh package wrote the buffer and was dropped; the twelfth starts anew";
  EXPECT_EQ(root.ReadFile("E:\\dump\\" + dump.CurrentName(4)).size(), 1000u);
  EXPECT_EQ(HSaveCine::ChannelOf(129), 7);
  EXPECT_EQ(HSaveCine::ChannelOf(128), 8);
  EXPECT_EQ(HSaveCine::ChannelOf(3), 0);
  // The fixture does not reset this configuration, so it is done here; otherwise later tests would
  // keep the dump directory of a temporary root that is gone.
  HEnvironmentConfig::Instance().Reset();
}

TEST_F(ImagingSide, ImageToolGeometryAndRedrawBuffer) {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  ASSERT_NE(tool, nullptr);
  // Three frames, each of 128 lines of 512 samples and a 32-byte header: 3 * (65536 + 32) =
  // 196704.
  EXPECT_EQ(tool->FrameBytes(128, 0, 3), 196704);
  EXPECT_EQ(tool->TimeLineFramesInTime(1000), 125);
  EXPECT_EQ(GetCineDataInterface()->GetMFrameSize(false), 1056);
  EXPECT_EQ(GetCineDataInterface()->GetMFrameSize(true), 544);
  // Freed first because an earlier user may have left a buffer. The second allocation below must
  // keep the existing one, so that a pointer already handed out stays valid until the buffer is
  // freed.
  tool->FreeRedrawBuffer();
  tool->AllocRedrawBuffer();
  uint8_t* buffer = tool->GetRedrawBuffer();
  ASSERT_NE(buffer, nullptr);
  tool->AllocRedrawBuffer();
  EXPECT_EQ(tool->GetRedrawBuffer(), buffer);
  tool->FreeRedrawBuffer();
  EXPECT_EQ(tool->GetRedrawBuffer(), nullptr);
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  HImgRect outside{0, 0, 1369, 10};
  EXPECT_FALSE(tool->LockSurface(1, &pixels, &pitch, &outside)) << "no display, and outside it anyway";
  HFileInterfaceImp file(0, 0);
  uint8_t b;
  EXPECT_EQ(file.Read(&b, 1), -1);
  EXPECT_EQ(file.GetError(), 3);
}

}  // namespace
