#pragma once
// The clients a server accepts, each served on a thread of its own, at most
// a bound of them at once: one client that sends nothing never keeps the
// next waiting. A client beyond the bound is closed at once. Every socket
// taken gets a read and write time-out, so an idle client is dropped when it
// runs out; the serving function sees its receive fail then.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class HClientSocket;

class HClientPool {
 public:
  using Serve = std::function<void(HClientSocket& client)>;
  // limit: clients served at once (at least 1); timeoutMs: each socket's
  // read and write time-out (at least 1 ms).
  HClientPool(size_t limit, int32_t timeoutMs);
  ~HClientPool();
  HClientPool(const HClientPool&) = delete;
  HClientPool& operator=(const HClientPool&) = delete;

  // Serves the client on a thread of its own; false (the client closed) when
  // the bound is reached, the pool is stopping or no thread could start.
  bool Take(std::unique_ptr<HClientSocket> client, const Serve& serve);
  // Wakes every client's thread (its socket shut down) and joins them; the
  // pool takes no client from then on.
  void Stop();
  // The clients being served now.
  size_t Active();

 private:
  class Worker;
  // Joins and frees the threads whose client is done (under m_lock).
  void ReapFinished();

  const size_t m_limit;
  const int32_t m_timeoutMs;
  std::mutex m_lock;
  bool m_stopping = false;
  std::vector<std::unique_ptr<Worker>> m_workers;
};
