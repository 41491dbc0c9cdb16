/*
 * Holds the process-wide DICOM factory and builds the products it hands out. RunTaskStrategy takes
 * its factory through GetDicomAppFactory, which answers a shared copy made under the lock.
 * HDcmAppFactory makes the file senders itself and passes the other requests to the background
 * factory it owns. The Create methods use new with std::nothrow, so a failed allocation gives null
 * and the caller has to test for it.
 */
#include "zivudid/component/dicom/dicomapp/src/sender/HDcmAppFactory.h"

#include <mutex>
#include <new>

#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomFileSenders.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskNotifyer.h"

namespace {
// Guards g_factory. It is held just for a swap or a copy of the pointer, so no factory code runs
// under it.
std::mutex g_lock;
std::shared_ptr<const HDcmAppFactoryInterface> g_factory;
}  // namespace

HBackgroundDicomSender* HDcmAppBackgroundFactory::GetBackgroundSender() const {
  return &HBackgroundDicomSender::GetInstance();
}

HDicomTaskNotifyerInterface* HDcmAppBackgroundFactory::CreateTaskNotifyer() const {
  return new (std::nothrow) HDicomTaskBKNotifyer;
}

HDcmTaskProcessStrategy* HDcmAppBackgroundFactory::CreateTaskProcessStrategy() const {
  return new (std::nothrow) HDcmTaskBGProcessStrategy;
}

HDcmAppFactory::HDcmAppFactory() : m_background(std::make_unique<HDcmAppBackgroundFactory>()) {}
HDcmAppFactory::~HDcmAppFactory() = default;

HCineFileSender* HDcmAppFactory::CreateCineOnlineSender() const { return new (std::nothrow) HCineFileOnlineSender; }
// The same class as CreateFrameFileDirectSender gives, so with this factory RouteToSender's choice
// between the two makes no difference to a frame file.
HFrmFileSender* HDcmAppFactory::CreateFrameFileSender() const { return new (std::nothrow) HFrmFileDirectSender; }
HFrmFileSender* HDcmAppFactory::CreateFrameFileDirectSender() const {
  return new (std::nothrow) HFrmFileDirectSender;
}
HPhotoFileSender* HDcmAppFactory::CreatePhotoFileSender() const { return new (std::nothrow) HPhotoFileSender; }
HCineFileSender* HDcmAppFactory::CreateCineSyncSender() const { return new (std::nothrow) HCineFileSyncSender; }
HCineFileSender* HDcmAppFactory::CreateDicomFileSender() const {
  return new (std::nothrow) HDcmFileBackgroundSender;
}
HBackgroundDicomSender* HDcmAppFactory::GetBackgroundSender() const { return m_background->GetBackgroundSender(); }
HCineFileSender* HDcmAppFactory::CreateCineAsyncSender() const { return m_background->CreateCineAsyncSender(); }
HDicomTaskNotifyerInterface* HDcmAppFactory::CreateTaskNotifyer() const { return m_background->CreateTaskNotifyer(); }
HDcmTaskProcessStrategy* HDcmAppFactory::CreateTaskProcessStrategy() const {
  return m_background->CreateTaskProcessStrategy();
}

void RunTaskStrategy(HTaskObject* task) {
  // Declared before the strategy, so the strategy is deleted first, while its factory still
  // exists.
  const std::shared_ptr<const HDcmAppFactoryInterface> factory = GetDicomAppFactory();
  const std::unique_ptr<HDcmTaskProcessStrategy> strategy(factory ? factory->CreateTaskProcessStrategy() : nullptr);
  if (strategy) strategy->Process(task);
}

std::shared_ptr<const HDcmAppFactoryInterface> SetDicomAppFactory(std::shared_ptr<const HDcmAppFactoryInterface> factory) {
  const std::lock_guard<std::mutex> hold(g_lock);
  // After the swap the parameter holds the old factory, which goes back to the caller. If that is
  // its last reference, its destructor runs there, after the lock is let go.
  g_factory.swap(factory);
  return factory;
}

std::shared_ptr<const HDcmAppFactoryInterface> GetDicomAppFactory() {
  const std::lock_guard<std::mutex> hold(g_lock);
  return g_factory;
}

void ReleaseDicomApp() { SetDicomAppFactory(nullptr); }
