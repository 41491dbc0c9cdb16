#pragma once
// What the two engineering links share: a listening thread on a configured
// address that serves each client on a thread of its own (a few at once, a
// silent one dropped after its read time-out), and the handover through
// which a serving thread gives a request to the application thread and
// waits, for a bounded time, for its answer. The serving threads never touch
// application objects; the application thread reaches the request only
// while a serving thread waits for it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HServerSocket;
class HClientSocket;
class HClientPool;

struct HFeLinkConfig {
  std::string address;          // empty: the link stays off
  uint16_t port = 0;            // 0 takes a free port (tests)
  std::vector<uint32_t> peers;  // IPv4 in network order; empty: loopback only
  // Longest wait for the application thread's answer to one handover.
  int32_t answerMs = 300000;
  // Seconds a client may keep silent or unread; 0 keeps the link's own.
  int32_t readTimeoutS = 0;
  // Clients served at once; one more is closed at once.
  size_t maxClients = 4;
};

// The link's settings: <prefix>_ADDRESS, <prefix>_PORT, <prefix>_PEERS
// (addresses separated by commas or blanks), <prefix>_TIMEOUT (seconds),
// from the environment configuration.
HFeLinkConfig ReadFeLinkConfig(const char* prefix, uint16_t defaultPort);

class HFeLinkListener {
 public:
  HFeLinkListener();
  virtual ~HFeLinkListener();
  HFeLinkListener(const HFeLinkListener&) = delete;
  HFeLinkListener& operator=(const HFeLinkListener&) = delete;

  // Binds and starts the thread; false when no address is configured, the
  // address does not bind, or it runs already.
  bool StartListening(const HFeLinkConfig& config);
  // Shuts the sockets down (waking accept and receive), joins the thread.
  void StopListening();
  bool IsListening() const { return m_task != nullptr; }
  uint16_t GetPort() const { return m_port; }
  const HFeLinkConfig& Config() const { return m_config; }
  bool IsStopping() const { return m_stopping.load(); }

 protected:
  // One connection, on its own thread; returns when the connection ends or
  // the link stops. The listener closes the client afterwards. Several
  // connections are served at once: what they share is the subclass's to
  // guard.
  virtual void Serve(HClientSocket& client) = 0;
  // The read and write time-out of each piece: the configured one, else
  // the link's own.
  int32_t ReadTimeoutS(int32_t own) const { return m_config.readTimeoutS > 0 ? m_config.readTimeoutS : own; }
  // Sets the link's own time-out before it starts (its clients' sockets
  // get it too).
  void SetOwnTimeoutS(int32_t seconds) { m_ownTimeoutS = seconds; }
  // Called by StopListening before the join, so that waits can end.
  virtual void OnStopping() {}

  // Receives exactly count bytes in pieces of at most 1024 with a time-out
  // of timeoutS seconds each; false at the first piece that fails.
  static bool ReceiveExact(HClientSocket& client, uint8_t* buffer, uint32_t count, int32_t timeoutS);
  // Sends in pieces of at most 1024 bytes; false at the first that fails.
  static bool SendPieces(HClientSocket& client, const uint8_t* data, uint32_t count, int32_t timeoutS);

 private:
  class Task;
  friend class Task;
  void Run();
  bool IsPeerServed(uint32_t address) const;

  std::unique_ptr<HServerSocket> m_server;
  std::unique_ptr<Task> m_task;
  HFeLinkConfig m_config;
  uint16_t m_port = 0;
  std::atomic<bool> m_stopping{false};
  int32_t m_ownTimeoutS = 200;
  std::unique_ptr<HClientPool> m_clients;
};

// One request in flight between a serving thread and the application
// thread (the console's exchanges take turns). The serving thread opens it
// and posts a mail carrying its sequence number; the application thread
// serves it only while that number is still the open one, so a late mail
// never reaches a request that is gone.
class HFeHandover {
 public:
  using Poster = std::function<bool(int32_t mailId, intptr_t sequence)>;

  // Serving thread: posts mailId, waits at most waitMs for the answer.
  // False when the post failed, the wait ran out or the link stops; the
  // request is closed either way before this returns.
  bool Exchange(int32_t mailId, void* request, int32_t waitMs, uint8_t& answer);
  // Application thread: runs fn on the request of this sequence number and
  // hands its answer over; false (fn not run) for a closed request.
  bool Serve(intptr_t sequence, const std::function<uint8_t(void* request)>& fn);
  void SetPoster(Poster poster);
  // Ends every wait at once (the link stops).
  void Cancel();
  void Reopen();

 private:
  std::mutex m_lock;  // held while a request is served, so closing waits for it
  std::condition_variable m_answered;
  Poster m_poster;
  intptr_t m_sequence = 0;
  void* m_request = nullptr;
  bool m_hasAnswer = false;
  uint8_t m_answer = 0;
  bool m_cancelled = false;
};
