/*
 * Keeps one libcurl handle as a login on an FTP server and sends files over it. Open sets the
 * options that hold for the whole session and logs in; ChangeDir and Put then set the URL and
 * transfer mode for their own request and run it through Perform, which keeps the error text. The
 * current folder lives only here, as the list m_folders, and each request carries the full path
 * built from it. Open must have succeeded before ChangeDir or Put, which refuse without a handle.
 * The handle keeps a pointer to the cancel flag, so the flag must outlive the session.
 */
#include "zivudid/application/maintenance/HLogFtpSession.h"

#include <curl/curl.h>

#include <cstdio>

#include "pal/HLog.h"
#include "zivudid/application/maintenance/HDownloadDlg.h"

namespace {
constexpr long kLoginSeconds = 20;
constexpr long kIdleSeconds = 30;

bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\\r\n") == std::string::npos;
}

// Percent-encodes one path segment, so that "day 1#2" becomes "day%201%232" and the "#" is not
// read as URL syntax. The text is curl's own allocation and must go back through curl_free, which
// accepts null.
std::string Escaped(CURL* handle, const std::string& name) {
  char* e = curl_easy_escape(handle, name.data(), static_cast<int>(name.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

// A non-zero return makes curl abort the transfer, and Perform then fails like any other error.
// Without a flag nothing is ever cancelled.
int OnProgress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  return flag && flag->load() ? 1 : 0;
}

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<FILE*>(file));
}
}  // namespace

// Works on copies and sets host and port only at the end, so a refused address leaves the old
// settings. "srv:2121" gives "srv" and 2121, "[::1]:990" keeps its brackets in the host, and "srv"
// alone gets port 21.
bool HLogServerSettings::SetAddress(const std::string& address) {
  std::string name = address;
  int32_t number = 21;
  size_t colon = std::string::npos;
  if (!name.empty() && name.front() == '[') {
    const size_t close = name.find(']');
    if (close == std::string::npos) return false;
    if (close + 1 < name.size()) {
      if (name[close + 1] != ':') return false;
      colon = close + 1;
    }
  } else if (name.find(':') == name.rfind(':')) {
    colon = name.find(':');
  }
  if (colon != std::string::npos) {
    const std::string digits = name.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    // At most five digits get here, 99999 at the largest, so stoi cannot overflow; 0 and 70000
    // fall out in the range check below.
    number = std::stoi(digits);
    name.resize(colon);
  }
  if (name.empty() || name == "[]" || number < 1 || number > 65535) return false;
  host = name;
  port = number;
  return true;
}

HLogFtpSession::~HLogFtpSession() { Close(); }

// May be called repeatedly. m_error stays, so LastError still tells why an Open failed after it
// has closed the handle.
void HLogFtpSession::Close() {
  if (m_handle) curl_easy_cleanup(static_cast<CURL*>(m_handle));
  m_handle = nullptr;
  m_folders.clear();
}

bool HLogFtpSession::Open(const HLogServerSettings& s) {
  Close();
  InitCurlTransfers();
  CURL* handle = curl_easy_init();
  if (!handle) return false;
  m_handle = handle;
  m_base = "ftp://" + s.host + ":" + std::to_string(s.port) + "/";
  // Explicit TLS or nothing: the logs and the account never cross in clear,
  // and the server must prove it is the service's.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(handle, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, s.caFile.c_str());
  curl_easy_setopt(handle, CURLOPT_USERNAME, s.user.c_str());
  curl_easy_setopt(handle, CURLOPT_PASSWORD, s.password.c_str());
  curl_easy_setopt(handle, CURLOPT_FTP_USE_EPSV, 1L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kLoginSeconds);
  // Together with the next option: less than one byte per second for 30 seconds ends the transfer,
  // while a slow but moving upload may take as long as it needs.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kIdleSeconds);
  // curl calls the progress function only with NOPROGRESS off; without this line the cancel flag
  // would never be looked at.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(m_cancel));
  // The login alone: no listing, no transfer.
  curl_easy_setopt(handle, CURLOPT_URL, m_base.c_str());
  curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  if (!Perform()) {
    Close();
    return false;
  }
  return true;
}

std::string HLogFtpSession::FolderUrl() const {
  std::string url = m_base;
  for (const std::string& f : m_folders) url += Escaped(static_cast<CURL*>(m_handle), f) + "/";
  return url;
}

bool HLogFtpSession::Perform() {
  CURL* handle = static_cast<CURL*>(m_handle);
  char text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, text);
  const CURLcode r = curl_easy_perform(handle);
  // The buffer is on this function's stack and the handle lives longer, so it has to be detached
  // before returning.
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  if (r == CURLE_OK) return true;
  m_error = *text ? text : curl_easy_strerror(r);
  HLogFormat(HLogLevel::Warning, "The log server: %s\n", m_error.c_str());
  return false;
}

bool HLogFtpSession::ChangeDir(const std::string& name, bool create) {
  if (!m_handle || !PlainName(name)) return false;
  CURL* handle = static_cast<CURL*>(m_handle);
  // The name goes in first because FolderUrl builds the request from the list; a failed request
  // takes it out again.
  m_folders.push_back(name);
  const std::string url = FolderUrl();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 0L);
  // RETRY makes curl enter the folder again even when creating it failed, which covers a folder
  // that someone else created in between.
  curl_easy_setopt(handle, CURLOPT_FTP_CREATE_MISSING_DIRS,
                   static_cast<long>(create ? CURLFTP_CREATE_DIR_RETRY : CURLFTP_CREATE_DIR_NONE));
  const bool ok = Perform();
  // Put does not set this option itself, so a value left on would let an upload create folders.
  curl_easy_setopt(handle, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
  if (!ok) m_folders.pop_back();
  return ok;
}

bool HLogFtpSession::ChangeUp() {
  if (m_folders.empty()) return false;
  m_folders.pop_back();
  return true;
}

bool HLogFtpSession::Put(const std::string& hostPath, const std::string& name) {
  if (!m_handle || !PlainName(name)) return false;
  FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (!file) {
    m_error = "cannot read " + name;
    return false;
  }
  CURL* handle = static_cast<CURL*>(m_handle);
  const std::string url = FolderUrl() + Escaped(handle, name);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  // Open and ChangeDir leave NOBODY on, which would suppress the transfer.
  curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(handle, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, &ReadFromFile);
  curl_easy_setopt(handle, CURLOPT_READDATA, file);
  const bool ok = Perform();
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 0L);
  // The handle is reused, so it must not keep a pointer to the file that is closed next.
  curl_easy_setopt(handle, CURLOPT_READDATA, nullptr);
  std::fclose(file);
  return ok;
}
