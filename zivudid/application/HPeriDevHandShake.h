#pragma once
// The peripheral-device handshake (object 373, made on first use): the
// version read from the ECG module, and a keep-alive frame sent to the
// peripheral controller over serial port 8 for a while.
#include <cstdint>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"

constexpr int32_t PERI_HANDSHAKE_ID = 373;

enum HHandShakeMail : int32_t {
  HANDSHAKE_MAIL_VERSION = 20791,
  HANDSHAKE_MAIL_KEEP_ALIVE = 20796,
};

class HPeriDevHandShake : public HObject {
 public:
  static HPeriDevHandShake& GetInstance();
  void OnMail(HMessage& record) override;

  bool IsKeepAliveRunning() const { return m_running; }
  uint32_t GetFramesSent() const { return m_count; }
  void SetVersion(uint16_t value, uint8_t extra) {
    m_version = value;
    m_versionExtra = extra;
  }

 private:
  class HECGSoftInterupt : public HInterrupt {
   public:
    explicit HECGSoftInterupt(HPeriDevHandShake& owner) : m_owner(owner) {}
    void OnInterrupt() override { m_owner.SendKeepAlive(); }

   private:
    HPeriDevHandShake& m_owner;
  };

  HPeriDevHandShake();
  intptr_t StartKeepAlive(uint32_t totalMs, uint32_t periodMs);
  void SendKeepAlive();

  HECGSoftInterupt m_timer{*this};
  uint16_t m_version = 0;
  uint8_t m_versionExtra = 0;
  uint32_t m_total = 0;
  uint32_t m_period = 0;
  uint32_t m_count = 0;
  bool m_running = false;
};
