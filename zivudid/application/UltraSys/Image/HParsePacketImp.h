#pragma once
// The packet parser of the application: it checks each received block's
// header against the bytes that arrived, dumps it when asked, and hands it
// to the package processor of its mode. Calls into one processor are
// serialised (the read thread and its raw worker both parse).
#include <memory>
#include <mutex>

#include "zivudid/application/UltraSys/Image/PackageProc/H4DPackProc.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HBCPackProc.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HDPackProc.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HEcgPackProc.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HMPackProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HSaveCine.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"

class HParsePacketImp : public HParsePacket {
 public:
  static constexpr int32_t kBufferBytes = 0x1000000;

  HParsePacketImp();
  ~HParsePacketImp() override;
  // second: the B/C pre-processor; third: the volume sink.
  bool Parse(uint8_t* block, int32_t length, intptr_t second, intptr_t third) override;
  void ResetProcessors() override;
  uint8_t* GetBuffer() override { return m_buffer.get(); }
  int32_t GetBufferSize() override { return kBufferBytes; }
  void SetDump(bool on) override;
  void SetEcgLoopCounter(void* counter) override;
  int32_t OnZivudidCommand(uint32_t message, int32_t kind, intptr_t value) override;

  // The processors (tests look at their loss detectors).
  HBCPackProc& BC() { return *m_bc; }
  HMPackProc& M() { return *m_m; }
  HDPackProc* Zivudid() { return m_d.get(); }
  HEcgPackProc* Ecg() { return m_ecg.get(); }
  HSaveCine& Dump() { return m_dump; }

 private:
  HPackageLostDetect* DetectorOf(uint8_t mode);
  std::mutex& LockOf(uint8_t mode);

  std::unique_ptr<HBCPackProc> m_bc;
  std::unique_ptr<HDPackProc> m_d;
  std::unique_ptr<HMPackProc> m_m;
  std::unique_ptr<H4DPackProc> m_4d;
  std::unique_ptr<HEcgPackProc> m_ecg;
  HSaveCine m_dump;
  // Zero until written, and paid for page by page as reads fill it: a read
  // uses a few hundred kilobytes of its sixteen megabytes.
  HZeroedBytes m_buffer;
  std::mutex m_bcLock, m_dLock, m_mLock, m_4dLock, m_ecgLock, m_dumpLock;
};
