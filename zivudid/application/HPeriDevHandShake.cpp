#include "zivudid/application/HPeriDevHandShake.h"

#include <cstring>

#include "zivudid/application/periapp/serial/HPeriPortManager.h"

namespace {

constexpr uint8_t kKeepAlive[] = {0xCC, 0x10, 0x41, 0x00, 0x00, 0x2E};

}  // namespace

HPeriDevHandShake& HPeriDevHandShake::GetInstance() {
  static HPeriDevHandShake* handShake = new HPeriDevHandShake;
  return *handShake;
}

HPeriDevHandShake::HPeriDevHandShake() : HObject(nullptr, PERI_HANDSHAKE_ID) {}

void HPeriDevHandShake::OnMail(HMessage& r) {
  switch (r.mailId) {
    case HANDSHAKE_MAIL_VERSION:
      if (auto* out = reinterpret_cast<uint8_t*>(r.data)) {
        std::memcpy(out, &m_version, 2);
        out[2] = m_versionExtra;
      }
      return;
    case HANDSHAKE_MAIL_KEEP_ALIVE:
      r.result = StartKeepAlive(static_cast<uint32_t>(r.data), r.param);
      return;
    default: HObject::OnMail(r); return;
  }
}

intptr_t HPeriDevHandShake::StartKeepAlive(uint32_t totalMs, uint32_t periodMs) {
  // Without a total the ECG module's version is asked for; no ECG module is
  // on this host, so the read does not succeed.
  if (totalMs == 0) return 0;
  // A period of 0 would fire on every pass of the loop and never reach the
  // total: it is refused.
  if (periodMs == 0) return 0;
  m_total = totalMs;
  m_period = periodMs;
  m_count = 0;
  m_timer.Start(periodMs * 1000u, false);
  m_running = true;
  return 1;
}

void HPeriDevHandShake::SendKeepAlive() {
  if (HGeneralPort* port = HPeriPortManager::Instance().GetPort(PORT_SLOT_ECG)) {
    for (uint8_t b : kKeepAlive) port->SendRing().Push(b);
    port->Send();
  }
  ++m_count;
  if (static_cast<uint64_t>(m_period) * m_count >= m_total) {
    m_timer.Stop();
    m_running = false;
  }
}
