#pragma once
// The read thread's pre-processor: it starts and stops acquisition, reads
// packages from the board or the frame source and parses them, and polls
// for time-line packages on the raw worker.
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/Image/HImgDataSource.h"
#include "zivudid/application/UltraSys/Image/HParsePacketImp.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"

class HImgFactoryImp;

class HImgPreProcImp : public HImgPreProc {
 public:
  static constexpr int32_t kRawBytes = 0x100000;

  // owner: the factory that made it (told when it goes), or null.
  explicit HImgPreProcImp(HImgFactoryImp* owner = nullptr);
  ~HImgPreProcImp() override;
  int32_t OnCommand(uint32_t request, int32_t kind, intptr_t argument) override;
  bool ReadAndParse(int32_t eventIndex) override;
  bool PollAndParse() override;
  int32_t RawPollPauseMs(int32_t pollMs) override;
  void SetReadWake(HOperationSystem::HWaitable* wake) override { m_source.SetReadWake(wake); }
  HParsePacketImp& Parser() { return m_parser; }
  HImgDataSource& Source() { return m_source; }
  HBcPreProcessor& BcPreProcessor() { return m_bc; }
  // Writes the parameter blocks of the modes in use as text files into a
  // private folder under the temporary preset folder; the files written.
  int32_t DumpParameters();

 private:
  HParsePacketImp m_parser;
  HImgDataSource m_source;
  HBcPreProcessor m_bc;
  // Volume packages go to the program's collector.
  HVolumeCollectorSink m_volume;
  std::vector<uint8_t> m_raw;
  HImgFactoryImp* m_owner;
};

// The device implementation: the backbone board for blocks and events, the
// application's mail queue for what it must learn.
class HRealDeviceImp : public HRealDevice {
 public:
  bool ReadBlock(void* buffer, int32_t size, int32_t eventIndex) override;
  bool SetDataEvent(HOperationSystem::HEvent* event) override;
  bool ClearDataEvent() override;
  void ReportPackageLost() override;
  bool IsBoardOpen() override;
  bool IsEcgNotReady() override { return false; }
  void ReportSaveStatus(int32_t status, int32_t value) override;
  void NotifyProgress(int32_t value, int32_t kind) override;
  void ReportOptimised() override;
  void ReportSweepSpeed() override;
};
