/*
 * Publishes one factory through an atomic slot, while HImgFactoryCtrl owns it, installs it, and
 * empties the slot of its own factory before that factory is destroyed.
 */
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"

#include <atomic>

#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepReal.h"

namespace {
std::atomic<HImgFactory*> g_factory{nullptr};
}

void HImgFactory::Install(HImgFactory* factory) { g_factory.store(factory, std::memory_order_release); }
HImgFactory* HImgFactory::GetInstance() { return g_factory.load(std::memory_order_acquire); }

AuxImaging::HWidesweepReal* HImgFactory::CreateWideReal(int32_t kind) {
  if (kind == 1) return nullptr;
  return new AuxImaging::HWidesweepReal();
}

AuxImaging::HWideCapBuf* HImgFactory::CreateWideCapture() {
  auto dsc = std::make_unique<AuxImaging::HWidesweepDscLines>();
  dsc->Prepare();
  return new AuxImaging::HWideCapBufImp(std::move(dsc));
}

HImgFactoryCtrl& HImgFactoryCtrl::GetInstance() {
  static HImgFactoryCtrl ctrl;
  return ctrl;
}

HImgFactoryCtrl::~HImgFactoryCtrl() { Release(); }

void HImgFactoryCtrl::SetFactory(std::unique_ptr<HImgFactory> factory) {
  // The slot is emptied before the assignment below destroys the old factory; the new one stays
  // unpublished until Install.
  if (HImgFactory::GetInstance() == m_factory.get()) HImgFactory::Install(nullptr);
  m_factory = std::move(factory);
}

void HImgFactoryCtrl::Install() {
  // The slot is filled before Init runs, so code called from Init already gets this factory from
  // GetInstance.
  HImgFactory::Install(m_factory.get());
  if (m_factory) m_factory->Init();
}

void HImgFactoryCtrl::Release() {
  if (HImgFactory::GetInstance() == m_factory.get()) HImgFactory::Install(nullptr);
  m_factory.reset();
}
