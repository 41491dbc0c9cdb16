#pragma once
// The simulated wireless probe's register port: a TCP listener on a
// loopback address that takes one host at a time and answers its framed
// packets (a 2-byte little-endian length, then 0xFE, code, type, a 2-byte
// length and the payload): code 147 sets the memory address, code 148
// reads (type 1, answered with one frame of the bytes) or writes (type 0)
// the probe's memory from there on, the address advancing by itself.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace HOperationSystem {
class HTask;
}

class HSimWlanProbe {
 public:
  // port 0: any free port (Port() tells which); address: an IPv4 address of
  // the loopback network (none: 127.0.0.1), the probe's own on its WLAN.
  explicit HSimWlanProbe(uint16_t port = 0, const char* address = nullptr);
  ~HSimWlanProbe();
  HSimWlanProbe(const HSimWlanProbe&) = delete;
  HSimWlanProbe& operator=(const HSimWlanProbe&) = delete;

  bool Listening() const { return m_listen >= 0; }
  uint16_t Port() const { return m_port; }
  uint8_t Memory(uint32_t address) const;
  void SetMemory(uint32_t address, const uint8_t* bytes, size_t n);
  // The lengths the host read and wrote, packet by packet.
  std::vector<int32_t> ReadChunks() const;
  std::vector<int32_t> WriteChunks() const;
  int32_t AddressPackets() const { return m_addressPackets; }

 private:
  class Task;
  void Serve();
  void Answer(int client, const uint8_t* payload, size_t n);
  int m_listen = -1;
  std::atomic<int> m_client{-1};
  uint16_t m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::unique_ptr<HOperationSystem::HTask> m_task;
  mutable std::mutex m_lock;
  std::map<uint32_t, uint8_t> m_memory;
  uint32_t m_address = 0;
  std::vector<int32_t> m_reads, m_writes;
  std::atomic<int32_t> m_addressPackets{0};
};
