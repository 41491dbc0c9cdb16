#include "zivudid/application/shellbase/HResultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "pal/HLock.h"
#include "pal/HLog.h"
#include "pal/HPALTypes.h"
#include "pal/HTask.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HClientPool.h"
#include "zivudid/peripheral/file/HSocket.h"

using HOperationSystem::HLock;
using HOperationSystem::HLockGuard;

namespace {

constexpr uint32_t kQueueSlots = 16;
constexpr uint32_t kServerStackBytes = 64 * 1024;
constexpr size_t kReceiveBytes = 1024;
constexpr uint32_t kReplyPayload = 916;
constexpr float kNoNumber = 100000.0f;
// "Gestational age" and "expected date of delivery" in the GBK code page.
constexpr const char* kGestationalAgeName = "\xD4\xD0\xC1\xE4";
constexpr const char* kDeliveryDateName = "\xD4\xA4\xB2\xFA\xC6\xDA";

bool PostRequestToAppThread(intptr_t tag) { return PostToAppThread(MAIL_RESULT_REQUEST, 0, tag); }

std::atomic<HResultServer::RequestHook> g_requestHook{&PostRequestToAppThread};

void CopyField(uint8_t* field, size_t size, const std::string& text) {
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

void PutFloat(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutLE32(p, bits);
}

// One 37-byte value slot: marker, name, value, then the unit (or a text that
// runs on over the unit field and the pad, 16 bytes in all).
void PutValue(uint8_t* slot, uint8_t marker, const std::string& name, float value, const std::string& unitOrText,
              size_t unitRoom) {
  slot[0] = marker;
  CopyField(slot + 1, kResultNameBytes, name);
  PutFloat(slot + 17, value);
  CopyField(slot + 21, unitRoom, unitOrText);
}

void FillGroup(uint8_t* slot, const HResultSnapshotGroup& group) {
  uint8_t marker = group.label.empty() ? 0 : static_cast<uint8_t>(group.label[0]);
  uint8_t* values = slot + 4;
  if (!group.items.empty() && group.items[0].obstetric) {
    const HResultSnapshotItem& ob = group.items[0];
    PutLE32(slot, 3);
    PutValue(values, marker, ob.name, ob.value, ob.unitName, kResultUnitBytes);
    char text[32];
    int32_t days = ob.gestationalAgeDays;
    std::snprintf(text, sizeof text, "%dw/%dd", static_cast<int>(days / 7), static_cast<int>(days % 7));
    PutValue(values + kResultValueBytes, marker, kGestationalAgeName, kNoNumber, text, kResultValueBytes - 21);
    std::snprintf(text, sizeof text, "%d/%d/%d", static_cast<int>(ob.deliveryYear), static_cast<int>(ob.deliveryMonth),
                  static_cast<int>(ob.deliveryDay));
    PutValue(values + 2 * kResultValueBytes, marker, kDeliveryDateName, kNoNumber, text, kResultValueBytes - 21);
    return;
  }
  // The count tells the client how many value slots follow, so it never
  // claims more than the four that fit.
  size_t n = std::min(group.items.size(), kResultValuesPerGroup);
  PutLE32(slot, static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const HResultSnapshotItem& item = group.items[i];
    PutValue(values + i * kResultValueBytes, marker, item.name, item.value, item.unitName, kResultUnitBytes);
  }
}

bool IsOff(const char* v) {
  return std::strcmp(v, "0") == 0 || strcasecmp(v, "no") == 0 || strcasecmp(v, "false") == 0 ||
         strcasecmp(v, "off") == 0;
}

bool ParseAddress(const std::string& text, uint32_t& address) {
  in_addr a{};
  if (text.empty() || inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  address = a.s_addr;
  return true;
}

const char* Setting(const char* key) {
  const char* v = HEnvironmentConfig::Instance().GetValue(key);
  return (v && *v) ? v : nullptr;
}

void FreeAnswer(const HMessage& m) { delete reinterpret_cast<HResultSnapshot*>(m.data); }

// Frees every answer waiting in the queue (answers that came too late).
void DrainAnswers(KernelMsgQueue* queue) {
  HMessage m;
  uint32_t length = 0;
  while (queue && KernelMsgQueueCount(queue) > 0 &&
         KernelReceiveMsg(queue, &m, sizeof m, &length, HOperationSystem::PAL_NO_WAIT) == 0)
    FreeAnswer(m);
}

}  // namespace

// ---------------------------------------------------------------- replies

std::vector<uint8_t> BuildResultReply(const HResultSnapshot* groups) {
  std::vector<uint8_t> r(kResultReplyBytes, 0);
  PutLE32(&r[0], 1);
  PutLE32(&r[4], kReplyPayload);
  PutLE32(&r[8], 0xFFFFFFFFu);
  PutLE32(&r[12], 0);
  size_t n = groups ? groups->size() : 0;
  PutLE32(&r[16], static_cast<uint32_t>(std::min(n, kResultGroupSlots)));
  for (size_t k = 0; k < n; ++k) {
    // More than six groups: the later ones take the first slots again.
    uint8_t* slot = &r[20 + (k % kResultGroupSlots) * kResultGroupBytes];
    std::memset(slot, 0, kResultGroupBytes);
    FillGroup(slot, (*groups)[k]);
  }
  return r;
}

std::vector<uint8_t> BuildImagePacket(uint32_t index, const uint8_t* block) {
  std::vector<uint8_t> p(kResultImagePacketBytes, 0);
  PutLE32(&p[0], RESULT_CMD_IMAGE);
  PutLE32(&p[4], static_cast<uint32_t>(kResultImagePacketBytes));
  PutLE32(&p[8], 0xFFFFFFFFu);
  PutLE32(&p[12], 0);
  PutLE32(&p[16], index == 0 ? 1u : (index + 1 == kResultImagePackets ? 3u : 2u));
  if (block && index < kResultImagePackets)
    std::memcpy(&p[20], block + index * kResultImageChunkBytes, kResultImageChunkBytes);
  return p;
}

// ---------------------------------------------------------------- the thread

class HResultServer::Task : public HOperationSystem::HTask {
 public:
  Task(std::unique_ptr<HServerSocket> server, KernelMsgQueue* queue, const Config& config)
      : HTask(kServerStackBytes),
        m_server(std::move(server)),
        m_queue(queue),
        m_config(config),
        m_clients(config.maxClients, config.readTimeoutMs) {}
  ~Task() override {
    Terminate();
    m_clients.Stop();
  }

  int32_t Run() override {
    while (!IsStopRequested() && !m_stopping) {
      std::unique_ptr<HClientSocket> client(m_server->Accept());
      if (!client) {
        // Out of descriptors and the like: try again a tick later.
        if (!IsStopRequested()) Sleep(1);
        continue;
      }
      if (!IsPeerServed(client->GetPeerAddress())) {
        client->Close();
        continue;
      }
      m_clients.Take(std::move(client), [this](HClientSocket& c) { Serve(c); });
    }
    return 0;
  }

  // Wakes the thread out of accept and every client's thread out of its
  // receive, and joins those; the listening socket stays open until the
  // thread itself is done with it.
  void OnStopRequested() override {
    m_stopping = true;
    shutdown(m_server->GetHandle(), SHUT_RDWR);
    m_clients.Stop();
  }

  uint32_t BoundAddress() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(m_server->GetHandle(), reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return a.sin_addr.s_addr;
  }
  uint16_t Port() const { return static_cast<uint16_t>(m_server->GetPort()); }

 private:
  bool IsPeerServed(uint32_t address) const {
    if (m_config.peers.empty()) return address == htonl(INADDR_LOOPBACK);
    return std::find(m_config.peers.begin(), m_config.peers.end(), address) != m_config.peers.end();
  }

  void Serve(HClientSocket& client) {
    uint8_t buffer[kReceiveBytes];
    for (;;) {
      std::memset(buffer, 0, sizeof buffer);
      uint32_t got = 0;
      // The pool's time-out ends a receive that waits too long.
      if (!client.Receive(buffer, sizeof buffer, got, 0, 0) || m_stopping) return;
      if (got < 4) continue;
      uint32_t command = GetLE32(buffer);
      if (command == RESULT_CMD_RESULTS) {
        if (!SendResults(client)) return;
      } else if (command == RESULT_CMD_IMAGE) {
        if (!SendImage(client)) return;
      } else if (command == RESULT_CMD_CLOSE) {
        return;
      }
    }
  }

  std::unique_ptr<HResultSnapshot> AskForResults() {
    // The clients' threads ask in turn: the answers share one queue.
    std::lock_guard<std::mutex> asking(m_askLock);
    // An answer that came after an earlier request gave up must not be taken
    // for the answer to this one.
    DrainAnswers(m_queue);
    // Each request carries a tag of its own, and the answer carries it back:
    // an answer to a request that gave up may still come while this one
    // waits, and goes without being taken.
    if (++m_tag <= 0) m_tag = 1;
    const intptr_t tag = m_tag;
    HResultServer::RequestHook hook = g_requestHook.load();
    if (!hook || !hook(tag)) return nullptr;
    const uint32_t deadline = GetTickCount10ms() + static_cast<uint32_t>(std::max(m_config.answerTicks, 0));
    for (;;) {
      const int32_t left = static_cast<int32_t>(deadline - GetTickCount10ms());
      if (left < 0) return nullptr;
      HMessage m;
      uint32_t length = 0;
      if (KernelReceiveMsg(m_queue, &m, sizeof m, &length, left) != 0) return nullptr;
      if (m.result == tag) return std::unique_ptr<HResultSnapshot>(reinterpret_cast<HResultSnapshot*>(m.data));
      FreeAnswer(m);
    }
  }

  bool SendResults(HClientSocket& client) {
    std::unique_ptr<HResultSnapshot> groups = AskForResults();
    std::vector<uint8_t> reply = BuildResultReply(groups.get());
    uint32_t sent = 0;
    return client.Send(reply.data(), static_cast<uint32_t>(reply.size()), sent, 0, 0, 0);
  }

  // No image source feeds this block: it goes out as zeros.
  bool SendImage(HClientSocket& client) {
    for (uint32_t i = 0; i < kResultImagePackets; ++i) {
      std::vector<uint8_t> packet = BuildImagePacket(i, nullptr);
      uint32_t sent = 0;
      if (!client.Send(packet.data(), static_cast<uint32_t>(packet.size()), sent, 0, 0, 0)) return false;
    }
    return true;
  }

  std::unique_ptr<HServerSocket> m_server;
  KernelMsgQueue* m_queue;
  Config m_config;
  std::mutex m_askLock;  // one request to the application thread at a time
  intptr_t m_tag = 0;     // the last request's; under m_askLock
  std::atomic<bool> m_stopping{false};
  HClientPool m_clients;
};

// ---------------------------------------------------------------- the server

HResultServer::Config HResultServer::ReadConfig() {
  Config c;
  if (const char* v = Setting("RESULT_SERVER_ENABLE")) c.enabled = !IsOff(v);
  uint32_t address = 0;
  if (const char* v = Setting("RESULT_SERVER_ADDRESS"); v && ParseAddress(v, address)) c.address = v;
  if (const char* v = Setting("RESULT_SERVER_PORT")) {
    char* end = nullptr;
    long port = std::strtol(v, &end, 10);
    if (end && *end == '\0' && port > 0 && port <= 65535) c.port = static_cast<uint16_t>(port);
  }
  if (const char* v = Setting("RESULT_SERVER_TIMEOUT")) {
    char* end = nullptr;
    long seconds = std::strtol(v, &end, 10);
    if (end && *end == '\0' && seconds > 0 && seconds <= 3600) c.readTimeoutMs = static_cast<int32_t>(seconds * 1000);
  }
  if (const char* v = Setting("RESULT_SERVER_PEERS")) {
    std::string text(v);
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find_first_of(", ;\t", pos);
      if (end == std::string::npos) end = text.size();
      if (ParseAddress(text.substr(pos, end - pos), address)) c.peers.push_back(address);
      pos = end + 1;
    }
  }
  if (c.peers.empty()) c.peers.push_back(htonl(INADDR_LOOPBACK));
  return c;
}

HResultServer::RequestHook HResultServer::SetRequestHook(RequestHook hook) {
  return g_requestHook.exchange(hook ? hook : &PostRequestToAppThread);
}

HResultServer::HResultServer() : m_lock(std::make_unique<HLock>()) {}

HResultServer::~HResultServer() { StopResultServer(); }

bool HResultServer::StartResultServer() { return Start(ReadConfig()); }

bool HResultServer::Start(const Config& config) {
  if (!config.enabled) return false;
  if (m_task) return true;
  auto server = std::make_unique<HServerSocket>();
  if (!server->Create(false, 0x500000, 8080, config.address.c_str()) || !server->Listen(config.port)) {
    // A port another program holds leaves the companion without results:
    // the console and the log say so.
    HLogFormat(HLogLevel::Error, "Result server: cannot listen on %s:%u (%s)\n", config.address.c_str(),
               static_cast<unsigned>(config.port), std::strerror(server->GetSystemError()));
    return false;
  }
  m_config = config;
  uint32_t bytes = kQueueSlots * static_cast<uint32_t>(sizeof(HMessage));
  auto buffer = std::make_unique<uint8_t[]>(bytes);
  KernelMsgQueue* queue = KernelCreateMsgQueue(buffer.get(), bytes, sizeof(HMessage));
  if (!queue) return false;
  auto task = std::make_unique<Task>(std::move(server), queue, config);
  if (!task->GetWaitable()) {
    KernelDeleteMsgQueue(queue);
    return false;
  }
  {
    HLockGuard guard(*m_lock);
    m_queueBuffer = std::move(buffer);
    m_queue = queue;
  }
  m_task = std::move(task);
  m_task->Resume();
  return true;
}

void HResultServer::StopResultServer() {
  if (m_task) {
    // Asked to stop, woken and joined; if it hangs, the task's own
    // destructor waits on, so the queue is never freed under it.
    m_task->Terminate();
    m_task.reset();
  }
  KernelMsgQueue* queue;
  {
    HLockGuard guard(*m_lock);
    queue = m_queue;
    m_queue = nullptr;
  }
  if (queue) {
    DrainAnswers(queue);
    KernelDeleteMsgQueue(queue);
  }
  m_queueBuffer.reset();
}

bool HResultServer::IsRunning() const { return m_task != nullptr; }

uint16_t HResultServer::GetPort() const { return m_task ? m_task->Port() : 0; }

uint32_t HResultServer::GetBoundAddress() const { return m_task ? m_task->BoundAddress() : 0; }

bool HResultServer::Deliver(std::unique_ptr<HResultSnapshot>& snapshot, intptr_t tag) {
  HLockGuard guard(*m_lock);
  if (!m_queue) return false;
  HMessage m(nullptr, 0, MAIL_RESULT_REQUEST, 1, reinterpret_cast<intptr_t>(snapshot.get()));
  m.result = tag;
  if (KernelSendMsg(m_queue, &m, sizeof m) != 0) return false;
  snapshot.release();  // the server owns it now
  return true;
}

HResultServer& ResultServerInstance() {
  static HResultServer server;
  return server;
}

bool AnswerResultRequest(std::unique_ptr<HResultSnapshot> snapshot, intptr_t tag) {
  return ResultServerInstance().Deliver(snapshot, tag);
}
