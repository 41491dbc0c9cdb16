// Association items, PDUs, the state table and P-DATA fragmentation, checked
// byte by byte against the upper-layer protocol's layouts.
#include <gtest/gtest.h>

#include <cstring>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmAssocItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmULService.h"

namespace {

TEST(AssocItem, PresentationContextLayout) {
  ItemPresContext pc;
  pc.SetID(1);
  pc.SetAbstractSyntax("1.2.840.10008.1.1");
  pc.AddTransferSyntax("1.2.840.10008.1.2");
  pc.AddTransferSyntax("1.2.840.10008.1.2.1");
  pc.AddTransferSyntax("1.2.840.10008.1.2");  // already listed
  EXPECT_EQ(pc.GetTransferSyntaxCount(), 2u);
  uint8_t b[128] = {};
  ASSERT_EQ(pc.Write(b, sizeof(b)), 73u);
  EXPECT_EQ(b[0], 0x20);
  EXPECT_EQ((b[2] << 8) | b[3], 69);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[8], 0x30);
  EXPECT_EQ((b[10] << 8) | b[11], 17);
  ItemPresContext back;
  EXPECT_EQ(back.Parse(b, 73), 73u);
  EXPECT_STREQ(back.GetTransferSyntax(1), "1.2.840.10008.1.2.1");
  // A length field that claims more than the buffer holds is refused.
  EXPECT_EQ(back.Parse(b, 60), 0u);
}

TEST(AssocItem, UserInformationRules) {
  // 0x51 max length, 0x52 class, 0x53 async window, 0x54 role: the role after 0x53 is not read.
  const uint8_t ui[] = {0x50, 0, 0, 30, 0x51, 0, 0, 4, 0, 0, 0x40, 0, 0x52, 0, 0, 3, '1', '.', '2',
                        0x53, 0, 0, 4, 0, 1, 0, 1, 0x54, 0, 0, 6, 0, 1, '1', 0, 0};
  ItemUserInfo info;
  EXPECT_EQ(info.Parse(ui, sizeof(ui)), 34u);
  EXPECT_EQ(info.GetMaxLength(), 0x4000u);
  EXPECT_TRUE(info.GetRoles().empty());
  // Maximum length 0 says the peer sets no limit: read as it stands.
  uint8_t zero[sizeof(ui)];
  std::memcpy(zero, ui, sizeof(ui));
  zero[10] = 0;
  ItemUserInfo z;
  EXPECT_EQ(z.Parse(zero, sizeof(zero)), 34u);
  EXPECT_EQ(z.GetMaxLength(), 0u);
  // A role selection read as (0, 0) is "both" and written back as (1, 1).
  const uint8_t role[] = {0x54, 0, 0, 7, 0, 3, '1', '.', '2', 0, 0};
  ItemRoleSelect r;
  EXPECT_EQ(r.Parse(role, sizeof(role)), 11u);
  EXPECT_EQ(r.GetRole(), ItemRoleSelect::ROLE_BOTH);
  uint8_t out[16] = {};
  ASSERT_EQ(r.Write(out, sizeof(out)), 11u);
  EXPECT_EQ(out[9], 1);
  EXPECT_EQ(out[10], 1);
  // An AC context with an even ID cannot be written; an overlong UID cannot be read.
  ItemPresContextAC ac(2, "1.2.840.10008.1.2", 0);
  EXPECT_EQ(ac.Write(out, sizeof(out)), 0u);
  uint8_t longText[4 + 70];
  longText[0] = 0x40;
  longText[1] = 0;
  longText[2] = 0;
  longText[3] = 70;
  std::memset(longText + 4, '1', 70);
  ItemTransferSyntax ts;
  EXPECT_EQ(ts.Parse(longText, sizeof(longText)), 0u);
}

TEST(StateTable, ChosenCells) {
  struct Case {
    int event, state, action, next;
  } cases[] = {
      {EVT_P_DATA_RQ, 0, NO_ACTION, -1},          {A_ASSOCIATE_RQ_PDU_RCV, 4, AA_8, 12},
      {EVT_P_DATA_TF_PDU_RCV, 4, AA_8, 12},       {EVT_A_RELEASE_RQ_PDU_RCV, 6, AR_8, -1},
      {EVT_A_ASSOCIATE_AC_PDU_RCV, 4, AE_3, 5},   {EVT_A_RELEASE_RP_PDU_RCV, 6, AR_3, 0},
      {EVT_A_ABORT_RQ_LOCAL, 3, AA_2, 0},         {EVT_A_RELEASE_RSP_LOCAL, 7, AR_4, 12},
  };
  for (const Case& c : cases) {
    int32_t action, next;
    DcmULService::LookupTransition(c.event, c.state, action, next);
    EXPECT_EQ(action, c.action) << c.event << "," << c.state;
    EXPECT_EQ(next, c.next) << c.event << "," << c.state;
  }
}

using dicomtest::RecordAssertion;

TEST(ULService, MissingPDUBufferIsReported) {
  dicomtest::InstallPlatform();
  DcmULService service;
  dicomtest::RecordedAssertions().clear();
  DcmSetAssertHandler(&RecordAssertion);
  service.SetPDUBuffer(nullptr, 16);
  DcmSetAssertHandler(nullptr);
  ASSERT_EQ(dicomtest::RecordedAssertions().size(), 1u);
  EXPECT_EQ(dicomtest::RecordedAssertions()[0], "0 != pBuf && 0 != pBufSize");
}

// Builds P-DATA PDUs of a message and feeds them to a receiving PDU.
class PDataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    m_buffer.assign(0x10000, 0);
    for (DCM_ASSOC_PARAM* a : {&m_send, &m_recv}) {
      a->pduBuffer = m_buffer.data();
      a->bufferSize = static_cast<uint32_t>(m_buffer.size());
      a->maxPDULength = 16384;
      a->receiveLimit = 16384 + 64;
      a->acceptedContexts.push_back({1, "1.2.840.10008.1.2.1"});
    }
    m_out.SetAssocParam(&m_send);
    m_in.SetAssocParam(&m_recv);
  }
  // Sends what is queued PDU by PDU into the receiver; answers the PDU sizes.
  std::vector<uint32_t> Transfer(const DcmStatus*& last) {
    std::vector<uint32_t> sizes;
    m_out.Prepare();
    m_in.Reset();
    for (;;) {
      const DcmStatus& s = m_out.Build();
      sizes.push_back(static_cast<uint32_t>(m_send.bytesInBuffer));
      m_fragments.push_back(m_buffer[11]);
      m_recv.bytesInBuffer = m_send.bytesInBuffer;
      last = &m_in.Parse();
      if (!(s == DCM_WARN_STREAM_INCOMPLETE)) break;
    }
    return sizes;
  }
  std::vector<uint8_t> m_buffer;
  DCM_ASSOC_PARAM m_send, m_recv;
  DcmPDataPDU m_out, m_in;
  std::vector<uint8_t> m_fragments;
};

TEST_F(PDataFixture, LargeDataSetSplitsAndReassembles) {
  CStoreRQCmd cmd;
  DcmCmd::BuildCStoreRQ(cmd, 1, "1.2.840.10008.5.1.4.1.1.7", "1.2.3.4", 0, 0, nullptr);
  DcmDataset ds;
  std::vector<uint8_t> pixels(40000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
  DcmElement* e = nullptr;
  DcmItem::NewDicomElement(DcmTag(0x0042, 0x0011, EVR_OB), e);
  e->PutValue(pixels.data(), static_cast<uint32_t>(pixels.size()));
  ds.Insert(e, true);
  m_out.AddPDV(&cmd, DcmPDV::PDV_COMMAND, false, true);
  m_out.AddPDV(&ds, DcmPDV::PDV_DATASET, false, true);
  m_out.SetContext(1, "1.2.840.10008.1.2.1");
  const DcmStatus* last = nullptr;
  std::vector<uint32_t> sizes = Transfer(last);
  ASSERT_EQ(sizes.size(), 4u);
  for (uint32_t s : sizes) EXPECT_LE(s, 16384u);
  EXPECT_EQ(m_fragments[0], 0x03);
  EXPECT_EQ(m_fragments[1], 0x00);
  EXPECT_EQ(m_fragments[3], 0x02);
  EXPECT_EQ(*last, DCM_NORMAL);
  ASSERT_NE(m_in.GetDataset(), nullptr);
  DcmElement* got = m_in.GetDataset()->FindElement(0x0042, 0x0011);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(0, std::memcmp(got->GetValue(), pixels.data(), pixels.size()));
}

TEST_F(PDataFixture, OddFramesArePaddedOnlyAtTheEnd) {
  // Three raw frames of 5 bytes: 15 bytes of value, one pad byte at the end only.
  std::vector<uint8_t> frame = {1, 2, 3, 4, 5};
  DcmDataset dummy;
  m_out.SetAssocParam(&m_send);
  std::vector<std::unique_ptr<DcmMemBuffer>> bufs;
  for (int i = 0; i < 3; ++i) {
    bufs.push_back(std::make_unique<DcmMemBuffer>(true, frame.data(), frame.size()));
    m_out.AddBufferPDV(bufs.back().get(), false, i == 2, i == 2);
  }
  m_out.SetContext(1, "1.2.840.10008.1.2.1");
  m_out.Prepare();
  uint32_t total = 0;
  for (int i = 0; i < 3; ++i) {
    m_out.Build();
    uint32_t frag = (m_buffer[6] << 24 | m_buffer[7] << 16 | m_buffer[8] << 8 | m_buffer[9]) - 2;
    total += frag;
    EXPECT_EQ(frag, i == 2 ? 6u : 5u);
  }
  EXPECT_EQ(total, 16u);
}

// Keeps every byte handed to it, in order.
class WireRecorder : public IDcmSocket {
 public:
  std::vector<uint8_t> wire;
  bool Create(int32_t) override { return true; }
  bool Close() override { return true; }
  int32_t GetLastErrorKind() override { return 0; }
  void GetErrorText(char*, int32_t, int32_t*) override {}
  bool Connect(const char*, uint16_t, int32_t, int32_t) override { return true; }
  bool ReceiveExact(void*, uint32_t, uint32_t*, int32_t, int32_t) override { return false; }
  bool Send(const void* buffer, uint32_t length, uint32_t* sent, int32_t, int32_t) override {
    const auto* b = static_cast<const uint8_t*>(buffer);
    wire.insert(wire.end(), b, b + length);
    if (sent) *sent = length;
    return true;
  }
  bool Listen(const char*, uint16_t, int32_t) override { return false; }
  uint16_t GetLocalPort() override { return 0; }
  IDcmSocket* Accept(int32_t) override { return nullptr; }
  bool GetPeer(char*, int32_t, uint16_t*) override { return false; }
};

// A memory stream that cannot lend its bytes, as a file cannot.
class CopyOnlyBuffer : public DcmMemBuffer {
 public:
  using DcmMemBuffer::DcmMemBuffer;
  const uint8_t* ReadInPlace(uint64_t, uint64_t& got) override {
    got = 0;
    return nullptr;
  }
};

TEST_F(PDataFixture, FramesSentFromWhereTheyLiePutTheSameBytesOnTheWireAsCopiedOnes) {
  struct Case {
    const char* what;
    size_t frameBytes;
    int frames;
  };
  const Case cases[] = {
      {"odd frames, one pad byte at the end", 5, 3},
      {"odd frame over several PDUs", 40001, 1},
      {"even frames over several PDUs", 20000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> frame(c.frameBytes);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + 3);
    auto send = [&](bool lend) {
      WireRecorder socket;
      m_send.socket = &socket;
      DcmPDataPDU out;
      out.SetAssocParam(&m_send);
      std::vector<std::unique_ptr<DcmMemBuffer>> bufs;
      for (int i = 0; i < c.frames; ++i) {
        if (lend) bufs.push_back(std::make_unique<DcmMemBuffer>(true, frame.data(), frame.size()));
        else bufs.push_back(std::make_unique<CopyOnlyBuffer>(true, frame.data(), frame.size()));
        const bool last = i == c.frames - 1;
        out.AddBufferPDV(bufs.back().get(), false, last, last);
      }
      out.SetContext(1, "1.2.840.10008.1.2.1");
      EXPECT_EQ(out.BuildAndSend(), DCM_NORMAL);
      m_send.socket = nullptr;
      return socket.wire;
    };
    const std::vector<uint8_t> lent = send(true), copied = send(false);
    EXPECT_EQ(lent, copied);
    // The value as sent: the frames one after another, padded to even.
    std::vector<uint8_t> value;
    for (size_t at = 0; at + 12 <= lent.size();) {
      const uint32_t pdu = uint32_t(lent[at + 2]) << 24 | lent[at + 3] << 16 | lent[at + 4] << 8 | lent[at + 5];
      ASSERT_LE(at + 6 + pdu, lent.size());
      value.insert(value.end(), lent.begin() + long(at + 12), lent.begin() + long(at + 6 + pdu));
      at += 6 + pdu;
    }
    std::vector<uint8_t> want;
    for (int i = 0; i < c.frames; ++i) want.insert(want.end(), frame.begin(), frame.end());
    if (want.size() & 1) want.push_back(0);
    EXPECT_EQ(value, want);
  }
}

TEST_F(PDataFixture, MixedContextsAndBrokenItemsAreRefused) {
  // Two PDVs of one message on different contexts.
  const uint8_t pdu[] = {4, 0, 0, 0, 0, 16, 0, 0, 0, 4, 1, 0, 0xAA, 0xBB, 0, 0, 0, 4, 3, 0, 0xCC, 0xDD};
  std::memcpy(m_buffer.data(), pdu, sizeof(pdu));
  m_recv.bytesInBuffer = sizeof(pdu);
  m_in.Reset();
  m_recv.bytesInBuffer = sizeof(pdu);
  EXPECT_EQ(m_in.Parse(), DCM_ERR_PROTOCOL);  // data before any command
  // An item that runs past the end of its PDU.
  const uint8_t bad[] = {4, 0, 0, 0, 0, 8, 0, 0, 0, 40, 1, 3, 0, 0};
  std::memcpy(m_buffer.data(), bad, sizeof(bad));
  m_in.Reset();
  m_recv.bytesInBuffer = sizeof(bad);
  EXPECT_EQ(m_in.Parse(), DCM_ERR_BAD_PDU_LENGTH);
}

TEST(CmdSet, EchoRequestEncoding) {
  dicomtest::InstallPlatform();
  CEchoRQCmd cmd;
  ASSERT_EQ(DcmCmd::BuildCEchoRQ(cmd, 1, "1.2.840.10008.1.1"), DCM_NORMAL);
  std::vector<uint8_t> bytes = dicomtest::Encode(cmd, EXS_LittleEndianImplicit, EET_UndefinedLength);
  ASSERT_GE(bytes.size(), 12u);
  uint32_t groupLength = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24;
  EXPECT_EQ(groupLength, bytes.size() - 12);
  EXPECT_EQ(cmd.Card(), 5u);
  CStoreRQCmd st;
  DcmCmd::BuildCStoreRQ(st, 2, "1.2.3", " 1.2.4 ", 0, 0, nullptr);
  std::string uid;
  DcmCmd::GetAffectedSOPInstanceUID(st, uid);
  EXPECT_EQ(uid, "1.2.4");
  EXPECT_EQ(st.FindElement(0x0000, 0x1030), nullptr);
  EXPECT_TRUE(DcmCmd::HasDataSet(st));
}

}  // namespace
