#pragma once
// The control panel's device and the key thread that reads it.
//
// The panel is a byte stream in both directions. On this host it is a
// device node of the panel's interface class, or the simulated panel's
// socket; a device source hands out a fresh descriptor for each user, so
// that a panel plugged in later is found by the next open.
//
// The key thread reads at most 20 bytes at a time and hands every chunk to
// the physical key port. It waits on the device and on its own wake-up
// descriptor together, so that reading off, reading on and the stop are
// taken while the panel is silent.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "pal/HLock.h"
#include "pal/HTask.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"

// The interface class of the panel's device.
extern const HGuid kKeyDeviceClass;

class HKeyDeviceSource {
 public:
  virtual ~HKeyDeviceSource() = default;
  // A new descriptor of the panel's stream (the caller closes it), or -1.
  // Any thread.
  virtual int OpenDevice() = 0;
};

// Installs where the panel is; nullptr: the first device node of the class.
void InstallKeyDeviceSource(HKeyDeviceSource* source);
int OpenKeyDevice();

// Writes to the panel. Writers on several threads (application, retry
// timer, firmware upgrade) each send whole commands: the lock keeps one
// command's bytes together.
class HVirtualKeyCom {
 public:
  // Bytes written; 0 when the panel cannot be opened.
  int32_t Write(const uint8_t* bytes, int32_t count);

 private:
  HOperationSystem::HLock m_writeLock;
};

class HPCKeyPhy;

class HKeyReadThread : public HOperationSystem::HTask {
 public:
  static constexpr int32_t kChunk = 20;

  explicit HKeyReadThread(HPCKeyPhy& receiver);
  ~HKeyReadThread() override;
  // Starts the thread with reading on; false when it cannot run.
  bool Start();

  // Reading off: once this returns no chunk is delivered until reading is
  // on again (the maintenance code switches it off around outside programs).
  void PauseReading();
  void ResumeReading();
  bool IsReading() const { return m_reading.load(); }
  // Any other message: a panel that could not be opened is tried again.
  void Wake();

  int32_t Run() override;
  void OnStopRequested() override { Wake(); }

 private:
  void DrainWake();

  HPCKeyPhy& m_receiver;
  int m_wake = -1;
  std::atomic<bool> m_reading{true};
  // Held while a chunk is delivered, so that a pause waits for it.
  std::mutex m_deliver;
};

// The running key thread, for the code that switches reading off and on;
// null when there is none.
HKeyReadThread* GetKeyReadThread();
void SetKeyReadThread(HKeyReadThread* thread);
