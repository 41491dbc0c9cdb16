#pragma once
// The jobs waiting in the queues of every printer, gathered by a short-lived
// worker thread (asking the spooler can take time) and announced by the
// queued mail 647 with param 0. The worker builds its list apart and hands
// it over under the lock; the owner reads a copy, so a worker started while
// a screen still reads never changes what that screen holds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pal/HLock.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

constexpr int32_t MAIL_PRINT_JOB_NOTICE = 647;
// The notice's param: the monitor's list is fresh (0), or the job notice of
// the print service manager (1, data 0 when no job is pending).
constexpr uint16_t PRINT_JOB_NOTICE_LIST = 0;
constexpr uint16_t PRINT_JOB_NOTICE_PENDING = 1;

class HPrinterJobMonitor {
 public:
  struct PRINTER_JOB {
    int32_t jobId = 0;
    std::string document;
    std::string status;
    std::string printer;
    std::string time;
  };

  HPrinterJobMonitor();
  // Waits for a running worker.
  ~HPrinterJobMonitor();
  HPrinterJobMonitor(const HPrinterJobMonitor&) = delete;
  HPrinterJobMonitor& operator=(const HPrinterJobMonitor&) = delete;

  // Starts a worker unless one still runs; true when one was started.
  bool Start();
  bool IsRunning();
  // Waits for the running worker, if any (tests, shut-down).
  void WaitForWorker();
  // A copy of the list the last worker completed.
  std::vector<PRINTER_JOB> GetJobs();

  // The status text of a job's status bits, and the time text of a
  // submission time (seconds since 1970), in local time.
  static std::string StatusText(uint32_t status);
  static std::string TimeText(int64_t submitted);

 private:
  class Worker;
  void Collect(HPrintSpooler& spooler);

  HOperationSystem::HLock m_lock;
  std::vector<HSpoolJob> m_jobs;
  std::unique_ptr<Worker> m_worker;
};
