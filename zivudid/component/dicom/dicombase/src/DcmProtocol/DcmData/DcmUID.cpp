#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmCharset.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

namespace {

std::mutex g_settingsLock;
std::string g_root = DcmUID::kPlaceholderRoot;
std::string g_deviceCode = "1";
std::string g_serial = "0";
std::atomic<uint32_t> g_counter{1};

uint64_t RunRandom() {
  static const uint64_t value = [] {
    std::random_device rd;
    uint64_t v = (static_cast<uint64_t>(rd()) << 32) | rd();
    // Nine to ten digits without a leading zero.
    return 100000000ull + v % 3900000000ull;
  }();
  return value;
}

void Append(std::string& uid, const std::string& component) {
  if (component.empty()) return;
  if (!uid.empty()) uid += '.';
  uid += component;
  if (uid.size() > 64) uid.resize(64);
  while (!uid.empty() && uid.back() == '.') uid.pop_back();
}

std::string StripLeadingZeros(const char* text, size_t maxLength) {
  std::string s(text, strnlen(text, maxLength));
  if (s == "0") return s;
  size_t i = s.find_first_not_of('0');
  return i == std::string::npos ? std::string() : s.substr(i);
}

uint32_t NextCounter() {
  while (true) {
    uint32_t c = g_counter.fetch_add(1) & 0xFFFF;
    if (c != 0) return c;
  }
}

}  // namespace

char* DcmUID::GenerateUID(char* buffer, const char* prefix) {
  if (!buffer) return nullptr;
  std::string uid;
  if (prefix) {
    Append(uid, prefix);
  } else {
    std::lock_guard<std::mutex> g(g_settingsLock);
    Append(uid, g_root);
    Append(uid, g_deviceCode);
    Append(uid, g_serial);
  }
  DcmTimeRecord t;
  if (IDcmPALFactory* f = DcmPALFactory()) {
    if (IDcmPALToolkit* tk = f->CreateToolkit()) {
      tk->GetLocalTime(&t);
      f->ReleaseToolkit(tk);
    }
  }
  char stamp[64];
  std::snprintf(stamp, sizeof(stamp), "%04u%02u%02u%02u%02u%02u%03u", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.million_second);
  // The counter tells two UIDs of one millisecond apart, so it is what a
  // long prefix must never cut: the run's random number gives way first,
  // then the stamp's leading digits.
  const std::string counter = std::to_string(NextCounter());
  std::string time = std::string(stamp[0] == '0' ? "1" : "") + stamp;
  std::string random = std::to_string(RunRandom());
  const auto length = [&] {
    return uid.size() + time.size() + 1 + (random.empty() ? 0 : random.size() + 1) + counter.size() + 1;
  };
  if (length() > 64) random.clear();
  while (length() > 64 && !time.empty()) {
    time.erase(0, 1);
    while (!time.empty() && time[0] == '0') time.erase(0, 1);
  }
  Append(uid, time);
  Append(uid, random);
  Append(uid, counter);
  std::memcpy(buffer, uid.c_str(), uid.size() + 1);
  return buffer;
}

char* DcmUID::GetImplementationClassUID(char* buffer) {
  if (!buffer) return nullptr;
  std::string uid;
  {
    std::lock_guard<std::mutex> g(g_settingsLock);
    Append(uid, g_root);
    Append(uid, g_deviceCode);
  }
  Append(uid, "0");
  Append(uid, "1.0");
  Append(uid, "1");
  std::memcpy(buffer, uid.c_str(), uid.size() + 1);
  return buffer;
}

std::string DcmUID::GetDefaultMarker() {
  std::string uid;
  {
    std::lock_guard<std::mutex> g(g_settingsLock);
    Append(uid, g_root);
  }
  Append(uid, "1.0.1");
  return uid;
}

bool DcmUID::SetSerialNumber(const char* text) {
  if (!text) return false;
  std::lock_guard<std::mutex> g(g_settingsLock);
  g_serial = StripLeadingZeros(text, 18);
  return true;
}

bool DcmUID::SetDeviceCode(const char* text) {
  if (!text) return false;
  std::lock_guard<std::mutex> g(g_settingsLock);
  g_deviceCode = StripLeadingZeros(text, 4);
  return true;
}

bool DcmUID::SetRoot(const char* root) {
  // Room is left for the device code, serial number, time stamp and counter.
  if (!root || std::strlen(root) > 24 || !DcmCodeToolkit::IsUIDText(root)) return false;
  std::lock_guard<std::mutex> g(g_settingsLock);
  g_root = root;
  return true;
}

std::string DcmUID::GetRoot() {
  std::lock_guard<std::mutex> g(g_settingsLock);
  return g_root;
}

bool DcmUID::IsPlaceholderRoot() { return GetRoot() == kPlaceholderRoot; }

std::string DcmUID::GetDeviceCode() {
  std::lock_guard<std::mutex> g(g_settingsLock);
  return g_deviceCode;
}

namespace DcmCodeToolkit {

char* IntToText(int32_t value, char* buffer, int32_t radix) {
  DCM_ASSERT(buffer);
  if (!buffer) return nullptr;
  if (radix < 2 || radix > 36) radix = 10;
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  bool negative = radix == 10 && value < 0;
  uint32_t v = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char tmp[40];
  int n = 0;
  do {
    tmp[n++] = kDigits[v % static_cast<uint32_t>(radix)];
    v /= static_cast<uint32_t>(radix);
  } while (v);
  char* p = buffer;
  if (negative) *p++ = '-';
  while (n) *p++ = tmp[--n];
  *p = 0;
  return buffer;
}

bool IsUIDText(const std::string& uid) {
  // Digits in non-empty components: nothing a path could read as a folder, a
  // separator or a way up. Components with leading zeros are not well formed
  // but harmless, and such senders exist.
  if (uid.empty() || uid.size() > 64 || uid.front() == '.' || uid.back() == '.') return false;
  char prev = '.';
  for (char c : uid) {
    if (c == '.' ? prev == '.' : (c < '0' || c > '9')) return false;
    prev = c;
  }
  return true;
}

bool IsCodeStringText(const char* text) {
  if (!text) return false;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (!(c == ' ' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

bool IsValidFileID(const char* text, char separator, bool rejectEmpty) {
  if (!text) return false;
  size_t len = std::strlen(text);
  if (len == 0) return true;
  if (text[0] == separator || text[len - 1] == separator) return false;
  int separators = 0, component = 0;
  for (size_t i = 0; i < len; ++i) {
    char c = text[i];
    if (c == separator) {
      if (rejectEmpty && component == 0) return false;
      if (++separators > 7) return false;
      component = 0;
      continue;
    }
    if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    if (++component > 8) return false;
  }
  return true;
}

bool IsSupportedCharSet(const char* term) {
  DCM_ASSERT(0 != term);
  if (!term) return false;
  // Every set the reader decodes, code extensions and UTF-8 among them:
  // what a peer labels truthfully is read, whatever it is.
  return *term && DcmCharset::IsReadable(term);
}

std::string ToLower(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

int32_t ToUpperInPlace(char* text) {
  if (!text) return 0;
  int32_t n = 0;
  for (char* p = text; *p; ++p, ++n)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return n;
}

void CopyToField(char* field, size_t capacity, const char* text) {
  if (capacity == 0) return;
  std::memset(field, 0, capacity);
  if (text) std::memcpy(field, text, strnlen(text, capacity - 1));
}

}  // namespace DcmCodeToolkit
