// Verification and storage against DCMTK's echoscu, storescp and storescu,
// and our SCP's behaviour with peers that misbehave.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../UltrasoundSample.h"
#include "NetTestSupport.h"
#include "support/RunProgram.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPixelDataBuild.h"
#include <sys/stat.h>

namespace {

using nettest::FillRemote;
using nettest::FreePort;
using nettest::OurSCP;
using nettest::Peer;
using nettest::TestImages;

using nettest::ListFiles;

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("storescp")) GTEST_SKIP() << "DCMTK tools are not installed";
    m_host = m_root.Path() + "/D";
    mkdir(m_host.c_str(), 0755);
    mkdir((m_host + "/in").c_str(), 0755);
  }
  TempRoot m_root;
  std::string m_host;
};

const DcmStatus& Echo(uint16_t port, const char* aet, uint32_t pdu = 0x4000) {
  DcmVerifySCU scu;
  DcmConfigParam cfg;
  FillRemote(cfg, aet, port, pdu);
  scu.UseOwnPDUBuffer(pdu + 128);
  scu.SetConfig(&cfg);
  const DcmStatus* s = &scu.InitAssocParam(&cfg);
  if (s->IsError()) return *s;
  scu.AddPresentationContexts("1.2.840.10008.1.1");
  s = &scu.Associate();
  if (s->IsError()) {
    scu.CloseConnection();
    return *s;
  }
  s = &scu.DIMSE_echoUser();
  if (s->IsGood()) return scu.Release();
  scu.Abort();
  return *s;
}

TEST_F(PeerTest, EchoToStorescp) {
  uint16_t port = FreePort();
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", m_host + "/in", std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  EXPECT_EQ(Echo(port, "ARCHIVE"), DCM_NORMAL);
  EXPECT_TRUE(peer.Stop());
}

TEST_F(PeerTest, ConnectFailureIsReported) {
  uint16_t port = FreePort();  // nobody listens
  EXPECT_EQ(Echo(port, "NOBODY"), DCM_ERR_CONNECT);
}

// Test programs run side by side and bind their ports some time after
// choosing them: a port one process was handed is closed to every other
// process until that process ends, and never handed out twice.
TEST_F(PeerTest, APortHandedOutStaysReservedUntilItsProcessEnds) {
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  constexpr int kPorts = 20;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    uint16_t ports[kPorts];
    for (uint16_t& p : ports) p = FreePort();
    bool ok = write(toParent[1], ports, sizeof ports) == static_cast<ssize_t>(sizeof ports);
    char go = 0;
    ok = read(toChild[0], &go, 1) == 1 && ok;  // holds them until the parent has tried
    _exit(ok ? 0 : 1);
  }
  uint16_t theirs[kPorts] = {};
  ASSERT_EQ(read(toParent[0], theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
  for (uint16_t p : theirs) {
    ASSERT_NE(p, 0);
    EXPECT_FALSE(freeport_detail::Reservations::Instance().Take(p)) << p << " is the other process's";
  }
  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
  // Its end frees them, and what this process takes it keeps.
  EXPECT_TRUE(freeport_detail::Reservations::Instance().Take(theirs[0]));
  EXPECT_FALSE(freeport_detail::Reservations::Instance().Take(theirs[0]));
  std::vector<uint16_t> ours;
  for (int i = 0; i < kPorts; ++i) ours.push_back(FreePort());
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(std::adjacent_find(ours.begin(), ours.end()), ours.end());
}

TEST_F(PeerTest, EchoscuToOurScpAndTitleCheck) {
  OurSCP scp("D:\\in");
  std::string out;
  EXPECT_EQ(dicomtest::RunTool({"echoscu", "-aec", "HALSCP", "127.0.0.1", std::to_string(scp.Port())}, &out), 0)
      << out;
  // A called title that is not ours is rejected.
  EXPECT_NE(dicomtest::RunTool({"echoscu", "-aec", "OTHER", "127.0.0.1", std::to_string(scp.Port())}, &out), 0);
  // Calling titles can be restricted, once the served associations have
  // ended.
  ASSERT_TRUE(scp.WaitForResults(2, std::chrono::seconds(30)));
  scp.SetAllowedCallingAETitles({"FRIEND"});
  EXPECT_NE(dicomtest::RunTool({"echoscu", "-aet", "STRANGER", "-aec", "HALSCP", "127.0.0.1",
                                std::to_string(scp.Port())}, &out), 0);
  EXPECT_EQ(dicomtest::RunTool({"echoscu", "-aet", "FRIEND", "-aec", "HALSCP", "127.0.0.1",
                                std::to_string(scp.Port())}, &out), 0) << out;
  // And our SCU against our SCP.
  ASSERT_TRUE(scp.WaitForResults(4, std::chrono::seconds(30)));
  scp.SetAllowedCallingAETitles({});
  EXPECT_EQ(Echo(scp.Port(), "HALSCP"), DCM_NORMAL);
}

struct StoreCase {
  const char* ts;
  const char* dumpName;
  uint16_t samples, bits;
};

TEST_F(PeerTest, StoreToStorescpInEveryUncompressedSyntax) {
  const StoreCase cases[] = {
      {"1.2.840.10008.1.2", "LittleEndianImplicit", 1, 8},
      {"1.2.840.10008.1.2.1", "LittleEndianExplicit", 3, 8},
      {"1.2.840.10008.1.2.2", "BigEndianExplicit", 1, 16},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.ts);
    std::string dir = m_host + "/in_" + c.dumpName;
    mkdir(dir.c_str(), 0755);
    uint16_t port = FreePort();
    Peer peer({"storescp", "-aet", "ARCHIVE", "+xa", "-od", dir, std::to_string(port)}, port);
    ASSERT_TRUE(peer.Ready());
    DcmStorageSCU scu;
    DcmConfigParam cfg;
    FillRemote(cfg, "ARCHIVE", port);
    cfg.m_vpLocalTransSyntax = {c.ts};
    cfg.m_defaultTransferSyntax = c.ts;
    ASSERT_TRUE(nettest::Associate(scu, cfg, "1.2.840.10008.5.1.4.1.1.6.1"));
    TestImages images(2, 101, 67, c.samples, c.bits);  // odd sizes on purpose
    EXPECT_EQ(scu.ProcessStorage(images, c.ts), DCM_NORMAL);
    EXPECT_EQ(scu.Release(), DCM_NORMAL);
    EXPECT_TRUE(peer.Stop());
    std::vector<std::string> files = ListFiles(dir);
    ASSERT_EQ(files.size(), 2u);
    std::string dump;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+P", "0002,0010", "+P", "0028,0010", "+P", "7fe0,0010", files[0]},
                                 &dump), 0);
    EXPECT_NE(dump.find("101"), std::string::npos) << dump;
    uint32_t bytes = 101u * 67u * c.samples * (c.bits / 8);
    bytes += bytes & 1;
    EXPECT_NE(dump.find("# " + std::to_string(bytes) + ","), std::string::npos) << dump;
  }
}

TEST_F(PeerTest, UnsentClassIsReportedNotSkipped) {
  uint16_t port = FreePort();
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", m_host + "/in", std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  DcmStorageSCU scu;
  DcmConfigParam cfg;
  FillRemote(cfg, "ARCHIVE", port);
  ASSERT_TRUE(nettest::Associate(scu, cfg, "1.2.840.10008.5.1.4.1.1.3.1"));
  scu.SetAllowMultiFrame(false);
  TestImages images(1, 8, 8, 1, 8, "1.2.840.10008.5.1.4.1.1.3.1");
  EXPECT_EQ(scu.ProcessStorage(images, "1.2.840.10008.1.2"), DCM_DIMSE_SOP_CLASS_NOT_SUPPORTED);
  scu.Abort();
}

TEST_F(PeerTest, JobWithoutImagesSendsNothingAndKeepsTheAssociation) {
  uint16_t port = FreePort();
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", m_host + "/in", std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  DcmStorageSCU scu;
  DcmConfigParam cfg;
  FillRemote(cfg, "ARCHIVE", port);
  ASSERT_TRUE(nettest::Associate(scu, cfg, "1.2.840.10008.5.1.4.1.1.6.1"));
  TestImages images(0, 8, 8);
  testing::internal::CaptureStdout();
  const DcmStatus& s = scu.ProcessStorage(images, "1.2.840.10008.1.2");
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(s, DCM_ERR_INVALID_VALUE);
  EXPECT_EQ(scu.GetStatus(), DCM_ERR_INVALID_VALUE);
  EXPECT_NE(console.find("DCM ProcessStorage... = 0 .\n"), std::string::npos) << console;
  EXPECT_TRUE(images.m_uids.empty());
  // Nothing half-sent: the peer still takes an orderly release.
  EXPECT_EQ(scu.Release(), DCM_NORMAL);
  EXPECT_TRUE(peer.Stop());
  EXPECT_TRUE(ListFiles(m_host + "/in").empty());
}

// Two-frame 8 x 8 grey images whose frames come as RLE Lossless, the way a
// compressed job's scratch file reads back: frame 0 opens the encapsulated
// element with its offset table, the last frame closes it.
class RleImages : public TestImages {
 public:
  static constexpr uint32_t kFragment = 64 + 4 * 17;  // RLE header, four literal runs of 16
  explicit RleImages(int count) : TestImages(count, 8, 8, 1, 8, "1.2.840.10008.5.1.4.1.1.3.1") {}
  DcmDataset* GetImageDataset(int32_t i) override {
    DcmDataset* ds = TestImages::GetImageDataset(i);
    ds->PutString(0x0028, 0x0008, "2");
    return ds;
  }
  static uint8_t Pixel(int32_t frame, uint32_t i) { return static_cast<uint8_t>(i * 5 + frame * 17); }
  bool GetImageFrame(int32_t, int32_t k, uint8_t*& frame, uint32_t& length, const TmpFileShareParam&) override {
    std::vector<uint8_t> b;
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); };
    if (k == 0) {
      u16(0x7FE0); u16(0x0010); b.push_back('O'); b.push_back('B'); u16(0); u32(0xFFFFFFFF);
      u16(0xFFFE); u16(0xE000); u32(8); u32(0); u32(8 + kFragment);
    }
    u16(0xFFFE); u16(0xE000); u32(kFragment);
    u32(1); u32(64);
    for (int s = 1; s < 15; ++s) u32(0);
    for (uint32_t run = 0; run < 4; ++run) {
      b.push_back(15);
      for (uint32_t i = 0; i < 16; ++i) b.push_back(Pixel(k, run * 16 + i));
    }
    if (k == 1) { u16(0xFFFE); u16(0xE0DD); u32(0); }
    IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
    if (frame) mem->Free(frame);
    frame = static_cast<uint8_t*>(mem->Alloc(static_cast<uint32_t>(b.size())));
    DcmPALFactory()->ReleaseMemoryHandle(mem);
    std::memcpy(frame, b.data(), b.size());
    length = static_cast<uint32_t>(b.size());
    return true;
  }
};

TEST_F(PeerTest, CompressedFramesFollowTheDataSetAsOneEncapsulatedElement) {
  const char* rle = "1.2.840.10008.1.2.5";
  uint16_t port = FreePort();
  Peer peer({"storescp", "-aet", "ARCHIVE", "+xa", "-od", m_host + "/in", std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  DcmStorageSCU scu;
  DcmStorageConfigParam cfg(1);
  FillRemote(cfg, "ARCHIVE", port);
  cfg.m_vpLocalTransSyntax = {rle};
  cfg.m_defaultTransferSyntax = rle;
  ASSERT_TRUE(nettest::Associate(scu, cfg, "1.2.840.10008.5.1.4.1.1.3.1"));
  TmpFileShareParam pixel;
  pixel.compression = 1;
  scu.SetPixelParams(pixel);
  RleImages images(2);
  testing::internal::CaptureStdout();
  const DcmStatus& s = scu.ProcessStorage(images, rle);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(s, DCM_NORMAL);
  EXPECT_EQ(scu.Release(), DCM_NORMAL);
  EXPECT_TRUE(peer.Stop());
  std::vector<std::string> files = ListFiles(m_host + "/in");
  ASSERT_EQ(files.size(), 2u);
  // DCMTK's decoder must find both frames with our pixels (it writes them as
  // little-endian words).
  std::string expected;
  for (uint32_t j = 0; j < 64; ++j) {
    char hex[8];
    uint32_t lo = 2 * j, hi = 2 * j + 1;
    std::snprintf(hex, sizeof(hex), "%02x%02x", RleImages::Pixel(int32_t(hi / 64), hi % 64),
                  RleImages::Pixel(int32_t(lo / 64), lo % 64));
    expected += (expected.empty() ? "" : "\\") + std::string(hex);
  }
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    std::string plain = f + ".plain";
    ASSERT_EQ(dicomtest::RunTool({"dcmdrle", f, plain}), 0);
    std::string dump;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+L", "+P", "7fe0,0010", plain}, &dump), 0);
    EXPECT_NE(dump.find(expected), std::string::npos) << dump;
  }
}

// Colour cines coded the way the job framework codes them before a send:
// frame by frame into a scratch file by the pixel data builder, then handed
// to the SCU raw, the encapsulated element in pieces.
class CodedCines : public DcmShareData {
 public:
  static constexpr uint16_t kRows = 48, kColumns = 64;
  static constexpr int32_t kFrames = 2;
  static constexpr uint32_t kFrameSize = uint32_t(kRows) * kColumns * 3;
  CodedCines(uint32_t coder, const std::string& scratch) : m_coder(coder), m_scratch(scratch) {}
  ~CodedCines() override {
    if (m_handle) m_file->Close(m_handle);
    if (m_file) DcmPALFactory()->ReleaseFile(m_file);
  }
  static std::vector<uint8_t> Frame(int32_t k) {
    std::vector<uint8_t> f(kFrameSize);
    for (uint32_t i = 0; i < kFrameSize; i += 3) {
      uint32_t x = (i / 3) % kColumns, y = (i / 3) / kColumns;
      f[i] = static_cast<uint8_t>(x * 4 + k * 9);
      f[i + 1] = static_cast<uint8_t>(y * 5 + k * 3);
      f[i + 2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y + k * 4) / 9.0));
    }
    return f;
  }
  int32_t GetImageNum() override { return 1; }
  DcmDataset* GetImageDataset(int32_t) override {
    DcmDataset* ds = dicomtest::MakeUltrasoundImage(kRows, kColumns, kFrames, false);
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0), true);
    return ds;
  }
  bool GetImageFrame(int32_t, int32_t k, uint8_t*& frame, uint32_t& length, const TmpFileShareParam& p) override {
    if (p.compression != 0 && !m_build && !Code()) return false;
    IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
    if (frame) mem->Free(frame);
    const uint32_t room = 4 * kFrameSize;
    frame = static_cast<uint8_t*>(mem->Alloc(room));
    DcmPALFactory()->ReleaseMemoryHandle(mem);
    if (p.compression == 0) {
      // Asked for plain frames: the pixels themselves.
      const std::vector<uint8_t> plain = Frame(k);
      std::memcpy(frame, plain.data(), plain.size());
      length = kFrameSize;
      return true;
    }
    return m_file->Seek(m_handle, 0, IDcmFile::SEEK_ORIGIN_BEGIN, IDcmFile::SEEK_FORWARD) &&
           m_build->ReadFrameRawData(k, room, frame, &length);
  }

 private:
  bool Code() {
    m_file = DcmPALFactory()->CreateFile();
    m_handle = m_file->Open(m_scratch.c_str(), "w+b");
    if (!m_handle) return false;
    m_build.reset(CreatePixelDataBuildByCoder(m_coder, kColumns, kRows, 8, 3, kFrames, m_handle));
    for (int32_t k = 0; k < kFrames; ++k)
      if (!m_build || !m_build->AppendFrame(Frame(k).data(), m_coder, "RGB", 0, 8)) return false;
    return true;
  }
  uint32_t m_coder;
  std::string m_scratch;
  IDcmFile* m_file = nullptr;
  void* m_handle = nullptr;
  std::unique_ptr<DcmPixelDataBuild> m_build;
};

// One coded cine sent over an association already made, the peer stopped:
// the files it received.
std::vector<std::string> SendCodedCines(DcmStorageSCU& scu, Peer& peer, int32_t compression, uint32_t coder,
                                        const char* ts, const std::string& scratch, const std::string& dir) {
  TmpFileShareParam pixel;
  pixel.compression = compression;
  scu.SetPixelParams(pixel);
  CodedCines images(coder, scratch + ".bin");
  testing::internal::CaptureStdout();
  const DcmStatus& s = scu.ProcessStorage(images, ts);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(s, DCM_NORMAL);
  EXPECT_EQ(scu.Release(), DCM_NORMAL);
  EXPECT_TRUE(peer.Stop());
  return ListFiles(dir);
}

TEST_F(PeerTest, CompressedSyntaxesArriveDecodableAtStorescp) {
  if (!dicomtest::ToolAvailable("dcmdjpeg")) GTEST_SKIP() << "DCMTK tools are not installed";
  struct Case {
    const char* ts;
    int32_t compression;
    bool jpeg2000;
    double meanError;     // against our frames; 0: exact
    const char* lossy;    // Lossy Image Compression that arrives
  };
  const Case cases[] = {
      {"1.2.840.10008.1.2.4.50", 100, false, 2.5, "01"},
      {"1.2.840.10008.1.2.4.70", 6, false, 0, "00"},
      {"1.2.840.10008.1.2.4.90", 2, true, 0, "00"},
      {"1.2.840.10008.1.2.4.91", 3, true, 2.5, "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ts);
    if (c.jpeg2000 && !dicomtest::ToolAvailable("opj_decompress")) continue;
    const std::string dir = m_host + "/in_" + std::to_string(c.compression);
    mkdir(dir.c_str(), 0755);
    uint16_t port = FreePort();
    Peer peer({"storescp", "-aet", "ARCHIVE", "+xa", "-od", dir, std::to_string(port)}, port);
    ASSERT_TRUE(peer.Ready());
    DcmStorageSCU scu;
    DcmStorageConfigParam cfg(c.compression);
    FillRemote(cfg, "ARCHIVE", port);
    cfg.m_vpLocalTransSyntax = {c.ts};
    cfg.m_defaultTransferSyntax = c.ts;
    ASSERT_TRUE(nettest::Associate(scu, cfg, "1.2.840.10008.5.1.4.1.1.3.1"));
    uint32_t coder = 0;
    ASSERT_TRUE(DcmCoderOfTransferSyntax(DcmTransferSyntax(c.ts).GetBit(), coder));
    std::vector<std::string> files =
        SendCodedCines(scu, peer, c.compression, coder, c.ts, "D:\\scratch_" + std::to_string(c.compression), dir);
    ASSERT_EQ(files.size(), 1u);
    std::string dump;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "-Un", "+P", "0002,0010", "+P", "0028,2110", files[0]}, &dump), 0);
    EXPECT_NE(dump.find(c.ts), std::string::npos) << dump;
    EXPECT_NE(dump.find(std::string("[") + c.lossy + "]"), std::string::npos) << dump;
    // What arrived, decoded by the peers' own decoders.
    std::vector<std::vector<uint8_t>> theirs;
    if (c.jpeg2000) {
      auto items = dicomtest::DcmtkPixelItems(files[0], files[0] + ".items");
      ASSERT_EQ(items.size(), size_t(CodedCines::kFrames) + 1);
      for (int32_t k = 0; k < CodedCines::kFrames; ++k)
        theirs.push_back(dicomtest::OpenJpegPixels(items[size_t(k) + 1], files[0] + std::to_string(k),
                                                   CodedCines::kFrameSize));
    } else {
      const std::string native = files[0] + ".native";
      std::string out;
      ASSERT_EQ(dicomtest::RunTool({"dcmdjpeg", "+px", files[0], native}, &out), 0) << out;
      std::vector<uint8_t> all = dicomtest::DcmtkNativePixels(native, native + ".raw");
      ASSERT_EQ(all.size(), size_t(CodedCines::kFrameSize) * CodedCines::kFrames);
      for (int32_t k = 0; k < CodedCines::kFrames; ++k)
        theirs.emplace_back(all.begin() + long(k) * CodedCines::kFrameSize,
                            all.begin() + long(k + 1) * CodedCines::kFrameSize);
    }
    for (int32_t k = 0; k < CodedCines::kFrames; ++k) {
      std::vector<uint8_t> ours = CodedCines::Frame(k);
      ASSERT_EQ(theirs[size_t(k)].size(), ours.size()) << k;
      double sum = 0;
      for (size_t i = 0; i < ours.size(); ++i) sum += std::abs(int(ours[i]) - int(theirs[size_t(k)][i]));
      if (c.meanError == 0) {
        EXPECT_EQ(theirs[size_t(k)], ours) << k;
      } else {
        EXPECT_LT(sum / ours.size(), c.meanError) << k;
      }
    }
  }
}

// RLE offered with the plain syntaxes beside it: a peer that takes RLE
// gets it and decodes every pixel as sent (colour stays RGB); one that
// reads no compression still gets the object, uncompressed.
TEST_F(PeerTest, RleArrivesPixelExactAndAPlainPeerStillGetsTheObject) {
  if (!dicomtest::ToolAvailable("dcmdrle")) GTEST_SKIP() << "DCMTK tools are not installed";
  for (const bool peerTakesRle : {true, false}) {
    SCOPED_TRACE(peerTakesRle);
    const std::string dir = m_host + (peerTakesRle ? "/rle" : "/plain");
    mkdir(dir.c_str(), 0755);
    uint16_t port = FreePort();
    std::vector<std::string> args = {"storescp", "-aet", "ARCHIVE", "-od", dir, std::to_string(port)};
    if (peerTakesRle) args.insert(args.begin() + 3, "+xa");
    Peer peer(args, port);
    ASSERT_TRUE(peer.Ready());
    DcmStorageSCU scu;
    DcmStorageConfigParam cfg(1);
    FillRemote(cfg, "ARCHIVE", port);
    cfg.m_vpLocalTransSyntax = {"1.2.840.10008.1.2.5", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2"};
    cfg.m_defaultTransferSyntax = "1.2.840.10008.1.2.5";
    ASSERT_TRUE(nettest::Associate(scu, cfg, "1.2.840.10008.5.1.4.1.1.3.1"));
    std::vector<std::string> files = SendCodedCines(scu, peer, 1, 1, "1.2.840.10008.1.2.5",
                                                    "D:\\scratch_rle_" + std::to_string(peerTakesRle), dir);
    ASSERT_EQ(files.size(), 1u);
    std::string dump;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "-Un", "+P", "0002,0010", "+P", "0028,0004", files[0]}, &dump), 0);
    EXPECT_NE(dump.find(peerTakesRle ? "1.2.840.10008.1.2.5" : "1.2.840.10008.1.2.1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("[RGB]"), std::string::npos) << dump;
    // pydicom decodes what arrived to the pixels sent, interleaved.
    const std::string raw = files[0] + ".pydicom";
    std::string out;
    ASSERT_EQ(dicomtest::RunTool({Python3(), "-c",
                                  "import sys, pydicom\n"
                                  "d = pydicom.dcmread(sys.argv[1])\n"
                                  "open(sys.argv[2], 'wb').write(d.pixel_array.tobytes())\n",
                                  files[0], raw},
                                 &out),
              0)
        << out;
    std::ifstream decoded(raw, std::ios::binary);
    const std::vector<uint8_t> fromPydicom{std::istreambuf_iterator<char>(decoded), {}};
    std::vector<uint8_t> sent;
    for (int32_t k = 0; k < CodedCines::kFrames; ++k) {
      const std::vector<uint8_t> frame = CodedCines::Frame(k);
      sent.insert(sent.end(), frame.begin(), frame.end());
    }
    EXPECT_TRUE(fromPydicom == sent) << "pydicom's pixels differ from those sent";
    std::string native = files[0];
    if (peerTakesRle) {
      native += ".native";
      ASSERT_EQ(dicomtest::RunTool({"dcmdrle", files[0], native}), 0);
    }
    std::vector<uint8_t> all = dicomtest::DcmtkNativePixels(native, native + ".raw");
    ASSERT_EQ(all.size(), size_t(CodedCines::kFrameSize) * CodedCines::kFrames);
    std::string planar;
    dicomtest::RunTool({"dcmdump", "+P", "0028,0006", native}, &planar);
    for (int32_t k = 0; k < CodedCines::kFrames; ++k) {
      std::vector<uint8_t> theirs(all.begin() + long(k) * CodedCines::kFrameSize,
                                  all.begin() + long(k + 1) * CodedCines::kFrameSize);
      if (planar.find("US 1") != std::string::npos) {
        // DCMTK hands RLE colour back by plane: put the samples side by side.
        std::vector<uint8_t> planes = theirs;
        const size_t n = planes.size() / 3;
        for (size_t i = 0; i < n; ++i)
          for (size_t c = 0; c < 3; ++c) theirs[3 * i + c] = planes[c * n + i];
      }
      EXPECT_EQ(theirs, CodedCines::Frame(k)) << k;
    }
  }
}

TEST_F(PeerTest, StorescuToOurScpWithSmallAndLargePdus) {
  // A file to send, written by our own SCU through storescp.
  uint16_t port = FreePort();
  std::string src = m_host + "/src";
  mkdir(src.c_str(), 0755);
  {
    Peer peer({"storescp", "-od", src, std::to_string(port)}, port);
    ASSERT_TRUE(peer.Ready());
    DcmStorageSCU scu;
    DcmConfigParam cfg;
    FillRemote(cfg, "ANY", port);
    ASSERT_TRUE(nettest::Associate(scu, cfg, "1.2.840.10008.5.1.4.1.1.6.1"));
    TestImages images(1, 300, 257);
    ASSERT_EQ(scu.ProcessStorage(images, "1.2.840.10008.1.2"), DCM_NORMAL);
    scu.Release();
  }
  std::vector<std::string> files = ListFiles(src);
  ASSERT_EQ(files.size(), 1u);
  OurSCP scp("D:\\in");
  for (const char* pdu : {"4096", "131072"}) {
    std::string out;
    EXPECT_EQ(dicomtest::RunTool({"storescu", "-aec", "HALSCP", "-pdu", pdu, "127.0.0.1",
                                  std::to_string(scp.Port()), files[0]}, &out), 0) << out;
  }
  std::vector<std::string> got = ListFiles(m_host + "/in");
  ASSERT_EQ(got.size(), 2u);  // the second copy takes the "_0" name
  for (const std::string& f : got) {
    std::string a, b;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+P", "7fe0,0010", "+L", f}, &a), 0) << f;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+P", "7fe0,0010", "+L", files[0]}, &b), 0);
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(scp.Stored(), 2);
  for (const DcmStatus* r : scp.Results()) EXPECT_TRUE(r->IsGood()) << r->GetFullCode();
}

TEST_F(PeerTest, ScpSurvivesGarbageStallsAndDrops) {
  OurSCP scp("D:\\in", "HALSCP", 1);
  auto open = [&] {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(scp.Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    return fd;
  };
  int garbage = open();
  const char junk[] = "GET / HTTP/1.0\r\n\r\n";
  send(garbage, junk, sizeof(junk), MSG_NOSIGNAL);
  int stall = open();  // says nothing at all
  int drop = open();
  const uint8_t header[] = {1, 0, 0, 0, 0x10, 0};  // promises 4096 bytes, sends 2
  send(drop, header, sizeof(header), MSG_NOSIGNAL);
  send(drop, "xx", 2, MSG_NOSIGNAL);
  close(drop);
  // A huge announced length is refused before anything is read.
  int huge = open();
  const uint8_t big[] = {1, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  send(huge, big, sizeof(big), MSG_NOSIGNAL);
  std::string out;
  EXPECT_EQ(dicomtest::RunTool({"echoscu", "-aec", "HALSCP", "127.0.0.1", std::to_string(scp.Port())}, &out), 0)
      << out;
  close(garbage);
  close(stall);
  close(huge);
}

}  // namespace
