#pragma once
// A small TCP server through which a companion program fetches the
// measurement results the result window shows. It accepts on a thread of
// its own and serves each client on another (a few at once), dropping a
// client that sends nothing for its read time-out; it asks the application
// thread for the results with the published mail 2065, one request at a
// time, and the result window answers with a snapshot of its groups, which
// the server owns from then on.
//
// Settings (environment configuration):
//   RESULT_SERVER_ENABLE   0 switches the server off (default 1)
//   RESULT_SERVER_ADDRESS  the local IPv4 address it binds to (default 127.0.0.1)
//   RESULT_SERVER_PORT     its TCP port (default 2013)
//   RESULT_SERVER_PEERS    the client addresses it serves, separated by commas
//                          or blanks (default 127.0.0.1); others are dropped
//   RESULT_SERVER_TIMEOUT  seconds a client may stay silent (default 30)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace HOperationSystem {
class HLock;
}
struct KernelMsgQueue;
class HServerSocket;

constexpr int32_t MAIL_RESULT_REQUEST = 2065;
constexpr uint16_t kResultServerPort = 2013;

constexpr uint32_t RESULT_CMD_RESULTS = 0xFAFAFAFAu;
constexpr uint32_t RESULT_CMD_IMAGE = 0xFBFBFAFAu;
constexpr uint32_t RESULT_CMD_CLOSE = 0xFDFAFAFAu;

// The results reply: a 16-byte head, the group count and six group slots of
// a value count and four value slots each.
constexpr size_t kResultReplyBytes = 932;
constexpr size_t kResultGroupSlots = 6;
constexpr size_t kResultGroupBytes = 152;
constexpr size_t kResultValuesPerGroup = 4;
constexpr size_t kResultValueBytes = 37;
constexpr size_t kResultNameBytes = 16;
constexpr size_t kResultUnitBytes = 9;
static_assert(20 + kResultGroupSlots * kResultGroupBytes == kResultReplyBytes, "reply layout");
static_assert(4 + kResultValuesPerGroup * kResultValueBytes == kResultGroupBytes, "group slot layout");
static_assert(1 + kResultNameBytes + 4 + kResultUnitBytes + 7 == kResultValueBytes, "value slot layout");

// An image block is sent in 150 packets of a 20-byte head and 8192 bytes.
constexpr size_t kResultImageBlockBytes = 1228800;
constexpr size_t kResultImageChunkBytes = 8192;
constexpr size_t kResultImagePacketBytes = 8212;
constexpr uint32_t kResultImagePackets = 150;
static_assert(kResultImagePackets * kResultImageChunkBytes == kResultImageBlockBytes, "image block");
static_assert(20 + kResultImageChunkBytes == kResultImagePacketBytes, "image packet");

// One shown value, copied on the application thread (texts in the local code
// page; the unit name as GetUnitName gives it).
struct HResultSnapshotItem {
  std::string name;
  float value = 0;
  std::string unitName;
  // The obstetric result also carries gestational age and delivery date.
  bool obstetric = false;
  int32_t gestationalAgeDays = 0;
  int32_t deliveryYear = 0;
  int32_t deliveryMonth = 0;
  int32_t deliveryDay = 0;
};

struct HResultSnapshotGroup {
  std::string label;  // its first character marks every value of the group
  std::vector<HResultSnapshotItem> items;
};

using HResultSnapshot = std::vector<HResultSnapshotGroup>;

// The 932 bytes of the results reply for the groups (none: count 0).
std::vector<uint8_t> BuildResultReply(const HResultSnapshot* groups);
// Packet `index` (0..149) of an image block of kResultImageBlockBytes.
std::vector<uint8_t> BuildImagePacket(uint32_t index, const uint8_t* block);

// The answer to mail 2065, from the application thread: hands the snapshot
// to the running server with the request's tag (the mail's data). False
// when no server waits for it or its queue is full (the snapshot is released
// here then).
bool AnswerResultRequest(std::unique_ptr<HResultSnapshot> snapshot, intptr_t tag = 0);

class HResultServer {
 public:
  struct Config {
    bool enabled = true;
    std::string address = "127.0.0.1";
    uint16_t port = kResultServerPort;
    std::vector<uint32_t> peers;  // IPv4 addresses in network order
    int32_t answerTicks = 30;     // how long a request waits for the answer
    int32_t readTimeoutMs = 30000;  // a silent client is dropped after this
    size_t maxClients = 4;          // served at once; more are closed at once
  };
  // The settings, with their defaults where a key is missing or unusable.
  static Config ReadConfig();

  // How the server asks the application thread for the results; by default
  // mail 2065 is posted into the application thread's queue, its data the
  // request's tag.
  using RequestHook = bool (*)(intptr_t tag);
  static RequestHook SetRequestHook(RequestHook hook);

  ~HResultServer();
  HResultServer(const HResultServer&) = delete;
  HResultServer& operator=(const HResultServer&) = delete;

  // Makes the queue, binds and starts the thread with the settings; false
  // when switched off or when the socket cannot be bound.
  bool StartResultServer();
  bool Start(const Config& config);
  // Stops and joins the thread, then frees the queue and whatever answers
  // were still waiting in it.
  void StopResultServer();

  bool IsRunning() const;
  uint16_t GetPort() const;
  // The local address the server listens on (network order), 0 when stopped.
  uint32_t GetBoundAddress() const;

  // Used by the server's thread and AnswerResultRequest.
  class Task;
  bool Deliver(std::unique_ptr<HResultSnapshot>& snapshot, intptr_t tag);

 private:
  // One server per process: the answers to mail 2065 go to it.
  friend HResultServer& ResultServerInstance();
  HResultServer();
  void DrainQueue();

  std::unique_ptr<HOperationSystem::HLock> m_lock;  // guards the queue pointer
  std::unique_ptr<uint8_t[]> m_queueBuffer;
  KernelMsgQueue* m_queue = nullptr;
  std::unique_ptr<Task> m_task;
  Config m_config;
};

// The process-wide server (made on first use), the only one: the answers of
// the application thread are delivered to it.
HResultServer& ResultServerInstance();
