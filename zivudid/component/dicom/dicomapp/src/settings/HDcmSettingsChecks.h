#pragma once
// What the DICOM settings pages check before anything is stored: the edit
// verifiers of their number, name and address fields, the IPv4 address
// checker (addresses, masks, gateways and their combination), the plain
// checks of ports and PDU lengths, and the log level handed to the
// framework at once.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"

// Whole numbers from the lower to the upper bound. While typing only the
// upper bound counts, so that a number can grow into the range.
class HDcmIntVerifier : public HEditCtrlVerifier {
 public:
  HDcmIntVerifier(int32_t lower, int32_t upper) : m_lower(lower), m_upper(upper) {}
  bool Verify(const char* text) override;
  bool IsCharValid(char c) override { return c >= '0' && c <= '9'; }
  bool IsTextValid(const char* text) override;
  HEditCtrlVerifier* Clone() const override { return new HDcmIntVerifier(m_lower, m_upper); }
  // The number of a text as the C library's atoi reads digits, with a value
  // too large for 32 bits read as the largest one.
  static int32_t ReadNumber(const char* text);

 private:
  int32_t m_lower, m_upper;
};

// AE titles and station fields: anything but the backslash, which
// separates the values of a DICOM attribute.
class HDcmNameVerifier : public HEditCtrlVerifier {
 public:
  bool Verify(const char* text) override { return IsTextValid(text); }
  bool IsCharValid(char c) override { return c != '\\'; }
  bool IsTextValid(const char* text) override;
  HEditCtrlVerifier* Clone() const override { return new HDcmNameVerifier; }
};

using HIPVerifier = HIPAddrVerifier;

class HIPAddressChecker {
 public:
  // One dotted address (or mask): appends its octets; every refusal shows
  // an error box, the caller's text for a malformed value.
  bool CheckAddress(const char* text, std::vector<int32_t>& octets, const char* errorText, bool isMask);
  // Address, optional gateway and mask, each with its own message, then
  // the mask's shape and how the three fit together.
  bool CheckNetSettings(const char* address, const char* gateway, const char* mask);
  // Eight '0'/'1' per octet, most significant bit first, no terminator.
  static void ToBitText(const std::vector<int32_t>& octets, char* out);
  // Drops the leading zeros of each group ("010.001.000.005" -> "10.1.0.5").
  static void NormalizeAddress(std::string& text);
  // Removes the first of each of the characters a computer name may not hold.
  static void RemoveSpecialChars(std::string& text);
  // After the server list changed: the stored services, grouped by server
  // in list order, keep only those whose server is still listed.
  static void PruneServices(const HDicomTextList& servers);
};

class HEditText;
// The CA, certificate and private key fields of a TLS setting, in that
// order. Read: each a system path to a readable file or none, and a
// certificate only with its key; false (with an error box when tell) and
// the settings as they were otherwise.
bool ReadTlsFields(bool enabled, HEditText* const (&files)[3], DcmTlsSettings& tls, bool tell);
void ShowTlsFields(const DcmTlsSettings& tls, HEditText* const (&files)[3]);
bool IsValidPort(uint32_t n);
bool IsValidMaxPduLength(uint32_t n);
// A sign or a digit, then digits only.
bool IsIntegerText(const char* text);
// Sets the framework log's level at once.
bool SetDicomLogLevel(uint32_t level);
