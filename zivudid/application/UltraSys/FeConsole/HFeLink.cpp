#include "zivudid/application/UltraSys/FeConsole/HFeLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "pal/HTask.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/file/HClientPool.h"
#include "zivudid/peripheral/file/HSocket.h"

namespace {

constexpr uint32_t kPieceBytes = 1024;
constexpr uint32_t kListenStackBytes = 64 * 1024;

const char* Setting(const std::string& key) {
  const char* v = HEnvironmentConfig::Instance().GetValue(key.c_str());
  return (v && *v) ? v : nullptr;
}

bool ParseIpv4(const std::string& text, uint32_t& address) {
  in_addr a{};
  if (text.empty() || inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  address = a.s_addr;
  return true;
}

}  // namespace

HFeLinkConfig ReadFeLinkConfig(const char* prefix, uint16_t defaultPort) {
  HFeLinkConfig c;
  c.port = defaultPort;
  const std::string p(prefix);
  uint32_t address = 0;
  if (const char* v = Setting(p + "_ADDRESS"); v && ParseIpv4(v, address)) c.address = v;
  if (const char* v = Setting(p + "_PORT")) {
    char* end = nullptr;
    long port = std::strtol(v, &end, 10);
    if (end && *end == '\0' && port >= 0 && port <= 65535) c.port = static_cast<uint16_t>(port);
  }
  if (const char* v = Setting(p + "_TIMEOUT")) {
    char* end = nullptr;
    long seconds = std::strtol(v, &end, 10);
    if (end && *end == '\0' && seconds > 0 && seconds <= 3600) c.readTimeoutS = static_cast<int32_t>(seconds);
  }
  if (const char* v = Setting(p + "_PEERS")) {
    std::string text(v);
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find_first_of(", ;\t", pos);
      if (end == std::string::npos) end = text.size();
      if (ParseIpv4(text.substr(pos, end - pos), address)) c.peers.push_back(address);
      pos = end + 1;
    }
  }
  return c;
}

// ---------------------------------------------------------------- listener

class HFeLinkListener::Task : public HOperationSystem::HTask {
 public:
  explicit Task(HFeLinkListener& owner) : HTask(kListenStackBytes), m_owner(owner) {}
  int32_t Run() override {
    m_owner.Run();
    return 0;
  }

 private:
  HFeLinkListener& m_owner;
};

HFeLinkListener::HFeLinkListener() = default;

HFeLinkListener::~HFeLinkListener() { StopListening(); }

bool HFeLinkListener::StartListening(const HFeLinkConfig& config) {
  if (m_task || config.address.empty()) return false;
  auto server = std::make_unique<HServerSocket>();
  if (!server->Create(false, 0, config.port, config.address.c_str()) || !server->Listen(config.port)) return false;
  m_config = config;
  m_port = static_cast<uint16_t>(server->GetPort());
  m_server = std::move(server);
  m_stopping = false;
  m_clients = std::make_unique<HClientPool>(config.maxClients, ReadTimeoutS(m_ownTimeoutS) * 1000);
  m_task = std::make_unique<Task>(*this);
  m_task->Resume();
  return true;
}

void HFeLinkListener::StopListening() {
  if (!m_task) return;
  m_stopping = true;
  OnStopping();
  shutdown(m_server->GetHandle(), SHUT_RDWR);
  m_task->Terminate();
  m_task.reset();
  // Every client's thread is woken and joined.
  m_clients->Stop();
  m_clients.reset();
  m_server->Close();
  m_server.reset();
  m_port = 0;
}

bool HFeLinkListener::IsPeerServed(uint32_t address) const {
  if (m_config.peers.empty()) return address == htonl(INADDR_LOOPBACK);
  return std::find(m_config.peers.begin(), m_config.peers.end(), address) != m_config.peers.end();
}

void HFeLinkListener::Run() {
  while (!m_stopping) {
    std::unique_ptr<HClientSocket> client(m_server->Accept());
    if (!client) {
      if (m_stopping) break;
      // Out of descriptors and the like: try again a little later.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (!IsPeerServed(client->GetPeerAddress())) {
      client->Close();
      continue;
    }
    if (m_stopping) break;
    m_clients->Take(std::move(client), [this](HClientSocket& c) { Serve(c); });
  }
}

bool HFeLinkListener::ReceiveExact(HClientSocket& client, uint8_t* buffer, uint32_t count, int32_t timeoutS) {
  uint32_t done = 0;
  while (done < count) {
    uint32_t piece = std::min(kPieceBytes, count - done);
    uint32_t got = 0;
    if (!client.ReceiveAll(buffer + done, piece, got, timeoutS, 1)) return false;
    done += got;
  }
  return true;
}

bool HFeLinkListener::SendPieces(HClientSocket& client, const uint8_t* data, uint32_t count, int32_t timeoutS) {
  uint32_t done = 0;
  while (done < count) {
    uint32_t piece = std::min(kPieceBytes, count - done);
    uint32_t sent = 0;
    if (!client.Send(data + done, piece, sent, timeoutS, 1, 0)) return false;
    done += sent;
  }
  return true;
}

// ---------------------------------------------------------------- handover

void HFeHandover::SetPoster(Poster poster) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_poster = std::move(poster);
}

bool HFeHandover::Exchange(int32_t mailId, void* request, int32_t waitMs, uint8_t& answer) {
  Poster poster;
  intptr_t sequence;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_cancelled || !m_poster) return false;
    sequence = ++m_sequence;
    m_request = request;
    m_hasAnswer = false;
    poster = m_poster;
  }
  bool posted = poster(mailId, sequence);
  std::unique_lock<std::mutex> guard(m_lock);
  bool answered = posted && m_answered.wait_for(guard, std::chrono::milliseconds(waitMs),
                                                [&] { return m_hasAnswer || m_cancelled; });
  answered = answered && m_hasAnswer;
  // Closed here: a mail that comes after this finds another number.
  m_request = nullptr;
  ++m_sequence;
  if (answered) answer = m_answer;
  return answered;
}

bool HFeHandover::Serve(intptr_t sequence, const std::function<uint8_t(void* request)>& fn) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (sequence != m_sequence || !m_request || m_hasAnswer) return false;
  m_answer = fn(m_request);
  m_hasAnswer = true;
  m_answered.notify_all();
  return true;
}

void HFeHandover::Cancel() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_cancelled = true;
  m_answered.notify_all();
}

void HFeHandover::Reopen() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_cancelled = false;
}
