#pragma once
// Probe data tuning: a PC tool sends a probe data package (port 2012 unless
// configured, or through the front-end command link); every block packet in
// it is checked, and when the package is for the connected probe its blocks
// replace the current probe's and the front end follows. The same link
// serves captured image data and the ruler parameter texts. One request per
// connection; the link listens only when the settings name an address.
//
// Settings (environment configuration):
//   PID_TUNE_ADDRESS  the local IPv4 address to listen on (none: off)
//   PID_TUNE_PORT     its TCP port (default 2012)
//   PID_TUNE_PEERS    the PCs served (default: the loopback address only)
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeConsole/HFeLink.h"

struct KernelMsgQueue;

constexpr uint16_t kPidNetPort = 2012;
constexpr int32_t POD_ADJUST_AGENT_ID = 3659;

constexpr uint32_t PID_NET_PACKAGE = 0xF0F0F0F0u;
constexpr uint32_t PID_NET_IMAGE = 0x32323232u;
constexpr uint32_t PID_NET_RULER = 0xF4F4F4F4u;
constexpr uint32_t PID_NET_REQUEST = 0xF2F2F2F2u;
constexpr uint32_t PID_NET_PROBE = 0xF3F3F3F3u;

// Listening thread to the application thread (published mails).
constexpr int32_t PID_MAIL_RECEIVING = 1974;
constexpr int32_t PID_MAIL_PACKAGE = 1975;
constexpr int32_t PID_MAIL_FAILED = 1976;
constexpr int32_t PID_MAIL_IMAGE = 2062;

constexpr size_t kPidPackageHead = 27;

// Help-bar texts of the tuning link.
extern const char* const kPidTransfering;
extern const char* const kPidTransferFailed;
extern const char* const kPidInvalidData;
extern const char* const kPidUpgradeSuccess;

// Checks every packet of a package and applies its blocks; show is told
// each text as it comes (one success per applied packet). Packets are read
// only within size bytes.
void ApplyPackageBlocks(const uint8_t* package, uint32_t size, const std::function<void(const char*)>& show);
// The same inside its own change batch, answering the text to show: invalid
// data when any check failed, success when a packet was applied, else null.
const char* ApplyPidPackage(const uint8_t* package, uint32_t size);

// The captured image data the link hands to the PC (mail 2062's answer).
struct HPidImageReply {
  std::vector<uint8_t> bytes;
};

class HPodAdjustAgent : public HObject {
 public:
  HPodAdjustAgent(HObject* parent, int32_t id = POD_ADJUST_AGENT_ID);
  ~HPodAdjustAgent() override;
  const char* GetClassName() const override { return "HPodAdjustAgent"; }
  void OnMail(HMessage& record) override;

 private:
  void Show(const char* text);
  void KeepUntilIdle();
  void PrepareImageData(HMessage& message);

  int32_t m_idleCount = 0;
  bool m_showingText = false;
};

class HPidNetServer : public HFeLinkListener {
 public:
  static HPidNetServer& GetInstance();

  bool Start();
  bool Start(const HFeLinkConfig& config);
  void Stop();

  // Where the application thread answers the link's questions (24-byte
  // mail records), for the life of the process.
  KernelMsgQueue* ReplyQueue() const { return m_replies; }
  // How the link posts to the application thread (tests take the mails).
  using Poster = bool (*)(int32_t mailId, uint16_t param, intptr_t data);
  static Poster SetPoster(Poster poster);
  // How long a question waits for its answer.
  void SetAnswerWaitMs(int32_t ms) { m_answerMs = ms; }

 protected:
  void Serve(HClientSocket& client) override;

 private:
  HPidNetServer();
  ~HPidNetServer() override;
  void DropReplies();
  void ReceivePackage(HClientSocket& client, const uint8_t head[8]);
  // Waits for the next answer of that mail, dropping stale ones.
  bool TakeReply(int32_t mailId, struct HMessage& reply);

  std::vector<uint8_t> m_queueBuffer;
  KernelMsgQueue* m_replies = nullptr;
  int32_t m_answerMs = 5000;
  // One client's request at a time once its head came: the replies share
  // one queue.
  std::mutex m_requestLock;
};

// Frees what an answer in the reply queue carries.
void ReleasePidReply(const struct HMessage& reply);
