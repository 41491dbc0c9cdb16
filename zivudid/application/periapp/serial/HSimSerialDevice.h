#pragma once
// A simulated serial device: where no device is connected it stands at the
// far end of a pseudo-terminal, whose other end the program opens as its
// tty. Its thread hands every chunk the program wrote to OnBytes; Send
// writes as the device. A subclass stops the thread in its own destructor
// (Stop), since the thread calls into it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HSimSerialDevice {
 public:
  HSimSerialDevice();
  virtual ~HSimSerialDevice();
  HSimSerialDevice(const HSimSerialDevice&) = delete;
  HSimSerialDevice& operator=(const HSimSerialDevice&) = delete;

  // Opens the pseudo-terminal and starts the thread; true when it runs.
  bool Start();
  void Stop();
  bool IsRunning() const { return m_thread != nullptr; }
  const std::string& SlavePath() const { return m_slavePath; }
  // Sends bytes as they are; false when the line is not open or stays full.
  bool Send(const std::vector<uint8_t>& bytes);

 protected:
  // On the device's thread.
  virtual void OnBytes(const uint8_t* bytes, size_t count) = 0;

 private:
  class Thread;
  int m_master = -1;
  int m_wake[2] = {-1, -1};
  std::string m_slavePath;
  std::unique_ptr<Thread> m_thread;
  std::mutex m_writeLock;
};
