#pragma once
// UID generation and the small text checks of the library.
#include <cstddef>
#include <cstdint>
#include <string>

class DcmUID {
 public:
  // Announced in associations and written into file meta information.
  static constexpr const char* kImplementationVersionName = "VARNE_V1.0";
  // The transfer syntax every peer must accept.
  static constexpr const char* kImplicitVRLittleEndian = "1.2.840.10008.1.2";

  // Writes a new UID (at most 64 characters) into buffer (at least 65 bytes):
  // prefix (default root.device.serial), a full local time stamp with
  // milliseconds, a random number drawn once per run and a running counter,
  // so that neither two calls nor two runs give the same UID.
  static char* GenerateUID(char* buffer, const char* prefix = nullptr);
  // root.device.0.1.0.1
  static char* GetImplementationClassUID(char* buffer);
  // The default SOP class source marker of Part 10 files: root.1.0.1
  static std::string GetDefaultMarker();
  static bool SetSerialNumber(const char* text);
  static bool SetDeviceCode(const char* text);
  // The organisation's registered UID root; a configuration value. Until one
  // is set, a placeholder that belongs to nobody stands in.
  static bool SetRoot(const char* root);
  static std::string GetRoot();
  static bool IsPlaceholderRoot();
  // Development only: an installation sets its registered root.
  static constexpr const char* kPlaceholderRoot = "1.2.999.7317";
  static std::string GetDeviceCode();
};

namespace DcmCodeToolkit {
// Digits 0-9 then a-z; a minus sign only in radix 10.
char* IntToText(int32_t value, char* buffer, int32_t radix);
bool IsCodeStringText(const char* text);
// Dotted digits, at most 64 characters, no empty component.
bool IsUIDText(const std::string& uid);
// Capital letters, digits, "_" and the separator; components of at most 8
// characters, at most 8 components, no separator first or last. With
// rejectEmpty, two separators in a row are refused too (IDs read from media).
bool IsValidFileID(const char* text, char separator, bool rejectEmpty = false);
bool IsSupportedCharSet(const char* term);
std::string ToLower(const std::string& text);
int32_t ToUpperInPlace(char* text);
// Fills a fixed text field of capacity bytes: text (nullptr: none) cut to
// capacity - 1 bytes, the rest zero, so the field always ends in one.
void CopyToField(char* field, size_t capacity, const char* text);
}  // namespace DcmCodeToolkit
