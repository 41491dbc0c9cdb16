#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"

#include <cstdio>

#include "pal/HMailbox.h"
#include "pal/HMonotonicClock.h"
#include "pal/HPALFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFileSaver.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPostProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"

using namespace HOperationSystem;

namespace {

std::atomic<int64_t> g_sImgReleases{0};
std::atomic<HSemaphore*> g_tickSem{nullptr};

// The raw worker waits this long for its last poll before the read thread
// gives up on it.
constexpr int32_t kRawWorkerEndTicks = 100;
constexpr int32_t kRawPollMs = 2;

}  // namespace

HSemaphore& SImgThreadSem() {
  static HSemaphore sem(0, 1);
  return sem;
}

void ReleaseSImgThreadSem() {
  ++g_sImgReleases;
  SImgThreadSem().Post();
}

int64_t SImgThreadSemReleases() { return g_sImgReleases.load(); }

HSemaphore& ImgSaveSem() {
  static HSemaphore sem(0, 1);
  return sem;
}

void ReleaseImgSaveSem() { ImgSaveSem().Post(); }

HEvent& ImgReadDataEvent(int32_t index) {
  static HEvent events[4] = {HEvent(false, false), HEvent(false, false), HEvent(false, false), HEvent(false, false)};
  return events[index & 3];
}

HSemaphore* ImgTickSem() { return g_tickSem.load(); }

// ------------------------------------------------------------- thread base

HImgThreadApp::HImgThreadApp(HImgThreadSlot slot, const char* name, uint32_t stackSize, int32_t priority)
    : HTask(stackSize), m_slot(slot), m_name(name), m_priority(priority), m_ready(false, false) {
  SetName(name);
}

HImgThreadApp::~HImgThreadApp() { Terminate(); }

bool HImgThreadApp::Begin() {
  SetPriority(m_priority);
  if (Resume() != PAL_OK) return false;
  return m_ready.Wait(PAL_WAIT_FOREVER) == PAL_OK;
}

bool HImgThreadApp::End(int32_t waitTicks) {
  HRealImgTool::PostToThread(GetImgWindow(m_slot), IMG_MSG_QUIT, 0, 0);
  if (Wait(waitTicks) == PAL_OK) return true;
  std::fprintf(stderr, "%s: did not end on its quit message, asking it to stop\n", m_name);
  return Terminate() == PAL_OK;
}

int32_t HImgThreadApp::Run() {
  m_window = CreateImgWindow(m_slot);
  m_window->Attach(this);
  InitInstance();
  m_ready.Set();
  Loop();
  ExitInstance();
  CloseImgWindow(m_slot);
  return 0;
}

intptr_t HImgThreadApp::OnMailboxMessage(uint32_t id, uintptr_t wparam, intptr_t lparam) {
  if (id == IMG_MSG_QUIT) {
    m_quit = true;
    return 0;
  }
  if (id < IMG_MSG_FIRST || id > IMG_MSG_LAST) return 0;
  return OnRequest(id, wparam, lparam);
}

bool HImgThreadApp::Quitting() { return m_quit.load() || IsStopRequested(); }

bool HImgThreadApp::Pump() {
  m_window->Pump();
  return !Quitting();
}

int32_t HImgThreadApp::WaitFor(HWaitable* const* objects, int32_t count, int32_t ticks) {
  HWaitable* all[8];
  for (int32_t i = 0; i < count; ++i) all[i] = objects[i];
  all[count] = m_window->GetWaitable();
  int32_t index = -1;
  int32_t r = WaitForObjects(all, count + 1, false, ticks, &index);
  if (r == PAL_OK) return index;
  return r == PAL_TIMEOUT ? -1 : -2;
}

// ------------------------------------------------------------- read thread

class HImgRawWorker : public HTask {
 public:
  explicit HImgRawWorker(HImgPreProc* preProc) : m_preProc(preProc) {}
  ~HImgRawWorker() override { Terminate(kRawWorkerEndTicks); }
  int32_t Run() override {
    HMonotonicClock& clock = GetMonotonicClock();
    while (!IsStopRequested()) {
      m_preProc->PollAndParse();
      if (clock.SleepMs(m_preProc->RawPollPauseMs(kRawPollMs)) != 0) break;
    }
    return 0;
  }

 private:
  HImgPreProc* m_preProc;
};

HImgReadThread::HImgReadThread() {
  if (HRealDevice* device = HRealDevice::GetInstance()) device->SetDataEvent(&ImgReadDataEvent(0));
  for (int32_t i = 0; i < 4; ++i) ImgReadDataEvent(i).Reset();
  if (HImgFactory* f = HImgFactory::GetInstance()) m_preProc = f->CreatePreProc();
  if (m_preProc) {
    m_raw = std::make_unique<HImgRawWorker>(m_preProc);
    m_raw->SetPriority(PAL_PRIORITY_HIGHEST);
    m_raw->Resume();
  }
}

HImgReadThread::~HImgReadThread() {
  if (m_raw && m_raw->Terminate(kRawWorkerEndTicks) != PAL_OK) {
    // Still inside the pre-processor: it must outlive the worker.
    std::fprintf(stderr, "HImgReadThread: the raw worker did not end\n");
    (void)m_raw.release();
    return;
  }
  m_raw.reset();
  if (HRealDevice* device = HRealDevice::GetInstance()) device->ClearDataEvent();
  delete m_preProc;
}

intptr_t HImgReadThread::OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return m_preProc ? m_preProc->OnCommand(message, static_cast<int16_t>(wparam), lparam) : 1;
}

HImgReadApp::HImgReadApp()
    : HImgThreadHolder(IMG_WINDOW_READ, "HImgReadApp", 0xA00000, PAL_PRIORITY_ABOVE_NORMAL) {}
HImgReadApp::~HImgReadApp() { Terminate(); }

void HImgReadApp::Loop() {
  HWaitable* events[4];
  for (int32_t i = 0; i < 4; ++i) events[i] = ImgReadDataEvent(i).GetWaitable();
  bool lastPassRead = false;
  // A read pass waits for the probe's next frame (up to half a second),
  // which a stopped probe never sends: a message for this thread ends that
  // wait (the mailbox stays signalled until pumped, so the wait below takes
  // it next), and a freeze or the quit sent after the probe stopped is
  // answered at once instead of at the wait's end.
  if (HImgPreProc* p = m_thread->PreProc()) p->SetReadWake(m_window->GetWaitable());
  while (!Quitting()) {
    HImgPreProc* p = m_thread->PreProc();
    if (!p || !p->IsRunning()) {
      if (WaitFor(nullptr, 0, PAL_WAIT_FOREVER) == -2) break;
      Pump();
      continue;
    }
    HRealDevice* device = HRealDevice::GetInstance();
    bool board = device && device->IsBoardOpen();
    // Without a board the data come without an event: read at once while
    // they flow, and every tick otherwise.
    int32_t ticks = board ? PAL_WAIT_FOREVER : (lastPassRead ? PAL_NO_WAIT : 1);
    int32_t r = WaitFor(events, 4, ticks);
    if (r == -2) break;
    if (r == 4) {
      Pump();
      continue;
    }
    int32_t index = r < 0 ? 3 : r;
    ImgReadDataEvent(index).Reset();
    lastPassRead = p->ReadAndParse(index);
  }
}

// --------------------------------------------------------------- 2-D thread

HSImgThread::HSImgThread() = default;
HSImgThread::~HSImgThread() = default;

void HSImgThread::DisplayStep() {
  if (m_displayOn && (g_bModeB || g_bModeLiveVolume) && m_current) {
    m_current->Process();
    // The sweep's B frames go on into the display cine, not drawn: frozen,
    // they are the cine the sweep is reviewed and saved from.
    if (m_kind == 11 && m_bc) m_bc->Keep();
    ++m_displayed;
  }
}

void HSImgThread::StartSweep() {
  if (!m_bc) m_bc = std::make_unique<HImgPostProcBc>();
  m_bc->StartKeeping();
}

void HSImgThread::SelectPostProc(int32_t kind) {
  if (kind == m_kind) return;
  if (kind == 1) {
    if (!m_bc) m_bc = std::make_unique<HImgPostProcBc>();
    if (m_kind == 11 && m_wv) m_wv->Leave();
    m_current = m_bc.get();
    // Taken over while scanning, B shows live frames, not the cine review
    // a freeze under the other stage left it in.
    if (m_displayOn) m_bc->SetRun(true);
  } else if (kind == 11) {
    if (!m_wv) m_wv = std::make_unique<HImgPostProcWv>();
    m_current = m_wv.get();
  }
  m_kind = kind;
}

intptr_t HSImgThread::OnCommand(uint32_t message) {
  switch (message) {
    case IMG_MSG_UNFREEZE:
      if (m_current) m_current->SetRun(true);
      if (m_kind == 11) StartSweep();
      m_displayOn = true;
      break;
    case IMG_MSG_FREEZE:
      // The panorama takes the sweep's last frames as it stops; the cine
      // keeps them too.
      if (m_kind == 11 && m_displayOn && m_bc) m_bc->Keep();
      if (m_current) m_current->SetRun(false);
      m_displayOn = false;
      // A frame announced before the freeze is not shown after it.
      SImgThreadSem().Wait(PAL_NO_WAIT);
      break;
    case 1075:
      SelectPostProc(1);
      break;
    case 1076:
      if (m_kind != 11) {
        if (!m_wv) m_wv = std::make_unique<HImgPostProcWv>();
        m_current = m_wv.get();
        m_kind = 11;
        // Taken while scanning: the sweep starts with the next frame.
        if (m_displayOn) {
          m_current->SetRun(true);
          StartSweep();
        }
      }
      break;
    case 1080:
      if (m_current) m_current->SetRun(true);
      m_displayOn = false;
      break;
    default:
      break;
  }
  return 1;
}

intptr_t HSImgThread::OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // A live sweep renewed: the panorama and the sweep's B cine start again.
  if (static_cast<int16_t>(wparam) == 11 && message == kRenewWideView) {
    if (m_kind == 11 && m_wv && m_wv->Renew() && m_displayOn) StartSweep();
    return 0;
  }
  switch (static_cast<int16_t>(wparam)) {
    case 0:
      return OnCommand(message);
    case 1:
    case 2:
    case 11:
      return m_current ? m_current->OnCommand(message, lparam) : 1;
    default:
      return 1;
  }
}

HSImgApp::HSImgApp() : HImgThreadHolder(IMG_WINDOW_2D, "HSImgApp", 0xA00000, PAL_PRIORITY_NORMAL) {}
HSImgApp::~HSImgApp() { Terminate(); }

void HSImgApp::InitInstance() {
  while (SImgThreadSem().Wait(PAL_NO_WAIT) == PAL_OK) {
  }
  HImgThreadHolder::InitInstance();
}

void HSImgApp::Loop() {
  HWaitable* sem = SImgThreadSem().GetWaitable();
  while (!Quitting()) {
    int32_t r = WaitFor(&sem, 1, PAL_WAIT_FOREVER);
    if (r == -2) break;
    if (r == 0) {
      m_thread->DisplayStep();
      m_displayed = m_thread->Displayed();
    }
    // Requests that came during the frame take effect before the next one.
    Pump();
  }
}

// ---------------------------------------------------------- time-line thread

HTImgThread::HTImgThread() {
  m_pw = std::make_unique<HRealPWImg>();
  m_cw = std::make_unique<HRealCWImg>();
  m_m = std::make_unique<HRealMImg>();
  HSemaphore* tick = nullptr;
  if (HRealImgTool* tool = HRealImgTool::GetInstance())
    if (tool->SetTickTimer(16, 16, &tick)) g_tickSem = tick;
  m_am = std::make_unique<HRealAMImg>();
  m_ecg = std::make_unique<HRealEcgImg>();
}

HTImgThread::~HTImgThread() {
  if (HRealImgTool* tool = HRealImgTool::GetInstance()) tool->StopTickTimer();
  g_tickSem = nullptr;
}

int32_t HTImgThread::PassesPerTick(int32_t d, int32_t linkType) { return TimeLineStepCount(d, linkType); }

// Calls f on each active image in step order (PW, CW, M, AM), skipping
// empty slots; false as soon as f does.
template <typename F>
bool HTImgThread::ForActive(F f) {
  struct Slot {
    HRealTImg* image;
    bool active;
  };
  const Slot slots[] = {{m_pw.get(), g_bModePw},
                        {m_cw.get(), g_bModeCw},
                        {m_m.get(), g_bModeM || g_bModeCm},
                        {m_am.get(), g_bModeAM}};
  for (const Slot& s : slots)
    if (s.active && s.image && !f(s.image)) return false;
  return true;
}

bool HTImgThread::AllReady() {
  bool any = false;
  bool ready = ForActive([&](HRealTImg* image) {
    any = true;
    return image->HasData(false);
  });
  // The ECG samples come at the module's pace: they never hold the other
  // strips back, and step on their own when no other strip runs.
  if (any) return ready;
  return g_bModeEcg && m_ecg && m_ecg->HasData(false);
}

void HTImgThread::StepPass() {
  bool last = true;
  ForActive([&](HRealTImg* image) {
    last = image->Step();
    return true;
  });
  if (g_bModeEcg && m_ecg && last && m_ecg->HasData(false)) m_ecg->Step();
}

void HTImgThread::TickStep() {
  int32_t n = PassesPerTick(HBaseImgParam::GetInstance()->GetSpeedDiv(), HProbeLink::GetInstance().GetLinkType());
  for (; n > 0; --n) {
    if (!m_live || !AllReady()) break;
    StepPass();
  }
}

void HTImgThread::Drain() {
  while (m_live && AllReady()) StepPass();
}

bool HTImgThread::StepOnce() {
  if (!m_live || !AllReady()) return false;
  StepPass();
  return true;
}

void HTImgThread::RestartTimer() {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  if (!tool) return;
  int32_t d = HBaseImgParam::GetInstance()->GetSpeedDiv();
  HSemaphore* tick = nullptr;
  tool->StopTickTimer();
  if (d == 6 || d == 12) {
    if (tool->SetTickTimer(12, 12, &tick)) tool->StartTickTimer();
  } else {
    // Steps then come only with the package processors' requests.
    tool->SetTickTimer(16, 16, &tick);
  }
}

intptr_t HTImgThread::OnCommand(uint32_t message, intptr_t lparam) {
  switch (message) {
    case IMG_MSG_UNFREEZE: {
      RestartTimer();
      int32_t d = HBaseImgParam::GetInstance()->GetSpeedDiv();
      for (HRealTImg* image : {g_bModePw ? m_pw.get() : nullptr, g_bModeCw ? m_cw.get() : nullptr,
                               g_bModeEcg ? m_ecg.get() : nullptr, (g_bModeM || g_bModeCm) ? m_m.get() : nullptr,
                               g_bModeAM ? m_am.get() : nullptr})
        if (image) image->Start(d);
      if (m_pw) m_pw->Halt();
      if (m_cw) m_cw->Halt();
      m_live = true;
      break;
    }
    case IMG_MSG_FREEZE:
      m_live = false;
      if (m_pw) m_pw->Halt();
      if (m_cw) m_cw->Halt();
      break;
    case 1028:
      Drain();
      break;
    case 1050: {
      // The saver's back files of a prospective cine (null entries stop
      // the images' queueing).
      const auto* files = reinterpret_cast<const HTimeLineBackFiles*>(lparam);
      if (!files) break;
      if (m_pw) m_pw->SetBackFile(files->pw);
      if (m_cw) m_cw->SetBackFile(files->cw);
      if (m_m) m_m->SetBackFile(files->m);
      if (m_ecg) m_ecg->SetBackFile(files->ecg);
      break;
    }
    default:
      break;
  }
  return 1;
}

intptr_t HTImgThread::OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  intptr_t r = 1;
  switch (static_cast<int16_t>(wparam)) {
    case 0:
      r = OnCommand(message, lparam);
      break;
    case 4:
      r = m_pw ? m_pw->OnRequest(message, lparam) : 1;
      break;
    case 5:
      r = m_cw ? m_cw->OnRequest(message, lparam) : 1;
      break;
    case 3:
    case 10:
      r = m_m ? m_m->OnRequest(message, lparam) : 1;
      break;
    case 9:
      r = m_am ? m_am->OnRequest(message, lparam) : 1;
      break;
    case 6:
      r = m_ecg ? m_ecg->OnRequest(message, lparam) : 1;
      break;
    default:
      break;
  }
  if (message == 1039) Drain();
  return r;
}

HTImgApp::HTImgApp() : HImgThreadHolder(IMG_WINDOW_TIMELINE, "HTImgApp", 0xA00000, PAL_PRIORITY_HIGHEST) {}
HTImgApp::~HTImgApp() { Terminate(); }

void HTImgApp::Loop() {
  while (!Quitting()) {
    HSemaphore* tick = ImgTickSem();
    HWaitable* w = tick ? tick->GetWaitable() : nullptr;
    int32_t r = WaitFor(&w, w ? 1 : 0, PAL_WAIT_FOREVER);
    if (r == -2) break;
    if (w && r == 0)
      m_thread->TickStep();
    else
      Pump();
  }
}

// --------------------------------------------------------------- save thread

HImgSaveApp::HImgSaveApp() : HImgThreadApp(IMG_WINDOW_SAVE, "HImgSaveApp", 0, PAL_PRIORITY_ABOVE_NORMAL) {}
HImgSaveApp::~HImgSaveApp() { Terminate(); }

void HImgSaveApp::InitInstance() {
  while (ImgSaveSem().Wait(PAL_NO_WAIT) == PAL_OK) {
  }
  m_saver = std::make_unique<HImgFileSaver>();
}

void HImgSaveApp::ExitInstance() { m_saver.reset(); }

intptr_t HImgSaveApp::OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return HandleSaveRequest(*m_saver, message, wparam, lparam);
}

intptr_t HandleSaveRequest(HImgFileSaver& saver, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message < 1045 || message > 1049 || !lparam) return 1;
  if (message == 1049) {
    saver.CancelSave();
    return 1;
  }
  HRealImgCmd::SaveRecord& rec = HRealImgCmd::GetInstance().Record();
  auto* counter = reinterpret_cast<std::atomic<int32_t>*>(lparam);
  if (counter->fetch_sub(1) - 1 != 0) return 1;
  intptr_t r[6];
  for (int32_t i = 0; i < 6; ++i) r[i] = rec.r[i].load();
  HRealImgCmd::GetInstance().SetReportingTicket(rec.ticket.load());
  const char* folder = reinterpret_cast<const char*>(r[0]);
  switch (message) {
    case 1045:
      saver.SaveLastCine(folder, static_cast<int32_t>(r[1]), static_cast<int32_t>(r[2]), static_cast<int32_t>(r[4]));
      break;
    case 1046:
      switch (static_cast<int16_t>(wparam)) {
        case 0:
          saver.StartFutureCine(folder, static_cast<int32_t>(r[1]), static_cast<int32_t>(r[2]),
                                static_cast<int32_t>(r[4]));
          break;
        case 1: saver.EndFutureCine(); break;
        case 2: saver.AbortFutureCine(); break;
        default: break;
      }
      break;
    case 1047:
      saver.SaveCineRanges(folder, reinterpret_cast<const int32_t*>(r[3]), static_cast<int32_t>(r[1]));
      break;
    case 1048:
      saver.SaveScreenImages(folder, reinterpret_cast<const int8_t*>(r[5]));
      // A still save waits for its frames: it learns the outcome here.
      return saver.LastReportAnswer();
    default:
      break;
  }
  return 1;
}

void HImgSaveApp::Loop() {
  HWaitable* sem = ImgSaveSem().GetWaitable();
  while (!Quitting()) {
    int32_t r = WaitFor(&sem, 1, PAL_WAIT_FOREVER);
    if (r == -2) break;
    if (r == 0)
      m_saver->WriteQueuedFrames(false, -1);
    else
      Pump();
  }
}

// ---------------------------------------------------------------- ECG thread

HEcgReadApp::HEcgReadApp() : HImgThreadApp(IMG_WINDOW_ECG, "HEcgReadApp", 0, PAL_PRIORITY_ABOVE_NORMAL) {}
HEcgReadApp::~HEcgReadApp() { Terminate(); }

intptr_t HEcgReadApp::OnRequest(uint32_t message, uintptr_t, intptr_t lparam) {
  if (message == IMG_MSG_UNFREEZE) m_running = true;
  else if (message == IMG_MSG_FREEZE) m_running = false;
  else if (message == 1037) m_buffer = reinterpret_cast<void*>(lparam);
  return 1;
}

void HEcgReadApp::PollStep() {
  HRealDevice* device = HRealDevice::GetInstance();
  HMonotonicClock& clock = GetMonotonicClock();
  if (device && device->IsEcgNotReady()) {
    clock.SleepMs(2);
    return;
  }
  clock.SleepMs(1);
  if (HRealImgTool* tool = HRealImgTool::GetInstance()) tool->ReadEcg(m_buffer);
}

void HEcgReadApp::Loop() {
  while (!Quitting()) {
    if (m_window->Pending() > 0) {
      Pump();
    } else if (m_running) {
      PollStep();
    } else if (WaitFor(nullptr, 0, PAL_WAIT_FOREVER) == -2) {
      break;
    }
  }
}
