#include "zivudid/application/UltraSys/FeConsole/HPodAdjust.h"

#include <atomic>
#include <cstring>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/UltraSys/FeConsole/HFeConsoleData.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"
#include "zivudid/application/UltraSys/FeConsole/HPidDriver.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/HPodPackage.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HSocket.h"

const char* const kPidTransfering = "PID Net Info: Transfering...";
const char* const kPidTransferFailed = "PID Net Info: Transfer Failed!";
const char* const kPidInvalidData = "PID Net Info: Invalid Data!";
const char* const kPidUpgradeSuccess = "PID Net Info: Upgrade Success!";

namespace {

constexpr int32_t kPidIdleMails = 300;
constexpr int32_t kReceiveTimeoutS = 20;
constexpr uint32_t kReplySlots = 16;
constexpr int32_t kTickMs = 10;
constexpr uint32_t kPacketOverhead = 12;
constexpr char kOk[] = {'O', 'K'};

std::atomic<HPidNetServer::Poster> g_poster{&PostToAppThread};

bool Post(int32_t mailId, uint16_t param, intptr_t data) { return g_poster.load()(mailId, param, data); }

bool WithChiefBatch(const std::function<void()>& work) {
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  work();
  if (chief) chief->EndChange();
  return true;
}

}  // namespace

// ---------------------------------------------------------------- packages

void ApplyPackageBlocks(const uint8_t* package, uint32_t size, const std::function<void(const char*)>& show) {
  if (!ConsoleServiceAllowed("a probe data package")) {
    show(kPidInvalidData);
    return;
  }
  HPODNetPackageHeader header;
  header.SetBuffer(package);
  if (!package || size < kPidPackageHead || !header.HasSync()) {
    show(kPidInvalidData);
    return;
  }
  const uint16_t probe = header.GetProbeId();
  const bool connected = probe == PodGetCurProbeId();
  HProbePodSet blocks(probe);
  uint32_t at = static_cast<uint32_t>(kPidPackageHead);
  for (uint32_t i = 0; i < header.GetPacketCount(); ++i) {
    HPodBlockPacket packet;
    packet.SetBuffer(package + at);
    // A packet must lie whole inside what arrived, checksum included.
    if (size - at < kPacketOverhead || packet.GetTotalLength() > size - at || !packet.Verify()) {
      show(kPidInvalidData);
      return;
    }
    at += static_cast<uint32_t>(packet.GetTotalLength());
    HPod* block = blocks.FindBlock(packet.GetId());
    if (!block) continue;
    block->SetData(packet.GetData(), packet.GetLength());
    if (connected) IPidDriver::GetInstance().Apply(*block);
    show(kPidUpgradeSuccess);
  }
}

const char* ApplyPidPackage(const uint8_t* package, uint32_t size) {
  const char* text = nullptr;
  WithChiefBatch([&] {
    ApplyPackageBlocks(package, size, [&](const char* shown) {
      if (text != kPidInvalidData) text = shown;
    });
  });
  return text;
}

// ---------------------------------------------------------------- agent

HPodAdjustAgent::HPodAdjustAgent(HObject* parent, int32_t id) : HObject(parent, id) {
  for (int32_t mail : {PID_MAIL_PACKAGE, PID_MAIL_RECEIVING, PID_MAIL_FAILED, PID_MAIL_IMAGE})
    SubscribeMail(mail, ANY_SENDER);
}

HPodAdjustAgent::~HPodAdjustAgent() {
  for (int32_t mail : {PID_MAIL_PACKAGE, PID_MAIL_RECEIVING, PID_MAIL_FAILED, PID_MAIL_IMAGE})
    UnsubscribeMail(mail, ANY_SENDER);
  if (m_showingText) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

void HPodAdjustAgent::Show(const char* text) {
  if (text) SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(text));
}

// Captures the image data and hands it to the link, which waits for the
// answer in its reply queue (an empty answer when nothing was captured).
void HPodAdjustAgent::PrepareImageData(HMessage&) {
  Show("Preparing image data for varifying...");
  auto reply = std::make_unique<HPidImageReply>();
  HConsoleDataBlock block;
  const bool taken = CaptureImageData(block);
  if (taken) reply->bytes = std::move(block.bytes);
  HMessage answer(nullptr, 0, PID_MAIL_IMAGE, 8, reinterpret_cast<intptr_t>(reply.get()));
  KernelMsgQueue* queue = HPidNetServer::GetInstance().ReplyQueue();
  if (queue && KernelSendMsg(queue, &answer, sizeof answer) == 0) reply.release();
  Show(taken ? "Require image data Successfully !" : "Failure to prepare image data !");
  KeepUntilIdle();
}

void HPodAdjustAgent::KeepUntilIdle() {
  if (m_showingText) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_showingText = true;
}

void HPodAdjustAgent::OnMail(HMessage& record) {
  switch (record.mailId) {
    case PID_MAIL_RECEIVING:
      Show(kPidTransfering);
      return;
    case PID_MAIL_FAILED:
      Show(kPidTransferFailed);
      return;
    case PID_MAIL_PACKAGE: {
      // The package is ours from the post on.
      std::unique_ptr<std::vector<uint8_t>> package(reinterpret_cast<std::vector<uint8_t>*>(record.data));
      WithChiefBatch([&] {
        if (package)
          ApplyPackageBlocks(package->data(), static_cast<uint32_t>(package->size()), [&](const char* t) { Show(t); });
      });
      KeepUntilIdle();
      return;
    }
    case PID_MAIL_IMAGE:
      PrepareImageData(record);
      return;
    case LOOP_MAIL_IDLE_TICKS:
      if (!m_showingText || ++m_idleCount < kPidIdleMails) return;
      SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
      UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
      m_showingText = false;
      m_idleCount = 0;
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- server

void ReleasePidReply(const HMessage& reply) {
  if (reply.mailId == PID_MAIL_IMAGE)
    delete reinterpret_cast<HPidImageReply*>(reply.data);
  else if (reply.mailId == 2454)
    delete[] reinterpret_cast<char*>(reply.data);
}

HPidNetServer& HPidNetServer::GetInstance() {
  static HPidNetServer server;
  return server;
}

HPidNetServer::Poster HPidNetServer::SetPoster(Poster poster) {
  return g_poster.exchange(poster ? poster : &PostToAppThread);
}

bool HPidNetServer::Start() { return Start(ReadFeLinkConfig("PID_TUNE", kPidNetPort)); }

HPidNetServer::HPidNetServer() : m_queueBuffer(kReplySlots * sizeof(HMessage), 0) {
  SetOwnTimeoutS(kReceiveTimeoutS);
  m_replies = KernelCreateMsgQueue(m_queueBuffer.data(), static_cast<uint32_t>(m_queueBuffer.size()), sizeof(HMessage));
}

HPidNetServer::~HPidNetServer() {
  Stop();
  if (m_replies) KernelDeleteMsgQueue(m_replies);
}

bool HPidNetServer::Start(const HFeLinkConfig& config) { return m_replies && StartListening(config); }

void HPidNetServer::Stop() {
  StopListening();
  DropReplies();
}

void HPidNetServer::DropReplies() {
  HMessage m;
  uint32_t length = 0;
  while (m_replies && KernelMsgQueueCount(m_replies) > 0 && KernelReceiveMsg(m_replies, &m, sizeof m, &length, 0) == 0)
    ReleasePidReply(m);
}

bool HPidNetServer::TakeReply(int32_t mailId, HMessage& reply) {
  uint32_t length = 0;
  const int32_t ticks = m_answerMs / kTickMs;
  while (KernelReceiveMsg(m_replies, &reply, sizeof reply, &length, ticks) == 0) {
    if (reply.mailId == mailId) return true;
    ReleasePidReply(reply);
  }
  return false;
}

void HPidNetServer::ReceivePackage(HClientSocket& client, const uint8_t head[8]) {
  const uint32_t length = GetLE32(head + 4);
  if (length > kFeNetMaxPayload) return;
  auto package = std::make_unique<std::vector<uint8_t>>(length + kPidPackageHead, 0);
  std::memcpy(package->data(), head, 8);
  Post(PID_MAIL_RECEIVING, 0, 0);
  if (!ReceiveExact(client, package->data() + 8, length + kFeNetPackageExtra, ReadTimeoutS(kReceiveTimeoutS))) {
    Post(PID_MAIL_FAILED, 0, 0);
    return;
  }
  // A package the application thread never got was not taken: the PC hears
  // no "OK" and the help bar says the transfer failed.
  if (!Post(PID_MAIL_PACKAGE, 0, reinterpret_cast<intptr_t>(package.get()))) {
    Post(PID_MAIL_FAILED, 0, 0);
    return;
  }
  package.release();
  SendPieces(client, reinterpret_cast<const uint8_t*>(kOk), sizeof kOk, ReadTimeoutS(kReceiveTimeoutS));
}

void HPidNetServer::Serve(HClientSocket& client) {
  uint8_t head[8];
  if (!ReceiveExact(client, head, sizeof head, ReadTimeoutS(kReceiveTimeoutS))) return;
  std::lock_guard<std::mutex> request(m_requestLock);
  const uint32_t id = GetLE32(head), length = GetLE32(head + 4);
  // An answer that came after an earlier question gave up is no answer now.
  DropReplies();
  switch (id) {
    case PID_NET_PACKAGE:
      ReceivePackage(client, head);
      return;
    case PID_NET_IMAGE: {
      HMessage reply;
      if (!Post(PID_MAIL_IMAGE, 0, 0) || !TakeReply(PID_MAIL_IMAGE, reply)) return;
      std::unique_ptr<HPidImageReply> image(reinterpret_cast<HPidImageReply*>(reply.data));
      if (image && !image->bytes.empty())
        SendPieces(client, image->bytes.data(), static_cast<uint32_t>(image->bytes.size()), ReadTimeoutS(kReceiveTimeoutS));
      return;
    }
    // The ruler texts come from the shell's debug object (mail 2454), which
    // also takes the generic request (mail 1995); its layer is above this one.
    case PID_NET_RULER: {
      // The request holds the selector in its first two bytes, four at most.
      uint8_t request[4] = {};
      if (length < 8 || length - 8 > sizeof request || !ReceiveExact(client, request, length - 8, ReadTimeoutS(kReceiveTimeoutS)))
        return;
      const uint16_t selector = GetLE16(request) <= 1 ? GetLE16(request) : 2;
      HMessage reply;
      if (!Post(2454, selector, 0) || !TakeReply(2454, reply)) return;
      std::unique_ptr<char[]> text(reinterpret_cast<char*>(reply.data));
      uint8_t n[2];
      PutLE16(n, reply.param);
      if (SendPieces(client, n, 2, ReadTimeoutS(kReceiveTimeoutS)) && text && reply.param)
        SendPieces(client, reinterpret_cast<const uint8_t*>(text.get()), reply.param, ReadTimeoutS(kReceiveTimeoutS));
      return;
    }
    case PID_NET_REQUEST: {
      // Nothing on the scanner answers this request: after a bounded wait
      // the PC gets the four zero bytes of an empty answer.
      if (length < 8 || length - 8 > kFeNetMaxPayload) return;
      std::vector<uint8_t> request(length - 8);
      if (!request.empty() && !ReceiveExact(client, request.data(), length - 8, ReadTimeoutS(kReceiveTimeoutS))) return;
      HMessage reply;
      const uint8_t none[4] = {};
      if (Post(1995, 0, 0) && TakeReply(1995, reply)) ReleasePidReply(reply);
      SendPieces(client, none, sizeof none, ReadTimeoutS(kReceiveTimeoutS));
      return;
    }
    case PID_NET_PROBE:
      SendPieces(client, reinterpret_cast<const uint8_t*>(kOk), sizeof kOk, ReadTimeoutS(kReceiveTimeoutS));
      return;
    default:
      return;
  }
}
