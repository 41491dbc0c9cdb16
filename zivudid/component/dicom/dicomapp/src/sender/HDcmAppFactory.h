#pragma once
// The DICOM application never makes its senders itself: one process-wide
// factory, installed while the DICOM application runs, hands out the
// sender that fits each kind of exam file and reaches the background
// sender. Without an installed factory nothing can be made ("not
// available").
#include <memory>

class HBackgroundDicomSender;
class HDicomStoragePrintSender;
class HDicomTaskNotifyerInterface;
class HTaskObject;

// How a DICOM task is processed; the choice only tells the task which kind
// it is: both strategies leave it as it is.
class HDcmTaskProcessStrategy {
 public:
  virtual ~HDcmTaskProcessStrategy() = default;
  virtual void Process(HTaskObject* task) = 0;
};
class HDcmTaskBGProcessStrategy : public HDcmTaskProcessStrategy {
 public:
  void Process(HTaskObject*) override {}
};
class HDcmTaskFGProcessStrategy : public HDcmTaskProcessStrategy {
 public:
  void Process(HTaskObject*) override {}
};
class HCineFileSender;
class HFrmFileSender;
class HPhotoFileSender;

class HDcmAppFactoryInterface {
 public:
  virtual ~HDcmAppFactoryInterface() = default;
  // The products are the caller's, used for one file and deleted; null
  // for what this factory does not make.
  virtual HCineFileSender* CreateCineOnlineSender() const { return nullptr; }
  virtual HFrmFileSender* CreateFrameFileSender() const { return nullptr; }
  virtual HFrmFileSender* CreateFrameFileDirectSender() const { return nullptr; }
  virtual HPhotoFileSender* CreatePhotoFileSender() const { return nullptr; }
  // A saved cine replayed by the program before the send.
  virtual HCineFileSender* CreateCineSyncSender() const { return nullptr; }
  // A DICOM file of the exam sent again (file types 16, 17).
  virtual HCineFileSender* CreateDicomFileSender() const { return nullptr; }
  // The process's one background sender; not the caller's.
  virtual HBackgroundDicomSender* GetBackgroundSender() const = 0;
  virtual HCineFileSender* CreateCineAsyncSender() const = 0;
  // A notifier of task states, the caller's; null when none is made.
  virtual HDicomTaskNotifyerInterface* CreateTaskNotifyer() const { return nullptr; }
  // Kept for a sender no factory makes: always null.
  virtual HDicomStoragePrintSender* CreateReservedSender() const { return nullptr; }
  // The caller's; null when none is made.
  virtual HDcmTaskProcessStrategy* CreateTaskProcessStrategy() const { return nullptr; }
};

// What runs behind the screens: the background sender. A cine decoded on
// a worker of its own is not made here (the program replays its cines on
// the application thread).
class HDcmAppBackgroundFactory : public HDcmAppFactoryInterface {
 public:
  HBackgroundDicomSender* GetBackgroundSender() const override;
  HCineFileSender* CreateCineAsyncSender() const override { return nullptr; }
  HDicomTaskNotifyerInterface* CreateTaskNotifyer() const override;
  HDcmTaskProcessStrategy* CreateTaskProcessStrategy() const override;
};

// The installed factory: the file senders itself, the rest through the
// background factory it owns.
class HDcmAppFactory : public HDcmAppFactoryInterface {
 public:
  HDcmAppFactory();
  ~HDcmAppFactory() override;
  HDcmAppFactory(const HDcmAppFactory&) = delete;
  HDcmAppFactory& operator=(const HDcmAppFactory&) = delete;

  HCineFileSender* CreateCineOnlineSender() const override;
  HFrmFileSender* CreateFrameFileSender() const override;
  HFrmFileSender* CreateFrameFileDirectSender() const override;
  HPhotoFileSender* CreatePhotoFileSender() const override;
  HCineFileSender* CreateCineSyncSender() const override;
  HCineFileSender* CreateDicomFileSender() const override;
  HBackgroundDicomSender* GetBackgroundSender() const override;
  HCineFileSender* CreateCineAsyncSender() const override;
  HDicomTaskNotifyerInterface* CreateTaskNotifyer() const override;
  HDcmTaskProcessStrategy* CreateTaskProcessStrategy() const override;

 private:
  std::unique_ptr<HDcmAppBackgroundFactory> m_background;
};

// Installs the factory (null: none), answering the one it replaces. The
// swap is made under a lock; a user holds its own reference, so a factory
// replaced while a send uses it lives until that send lets it go.
std::shared_ptr<const HDcmAppFactoryInterface> SetDicomAppFactory(std::shared_ptr<const HDcmAppFactoryInterface> factory);
std::shared_ptr<const HDcmAppFactoryInterface> GetDicomAppFactory();
// The factory taken away at the DICOM side's end, once the threads that
// make instances with it have ended.
void ReleaseDicomApp();
// Hands the task to the installed factory's processing strategy (nothing
// without a factory).
void RunTaskStrategy(HTaskObject* task);
