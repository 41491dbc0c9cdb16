#pragma once
// Key hardware for the panel's application without a panel: the channel
// whose receive ring the caller fills, the key port's latched sliders, and
// commands that go nowhere but into a list the caller may read (the retry
// timer writes from its own thread).
#include <mutex>
#include <utility>
#include <vector>

#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"

class NullKeyHal : public HKeyHalInterface {
 public:
  explicit NullKeyHal(HGeneralPort* port) : m_port(port) {}
  bool Open() override { return true; }
  bool Close() override { return true; }
  int32_t ReadSliderState(uint8_t* out, int32_t, int32_t flag) override {
    if (flag || !out) return 0;
    HPCKeyPhy::Instance().GetSliderState(out);
    return PANEL_SLIDERS;
  }
  bool Write(const uint8_t* bytes, int32_t count) override {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_keep) m_writes.emplace_back(bytes, bytes + count);
    return true;
  }
  void BeforeRead() override {}
  void AfterRead() override {}
  HGeneralPort* GetPort() override { return m_port; }

  void KeepWrites(bool on) { m_keep = on; }
  std::vector<std::vector<uint8_t>> Writes() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_writes;
  }
  std::vector<std::vector<uint8_t>> TakeWrites() {
    std::lock_guard<std::mutex> g(m_lock);
    return std::exchange(m_writes, {});
  }

 private:
  HGeneralPort* m_port;
  std::mutex m_lock;
  bool m_keep = true;
  std::vector<std::vector<uint8_t>> m_writes;
};
