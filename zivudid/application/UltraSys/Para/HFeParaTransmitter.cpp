#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"

#include <cstdio>
#include <memory>

#include "src/kernel/HProgramEnd.h"

bool HFeParaTransmitter::Add(List& list, int32_t& count, HFeParaReceiver* receiver) {
  if (count >= kCapacity) {
    std::fprintf(stderr, "front-end transmitter: a ninth receiver is refused\n");
    return false;
  }
  list[static_cast<size_t>(count++)] = receiver;
  return true;
}

void HFeParaTransmitter::Reset() {
  m_images.fill(nullptr);
  m_cine.fill(nullptr);
  m_imageCount = m_cineCount = 0;
}

bool HFeParaTransmitter::Transmit(int32_t mailId, intptr_t data) {
  const bool any = ReceiverCount() > 0;
  m_busy = 1;
  const HFeParaRecord record{mailId, 0, data};
  // Counts read afresh: a receiver may register another while it is called.
  for (int32_t i = 0; i < m_imageCount; ++i)
    if (HFeParaReceiver* r = m_images[static_cast<size_t>(i)]) r->ReceiveFeParameter(record);
  for (int32_t i = 0; i < m_cineCount; ++i)
    if (HFeParaReceiver* r = m_cine[static_cast<size_t>(i)]) r->ReceiveFeParameter(record);
  m_busy = 0;
  return any;
}

namespace {
HProgramSlot<HFeParaTransmitterManager>& Holder() {
  static HProgramSlot<HFeParaTransmitterManager> manager;
  return manager;
}
}  // namespace

HFeParaTransmitterManager& HFeParaTransmitterManager::Instance() {
  auto& holder = Holder();
  if (!holder) holder.reset(new HFeParaTransmitterManager());
  return *holder;
}

void HFeParaTransmitterManager::DeleteInstance() { Holder().reset(); }

void HFeParaTransmitterManager::ResetAll() {
  for (HFeParaTransmitter& t : m_channels) t.Reset();
}
