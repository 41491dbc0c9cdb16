#include "zivudid/application/periapp/print/HPrinterJobMonitor.h"

#include <cstdio>
#include <ctime>

#include "pal/HTask.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

class HPrinterJobMonitor::Worker : public HOperationSystem::HTask {
 public:
  explicit Worker(HPrinterJobMonitor& monitor) : m_monitor(monitor) {
    // The spooler is chosen on the application thread, which owns the
    // settings it comes from.
    m_spooler = &MakeWorkerSpooler(m_owned);
  }
  ~Worker() override { Terminate(); }
  int32_t Run() override {
    m_monitor.Collect(*m_spooler);
    return 0;
  }

 private:
  HPrinterJobMonitor& m_monitor;
  std::unique_ptr<HPrintSpooler> m_owned;
  HPrintSpooler* m_spooler = nullptr;
};

HPrinterJobMonitor::HPrinterJobMonitor() = default;

HPrinterJobMonitor::~HPrinterJobMonitor() { WaitForWorker(); }

bool HPrinterJobMonitor::IsRunning() { return m_worker && !m_worker->IsFinished(); }

bool HPrinterJobMonitor::Start() {
  if (IsRunning()) return false;
  m_worker.reset();
  auto worker = std::make_unique<Worker>(*this);
  if (!worker->GetWaitable()) return false;
  worker->Resume();
  m_worker = std::move(worker);
  return true;
}

void HPrinterJobMonitor::WaitForWorker() {
  if (!m_worker) return;
  // The worker ends by itself once the spooler has answered (or given up).
  while (m_worker->Wait(100) == 2) {
  }
  m_worker.reset();
}

std::vector<HPrinterJobMonitor::PRINTER_JOB> HPrinterJobMonitor::GetJobs() {
  std::vector<HSpoolJob> spooled;
  {
    HOperationSystem::HLockGuard guard(m_lock);
    spooled = m_jobs;
  }
  // The texts are made here, on the reader's thread, in the language shown.
  std::vector<PRINTER_JOB> jobs;
  jobs.reserve(spooled.size());
  for (const HSpoolJob& s : spooled) jobs.push_back({s.id, s.document, StatusText(s.status), s.printer, TimeText(s.submitted)});
  return jobs;
}

void HPrinterJobMonitor::Collect(HPrintSpooler& spooler) {
  std::vector<HSpoolJob> spooled;
  // A spooler that cannot be asked leaves the last list and says nothing.
  if (!spooler.ListJobs(spooled)) return;
  {
    HOperationSystem::HLockGuard guard(m_lock);
    m_jobs.swap(spooled);
  }
  PostToAppThread(MAIL_PRINT_JOB_NOTICE, PRINT_JOB_NOTICE_LIST, 0);
}

std::string HPrinterJobMonitor::StatusText(uint32_t status) {
  if (status == 0) return Translate("Normal");
  static const struct {
    uint32_t bit;
    const char* word;
  } kWords[] = {{0x1, "Paused#01"}, {0x2, "Error"},      {0x4, "Deleting"}, {0x10, "Printing"}, {0x20, "Offline"},
                {0x40, "Paperout"}, {0x80, "Printed"},   {0x100, "Deleted"}, {0x800, "Restarted"}};
  std::string text;
  for (const auto& w : kWords)
    if (status & w.bit) text += std::string(Translate(w.word)) + " - ";
  if (status & 0x1000) {
    text += Translate("Completed");
  } else if (text.empty()) {
    text = Translate("Unknown#01");
  }
  return text;
}

std::string HPrinterJobMonitor::TimeText(int64_t submitted) {
  const auto t = static_cast<time_t>(submitted);
  tm local{};
  if (!localtime_r(&t, &local)) return {};
  // Room for any int the fields could hold, so nothing is ever cut.
  char text[80];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d  %04d-%02d-%02d", local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}
