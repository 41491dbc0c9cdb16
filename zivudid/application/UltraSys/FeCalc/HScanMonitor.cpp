#include "zivudid/application/UltraSys/FeCalc/HScanMonitor.h"

#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {
// The board whose packets are counted: the backbone board, or here the
// linked probe that stands in for it.
bool BoardPresent() { return HBackboneDev::Instance().IsOpen() || HProbeLink::GetInstance().IsLinked(); }
int32_t PacketCount() { return HFeImgParam::GetInstance().m_nPacketCount.load(); }
}  // namespace

HScanMonitor::HScanMonitor() : HObject(nullptr, kObjectId) {}

HScanMonitor::~HScanMonitor() { Unsubscribe(); }

void HScanMonitor::Unsubscribe() {
  if (!m_subscribed) return;
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_subscribed = false;
}

void HScanMonitor::Start() {
  m_lastTick = GetTickCount10ms();
  m_active = true;
  m_lastPacketCount = PacketCount();
  m_elapsedMs = 0;
  if (!m_subscribed) m_subscribed = SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

void HScanMonitor::Stop() {
  m_active = false;
  Unsubscribe();
}

void HScanMonitor::OnMail(HMessage& record) {
  if (record.mailId != LOOP_MAIL_IDLE_TICKS || !m_active) {
    HObject::OnMail(record);
    return;
  }
  const uint32_t now = GetTickCount10ms();
  m_elapsedMs += static_cast<int64_t>(now - m_lastTick) * 10;
  m_lastTick = now;
  if (m_elapsedMs < kCheckMs) return;
  Check();
  m_elapsedMs = 0;
}

void HScanMonitor::Check() {
  if (!BoardPresent()) return;
  const int32_t count = PacketCount();
  if (count != m_lastPacketCount) {
    m_lastPacketCount = count;
    return;
  }
  // Once per start: the warning asks the user to freeze and unfreeze.
  m_active = false;
  Unsubscribe();
  HFeNotifier::GetInstance().SendImageInactive();
}
