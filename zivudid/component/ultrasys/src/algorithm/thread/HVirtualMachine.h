#pragma once
// Starts the five imaging threads once at start-up, wakes and freezes them
// when scanning starts and stops, and ends them at shut-down. Called on the
// application thread only.
#include <cstdint>
#include <memory>

class HImgReadApp;
class HSImgApp;
class HTImgApp;
class HEcgReadApp;
class HImgSaveApp;

class HVirtualMachine {
 public:
  static HVirtualMachine& GetInstance();
  virtual ~HVirtualMachine();

  // Installs the image factory, then starts the 2-D, time-line, read, save
  // and ECG threads in this order; each is reachable when Start returns.
  bool Start();
  // The 2-D and time-line threads alone (nothing in the system calls it).
  bool StartDisplayOnly();
  // Ends the threads (read, 2-D, time-line, save, ECG); false when one of
  // them did not end.
  bool Stop();
  void Unfreeze();
  void Freeze();
  void UnfreezeRead();
  void FreezeRead();
  bool IsStarted() const { return m_started; }

  HImgReadApp* ReadThread() const { return m_read.get(); }
  HSImgApp* ProcThread() const { return m_proc.get(); }
  HTImgApp* TimeLineThread() const { return m_timeLine.get(); }
  HEcgReadApp* EcgThread() const { return m_ecg.get(); }
  HImgSaveApp* SaveThread() const { return m_save.get(); }

 private:
  HVirtualMachine();
  std::unique_ptr<HImgReadApp> m_read;
  std::unique_ptr<HSImgApp> m_proc;
  std::unique_ptr<HTImgApp> m_timeLine;
  std::unique_ptr<HEcgReadApp> m_ecg;
  std::unique_ptr<HImgSaveApp> m_save;
  bool m_started = false;
};
