#pragma once
// The application's image factory, its image tool, cine data interface and
// file objects, and the pre- and post-processing that this build gives the
// engine: PW, CW and ECG pre-processing that keeps what it was given in
// order, and the live and cine B/colour post-processors.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "zivudid/application/UltraSys/Image/PostProc/HImgPostProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HLayerFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTickTimer.h"

class HImgPreProcImp;

// Keeps, per kind, what its pre-processing was given: the journal outlives
// the processors, which are made anew at every start.
class HRecordingPreproc : public HTImgPreprocAlgm {
 public:
  static constexpr size_t kKept = 4096;
  struct Journal {
    std::vector<int32_t> frames;  // the newest kKept frame numbers
    int64_t taken = 0;
    int64_t outOfOrder = 0;  // records that came before the one taken last
    bool any = false;
    int32_t last = 0;
  };
  // inner, when given, is the kind's processing proper: it gets every call
  // after the journal.
  explicit HRecordingPreproc(int32_t kind, std::unique_ptr<HTImgPreprocAlgm> inner = nullptr)
      : m_kind(kind), m_inner(std::move(inner)) {}
  void Process(const uint8_t* records, int32_t count) override;
  void Reset() override;
  void Reload() override {
    if (m_inner) m_inner->Reload();
  }
  int32_t Kind() const { return m_kind; }
  // A copy of the journal of a kind (4 PW, 5 CW, 6 ECG); Clear empties it.
  static Journal Read(int32_t kind);
  static void Clear(int32_t kind);
  // Waits until the kind has taken at least n records (false after timeoutMs).
  static bool WaitTaken(int32_t kind, int64_t n, int32_t timeoutMs);

 private:
  void Note(const uint8_t* records, int32_t count);
  int32_t m_kind;
  std::unique_ptr<HTImgPreprocAlgm> m_inner;
};

class HCineDataInterfaceKT30 : public HCineDataInterface {
 public:
  int32_t GetFrameHeaderSize() override { return 32; }
  int32_t GetHeaderValue(const void* frameHeader) override;
  int32_t GetZivudidFrameSize() override { return 5164; }
  int32_t GetMFrameSize(bool withHeader) override { return withHeader ? 544 : 1056; }
  int32_t GetAmFrameSize() override { return 2448; }
  int32_t GetEcgFrameSize() override { return 40; }
};

class HRealImgToolImp : public HRealImgTool {
 public:
  HRealImgToolImp();
  ~HRealImgToolImp() override;
  int32_t FrameBytes(int32_t lines, int32_t ignored, int32_t frames) override;
  int32_t EcgCyclesToTime(int32_t cycles) override;
  int32_t TimeLineFramesInTime(int32_t ms) override;
  int32_t BcFramesInTime(int32_t ms) override;
  int32_t GetLineLength() override { return 256; }
  int32_t GetMaxLines() override { return 512; }
  int32_t GetScreenWidth() override { return 1368; }
  int32_t GetScreenHeight() override { return 768; }
  int32_t GetImageHeight() override { return 480; }
  int32_t GetFrameHeaderSize() override { return 32; }
  int32_t GetTimeLineRecordSize() override { return 16; }
  uintptr_t* GetRedrawTable() override;
  uint8_t* GetRedrawBuffer() override;
  int32_t GetGlobalWord1() override { return m_global.word1; }
  int32_t GetGlobalWord2() override { return m_global.word2; }
  void PutCopy(const void* source, int32_t length) override;
  void GetCopy(void* destination, int32_t length) override;
  bool AllocRedrawBuffer() override;
  void FreeRedrawBuffer() override;
  void SetRedrawSize(int32_t width, int32_t height) override {
    m_global.word1 = width;
    m_global.word2 = height;
  }
  int32_t GetValueB() override { return m_valueB; }
  void SetValueB(int32_t v) override { m_valueB = v; }
  int32_t GetValueA() override { return m_valueA; }
  void SetValueA(int32_t v) override { m_valueA = v; }
  void SetDisplayRecord1(const void* record) override;
  const uint8_t* GetDisplayRecord1() override { return m_global.sweepA; }
  void SetDisplayRecord2(const void* record) override;
  const uint8_t* GetDisplayRecord2() override { return m_global.sweepB; }
  void RefreshZivudid() override;
  int32_t GetCineTag() override { return 1; }
  uint8_t* GetScratch() override { return m_scratch.data(); }
  bool UpdateSurface(int32_t kind, const HImgRect* rect) override;
  bool LockSurface(int32_t kind, uint32_t** pixels, int32_t* pitchBytes, const HImgRect* rect) override;
  bool UnlockSurface(int32_t kind, const HImgRect* rect) override;
  bool DrawText(const char* text, const HImgRect* rect) override;
  bool SetTickTimer(int32_t periodMs, int32_t resolutionMs, HOperationSystem::HSemaphore** tick) override;
  void StopTickTimer() override { m_timer.Stop(); }
  bool StartTickTimer() override { return m_timer.Start(); }
  const char* GetBaseTempDir() override;
  const char* GetImgSimData() override;

 private:
  HRealImgGlobal m_global;
  std::vector<uint8_t> m_scratch;
  HImgTickTimer m_timer;
  int32_t m_valueA = 0;
  int32_t m_valueB = 0;
};

class HImgFactoryImp : public HImgFactory {
 public:
  HImgFactoryImp();
  ~HImgFactoryImp() override;
  void Init() override;
  HTImgPreprocAlgm* CreatePwPreproc() override;
  HTImgPreprocAlgm* CreateCwPreproc() override;
  HTImgPreprocAlgm* CreateEcgPreproc() override;
  HTImgPostprocAlgm* CreatePwPostproc() override;
  HTImgPostprocAlgm* CreateCwPostproc() override;
  HTImgPostprocAlgm* CreateEcgPostproc() override;
  HTImgAlgm* CreateMAlgm() override;
  HTImgAlgm* CreateAmAlgm() override;
  HImgPreProc* CreatePreProc() override;
  HImgPostProcAlgmBC* CreatePostProcBc(bool cine) override;
  HFileInterface* CreateFileInterface(int32_t a, int32_t b) override;
  // Over the converter that enhances and scan-converts as the B picture does.
  AuxImaging::HWideCapBuf* CreateWideCapture() override;
  HRealImgToolImp* Tool() const { return m_tool.get(); }
  HImgPostProcAlgmRealBC* RealBC() const { return m_real.get(); }
  // The read thread's pre-processor while the read thread lives.
  HImgPreProcImp* LastPreProc() const { return m_lastPreProc.load(); }
  void ForgetPreProc(HImgPreProcImp* p) { m_lastPreProc.compare_exchange_strong(p, nullptr); }

 private:
  std::unique_ptr<HRealImgToolImp> m_tool;
  std::unique_ptr<HCineDataInterfaceKT30> m_cineData;
  std::unique_ptr<HImgPostProcAlgmRealBC> m_real;
  std::unique_ptr<HImgPostProcAlgmCineBC> m_cine;
  std::atomic<HImgPreProcImp*> m_lastPreProc{nullptr};
};
