#include "zivudid/peripheral/file/HClientPool.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>

#include "pal/HTask.h"
#include "zivudid/peripheral/file/HSocket.h"

namespace {
constexpr uint32_t kClientStackBytes = 256 * 1024;

void SetTimeouts(int handle, int32_t ms) {
  timeval t{};
  t.tv_sec = ms / 1000;
  t.tv_usec = (ms % 1000) * 1000;
  setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}
}  // namespace

class HClientPool::Worker : public HOperationSystem::HTask {
 public:
  Worker(std::unique_ptr<HClientSocket> client, Serve serve)
      : HTask(kClientStackBytes), m_client(std::move(client)), m_serve(std::move(serve)) {}
  ~Worker() override { Terminate(); }

  int32_t Run() override {
    if (!IsStopRequested()) m_serve(*m_client);
    std::lock_guard<std::mutex> guard(m_closeLock);
    m_client->Close();
    m_done = true;
    return 0;
  }
  // A thread blocked in receive or send wakes with its socket shut down.
  void OnStopRequested() override {
    std::lock_guard<std::mutex> guard(m_closeLock);
    if (!m_done) shutdown(m_client->GetHandle(), SHUT_RDWR);
  }
  bool Done() const { return m_done; }

 private:
  std::unique_ptr<HClientSocket> m_client;
  Serve m_serve;
  std::mutex m_closeLock;
  std::atomic<bool> m_done{false};
};

HClientPool::HClientPool(size_t limit, int32_t timeoutMs)
    : m_limit(std::max<size_t>(limit, 1)), m_timeoutMs(std::max(timeoutMs, 1)) {}

HClientPool::~HClientPool() { Stop(); }

void HClientPool::ReapFinished() {
  m_workers.erase(std::remove_if(m_workers.begin(), m_workers.end(),
                                 [](const std::unique_ptr<Worker>& w) { return w->Done(); }),
                  m_workers.end());
}

bool HClientPool::Take(std::unique_ptr<HClientSocket> client, const Serve& serve) {
  if (!client) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  ReapFinished();
  if (m_stopping || m_workers.size() >= m_limit) {
    client->Close();
    return false;
  }
  SetTimeouts(client->GetHandle(), m_timeoutMs);
  auto worker = std::make_unique<Worker>(std::move(client), serve);
  if (!worker->GetWaitable()) return false;
  worker->Resume();
  m_workers.push_back(std::move(worker));
  return true;
}

void HClientPool::Stop() {
  std::vector<std::unique_ptr<Worker>> workers;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
    workers.swap(m_workers);
  }
  // Each is asked, woken and joined by its destructor.
  for (auto& w : workers) w->Terminate();
  workers.clear();
}

size_t HClientPool::Active() {
  std::lock_guard<std::mutex> guard(m_lock);
  ReapFinished();
  return m_workers.size();
}
