#pragma once
// One file of a remote update (strategy, tag file, update packet) fetched
// over HTTPS while a modal dialog shows the progress and offers Cancel. A
// worker thread reads the URL and writes a temporary beside the local file,
// which takes the file's place only once the server has answered with a
// success status and every byte is written: a failed or cancelled download
// leaves the old file as it was. The worker talks to the dialog only through
// the published progress mail.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HLabel;
class HProgressCtrl;
class HDownloadFile;

// Published by the worker: param the code below, data the bytes of a
// progress step (code 0) or the download's serial number (the other codes),
// so that a late mail of an earlier download ends no later dialog.
constexpr int32_t DownloadProgressMail = 4657;
enum HDownloadCode : uint16_t {
  DOWNLOAD_STEP = 0,
  DOWNLOAD_COMPLETE = 1,
  DOWNLOAD_FAILED = 2,
  DOWNLOAD_ERROR_PAGE = 3,
  // The server's certificate did not check against the configured authority.
  DOWNLOAD_UNTRUSTED = 4,
};
// The dialog's end codes beside OK and Cancel.
constexpr intptr_t kDownloadFailedEnd = 0x4000, kDownloadUntrustedEnd = 0x4003;
// The setting that names the certificate authorities the update server's
// certificate must chain to (a PEM file); without it the host's own.
constexpr const char* kUpdateServerCaSetting = "UpdateServerCA";

// libcurl's one-time set-up, before the first transfer of any kind.
void InitCurlTransfers();
// The progress steps of an expected size (at most 17).
int32_t DownloadStepCount(int64_t expectedSize);
// True when the received text (up to its first NUL) is one of the update
// server's error pages.
bool IsServerErrorPage(const char* bytes, size_t length);

struct HDownloadThreadData {
  std::string url;
  std::string file_name;
  HDownloadFile* owner = nullptr;
  uint32_t expectedSize = 0;
};

class HDownloadFile {
 public:
  HDownloadFile(std::string url, std::string localPath, int64_t expectedSize);
  // Stops and waits for the worker.
  ~HDownloadFile();
  HDownloadFile(const HDownloadFile&) = delete;
  HDownloadFile& operator=(const HDownloadFile&) = delete;

  // Prepares the request: 0 ready, 2 no transfer handle, 3 no events.
  int32_t Start();
  // Starts the worker on the thread record.
  void RunThread();
  // Asks the worker to stop; it posts nothing after this returns.
  void Stop();
  // Waits for the worker and lets the transfer handle go.
  void Close();
  uint32_t GetSerial() const { return m_serial; }
  // The HTTP status of the last answer (0 before one came).
  int32_t GetHttpStatus() const { return m_httpStatus.load(); }

  // The worker's body (public for the transfer's callbacks).
  void DownloadThreadProc(HDownloadThreadData& data);
  bool IsStopRequested() const { return m_hEventStopThread.load(); }
  void PostDownloadProgress(uint16_t code, intptr_t data);

 private:
  class Worker;
  void* m_hConnect = nullptr;  // the transfer handle
  std::atomic<bool> m_hEventStopThread{false};  // the stop request
  std::mutex m_postLock;  // a post and the stop request never interleave
  std::unique_ptr<HDownloadThreadData> m_data;
  std::unique_ptr<Worker> m_thread;
  std::string m_url;
  std::atomic<int32_t> m_httpStatus{0};
  uint32_t m_serial;
  HObject m_sender;
};

class HDownloadDlg : public HBaseDialog {
 public:
  static constexpr int32_t kBarId = 0x8000, kCancelId = 0x8001, kMessageId = 0x8002, kPercentId = 0x8003;
  HDownloadDlg(const std::string& url, const std::string& localPath, int64_t expectedSize, const char* caption);
  ~HDownloadDlg() override;
  const char* GetClassName() const override { return "HDownloadDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnModalStart() override;
  void OnDownloadProgress(const HMessage& record);
  HProgressCtrl* GetBar() const { return m_bar; }
  HLabel* GetPercent() const { return m_percent; }
  HButton* GetCancel() const { return m_cancel; }
  HDownloadFile& GetDownload() { return *m_download; }

 private:
  void ShowPercent();
  void StartDownload();
  int32_t m_ticks = 0;
  int64_t m_remainingSteps = 0;
  std::unique_ptr<HDownloadFile> m_download;
  HProgressCtrl* m_bar = nullptr;
  HLabel* m_percent = nullptr;
  HLabel* m_message = nullptr;
  HButton* m_cancel = nullptr;
};
