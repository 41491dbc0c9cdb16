/*
 * Judges the text of settings fields and, for addresses and TLS files, tells the user why a value
 * is refused. Addresses are parsed into octets first and then compared bit by bit, which shows
 * whether mask, host part and gateway fit together. The number and name verifiers work on the text
 * alone. PruneServices and SetDicomLogLevel differ from the rest: they change the preset cache and
 * the framework module.
 */
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmSettingsChecks.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

void ShowError(const char* text) { ShowErrorBox(Translate(text)); }

// A TLS file as typed: none, or a system path the file layer opens for
// reading (its path checks refuse a path that climbs out of its drive).
bool TlsFileReadable(const std::string& path) {
  if (path.empty()) return true;
  HFile file;
  // A path without a drive letter is refused before an open is tried.
  return HHostPath::HasDriveLetter(path) && file.Open(path.c_str(), HFile::MODE_READ);
}

bool Blank(const char* text) {
  // Only spaces count as blank. Null and an empty text are blank too, a tab is not.
  for (const char* p = text; p && *p; ++p)
    if (*p != ' ') return false;
  return true;
}

// The octets of a dotted text: four groups of one to three digits.
bool ParseOctets(const char* text, std::vector<int32_t>& octets) {
  const char* p = text;
  for (int group = 0; group < 4; ++group) {
    int digits = 0, value = 0;
    while (*p >= '0' && *p <= '9') {
      // At most three digits keep the value below 1000, so it cannot overflow. "010" is read in
      // decimal as 10, while "0010" is refused.
      if (++digits > 3) return false;
      value = value * 10 + (*p++ - '0');
    }
    if (digits == 0 || value > 255 || (group == 0 && value == 0)) return false;
    octets.push_back(value);
    if (group < 3 && *p++ != '.') return false;
  }
  return *p == '\0';
}

}  // namespace

int32_t HDcmIntVerifier::ReadNumber(const char* text) {
  int64_t value = 0;
  for (const char* p = text; p && *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Checked after each digit, so the 64-bit value never grows far past the limit. "2147483648"
    // comes back as 2147483647.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

bool HDcmIntVerifier::IsTextValid(const char* text) {
  for (const char* p = text; p && *p; ++p)
    if (!IsCharValid(*p)) return false;
  return ReadNumber(text) <= m_upper;
}

bool HDcmIntVerifier::Verify(const char* text) {
  for (const char* p = text; p && *p; ++p)
    if (!IsCharValid(*p)) return false;
  // An empty text reads as 0 and passes only if the range includes 0.
  const int32_t n = ReadNumber(text);
  return n >= m_lower && n <= m_upper;
}

bool HDcmNameVerifier::IsTextValid(const char* text) {
  for (const char* p = text; p && *p; ++p)
    if (!IsCharValid(*p)) return false;
  return true;
}

bool HIPAddressChecker::CheckAddress(const char* text, std::vector<int32_t>& octets, const char* errorText,
                                     bool isMask) {
  if (!text || Blank(text)) {
    ShowError(isMask ? "Please input subnet mask" : "Please enter an ip address");
    return false;
  }
  // The vector may already hold octets of an earlier call, so the checks below start at the first
  // one added here.
  const size_t first = octets.size();
  bool ok = ParseOctets(text, octets);
  if (ok) {
    const int32_t* o = &octets[first];
    // Host addresses only: a first octet from 224 up is refused, and so is a last octet of 0 or
    // 255 whatever the mask, as in 192.168.1.255.
    if (!isMask && (o[0] > 223 || o[3] == 0 || o[3] == 255)) ok = false;
    if (o[0] == 255 && o[1] == 255 && o[2] == 255 && o[3] == 255) ok = false;
  }
  if (!ok) ShowError(errorText);
  return ok;
}

bool HIPAddressChecker::CheckNetSettings(const char* address, const char* gateway, const char* mask) {
  std::vector<int32_t> a, g, m;
  const bool hasGateway = gateway && *gateway;
  bool ok = CheckAddress(address, a, "Illegal IP address.", false);
  // The check stands before "&& ok" so that it runs even after an earlier failure, and each bad
  // field gets its own message.
  if (hasGateway) ok = CheckAddress(gateway, g, "Illegal gateway.", false) && ok;
  ok = CheckAddress(mask, m, "Illegal sub net mask.", true) && ok;
  if (!ok) return false;
  char maskBits[32], addressBits[32], gatewayBits[32];
  // Needs exactly four octets to fill the 32 characters, which holds only because failed checks
  // have returned above.
  ToBitText(m, maskBits);
  ToBitText(a, addressBits);
  int prefix = 0;
  while (prefix < 32 && maskBits[prefix] == '1') ++prefix;
  for (int i = prefix; i < 32; ++i)
    if (maskBits[i] == '1') {
      ShowError("Illegal sub net mask.");
      return false;
    }
  int ones = 0;
  for (int i = prefix; i < 32; ++i) ones += addressBits[i] == '1';
  if (ones == 0 || ones == 32 - prefix) {
    ShowError("Illegal combination of ip and netmask.");
    return false;
  }
  if (hasGateway) {
    ToBitText(g, gatewayBits);
    // The gateway must share the network bits of the address, or it could not be reached directly.
    if (std::memcmp(gatewayBits, addressBits, static_cast<size_t>(prefix)) != 0) {
      ShowError("Illegal gateway.");
      return false;
    }
  }
  return true;
}

void HIPAddressChecker::ToBitText(const std::vector<int32_t>& octets, char* out) {
  for (int32_t o : octets)
    for (int bit = 7; bit >= 0; --bit) *out++ = (o >> bit) & 1 ? '1' : '0';
}

void HIPAddressChecker::NormalizeAddress(std::string& text) {
  std::string out;
  bool groupStart = true, skipped = false;
  for (char c : text) {
    if (c == '.') {
      // A group of nothing but zeros still needs one digit, so "000." becomes "0."; the last group
      // has no dot and is handled after the loop. Zeros after another digit stay, as in "100".
      if (groupStart && skipped) out += '0';
      out += c;
      groupStart = true;
      skipped = false;
    } else if (groupStart && c == '0') {
      skipped = true;
    } else {
      out += c;
      groupStart = false;
    }
  }
  if (groupStart && skipped) out += '0';
  text = out;
}

void HIPAddressChecker::RemoveSpecialChars(std::string& text) {
  static const char kSpecials[] = "~!@#$^&*()+={}[]\\|;:'\",<>/?`%_.";
  for (const char* c = kSpecials; *c; ++c)
    if (const size_t at = text.find(*c); at != std::string::npos) text.erase(at, 1);
}

void HIPAddressChecker::PruneServices(const HDicomTextList& servers) {
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  // Taken as a copy, because the cache's own list is replaced at the end.
  const HDicomServiceList stored = cache.GetServerList();
  HDicomServiceList kept;
  // Steps by two, since a server's name stands at each even position of the list.
  for (size_t i = 0; i < servers.size(); i += 2)
    for (const AppDcmRemoteConfig& s : stored)
      if (servers[i] == s.associate.deviceName) kept.push_back(s);
  cache.ChangeServerList(kept);
}

bool IsValidPort(uint32_t n) { return n >= 1 && n <= 65535; }

bool IsValidMaxPduLength(uint32_t n) { return n >= 16384 && n <= 65536; }

bool IsIntegerText(const char* text) {
  if (!text || !*text) return false;
  if (*text != '+' && *text != '-' && (*text < '0' || *text > '9')) return false;
  for (const char* p = text + 1; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

bool SetDicomLogLevel(uint32_t level) {
  if (IDcmFrameworkModule* module = DcmInterfaceFactory::GetInstance().GetFrameworkModule())
    module->SetLogLevel(level);
  return true;
}

bool ReadTlsFields(bool enabled, HEditText* const (&files)[3], DcmTlsSettings& tls, bool tell) {
  // Read into a local first, so a refusal leaves the caller's settings untouched.
  DcmTlsSettings read;
  read.enabled = enabled;
  std::string* into[] = {&read.caFile, &read.certFile, &read.keyFile};
  for (size_t i = 0; i < 3; ++i) {
    const char* text = files[i] ? files[i]->GetText() : nullptr;
    *into[i] = text ? text : "";
  }
  const char* refused = nullptr;
  for (const std::string* f : into)
    if (!TlsFileReadable(*f)) refused = "TLS: the file cannot be read.";
  // True when just one of the two is given. A CA file alone, or no file at all, is accepted.
  if (!refused && read.certFile.empty() != read.keyFile.empty())
    refused = "TLS: a certificate and its private key go together.";
  if (refused) {
    if (tell) ShowError(refused);
    return false;
  }
  tls = read;
  return true;
}

void ShowTlsFields(const DcmTlsSettings& tls, HEditText* const (&files)[3]) {
  const std::string* from[] = {&tls.caFile, &tls.certFile, &tls.keyFile};
  for (size_t i = 0; i < 3; ++i)
    if (files[i]) files[i]->SetText(from[i]->c_str());
}
