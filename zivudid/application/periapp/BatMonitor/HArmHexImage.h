#pragma once
// The power board's firmware as its boot loader takes it: an Intel HEX file
// read and checked whole (every record's form, count and checksum, its
// kind, its addresses inside the controller's flash, the end record, the
// size the erase can cover) before a single byte goes to the board; the
// loader's frames; and a simulated loader with a flash of its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"

// Record kinds after the file's first line (which is never sent).
constexpr uint8_t ARM_HEX_DATA = 0;
constexpr uint8_t ARM_HEX_END = 1;
constexpr uint8_t ARM_HEX_VERIFY = 3;

struct HArmHexRecord {
  uint8_t type = 0;
  uint16_t address = 0;
  std::vector<uint8_t> data;
};

struct HArmHexImage {
  // The records to send, in file order, up to (not with) the end record.
  std::vector<HArmHexRecord> records;
  size_t fileLength = 0;
  // ':' characters in the file: the progress bar's steps.
  int32_t colons = 0;
  // The erase frame's page count.
  uint8_t pages = 0;
};

// The controller's flash (62 KB) and the pages one erase frame can name.
constexpr uint32_t kArmFlashBytes = 0xF800;
constexpr int32_t kArmMaxPages = 122;

// Reads a whole file; false with the trace text of the first fault.
bool ReadArmHex(const std::string& text, HArmHexImage& image, std::string& error);

// The loader's frame: 0x07 0x0E, the count of command, address and data
// bytes, the command, the address highest byte first, the data and the
// two's complement of the sum from the count on.
std::vector<uint8_t> ArmLoaderFrame(char command, uint32_t address, const uint8_t* data, size_t count);

constexpr uint8_t ARM_LOADER_ACK = 0x06;
constexpr uint8_t ARM_LOADER_NAK = 0x07;
// What the loader sends after the single byte 0x08.
extern const char kArmLoaderIdentity[];

// A boot loader of our own: it answers whole frames, erases, writes into
// erased flash only, verifies and runs; anything malformed is refused.
class HSimArmLoader {
 public:
  HSimArmLoader() : m_flash(kArmFlashBytes, 0xFF) {}
  // The answer to one whole frame.
  uint8_t Take(const std::vector<uint8_t>& frame);
  const std::vector<uint8_t>& Flash() const { return m_flash; }
  bool Running() const { return m_running; }
  int32_t Erases() const { return m_erases; }
  int32_t Frames() const { return m_frames; }
  // The next n frames go unanswered (a loader that missed them).
  void MissFrames(int32_t n) { m_miss = n; }
  bool Misses() {
    if (m_miss <= 0) return false;
    --m_miss;
    return true;
  }

 private:
  std::vector<uint8_t> m_flash;
  bool m_erased = false;
  bool m_running = false;
  int32_t m_erases = 0;
  int32_t m_frames = 0;
  int32_t m_miss = 0;
};

// The road to the loader: the board's update mode with the channel at the
// loader's speed, bytes out, answers back within a time.
class HArmLoaderLink {
 public:
  virtual ~HArmLoaderLink() = default;
  // Update mode on, the channel at 57600 baud and purged.
  virtual bool Enter() = 0;
  // The channel back at 115200 baud; false when the mode does not stop.
  virtual bool Leave() = 0;
  virtual bool Send(const std::vector<uint8_t>& bytes) = 0;
  // The loader's identity text (24 bytes from its "A").
  virtual bool WaitIdentity(std::string& text, int32_t timeoutMs) = 0;
  virtual bool WaitByte(uint8_t& byte, int32_t timeoutMs) = 0;
};

// The simulated loader behind a link: frames are answered at once, the
// byte 0x08 with the identity.
class HSimArmLoaderLink : public HArmLoaderLink {
 public:
  explicit HSimArmLoaderLink(HSimArmLoader& loader) : m_loader(loader) {}
  bool Enter() override { return inMode = true; }
  bool Leave() override {
    inMode = false;
    return true;
  }
  bool Send(const std::vector<uint8_t>& bytes) override;
  bool WaitIdentity(std::string& text, int32_t timeoutMs) override;
  bool WaitByte(uint8_t& byte, int32_t timeoutMs) override;
  bool inMode = false;
  // Bytes sent, frame by frame.
  std::vector<std::vector<uint8_t>> sent;
  std::string identity = kArmLoaderIdentity;

 private:
  HSimArmLoader& m_loader;
  std::vector<uint8_t> m_answers;
  bool m_identityDue = false;
};

// The power channel of the board's controller: the multi-function board
// switches the controller into its loader, the channel runs at 57600 baud.
class HPowerChannelArmLink : public HArmLoaderLink {
 public:
  bool Enter() override;
  bool Leave() override;
  bool Send(const std::vector<uint8_t>& bytes) override;
  bool WaitIdentity(std::string& text, int32_t timeoutMs) override;
  bool WaitByte(uint8_t& byte, int32_t timeoutMs) override;
};

// One firmware update: the file read and checked whole, the handshake, the
// erase (three tries), every record written or verified, the run; the
// link's mode left in every case. Traces the failure's text; progress
// mails go to the progress bar (a step for the handshake, the erase and
// each record). While an update runs the power switch is told to wait.
class HArmBoardUpdate {
 public:
  explicit HArmBoardUpdate(HArmLoaderLink& link);
  ~HArmBoardUpdate();
  bool UpdateFromText(const std::string& text);
  const std::string& Failure() const { return m_failure; }
  bool Finished() const { return m_finished; }

 private:
  class PowerListener;
  bool Fail(const char* text);
  bool SendAndAck(const std::vector<uint8_t>& frame);
  void Step();
  HArmLoaderLink& m_link;
  std::string m_failure;
  bool m_finished = true;
  bool m_loaded = false;
  std::unique_ptr<PowerListener> m_listener;
};
