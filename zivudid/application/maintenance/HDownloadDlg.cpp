#include "zivudid/application/maintenance/HDownloadDlg.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "pal/HLog.h"
#include "pal/HTask.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {
constexpr int64_t kStepBytes = 102400;
constexpr long kConnectSeconds = 30;
// A transfer that moves nothing for this long has failed.
constexpr long kStallSeconds = 300;

std::atomic<uint32_t> g_serial{0};

// What the transfer's callbacks share with the worker.
struct Transfer {
  HDownloadFile* owner;
  HSafeFile file;
  int64_t expected;  // the expected size as the dialog was given it
  int64_t stepBytes = 0;
  bool writeFailed = false;
  bool errorStatus = false;  // the server answered with an error status
  std::string errorText;     // the start of an error answer, for the log
};

bool StepReached(int64_t expected, int64_t counted) {
  const int64_t q = expected / kStepBytes;
  if (q < 1) return counted == expected;
  if (q <= 16) return counted >= kStepBytes;
  return counted >= (expected >> 4);
}

size_t OnBytes(char* bytes, size_t size, size_t count, void* context) {
  auto& t = *static_cast<Transfer*>(context);
  const size_t n = size * count;
  if (t.owner->IsStopRequested()) return 0;
  if (t.errorStatus) {
    if (t.errorText.size() < 512) t.errorText.append(bytes, std::min<size_t>(n, 512 - t.errorText.size()));
    return n;
  }
  if (!t.file.WriteAll(bytes, static_cast<int64_t>(n))) {
    t.writeFailed = true;
    return 0;
  }
  t.stepBytes += static_cast<int64_t>(n);
  if (StepReached(t.expected, t.stepBytes)) {
    t.owner->PostDownloadProgress(DOWNLOAD_STEP, static_cast<intptr_t>(t.stepBytes));
    t.stepBytes = 0;
  }
  return n;
}

// The status line arrives before the body: an error status keeps the body
// out of the file.
size_t OnHeader(char* bytes, size_t size, size_t count, void* context) {
  auto& t = *static_cast<Transfer*>(context);
  const size_t n = size * count;
  if (n >= 12 && std::memcmp(bytes, "HTTP/", 5) == 0) {
    const char* space = static_cast<const char*>(std::memchr(bytes, ' ', n));
    if (space && space + 4 <= bytes + n) {
      const int status = std::atoi(std::string(space + 1, 3).c_str());
      t.errorStatus = status >= 400;
    }
  }
  return n;
}

// Polled by the transfer while it waits: a stop request ends it.
int DownloadStatusCallback(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(context)->owner->IsStopRequested() ? 1 : 0;
}
}  // namespace

void InitCurlTransfers() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int32_t DownloadStepCount(int64_t s) {
  if (s < kStepBytes) return 1;
  const int64_t q = s / kStepBytes;
  if (q > 16) return 16;
  return static_cast<int32_t>(q + (s % kStepBytes != 0 ? 1 : 0));
}

bool IsServerErrorPage(const char* bytes, size_t length) {
  const std::string text(bytes, strnlen(bytes, length));
  for (const char* marker : {"Error report", "Status 404", "##Erro jsp##", "Wrong version.", "Here is no path"})
    if (text.find(marker) != std::string::npos) return true;
  return false;
}

// ------------------------------------------------------------- download

class HDownloadFile::Worker : public HOperationSystem::HTask {
 public:
  explicit Worker(HDownloadFile& owner) : m_owner(owner) {}
  ~Worker() override { Terminate(); }
  int32_t Run() override {
    if (m_owner.m_data) m_owner.DownloadThreadProc(*m_owner.m_data);
    return 0;
  }

 private:
  HDownloadFile& m_owner;
};

HDownloadFile::HDownloadFile(std::string url, std::string localPath, int64_t expectedSize)
    : m_data(std::make_unique<HDownloadThreadData>()), m_url(std::move(url)), m_serial(++g_serial) {
  m_data->url = m_url;
  m_data->file_name = std::move(localPath);
  m_data->owner = this;
  m_data->expectedSize = static_cast<uint32_t>(expectedSize);
}

HDownloadFile::~HDownloadFile() {
  Stop();
  Close();
}

int32_t HDownloadFile::Start() {
  InitCurlTransfers();
  CURL* handle = curl_easy_init();
  if (!handle) return 2;
  m_hConnect = handle;
  curl_easy_setopt(handle, CURLOPT_URL, m_url.c_str());
  // The update server is reached over HTTPS only, its certificate checked,
  // and no redirection leads elsewhere.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  const char* ca = HEnvironmentConfig::Instance().GetValue(kUpdateServerCaSetting);
  std::string hostCa;
  if (ca && *ca && HHostPath::ToHost(ca, hostCa)) curl_easy_setopt(handle, CURLOPT_CAINFO, hostCa.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(kStepBytes));
  return 0;
}

void HDownloadFile::RunThread() {
  if (!m_hConnect || m_thread) return;
  m_thread = std::make_unique<Worker>(*this);
  m_thread->Resume();
}

void HDownloadFile::Stop() {
  std::lock_guard<std::mutex> lock(m_postLock);
  m_hEventStopThread.store(true);
}

void HDownloadFile::Close() {
  // The worker ends within one poll of the transfer after the stop request.
  m_thread.reset();
  if (m_hConnect) curl_easy_cleanup(static_cast<CURL*>(m_hConnect));
  m_hConnect = nullptr;
}

void HDownloadFile::PostDownloadProgress(uint16_t code, intptr_t data) {
  std::lock_guard<std::mutex> lock(m_postLock);
  if (m_hEventStopThread.load()) return;
  m_sender.PostMail(MAIL_PUBLISH, DownloadProgressMail, code, code == DOWNLOAD_STEP ? data : m_serial);
  KernelWakeLoop();
}

void HDownloadFile::DownloadThreadProc(HDownloadThreadData& data) {
  Transfer t{this, {}, static_cast<int64_t>(data.expectedSize), 0, false, false, {}};
  if (!t.file.Open(data.file_name.c_str())) {
    HLogFormat(HLogLevel::Error, "The download cannot write %s.\n", data.file_name.c_str());
    PostDownloadProgress(DOWNLOAD_FAILED, 0);
    return;
  }
  if (IsStopRequested()) return;
  CURL* handle = static_cast<CURL*>(m_hConnect);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBytes);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &DownloadStatusCallback);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &t);
  const CURLcode r = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  m_httpStatus.store(static_cast<int32_t>(status));
  if (IsStopRequested()) return;  // the temporary goes, the file stays
  // The answer's status decides, not what its page says.
  if (r != CURLE_OK || t.writeFailed || status < 200 || status > 299) {
    HLogFormat(HLogLevel::Error, "The download of %s failed (%s, status %ld%s).\n", data.url.c_str(),
               curl_easy_strerror(r), status,
               IsServerErrorPage(t.errorText.data(), t.errorText.size()) ? ", the server's error page" : "");
    const bool untrusted = r == CURLE_PEER_FAILED_VERIFICATION || r == CURLE_SSL_CACERT_BADFILE;
    PostDownloadProgress(untrusted ? DOWNLOAD_UNTRUSTED : DOWNLOAD_FAILED, 0);
    return;
  }
  if (!t.file.Commit()) {
    PostDownloadProgress(DOWNLOAD_FAILED, 0);
    return;
  }
  PostDownloadProgress(DOWNLOAD_COMPLETE, 0);
}

// --------------------------------------------------------------- dialog

HDownloadDlg::HDownloadDlg(const std::string& url, const std::string& localPath, int64_t expectedSize,
                           const char* caption)
    : HBaseDialog(nullptr, 0, 200, 200, 478, 165, GetDialogFactory(0)),
      m_remainingSteps(DownloadStepCount(expectedSize)),
      m_download(std::make_unique<HDownloadFile>(url, localPath, expectedSize)) {
  SetTitle(caption);
  HCtrlAbstractFactory* f = GetFactory();
  m_message = f->CreateLabel(this, kMessageId, 20, 30, 371, 23);
  m_message->SetText(Translate("Downloading now, please don't cut off the network."));
  m_bar = f->CreateProgressCtrl(this, kBarId, 20, 68, 371, 21);
  m_bar->Reset(static_cast<int32_t>(m_remainingSteps));
  m_bar->SetRange(static_cast<int32_t>(m_remainingSteps));
  m_percent = f->CreateLabel(this, kPercentId, 410, 70, 54, 21);
  m_percent->SetText((std::string("0") + Translate("%")).c_str());
  m_cancel = f->CreateButton(this, kCancelId, 150, 106, 113, 38);
  m_cancel->SetText(Translate("Cancel"));
  for (HWidget* w : {static_cast<HWidget*>(m_message), static_cast<HWidget*>(m_bar),
                     static_cast<HWidget*>(m_percent), static_cast<HWidget*>(m_cancel)})
    w->Show();
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(DownloadProgressMail, ANY_SENDER);
}

HDownloadDlg::~HDownloadDlg() {
  m_download->Stop();
  UnsubscribeMail(DownloadProgressMail, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_download->Close();
}

void HDownloadDlg::ShowPercent() {
  m_percent->SetText((std::to_string(m_bar->GetPercent()) + Translate("%")).c_str());
  RepaintNow();
}

void HDownloadDlg::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    StartDownload();
    return;
  }
  if (record.mailId == DownloadProgressMail) {
    OnDownloadProgress(record);
    return;
  }
  HBaseDialog::OnMail(record);
}

void HDownloadDlg::OnModalStart() {
  HBaseDialog::OnModalStart();
  StartDownload();
}

void HDownloadDlg::StartDownload() {
  // Once per dialog: at the start of its modal run, or at the first tick of
  // a loop that shows it otherwise.
  if (m_ticks++ != 0) return;
  if (m_download->Start() == 0)
    m_download->RunThread();
  else
    EndDialog(kDownloadFailedEnd);
}

void HDownloadDlg::OnDownloadProgress(const HMessage& record) {
  if (record.param != DOWNLOAD_STEP && static_cast<uint32_t>(record.data) != m_download->GetSerial()) return;
  switch (record.param) {
    case DOWNLOAD_STEP:
      if (m_remainingSteps > 0) {
        m_bar->StepBy(1);
        --m_remainingSteps;
      }
      ShowPercent();
      break;
    case DOWNLOAD_COMPLETE:
      m_bar->StepBy(static_cast<int32_t>(m_remainingSteps));
      m_remainingSteps = 0;
      ShowPercent();
      EndDialog(DIALOG_OK);
      break;
    case DOWNLOAD_FAILED:
      EndDialog(kDownloadFailedEnd);
      break;
    case DOWNLOAD_UNTRUSTED:
      EndDialog(kDownloadUntrustedEnd);
      break;
    case DOWNLOAD_ERROR_PAGE:
      EndDialog(DIALOG_OK);
      break;
    default:
      break;
  }
}

void HDownloadDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId == kCancelId) {
    m_download->Stop();
    OnCancel();
    return;
  }
  HBaseDialog::OnChildMail(record);
}
