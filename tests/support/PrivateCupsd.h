#pragma once
// A CUPS scheduler of the test's own, in a folder of its own under /tmp and
// listening on a local socket only, ended with the test. Its queues write
// each job into a file (a small backend of ours copies the job's bytes), so a
// test reads exactly what a printer would have received. Three queues:
// "Ready" (idle), "Stopped" (disabled) and "Rejecting" (rejects jobs). A
// queue made for a printer on a USB port (a "usb:" address) writes its jobs
// into the output of "usb", one for a printer of another computer (an "ipp:"
// address) into the output of "network". Asked for its devices (what
// `lpinfo -v` shows), it lists one printer on a USB port that reports its
// IEEE 1284 id, the job capture device (no id) and one network printer, each
// from its backend, as cups-deviced (package cups) gathers them.
#include <cups/cups.h>

#include <string>
#include <vector>

class PrivateCupsd {
 public:
  static constexpr const char* kUsbPrinterUri = "usb://Fake/LaserJet%20500?serial=42";
  static constexpr const char* kUsbPrinterId = "MFG:Fake;MDL:LaserJet 500;CMD:PCL;";
  static constexpr const char* kNetworkPrinterUri = "ipp://192.0.2.9/ipp/print";

  PrivateCupsd();
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Whether the scheduler takes connections; Problem() says why not.
  bool Running() const { return m_pid > 0 && m_problem.empty(); }
  const std::string& Problem() const { return m_problem; }
  // Whether the scheduler's device helper is there to list the devices.
  static bool ListsDevices();
  // A driver description for a 1284 id, with the nick name the scheduler
  // shows as the queue's make and model.
  static std::string Ppd(const std::string& id, const std::string& nickName) {
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"FAKE.PPD\"\n*Manufacturer: \"Fake\"\n*Product: \"(Any)\"\n"
           "*ModelName: \"" + nickName + "\"\n*ShortNickName: \"" + nickName + "\"\n*NickName: \"" + nickName +
           "\"\n*1284DeviceID: \"" + id + "\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
           "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*OpenUI *PageSize: PickOne\n"
           "*DefaultPageSize: A4\n*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
           "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n*DefaultPaperDimension: A4\n"
           "*PaperDimension A4: \"595 842\"\n";
  }
  // The scheduler's local socket (what the spooler is told to ask).
  std::string Server() const { return m_folder + "/cups.sock"; }
  // The file a queue's jobs land in (the last job replaces the one before).
  std::string Output(const std::string& queue) const { return m_folder + "/out/" + queue + ".prn"; }
  // Waits (up to 30 s) until a job's file is complete in the queue's output;
  // its bytes, empty when none came.
  std::string WaitForOutput(const std::string& queue) const;
  // How many jobs the scheduler holds or held for a queue, as it answers
  // (-1 when it cannot be asked). Inline: only tests that link the CUPS
  // library ask it.
  int JobsOf(const std::string& queue) const {
    std::vector<int> ids;
    return JobIdsOf(queue, CUPS_WHICHJOBS_ALL, ids) ? static_cast<int>(ids.size()) : -1;
  }
  // The ids of the jobs it holds for a queue (CUPS_WHICHJOBS_ACTIVE: those
  // still waiting or printing); false when it cannot be asked.
  bool JobIdsOf(const std::string& queue, int which, std::vector<int>& ids) const {
    ids.clear();
    http_t* http = httpConnect2(Server().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http) return false;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, queue.c_str(), 0, which);
    for (int i = 0; i < count; ++i) ids.push_back(jobs[i].id);
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return true;
  }

 private:
  std::string m_folder;
  std::string m_problem;
  int m_pid = -1;
};
