#pragma once
// The factory through which the engine creates its per-mode algorithms, its
// read-thread pre-processor and its file objects. The application supplies
// the implementation; the base answers null everywhere.
#include <cstdint>
#include <memory>

class HImgPreProc;
class HFileInterface;
class HTImgAlgm;
class HTImgPostprocAlgm;

// A time-line pre-processing algorithm (PW, CW, ECG): takes the 16-byte
// records its package processor built.
class HTImgPreprocAlgm {
 public:
  virtual ~HTImgPreprocAlgm() = default;
  virtual void Process(const uint8_t* records, int32_t count) = 0;
  virtual void Reset() {}
  virtual void Reload() {}
  virtual void SetBackFile(intptr_t value) {}
};

// A 2-D post-processing algorithm: shows the newest frame of the 2-D images.
// The requests of the 2-D stage reach it through these operations; the
// measurement helpers and the spare operations do nothing unless an
// algorithm gives them work.
class HImgPostProcAlgmBC {
 public:
  virtual ~HImgPostProcAlgmBC() = default;
  // record: serial number of the current 2-D image, then three values.
  virtual bool Process(const int32_t* record) = 0;
  // Clears the persistence state and restarts the frame clock.
  virtual void Restart() {}
  // While the wide view sweeps, the panorama stands in the picture's place:
  // StartKeeping empties the display cines of record's image, and each Keep
  // then post-processes every frame acquired since and writes it back as
  // Process does, without drawing it. True when a frame was kept.
  virtual void StartKeeping(const int32_t* record) {}
  virtual bool Keep(const int32_t* record) { return false; }
  // Post-processes and shows one 2-D image again.
  virtual void Redisplay(int32_t serialNumber) {}
  // Copies the current lines into the caller's record and sets its byte
  // count (-1 when there are none).
  virtual void CopyLines(intptr_t record) {}
  virtual void InitCardiacBorder(intptr_t argument) {}
  virtual void SearchCardiacApex(intptr_t argument) {}
  virtual void DetectCardiacBorder(intptr_t argument) {}
  virtual void InterpolateCardiacBorder(intptr_t argument) {}
  virtual void DetectImtBorder(intptr_t argument) {}
  virtual void InterpolateImtBorder(intptr_t argument) {}
  virtual void SpareA() {}
  virtual void SpareB() {}
  virtual void SpareC(intptr_t argument) {}
  virtual void SpareD(intptr_t argument) {}
  virtual void SpareE(intptr_t argument) {}
  virtual void SpareF() {}
  // Set while every 2-D image is redrawn: frozen areas are drawn too.
  uint8_t m_forcedDisplay = 0;
};

namespace AuxImaging {
class HWideCapBuf;
class HWidesweepReal;
}  // namespace AuxImaging

class HImgFactory {
 public:
  virtual ~HImgFactory() = default;
  virtual void Init() {}
  virtual HTImgPreprocAlgm* CreatePwPreproc() { return nullptr; }
  virtual HTImgPreprocAlgm* CreateCwPreproc() { return nullptr; }
  virtual HTImgPreprocAlgm* CreateEcgPreproc() { return nullptr; }
  virtual HImgPreProc* CreatePreProc() { return nullptr; }
  // The time-line algorithms that draw the PW, CW and M strips; the caller
  // owns them. The PW and CW post stages own their line rings while they
  // live.
  virtual HTImgPostprocAlgm* CreatePwPostproc() { return nullptr; }
  virtual HTImgPostprocAlgm* CreateCwPostproc() { return nullptr; }
  virtual HTImgPostprocAlgm* CreateEcgPostproc() { return nullptr; }
  virtual HTImgAlgm* CreateMAlgm() { return nullptr; }
  virtual HTImgAlgm* CreateAmAlgm() { return nullptr; }
  // One instance of each B/C algorithm (false the real-time one, true the
  // cine one), the same to every caller: the factory owns both, so no
  // caller may delete them.
  virtual HImgPostProcAlgmBC* CreatePostProcBc(bool cine) { return nullptr; }
  virtual HFileInterface* CreateFileInterface(int32_t a, int32_t b) { return nullptr; }
  // The wide view's stitcher (none for kind 1) and its capture buffer over a
  // prepared converter; the caller owns both.
  virtual AuxImaging::HWidesweepReal* CreateWideReal(int32_t kind);
  virtual AuxImaging::HWideCapBuf* CreateWideCapture();

  // The installed factory (not owned by the slot).
  static void Install(HImgFactory* factory);
  static HImgFactory* GetInstance();
};

// Owner of the application's factory: the application hands it over at
// start-up, and the imaging start installs and initialises it before any
// imaging thread runs.
class HImgFactoryCtrl {
 public:
  static HImgFactoryCtrl& GetInstance();
  virtual ~HImgFactoryCtrl();
  void SetFactory(std::unique_ptr<HImgFactory> factory);
  HImgFactory* GetFactory() const { return m_factory.get(); }
  // Installs the factory and runs its Init.
  void Install();
  // Uninstalls and destroys the factory (after the threads have ended).
  void Release();

 private:
  HImgFactoryCtrl() = default;
  std::unique_ptr<HImgFactory> m_factory;
};
