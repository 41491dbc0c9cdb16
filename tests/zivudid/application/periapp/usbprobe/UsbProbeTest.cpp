// The USB probe objects and the probe device, driven on the test's thread
// against the simulated probe (a clock that moves when slept on).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/AppMailQueue.h"
#include "support/FakeClock.h"
#include "support/TempRoot.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRecordPacker.h"
#include "zivudid/application/periapp/usbprobe/HProbeCodeTable.h"
#include "zivudid/application/periapp/usbprobe/HSeUsbProbe.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeDevice.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/periapp/usbprobe/HWUsbProbe.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/peripheral/usb/libusb/HCyUsbAdapter.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// Neighbouring codes pin the edges of the ranges: 4249 gives 81 and 4250 gives 82, so the bound
// itself belongs to the upper range. 10298 still gives 140 and 10299 nothing; 10410 and 10498 both
// give 216 while 10409 and 10499 give 0, the answer for a code without a probe.
TEST(ProbeCodeTable, CodesMapToIdsThroughAliasesAndSharedBounds) {
  const struct {
    uint16_t code;
    uint8_t id;
  } cases[] = {{10, 1}, {45, 0}, {99, 2}, {100, 0}, {320, 2}, {4250, 82}, {4249, 81}, {9605, 0}, {10298, 140}, {10299, 0}, {10409, 0}, {10410, 216}, {10498, 216}, {10499, 0}, {10509, 0}, {10550, 150}, {10599, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(MapProbeIdCode(c.code), c.id) << c.code;
  int32_t row = -1;
  EXPECT_NE(ProbeModelNameById(82, &row), nullptr);
  EXPECT_EQ(row, 33);
  EXPECT_STREQ(ProbeModelNameById(216, &row), "VV-216") << "the volume probe's row";
  EXPECT_EQ(row, PROBE_CODE_ROWS - 2);
  EXPECT_STREQ(ProbeModelNameById(150, &row), "BP-150") << "the biplane probe's row";
  EXPECT_EQ(row, PROBE_CODE_ROWS - 1);
  // An unknown id leaves the row one past the last, so the row may index the table only after the
  // name was found not to be null.
  EXPECT_EQ(ProbeModelNameById(200, &row), nullptr);
  EXPECT_EQ(row, PROBE_CODE_ROWS);
}

// Records what crosses the transport, then hands it to the simulated probe.
class LoggingTransport : public HUsbTransport {
 public:
  // The inner transport is borrowed and must outlive this one.
  explicit LoggingTransport(HUsbTransport& inner) : m_inner(inner) {}
  int32_t Enumerate(uint16_t v, uint16_t p, std::vector<CyUsbDev_t>& r) override { return m_inner.Enumerate(v, p, r); }
  bool IsPresent(const char* path) override { return m_inner.IsPresent(path); }
  intptr_t Open(int32_t i) override { return m_inner.Open(i); }
  void Close(intptr_t d) override { m_inner.Close(d); }
  int32_t ControlIn(intptr_t d, uint8_t r, uint16_t v, uint16_t i, uint8_t* data, int32_t n, int32_t t) override {
    // Noted before the answer is chosen, so requests answered by the test are in the list too.
    requests.push_back(r);
    // An answer set by the test replaces the whole transfer. It is not told the buffer's size, so
    // it must write no more than the caller's buffer holds; its return value stands for the bytes
    // received.
    return answers.count(r) ? answers[r](data) : m_inner.ControlIn(d, r, v, i, data, n, t);
  }
  int32_t ControlOut(intptr_t d, uint8_t r, uint16_t v, uint16_t i, const uint8_t* data, int32_t n, int32_t t) override {
    return m_inner.ControlOut(d, r, v, i, data, n, t);
  }
  int32_t BulkWrite(intptr_t d, uint8_t e, const uint8_t* data, int32_t n, int32_t t) override {
    return m_inner.BulkWrite(d, e, data, n, t);
  }
  int32_t BulkRead(intptr_t d, uint8_t e, uint8_t* data, int32_t n, int32_t t) override {
    // This is the length asked for, not the length that came, so it shows how the probe object
    // rounds its reads.
    readLengths.push_back(n);
    return m_inner.BulkRead(d, e, data, n, t);
  }
  bool Reset(intptr_t d) override { return m_inner.Reset(d); }

  std::vector<uint8_t> requests;
  std::vector<int32_t> readLengths;
  // Answers of our own for some requests (the bytes count).
  std::map<uint8_t, std::function<int32_t(uint8_t*)>> answers;

 private:
  HUsbTransport& m_inner;
};

class UsbProbeTest : public ::testing::Test {
 protected:
  // The simulated probe keeps time by the fake clock and the logging transport wraps the probe, so
  // the members have to be declared in the order clock, sim, logging.
  UsbProbeTest() : sim(Config(), *clock), logging(sim) {
    // Code that sleeps moves the fake clock on by itself; without this a pause in the probe code
    // would wait for somebody to advance it.
    clock->SetAutoAdvance(true);
    InstallUsbTransport(&logging);
    HProbeLink::GetInstance().SetLinkType(0);
  }
  // The installed transport is a member of this fixture, so the global pointer to it is cleared
  // before the members go. The modes are global as well and would reach the next test.
  ~UsbProbeTest() override {
    InstallUsbTransport(nullptr);
    ClearAllModes();
  }
  static HSimProbeConfig Config() {
    HSimProbeConfig c;
    // A B frame every 10 ms, so advancing the clock by 10 brings one new frame.
    c.bFramePeriodUs = 10000;
    return c;
  }
  std::unique_ptr<HSeUsbProbe> AttachedProbe() {
    auto p = std::make_unique<HSeUsbProbe>();
    std::vector<CyUsbDev_t> found;
    HCyUsbAdapter::Instance().Enumerate(HSimProbe::kVendorId, HSimProbe::kProductId, found);
    // With nothing found, at() throws and the test fails here instead of attaching to an element
    // that does not exist.
    p->Attach(found.at(0));
    return p;
  }
  // Registers are four bytes wide from 0x1FC00: the mode goes into register 1 (offset 4), then the
  // command 5 into register 15 (offset 60). The mode is written first so that it is in place when
  // the command arrives.
  void Scan(HSeUsbProbe& p, uint32_t mode) {
    uint32_t v = mode;
    p.WriteMem(0x1FC00 + 4, reinterpret_cast<const uint8_t*>(&v), 4);
    v = 5;
    p.WriteMem(0x1FC00 + 60, reinterpret_cast<const uint8_t*>(&v), 4);
  }
  ScopedFakeClock clock;
  HSimProbe sim;
  LoggingTransport logging;
};

TEST_F(UsbProbeTest, ControllerAdapterRequestsAndLinks) {
  HCyUsbAdapter& a = HCyUsbAdapter::Instance();
  // Starts with three entries so that the empty list after a search without a match shows that old
  // entries are removed.
  std::vector<CyUsbDev_t> found(3);
  EXPECT_EQ(a.Enumerate(0x1234, 0x5678, found), 0);
  EXPECT_TRUE(found.empty());
  ASSERT_EQ(a.Enumerate(HSimProbe::kVendorId, HSimProbe::kProductId, found), 1);
  CyUsbDev_t link = found[0];
  ASSERT_TRUE(a.Attach(link));
  const uint8_t value[2] = {1, 0};
  EXPECT_EQ(a.VendorRequest(&link, 21, value, 2, nullptr, nullptr), 2) << "sent: the result given for it";
  uint8_t reply[64] = {};
  int32_t length = 0;
  EXPECT_EQ(a.VendorRequest(&link, 64, nullptr, 0, reply, &length), 1);
  EXPECT_EQ(reply[0], 5);
  EXPECT_EQ(a.VendorRequest(nullptr, 64, nullptr, 0, reply, &length), -1);
  HCyControlRecord record;
  record.length = 64;
  EXPECT_EQ(a.VendorRead(&link, 65, record), 1);
  EXPECT_EQ(record.data[0], 1) << "the FPGA variant";
  // Asking for index 1 makes the adapter leave the device it has open, and fails. The same read
  // for index 0 must work again afterwards, so a failed change may not leave the adapter stuck.
  CyUsbDev_t other = link;
  other.deviceIndex = 1;  // the adapter reopens its device for another index
  EXPECT_EQ(a.VendorRead(&other, 65, record), -1) << "no controller at index 1";
  EXPECT_EQ(a.VendorRead(&link, 65, record), 1);
  a.Detach(link);
}

TEST_F(UsbProbeTest, MemoryReadsSkipThePreambleOfWholeSectors) {
  auto p = AttachedProbe();
  uint8_t b[4] = {};
  ASSERT_GT(p->ReadMem(0x1FC00 + 60, b, 1), 0);
  // One byte still costs a whole sector, and 2048 bytes of preamble come before it: 2048 + 512 =
  // 2560, or five sectors. The large read below is already 256 whole sectors, so only the preamble
  // is added to it.
  EXPECT_EQ(logging.readLengths.back(), 5 * 512);
  EXPECT_EQ(b[0], 4) << "register 15 before any command";
  std::vector<uint8_t> big(0x20000);
  p->ReadMem(0x20000, big.data(), 0x20000);
  EXPECT_EQ(logging.readLengths.back(), 0x20000 + 2048);
  // The buffer really has the size asked for, so the refusal can come only from the limit on the
  // length.
  std::vector<uint8_t> tooBig(HSUsbProbe::kMaxRead + 1);
  EXPECT_EQ(p->ReadMem(0, tooBig.data(), HSUsbProbe::kMaxRead + 1), -1) << "beyond the transfer buffer";
}

TEST_F(UsbProbeTest, PollFetchesWhatTheStatusAnnounces) {
  auto p = AttachedProbe();
  Scan(*p, 8);  // B + colour
  clock->Advance(10);
  // The status is 0x40000 with a bit for each thing that is ready: 1 for the B frame, 2 for
  // colour, 4 for the time line block and 8 for the button. Here 1 and 2 together give 0x40003.
  EXPECT_EQ(p->PollStatus(), 0x40003);
  std::vector<uint8_t> frame(0x20000);
  EXPECT_EQ(p->TakeBFrame(frame.data(), 0x20000), 0x20000);
  // Taking a frame empties its slot, so a second take without a new poll gives -1.
  EXPECT_EQ(p->TakeBFrame(frame.data(), 0x20000), -1);
  // The colour frame needs 0x20000 bytes. Offering 0x1000 loses it, which is why the next take
  // fails although its buffer is large enough; callers cannot try again with a bigger one.
  EXPECT_EQ(p->TakeCFrame(frame.data(), 0x1000), -1) << "a slot that does not fit is dropped";
  EXPECT_EQ(p->TakeCFrame(frame.data(), 0x20000), -1);
  // A short B read fetches nothing; the button alone is 0x40008.
  clock->Advance(10);
  // The one short read falls on the B frame, as the poll fetches that before the colour.
  sim.InjectShortReads(1);
  EXPECT_EQ(p->PollStatus(), 0x40002) << "the short B read fetches nothing, the colour comes";
  EXPECT_EQ(p->TakeCFrame(frame.data(), 0x20000), 0x20000);
  sim.PressButton();
  clock->Advance(10);
  EXPECT_EQ(p->PollStatus(), 0x40008 | 3) << "a new frame and its colour, and the button";
}

TEST_F(UsbProbeTest, TimeLineSlotIsReadyOnlyAfterAWholeRead) {
  auto p = AttachedProbe();
  HProbeLink::GetInstance().SetLinkType(4);
  SetModePw();
  Scan(*p, 5);  // PW only
  clock->Advance(64);
  // The loss makes one block short. That block is counted as dropped and never offered, so the
  // poll reports 0; a whole block after the next 64 ms is offered as usual.
  sim.InjectDroppedPackages(1);
  EXPECT_EQ(p->PollStatus(), 0) << "the short block makes nothing ready";
  // Reading the count also clears it: it is 1 here and 0 at the end of the test.
  EXPECT_EQ(p->TakeDroppedBlocks(), 1);
  clock->Advance(64);
  EXPECT_EQ(p->PollStatus(), 0x40004);
  std::vector<uint8_t> block(0x20000);
  ASSERT_EQ(p->TakeMDBlock(block.data(), 0x20000), 4096);
  // Stamped records: a header with the stamp at byte 2, then the I/Q sample.
  uint32_t first = block[2] | block[3] << 8 | block[4] << 16 | static_cast<uint32_t>(block[5]) << 24;
  // The block has 4096 bytes, so the record at 4080 is its last 16 bytes. Its stamp is put
  // together like the first one, low byte first, from bytes 2 to 5.
  uint32_t last = block[4080 + 2] | block[4080 + 3] << 8 | block[4080 + 4] << 16 |
                  static_cast<uint32_t>(block[4080 + 5]) << 24;
  // The stamp arrives with its 16-bit halves exchanged: 0x00020001 stands for 0x00010002. Compared
  // without this, a later stamp could look smaller than an earlier one.
  auto unswap = [](uint32_t v) { return v << 16 | v >> 16; };
  EXPECT_LE(unswap(first), unswap(last));
  EXPECT_EQ(p->TakeDroppedBlocks(), 0);
}

TEST_F(UsbProbeTest, LostProbeAndTwoHeadIdentification) {
  auto p = AttachedProbe();
  EXPECT_EQ(p->GetProbeId(false), 5);
  uint8_t status[64];
  sim.SetLost(true);
  // A lost probe is told by -2, apart from the -1 of a read or take that merely gives nothing.
  EXPECT_EQ(p->ReadStatus(status), -2);
  EXPECT_EQ(p->PollStatus(), -2);
  sim.SetLost(false);
  // A single byte is taken as the id itself, with 0x37 still accepted and 0x38 not. Two bytes are
  // a code, low byte first: 0x9A and 0x10 make 0x109A, or 4250, which the code table maps to 82.
  const struct {
    std::vector<uint8_t> answer;
    int32_t id;
  } cases[] = {{{0x37}, 0x37}, {{0x38}, 0}, {{0x9A, 0x10}, 82}, {{1, 2, 3}, 3}};
  for (const auto& c : cases) {
    // The answer refers to the current case, so it may be used only inside this pass of the loop;
    // it is replaced below before the next identification.
    logging.answers[64] = [&](uint8_t* d) {
      std::memcpy(d, c.answer.data(), c.answer.size());
      return static_cast<int32_t>(c.answer.size());
    };
    EXPECT_EQ(p->GetProbeId(false), c.id);
  }
  // Two heads: 0x05, 0x86 with information 0x40 answering 1.
  logging.answers[64] = [](uint8_t* d) {
    d[0] = 0x05;
    d[1] = 0x86;
    return 2;
  };
  logging.answers[81] = [](uint8_t* d) {
    d[0] = 1;
    return 2;
  };
  // 0x86 without its top bit is 6, the second head, and that head is the one reported. Both ids
  // stay in the low bytes of the head information, 0x01010605, and the command 0xA9 0x00 then
  // makes head 0 with its id 5 the stored one.
  EXPECT_EQ(p->GetProbeId(false), 6);
  EXPECT_EQ(p->GetHeadInfo(), 5 | 6 << 8 | 1 << 16 | 1 << 24);
  const uint8_t select0[2] = {0xA9, 0x00};
  p->SendCommand(select0, 2);
  EXPECT_EQ(p->StoredProbeId(), 5);
}

// The host pauses after each register write and command for a probe on a
// real controller (the logging transport stands for one); the simulated
// probe takes them at once.
TEST_F(UsbProbeTest, OnlyAProbeOnARealControllerIsPausedAfterWrites) {
  struct Case {
    const char* what;
    HUsbTransport* transport;
    int64_t pauseMs;
  };
  // Both cases end at the same simulated probe, so the transport installed is the only difference
  // between them.
  const Case cases[] = {{"controller", &logging, 1}, {"simulated", &sim, 0}};
  for (const Case& c : cases) {
    // The transport has to be installed before the manager looks for probes, since the list is
    // built from what it finds there.
    InstallUsbTransport(c.transport);
    HUsbProbeMng* mng = HUsbProbeMng::Instance();
    ASSERT_GT(mng->BuildProbeList(), 0) << c.what;
    mng->SelectProbe(mng->GetProbeList().front().descriptor->GetNumber(), "", 1);
    ASSERT_EQ(mng->IsOpened(), 1) << c.what;
    const uint32_t words[2] = {1, 5};
    const uint8_t command[2] = {0xA9, 0x00};
    const int64_t before = clock->NowMs();
    EXPECT_GE(mng->WriteReg(0x1FC00 + 4, words, 2), 0) << c.what;
    mng->SendCommand(command, 2);
    // One pause for the register write and one for the command, so 2 ms on a controller. The two
    // words of the register write share a single pause.
    EXPECT_EQ(clock->NowMs() - before, 2 * c.pauseMs) << c.what;
    uint32_t back[2] = {};
    EXPECT_GE(mng->ReadReg(0x1FC00 + 4, reinterpret_cast<int32_t*>(back), 2), 0) << c.what;
    EXPECT_EQ(back[1], 5u) << c.what << ": the write arrived";
    // The manager is removed in each pass so that the next one builds its list and opens its probe
    // through the other transport.
    HUsbProbeMng::DestroyInstance();
  }
}

class ProbeDeviceTest : public UsbProbeTest {
 protected:
  // Only the length of an image matters to these tests, so the bytes are all alike.
  void Image(const char* name, size_t bytes) {
    root.WriteFile(std::string("C:\\Corbanite\\app\\exe\\") + name, std::string(bytes, '\x5A'));
  }
  TempRoot root;
};

TEST_F(ProbeDeviceTest, SixteenChannelProbesGetTheImageOfTheirVariant) {
  // The three images differ in length, so the number of bytes the probe received tells which file
  // was streamed.
  Image("FPGA_ch16.rbf", 3000);
  Image("FPGA_ch16_2.rbf", 2000);
  Image("FPGA_ch16_4.rbf", 1000);
  struct Case {
    uint8_t id;
    uint8_t variant;
    int32_t kind;
    int32_t streamed;
  };
  // Variant 5 takes the image ending in _4, variant 2 the one ending in _2 and variant 1 the plain
  // one. Probe 47 is of another kind and opens without an image.
  const Case cases[] = {{50, 5, PROBE_KIND_CH16, 1000}, {50, 2, PROBE_KIND_CH16, 2000}, {50, 1, PROBE_KIND_CH16, 3000},
                        {47, 1, PROBE_KIND_VENDOR, 0}};
  for (const Case& c : cases) {
    HSimProbeConfig cfg;
    cfg.probeId = c.id;
    cfg.fpgaVariant = c.variant;
    // Declared before the device so that it is destroyed after it; the device may still use the
    // transport while it closes.
    HSimProbe probe(cfg, *clock);
    InstallUsbTransport(&probe);
    HUsbProbeDevice device;
    EXPECT_EQ(device.Rescan(), 1);
    EXPECT_EQ(device.GetProbeKindAt(0), c.kind);
    EXPECT_TRUE(device.OpenProbe(0));
    EXPECT_TRUE(device.IsProbeOpenAt(0));
    // An image is followed by 1024 further bytes: the 1000-byte one arrives as 2024. Without an
    // image nothing at all is sent, not even these.
    EXPECT_EQ(probe.FpgaBytes(), c.streamed ? c.streamed + 1024 : 0) << int(c.variant);
    EXPECT_EQ(HProbeLink::GetInstance().GetLinkType(), 4);
    device.CloseAll();
    EXPECT_EQ(HProbeLink::GetInstance().GetLinkType(), 0);
  }
}

TEST_F(ProbeDeviceTest, MissingOrOversizeImagesAreNeverStreamed) {
  // One byte over the limit and an empty file are the two edges. Both count as length 0, the same
  // as no image, and opening then fails before a byte reaches the probe.
  Image("FPGA_ch16.rbf", HUsbProbeDevice::kImageBytes + 1);
  Image("FPGA_ch16_2.rbf", 0);
  HSimProbeConfig cfg;
  cfg.probeId = 50;
  HSimProbe probe(cfg, *clock);
  InstallUsbTransport(&probe);
  HUsbProbeDevice device;
  EXPECT_EQ(device.ImageLength(0), 0);
  EXPECT_EQ(device.ImageLength(1), 0);
  EXPECT_FALSE(device.OpenProbe(0));
  EXPECT_FALSE(device.IsProbeOpenAt(0)) << "current, but closed";
  EXPECT_EQ(probe.FpgaBytes(), 0);
  // 0 means a probe is current but has nothing ready; with no current probe the poll gives -1, as
  // after unplugging in the next test.
  EXPECT_EQ(device.PollStatus(), 0) << "the current probe still answers its polls, with nothing";
}

TEST_F(ProbeDeviceTest, RescanKeepsAProbeThatStaysAndDropsOneThatWent) {
  HUsbProbeDevice device;
  ASSERT_EQ(device.ProbeCount(), 1);
  ASSERT_TRUE(device.OpenProbe(0));
  EXPECT_EQ(device.Rescan(), 1);
  EXPECT_TRUE(device.IsProbeOpenAt(0)) << "the same object, its open state kept";
  // The result is true although nothing was opened, so callers must ask IsProbeOpenAt to learn
  // whether a probe is open.
  EXPECT_TRUE(device.OpenProbe(7)) << "no such number: nothing happens";
  sim.SetPlugged(false);
  EXPECT_EQ(device.Rescan(), 0);
  EXPECT_EQ(device.ProbeCount(), 0);
  EXPECT_EQ(device.PollStatus(), -1);
}

// The imaging answers a lost link by freezing, which waits for its frame
// reader to come round; the reader reads through the device. Opening the
// probe again or closing it loses the link: the reader must get through
// while the answer waits, or the program stands still.
class WaitingForTheReader : public HProbeLinkHost {
 public:
  explicit WaitingForTheReader(HUsbProbeDevice& device) : m_device(device) {}
  // The reader is joined by the case, after the device let go of its lock
  // (where it held the lock here, the reader would wait for it until then).
  ~WaitingForTheReader() override {
    // The thread exists only once a loss was told. Destroying it while still joinable would end
    // the program.
    if (m_reader.joinable()) m_reader.join();
  }
  void LinkLost() override {
    ++losses;
    // The reader needs a thread of its own, as this call runs on the thread that is opening or
    // closing the probe. One host can take one loss: assigning to a thread that was not joined
    // ends the program.
    m_reader = std::thread([this] {
      uint8_t frame[64];
      m_device.ReadBImage(frame, sizeof frame);
      std::lock_guard<std::mutex> g(m_lock);
      m_read = true;
      m_done.notify_all();
    });
    std::unique_lock<std::mutex> g(m_lock);
    // The condition is also checked before waiting, so a reader that finished first is not missed.
    // The five seconds are real time, not the fake clock's; if the device held its lock during
    // this call, the wait would run out and leave false instead of standing still.
    readerGotThrough = m_done.wait_for(g, std::chrono::seconds(5), [this] { return m_read; });
  }
  void SelectSocket(int32_t) override {}
  void ScanProbes(HProbeLink&, std::array<int32_t, 3>&, uint8_t&) override {}
  int32_t losses = 0;
  bool readerGotThrough = false;

 private:
  HUsbProbeDevice& m_device;
  std::thread m_reader;
  std::mutex m_lock;
  std::condition_variable m_done;
  bool m_read = false;
};

TEST_F(ProbeDeviceTest, ALostLinkIsToldOnceTheFrameReaderCanReadAgain) {
  const struct {
    const char* what;
    void (*act)(HUsbProbeDevice&);
  } cases[] = {{"opened again", [](HUsbProbeDevice& d) { d.OpenProbe(0); }},
               {"closed", [](HUsbProbeDevice& d) { d.CloseProbe(0); }},
               {"all closed", [](HUsbProbeDevice& d) { d.CloseAll(); }}};
  for (const auto& c : cases) {
    HUsbProbeDevice device;
    ASSERT_TRUE(device.OpenProbe(0)) << c.what;
    // Declared after the device, so it is destroyed first and joins its reader while the device
    // still exists.
    WaitingForTheReader host(device);
    HProbeLink::GetInstance().SetHost(&host);
    c.act(device);
    // The host is taken away before the closing CloseAll. In the first case the probe is open
    // again by then, and closing it would tell the host of a second loss.
    HProbeLink::GetInstance().SetHost(nullptr);
    EXPECT_EQ(host.losses, 1) << c.what;
    EXPECT_TRUE(host.readerGotThrough) << c.what;
    device.CloseAll();
  }
}

// A removable drive in memory, as a mass-storage probe presents it: the
// volume table gives its letter a transport whose sectors are these bytes.
class MemoryDrive {
 public:
  // 65536 sectors of 512 bytes, the same number as the geometry below gives: 64 cylinders of 16
  // tracks with 64 sectors.
  MemoryDrive() : sectors(64 * 1024 * 512) {
    CStVolumeTable::SetVolume('E', {"", true, [this](char l) { return std::make_unique<Transport>(l, *this); }});
  }
  // The table's entry holds a pointer to this drive, so it has to go with the drive.
  ~MemoryDrive() { CStVolumeTable::RemoveVolume('E'); }
  uint8_t* Sector(uint32_t s) { return &sectors[s * 512]; }
  std::vector<uint8_t> sectors;
  std::vector<std::pair<uint32_t, uint32_t>> reads;
  std::vector<std::vector<uint8_t>> writes;
  bool failReads = false;

 private:
  class Transport : public CStScsi_Nt {
   public:
    Transport(char letter, MemoryDrive& drive) : CStScsi_Nt(letter), m_drive(drive) {}
    int32_t OpenVolume() override { return 0; }
    int32_t OpenPhysicalDisk() override { return 0; }
    int32_t Lock(int32_t) override { return 0; }
    int32_t Unlock(int32_t) override { return 0; }
    int32_t Dismount(int32_t) override { return 0; }
    int32_t GetDriveGeometry(CStDiskGeometry& g) override {
      g.cylinders = 64, g.tracksPerCylinder = 16, g.sectorsPerTrack = 64, g.bytesPerSector = 512;
      return 0;
    }
    int32_t DeviceRead(uint64_t offset, uint8_t* b, size_t length) override {
      const uint32_t s = static_cast<uint32_t>(offset / 512), n = static_cast<uint32_t>(length / 512);
      // Noted before the range is checked, so a refused read is in the list too.
      m_drive.reads.push_back({s, n});
      if (offset + length > m_drive.sectors.size()) return ST_ERR_READ;
      std::memcpy(b, &m_drive.sectors[offset], length);
      // A failing read has already filled the buffer, so code that looks at the bytes and not at
      // the result would take them for good data.
      return m_drive.failReads ? ST_ERR_READ : 0;
    }
    int32_t DeviceWrite(uint64_t offset, const uint8_t* b, size_t length) override {
      // Writes are noted sector by sector but not stored: reading the same place again gives what
      // the test put there. The length must be a multiple of 512, or the last copy would run past
      // the caller's data.
      for (size_t i = 0; i < length; i += 512) m_drive.writes.emplace_back(b + i, b + i + 512);
      // Writes succeed below sector 128 and fail from there on, though both are noted.
      return offset / 512 < 128 ? 0 : ST_ERR_WRITE;
    }

   private:
    MemoryDrive& m_drive;
  };
};

TEST(StorageProbes, SectorProtocolOfBothFamilies) {
  ScopedFakeClock clock;
  clock->SetAutoAdvance(true);
  MemoryDrive drive;
  // Seven bytes take the text with its closing zero, so the id follows directly in byte 7.
  std::memcpy(drive.Sector(1), "URM OK", 7);
  drive.Sector(1)[7] = 9;
  EXPECT_EQ(HUsbProbeDevice::IdentifyStorageProbe('E'), 9);

  HWUsbProbe w('E');
  w.SetOpen(true);
  std::vector<uint8_t> cmd(1001, 7);
  EXPECT_EQ(w.SendCommand(cmd.data(), 1001), 1001);
  ASSERT_EQ(drive.writes.size(), 3u);
  // Byte 4 holds the length of the block's data. The command's bytes are all 7, so the 1 found
  // here cannot be one of them.
  EXPECT_EQ(drive.writes[2][4], 1) << "blocks of 500, 500 and 1 bytes";
  // The vector has only 1001 bytes, so the refusal has to come before any data is read.
  EXPECT_EQ(w.SendCommand(cmd.data(), 4097), 0);
  // Status: 0 bytes of first data make an empty frame ready.
  std::memset(drive.Sector(34), 0, 512);
  drive.Sector(34)[0] = 1;
  EXPECT_EQ(w.PollStatus(), 0x30001);
  // 255 sectors may be read, 256 may not.
  const struct {
    uint32_t length;
    // 130560 bytes are 255 sectors and 131072 are 256. The length goes into bytes 4 to 6 of sector
    // 34, low byte first: 130560 is 0x1FE00, so 0x00, 0xFE, 0x01.
    bool read;
  } sizes[] = {{130560, true}, {131072, false}};
  for (const auto& s : sizes) {
    std::vector<uint8_t> frame(0x80000);
    // Takes the frame that is still waiting, so that the poll below starts with an empty slot.
    w.TakeStorageFrame(frame.data(), 0x80000);
    drive.Sector(34)[4] = static_cast<uint8_t>(s.length), drive.Sector(34)[5] = static_cast<uint8_t>(s.length >> 8),
    drive.Sector(34)[6] = static_cast<uint8_t>(s.length >> 16);
    // Emptied so that a read at sector 0x20, where the frame's data begins, can only come from the
    // poll that follows.
    drive.reads.clear();
    w.PollStatus();
    bool readData = std::any_of(drive.reads.begin(), drive.reads.end(), [](auto r) { return r.first == 0x20; });
    EXPECT_EQ(readData, s.read) << s.length;
  }
  // Replies never run past the caller's buffer.
  drive.Sector(33)[3] = 1;
  drive.Sector(33)[4] = 0xF4, drive.Sector(33)[5] = 0x01;  // 500 bytes, more follow
  uint8_t reply[600];
  // The drive gives the same 500-byte reply again and always says that more follows. The second
  // one is cut to the 100 bytes left, which ends the reading at 600.
  EXPECT_EQ(w.ReadReply(reply, sizeof reply), 600);

  HRTLUsbProbe r('E');
  r.SetOpen(true);
  drive.writes.clear();
  uint8_t data[1000] = {};
  EXPECT_EQ(r.WriteMem(0x1234, data, 1000), 1000);
  // 1000 bytes need two sectors, and the second carries the next number: 0x0094 after 0x0093, low
  // byte first in bytes 1 and 2.
  ASSERT_EQ(drive.writes.size(), 2u);
  EXPECT_EQ(drive.writes[0][1] | drive.writes[0][2] << 8, 0x0093);
  EXPECT_EQ(drive.writes[1][1] | drive.writes[1][2] << 8, 0x0094);
  drive.failReads = true;
  EXPECT_EQ(r.ReadMem(0x1234, data, 1000), -1) << "a failed sector read is reported";
}

// Notes the mail 77 that reaches it: by its id, or as a subscriber (an open
// dialog takes the published mail as the power switch's question).
class MailNote : public HObject {
 public:
  MailNote(int32_t id, bool subscribe) : HObject(nullptr, id), m_subscribed(subscribe) {
    if (subscribe) SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  }
  ~MailNote() override {
    // Taken back under the same condition as it was made, so no subscription is left pointing to
    // an object that is gone.
    if (m_subscribed) UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  }
  void OnMail(HMessage& r) override { mails += r.mailId == POWER_MAIL_OFF; }
  int32_t mails = 0;

 private:
  bool m_subscribed;
};

// A storage probe that opens tells the WLAN monitor alone: at once on the
// application thread, and from another thread when the application thread
// next takes its requests; nothing is published for open dialogs to take.
TEST(StorageProbes, OpeningTellsTheWlanMonitorAlone) {
  ResetObjectIds();
  ScopedFakeClock clock;
  clock->SetAutoAdvance(true);
  MemoryDrive drive;
  // Makes this the application thread, so that opening the first probe here delivers its mail at
  // once.
  RecordApplicationThread();
  AppMailQueue published;
  {
    // Has to exist before the second probe opens, as the request from the other thread waits here.
    // The inner block ends its life and the objects' before the thread's id is reset.
    HTaskMsgManager requests(nullptr, HTaskMsgManager::kDefaultCapacity);
    MailNote monitor(WLAN_MONITOR_ID, false);
    MailNote dialog(0, true);
    HWUsbProbe first('E');
    first.SetOpen(true);
    EXPECT_EQ(monitor.mails, 1);
    // Joined at once, so the second probe has opened and is already destroyed when its request is
    // carried out; the request must not need the probe.
    std::thread([] {
      HRTLUsbProbe second('E');
      second.SetOpen(true);
    }).join();
    EXPECT_EQ(monitor.mails, 1) << "never sent on the probe's own thread";
    EXPECT_TRUE(HTaskMsgManager::ExecuteNext());
    EXPECT_EQ(monitor.mails, 2);
    EXPECT_EQ(dialog.mails, 0);
    EXPECT_EQ(published.Count(POWER_MAIL_OFF), 0);
  }
  SetApplicationThreadId(0);
  ResetObjectIds();
}

}  // namespace

// The frame buffer holds the last frame put and zeros after it, whatever a
// longer frame before it left there.
TEST(UsbProbeFrame, AShorterFrameLeavesZerosWhereALongerOneWas) {
  HUsbProbeMng* mng = HUsbProbeMng::Instance();
  // The output starts as 0xEE so that zeros found after the frame must have been written by
  // GetFrame.
  std::vector<uint8_t> longFrame(4096, 0xAB), shortFrame(100, 0x11), out(8192, 0xEE);
  mng->StoreFrame(longFrame.data(), static_cast<int32_t>(longFrame.size()));
  mng->GetFrame(out.data(), static_cast<int32_t>(out.size()));
  EXPECT_EQ(out[4095], 0xAB);
  EXPECT_EQ(out[4096], 0);
  mng->StoreFrame(shortFrame.data(), static_cast<int32_t>(shortFrame.size()));
  mng->GetFrame(out.data(), static_cast<int32_t>(out.size()));
  EXPECT_EQ(out[99], 0x11);
  // Bytes 100 to 4095 held 0xAB from the longer frame, so copying the short one over it without
  // clearing the rest would fail here.
  for (size_t i = 100; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "byte " << i;
  // A frame that is there already keeps its head and loses what follows.
  mng->StoreFrame(longFrame.data(), static_cast<int32_t>(longFrame.size()));
  mng->KeepFrameHead(100);
  mng->GetFrame(out.data(), static_cast<int32_t>(out.size()));
  EXPECT_EQ(out[99], 0xAB);
  for (size_t i = 100; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "byte " << i;
  // A null frame of length 0 is allowed and empties the buffer.
  mng->StoreFrame(nullptr, 0);
  mng->GetFrame(out.data(), static_cast<int32_t>(out.size()));
  EXPECT_EQ(out[0], 0);
  // The manager is shared by the whole program, so it is removed to keep this frame from later
  // tests.
  HUsbProbeMng::DestroyInstance();
}
