#pragma once
// A simulated USB probe of the bitstream family: a removable drive that
// answers the sectors such a probe is driven by — its identification (the
// convex CV-33 by its code), a status sector saying whether a block waits
// and how long it is, the frame sector that hands the block out, the command
// sector that takes register writes — and whose blocks are the phantom's
// H.264 pictures, each behind its little-endian header word (type 0), made
// 25 a second on a thread of its own. The probe manager finds it among the
// removable drives as it finds a real one. It is polled for its blocks, or
// raises events for them.
#include <atomic>
#include <cstdint>
#include <memory>

#include "zivudid/application/periapp/h264/HSimWirelessProbe.h"

namespace HOperationSystem {
class HTask;
}

class HSimUsbStreamProbe {
 public:
  static constexpr char kDriveLetter = 'R';
  static constexpr uint16_t kProbeCode = 2030;  // CV-33 in the probe code table
  static constexpr int32_t kFrameTicks = 4;     // 40 ms

  // Plugs the drive and starts making blocks (nothing is made when the
  // encoder does not open; the drive is still there). Signalling, the probe
  // raises its drive's events for its blocks instead of waiting for a
  // status poll: a picture on the first event (the H.264 unit alone, from
  // the first data sector), a time-line block on the second (a 32-byte
  // header, then stamped line records, from the second data sector); the
  // status sector then gives their lengths and nothing to poll.
  explicit HSimUsbStreamProbe(bool signalling = false);
  // Stops the thread and unplugs the drive.
  ~HSimUsbStreamProbe();
  HSimUsbStreamProbe(const HSimUsbStreamProbe&) = delete;
  HSimUsbStreamProbe& operator=(const HSimUsbStreamProbe&) = delete;

  bool IsSending() const { return m_task != nullptr; }
  // Pictures made, and blocks the host read whole from the frame sector.
  int32_t PicturesMade() const { return m_made.load(); }
  int32_t BlocksTaken() const;
  // The next count blocks go out with damaged headers, between pictures
  // (none is lost): header words that claim time-line lines over a payload
  // far too short for them, every second one cut inside its header word.
  void DamageNextHeaders(int32_t count);
  // While on, each picture is followed by a block of time-line lines (type
  // 1): 16 lines of 512 samples, each a ramp that starts where the
  // picture's band stands, as the probe sends them while it scans M.
  void SendLineBlocks(bool on) { m_lines = on; }
  // Switches between the two ways of handing blocks out, from the next.
  void SignalBlocks(bool on);
  static constexpr int32_t kLinesPerBlock = 16;
  static constexpr int32_t kLineBytes = 512;

  // The probe while one is plugged, else null.
  static HSimUsbStreamProbe* Plugged();

 private:
  struct Outbox;
  struct Drive;
  class Transport;
  class Task;
  void MakeBlock();

  std::shared_ptr<Drive> m_drive;
  HPhantomEncoder m_phantom;
  std::vector<uint8_t> m_unit;
  std::atomic<int32_t> m_made{0};
  std::atomic<bool> m_lines{false};
  std::unique_ptr<HOperationSystem::HTask> m_task;
};
