#pragma once
// The small shared pieces of the UDF code: descriptor tags with their
// checksum and CRC, UDF timestamps, OSTA CS0 identifiers and the check that
// keeps a name read from a disc from ever becoming more than one path part.
#include <cstddef>
#include <cstdint>
#include <string>

// Tag identifiers of the descriptors the UDF code reads and writes.
enum HUdfTag : uint16_t {
  UDF_TAG_PVD = 1,
  UDF_TAG_AVDP = 2,
  UDF_TAG_VDP = 3,
  UDF_TAG_IUVD = 4,
  UDF_TAG_PD = 5,
  UDF_TAG_LVD = 6,
  UDF_TAG_USD = 7,
  UDF_TAG_TD = 8,
  UDF_TAG_LVID = 9,
  UDF_TAG_FSD = 256,
  UDF_TAG_FID = 257,
  UDF_TAG_FE = 261,
  UDF_TAG_SBD = 264,
  UDF_TAG_EFE = 266,
};

// CRC-ITU-T (polynomial 0x1021, initial 0, no final XOR, MSB first).
uint16_t UdfCrc(const uint8_t* data, size_t length);
// Sum modulo 256 of the tag's bytes 0-3 and 5-15.
uint8_t UdfTagChecksum(const uint8_t* tag);
// Fills the 16-byte tag at the start of a descriptor of the given size
// (CRC over everything behind the tag).
void UdfMakeTag(uint8_t* descriptor, uint16_t ident, uint16_t version, uint32_t location, size_t size);
// Checksum, CRC length (at most what is there and at most 2048) and CRC.
bool UdfTagValid(const uint8_t* descriptor, size_t available);

// ECMA-167 timestamp, 12 bytes on disc.
struct HUdfTime {
  uint16_t typeZone = 0;
  int16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint8_t centi = 0, hundredsMicro = 0, micro = 0;
};
constexpr size_t kUdfTimeSize = 12;
void UdfPutTime(uint8_t* p, const HUdfTime& t);
HUdfTime UdfGetTime(const uint8_t* p);
// The type-and-zone word of a local time that is offset minutes east of UTC.
uint16_t UdfZoneValue(int32_t offsetMinutes);
// Local time now with its offset from UTC; false when the offset is absurd.
bool UdfTimeNow(HUdfTime& out);
int32_t UdfDaysInMonth(int32_t month, int32_t year);
bool UdfTimeValid(const HUdfTime& t);
// Adds (or with a negative count subtracts) minutes across hours, days,
// months and years; false when the time is out of range.
bool UdfAddMinutes(HUdfTime& t, int32_t minutes);

// Local-code-page text to a CS0 identifier (compression byte 16, big-endian
// UCS-2); answers the bytes used, at most capacity.
size_t UdfLocalToCs0(const std::string& text, uint8_t* out, size_t capacity);
// A CS0 identifier (compression 8 or 16) to local text; an unknown
// compression gives an empty text. A NUL inside the identifier is kept, so
// that a name holding one is seen for what it is and not cut short.
std::string UdfCs0ToLocal(const uint8_t* id, size_t length);
// A dstring field: CS0 bytes, then the used length in the last byte.
void UdfPutDString(uint8_t* field, size_t fieldSize, const std::string& text);
std::string UdfGetDString(const uint8_t* field, size_t fieldSize);
// A name read from a disc that may be joined into a path: not empty, not
// "." or "..", no '\', '/', ':' or NUL.
bool UdfNameUsable(const std::string& name);

// Entity identifier (regid): flags, 23-byte identifier, 8-byte suffix.
void UdfPutRegid(uint8_t* p, const char* ident, const uint8_t* suffix, size_t suffixLength);
// Little-endian 64-bit helpers of the on-disc fields.
void UdfPut64(uint8_t* p, uint64_t v);
uint64_t UdfGet64(const uint8_t* p);
