/*
 * Stores remote configurations in a file as nested tagged records and reads them back. Everything
 * rests on exact-length reads and writes: numbers go low byte first, and texts carry a length and
 * are padded to four bytes. A record is framed by a four-character tag and its total size; RECF
 * holds ASSP and SERP, and SERP ends with PRNP. Each reader must take its fields in the order its
 * writer puts them, since nothing in the file names a field. The first failure ends a read with
 * false, and fields read before it may already have changed the target. The text tables serve both
 * to turn enum values into texts and to check the texts that are read.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmSerialToolkit.h"

#include <cstring>
#include <functional>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

using namespace DcmFrmDataStruct;

namespace DcmPrintValueTexts {
// The position of a text in these tables is its enum value, so both must change together. The
// tables are built on the first call and last for the program's life, so the returned pointers
// stay valid.
const std::vector<const char*>& PrintPriority() {
  static const std::vector<const char*> t = {"HIGH", "MED", "LOW"};
  return t;
}
const std::vector<const char*>& MediumType() {
  static const std::vector<const char*> t = {"PAPER", "CLEAR FILM", "BLUE FILM"};
  return t;
}
const std::vector<const char*>& FilmDestination() {
  static const std::vector<const char*> t = {"MAGAZINE", "PROCESSOR", "BIN_1"};
  return t;
}
const std::vector<const char*>& FilmOrientation() {
  static const std::vector<const char*> t = {"PORTRAIT", "LANDSCAPE"};
  return t;
}
const std::vector<const char*>& FilmSize() {
  static const std::vector<const char*> t = {"8INX10IN",  "8_5INX11IN", "10INX12IN", "10INX14IN",
                                             "11INX14IN", "11INX17IN",  "14INX14IN", "14INX17IN",
                                             "24CMX24CM", "24CMX30CM",  "A4",        "A3"};
  return t;
}
const std::vector<const char*>& Magnification() {
  static const std::vector<const char*> t = {"REPLICATE", "BILINEAR", "CUBIC", "NONE"};
  return t;
}
// Two tables are kept because the pointers need strings that own the characters. The strings must
// be complete before the pointers are taken, since a growing vector moves them.
const std::vector<const char*>& ImageDisplayFormat() {
  static const std::vector<std::string> texts = [] {
    // Columns and rows in the order of DISPLAY_FORMAT_ENUM: entry 2 is {2, 3}, gives
    // "STANDARD\2,3" and belongs to STANDARD_2_3.
    static const int layouts[][2] = {
        {1, 1}, {2, 2}, {2, 3}, {3, 3}, {3, 4}, {3, 5}, {4, 4},  {4, 5}, {5, 6}, {1, 2}, {1, 3}, {2, 1}, {2, 4},
        {3, 1}, {3, 2}, {3, 6}, {4, 2}, {4, 3}, {4, 6}, {4, 7},  {4, 8}, {5, 3}, {5, 4}, {5, 5}, {5, 7}, {5, 8},
        {6, 3}, {6, 4}, {6, 5}, {6, 6}, {6, 7}, {6, 8}, {7, 4},  {7, 5}, {7, 6}, {7, 7}, {7, 8}, {7, 9}, {7, 10},
        {8, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}, {8, 9}, {8, 10}, {9, 6}, {9, 7}, {9, 8}, {10, 6}, {10, 7}, {10, 8}};
    std::vector<std::string> v;
    for (const auto& l : layouts) v.push_back("STANDARD\\" + std::to_string(l[0]) + "," + std::to_string(l[1]));
    return v;
  }();
  static const std::vector<const char*> t = [] {
    std::vector<const char*> v;
    for (const std::string& s : texts) v.push_back(s.c_str());
    return v;
  }();
  return t;
}
const std::vector<const char*>& ImageBoxColour() {
  static const std::vector<const char*> t = {"MONOCHROME2", "PALETTE COLOR", "RGB",
                                             "YBR_FULL",    "YBR_FULL_422",  "YBR_PARTIAL_422"};
  return t;
}
const std::vector<const char*>& Trim() {
  static const std::vector<const char*> t = {"YES", "NO"};
  return t;
}

namespace {
// A table one entry short of its values would answer the next set's text.
const char* At(const std::vector<const char*>& table, int32_t value, int32_t count) {
  DCM_ASSERT(table.size() == static_cast<size_t>(count));
  // A value outside the set, its count included, gives null, so callers of Text must be ready for
  // that.
  return value >= 0 && value < count && static_cast<size_t>(value) < table.size() ? table[static_cast<size_t>(value)]
                                                                                   : nullptr;
}
}  // namespace

using namespace DcmFrmDataStruct;
// The enum type chooses the table: MEDIUM_CLEAR_FILM is 1 and gives "CLEAR FILM", while
// DESTINATION_PROCESSOR is also 1 and gives "PROCESSOR".
const char* Text(PRINT_PRIORITY_ENUM v) { return At(PrintPriority(), v, PRINT_PRIORITY_COUNT); }
const char* Text(MEDIUM_TYPE_ENUM v) { return At(MediumType(), v, MEDIUM_TYPE_COUNT); }
const char* Text(FILM_DESTINATION_ENUM v) { return At(FilmDestination(), v, FILM_DESTINATION_COUNT); }
const char* Text(FILM_ORIENTATION_ENUM v) { return At(FilmOrientation(), v, FILM_ORIENTATION_COUNT); }
const char* Text(FILM_SIZE_ID_ENUM v) { return At(FilmSize(), v, FILM_SIZE_ID_COUNT); }
const char* Text(MAGNIFICATION_TYPE_ENUM v) { return At(Magnification(), v, MAGNIFICATION_TYPE_COUNT); }
const char* Text(DISPLAY_FORMAT_ENUM v) { return At(ImageDisplayFormat(), v, DISPLAY_FORMAT_COUNT); }
const char* Text(PHOTOMETRIC_INTERPRETION_ENUM v) { return At(ImageBoxColour(), v, PHOTOMETRIC_INTERPRETION_COUNT); }
const char* Text(TRIM_ENUM v) { return At(Trim(), v, TRIM_COUNT); }
}  // namespace DcmPrintValueTexts

// The transfer syntax UIDs a stored service record may name; ReadServiceParam fails on any other
// text but an empty one.
const std::vector<const char*>& DcmSerialTransferSyntaxes() {
  static const std::vector<const char*> t = {
      "1.2.840.10008.1.2",      "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2",    "1.2.840.10008.1.2.4.50",
      "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.5", "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.4.90"};
  return t;
}

uint32_t TagToULong(const DcmTag& tag) { return tag.GetKey(); }
// The group is the high half and the element the low half: 0x00080005 gives group 0x0008, element
// 0x0005.
DcmTag ULongToTag(uint32_t value) {
  return DcmTag(static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value & 0xFFFFu));
}

// ---- primitives

bool DcmSerialToolkit::Write(const void* bytes, uint32_t n) {
  // The file interface counts in signed 32-bit numbers, so larger sizes are refused before the
  // cast could turn them negative.
  if (!Ready() || n > 0x7FFFFFFFu) return false;
  if (n == 0) return true;
  int32_t written = 0;
  // A partial write counts as a failure, because the layout has no way to mark a gap.
  return m_file->Write(m_handle, bytes, static_cast<int32_t>(n), &written) && static_cast<uint32_t>(written) == n;
}

bool DcmSerialToolkit::Read(void* buffer, uint32_t n) {
  if (!Ready() || n > 0x7FFFFFFFu) return false;
  if (n == 0) return true;
  int32_t read = 0;
  // Reaching the end of the file early is a failure too, so callers never work on a half-filled
  // buffer after true.
  return m_file->Read(m_handle, buffer, static_cast<int32_t>(n), &read) && static_cast<uint32_t>(read) == n;
}

bool DcmSerialToolkit::WritePadding(uint32_t n) {
  static const uint8_t zeros[4] = {};
  // Goes in steps of at most four zero bytes; the 8-byte placeholder of a record takes two.
  for (; n > 0; n -= n > 4 ? 4 : n)
    if (!Write(zeros, n > 4 ? 4 : n)) return false;
  return true;
}

uint32_t DcmSerialToolkit::Tell() {
  // 0 also stands for a file that is not ready, so it cannot be told from the start of the file by
  // this value alone.
  if (!Ready()) return 0;
  const int64_t at = m_file->Tell(m_handle);
  return at < 0 ? 0 : static_cast<uint32_t>(at);
}

bool DcmSerialToolkit::Seek(int32_t origin, int64_t offset) {
  if (!Ready()) return false;
  int32_t from;
  switch (origin) {
    case kFromStart: from = IDcmFile::SEEK_ORIGIN_BEGIN; break;
    case kFromCurrent: from = IDcmFile::SEEK_ORIGIN_CURRENT; break;
    case kFromEnd: from = IDcmFile::SEEK_ORIGIN_END; break;
    default: return false;
  }
  // The file interface takes an unsigned distance and a direction, so the sign of the offset is
  // split off here: -8 becomes 8 backward.
  const uint64_t distance = offset < 0 ? static_cast<uint64_t>(-offset) : static_cast<uint64_t>(offset);
  if (distance > 0xFFFFFFFFull) return false;
  return m_file->Seek(m_handle, static_cast<uint32_t>(distance), from,
                      offset < 0 ? IDcmFile::SEEK_BACKWARD : IDcmFile::SEEK_FORWARD);
}

// Bytes up to the next multiple of four: 5 needs 3, 8 needs none.
static uint32_t PadOf(uint32_t n) { return (4 - n % 4) % 4; }

bool DcmSerialToolkit::WriteString(const std::string& text) {
  if (text.size() > 0x7FFFFFF0u) return false;
  const auto n = static_cast<uint32_t>(text.size());
  // The stored length leaves out the padding: "ABCDE" takes 4 bytes of length, 5 of text and 3 of
  // padding, 12 in all. An empty text is just a length of 0.
  return WriteU32(n) && Write(text.data(), n) && WritePadding(PadOf(n));
}

bool DcmSerialToolkit::ReadString(std::string& text) {
  text.clear();
  uint32_t n = 0;
  if (!ReadU32(n)) return false;
  // A length beyond what the file still holds is refused before anything
  // is allocated for it.
  if (Ready()) {
    const int64_t length = m_file->GetLength(m_handle);
    if (length >= 0 && static_cast<uint64_t>(n) > static_cast<uint64_t>(length) - Tell()) return false;
  }
  std::string value(n, '\0');
  // The padding is skipped without being checked. The caller's text is set only after both steps
  // succeed, so a failed read leaves it empty.
  if (!Read(value.data(), n) || !Seek(kFromCurrent, PadOf(n))) return false;
  text = std::move(value);
  return true;
}

bool DcmSerialToolkit::ReadFixedString(char* array, uint32_t size) {
  uint32_t n = 0;
  if (!array || size == 0 || !ReadU32(n)) return false;
  if (n == 0) {
    array[0] = 0;
    return true;
  }
  // The size includes the closing zero, so an array of 17 takes 16 characters. For a length of
  // 0xFFFFFFFF the sum wraps to 0, and it is the size limit in Read that refuses it.
  if (size < n + 1 || !Read(array, n)) return false;
  array[n] = 0;
  return Seek(kFromCurrent, PadOf(n));
}

bool DcmSerialToolkit::ReadTag(const char* signal) {
  char buff[8] = {};
  DCM_ASSERT(0 != signal);
  if (!signal) return false;
  // The signal is compared without its closing zero and may have at most 8 characters. The file
  // position has moved past the bytes even when they differ.
  const size_t n = std::strlen(signal);
  if (n > sizeof(buff) || !Read(buff, static_cast<uint32_t>(n))) return false;
  return std::memcmp(buff, signal, n) == 0;
}

bool DcmSerialToolkit::WriteU16(uint16_t v) {
  // Bytes are placed by shifting, so the file is the same on any host: 0x1234 is stored as 34 12.
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  return Write(b, 2);
}
bool DcmSerialToolkit::WriteU32(uint32_t v) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  return Write(b, 4);
}
bool DcmSerialToolkit::WriteF64(double v) {
  uint64_t bits;
  // The bits are copied into an integer so that they can be shifted out low byte first like the
  // other numbers.
  std::memcpy(&bits, &v, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
  return Write(b, 8);
}
bool DcmSerialToolkit::ReadU16(uint16_t& v) {
  uint8_t b[2];
  // On failure the caller's value stays as it was; ReadU32 and ReadF64 keep to the same rule.
  if (!Read(b, 2)) return false;
  v = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}
bool DcmSerialToolkit::ReadU32(uint32_t& v) {
  uint8_t b[4];
  if (!Read(b, 4)) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
  return true;
}
bool DcmSerialToolkit::ReadF64(double& v) {
  uint8_t b[8];
  if (!Read(b, 8)) return false;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b[i]) << (8 * i);
  std::memcpy(&v, &bits, 8);
  return true;
}
bool DcmSerialToolkit::ReadFlag(bool& v) {
  // A flag takes four bytes in the file, and any value but 0 reads as true.
  uint32_t u = 0;
  if (!ReadU32(u)) return false;
  v = u != 0;
  return true;
}

bool DcmSerialToolkit::WriteBytes(const void* bytes, uint32_t count, uint32_t& position) {
  // The position advances only after a complete transfer, so it keeps matching the bytes that were
  // really written; ReadBytes does the same.
  if (!Write(bytes, count)) return false;
  position += count;
  return true;
}
bool DcmSerialToolkit::ReadBytes(void* bytes, uint32_t count, uint32_t& position) {
  if (!Read(bytes, count)) return false;
  position += count;
  return true;
}

// ---- framing and field helpers

namespace {

// Placeholder first, then the fields, then the tag and true size over it.
bool WriteFramed(DcmSerialToolkit& s, const char* tag, const std::function<bool()>& fields) {
  const uint32_t p0 = s.Tell();
  // Eight bytes are held for the tag and the size, which is not known until the fields are
  // written. If a field fails, the zeros stay there and no longer match a tag on reading.
  if (!s.WritePadding(8) || !fields()) return false;
  const uint32_t p1 = s.Tell();
  // The size counts the eight header bytes as well: fields of 20 bytes give 28. The last seek
  // returns to the end of the record, so that the next field or an enclosing record goes on from
  // there.
  return s.Seek(DcmSerialToolkit::kFromStart, p0) && s.Write(tag, 4) && s.WriteU32(p1 - p0) &&
         s.Seek(DcmSerialToolkit::kFromStart, p1);
}

bool ReadFramed(DcmSerialToolkit& s, const char* tag, const std::function<bool()>& fields) {
  const uint32_t p0 = s.Tell();
  uint32_t size = 0;
  if (!s.ReadTag(tag) || !s.ReadU32(size) || !fields()) return false;
  // Comparing the size with the bytes really consumed catches a record with more or fewer fields
  // than the reader expects. By then the fields are already in the target, so a caller has to
  // discard it on false.
  return size == s.Tell() - p0;
}

// A text with a limit on its length: longer stored texts do not read.
bool ReadLimited(DcmSerialToolkit& s, std::string& out, size_t limit) {
  std::string text;
  // The limit is the number of characters, with no closing zero counted, and the output changes
  // only on success.
  if (!s.ReadString(text) || text.size() > limit) return false;
  out = std::move(text);
  return true;
}

// For arrays the size does include the closing zero, unlike the limit of the string form above.
bool ReadLimited(DcmSerialToolkit& s, char* out, uint32_t size) { return s.ReadFixedString(out, size); }

// A print text: empty, or one of its set.
bool ReadValueText(DcmSerialToolkit& s, std::string& out, const std::vector<const char*>& set) {
  std::string text;
  if (!s.ReadString(text)) return false;
  if (text.empty()) {
    out.clear();
    return true;
  }
  // The match is exact, letter case included, so "paper" is refused where "PAPER" is in the set.
  for (const char* t : set)
    if (text == t) {
      out = t;
      return true;
    }
  return false;
}

}  // namespace

bool DcmSerialToolkit::WriteAssociateParam(DcmSerialToolkit& s, const DcmAssociateParam& p) {
  // The host goes into the short address field when it fits there, and
  // always into the long one, which is what a reader takes first.
  const std::string host(p.host);
  return WriteFramed(s, "ASSP", [&] {
    // A host of 20 characters leaves the short field empty rather than cut off. The port takes 32
    // bits, and the empty text after the device name keeps a place that the reader also steps
    // over.
    return s.WriteString(p.aeTitle) && s.WriteString(host.size() <= 16 ? host : std::string()) &&
           s.WriteU32(p.port) && s.WriteString(p.deviceName) && s.WriteString(std::string()) &&
           s.WriteString(host) && s.WriteU32(p.maxPDU);
  });
}

bool DcmSerialToolkit::ReadAssociateParam(DcmSerialToolkit& s, DcmAssociateParam& p) {
  return ReadFramed(s, "ASSP", [&] {
    char ip[17] = {}, fourth[17] = {};
    uint32_t port = 0;
    // The sizes come from the arrays themselves, so changing the length of an array in the
    // structure also changes which stored texts are accepted.
    if (!ReadLimited(s, p.aeTitle, sizeof(p.aeTitle)) || !ReadLimited(s, ip, sizeof(ip)) || !s.ReadU32(port) ||
        !ReadLimited(s, p.deviceName, sizeof(p.deviceName)) || !ReadLimited(s, fourth, sizeof(fourth)) ||
        !ReadLimited(s, p.host, sizeof(p.host)) || !s.ReadU32(p.maxPDU))
      return false;
    // The file has 32 bits for the port; a value above 65535 is refused rather than cut to a
    // different port.
    if (port > 0xFFFF) return false;
    p.port = static_cast<uint16_t>(port);
    // Used only when the long field is empty. The whole 17-byte array is copied, closing zero
    // included, so the host array must be at least that long.
    if (!p.host[0]) std::memcpy(p.host, ip, sizeof(ip));
    return true;
  });
}

bool DcmSerialToolkit::WriteRemoteConfig(DcmSerialToolkit& s, const DcmRemoteConfig& c) {
  // Each inner record carries its own tag and size, and the size of RECF covers both of them with
  // their headers.
  return WriteFramed(s, "RECF", [&] { return WriteAssociateParam(s, c.associate) && WriteServiceParam(s, c.service); });
}

bool DcmSerialToolkit::ReadRemoteConfig(DcmSerialToolkit& s, DcmRemoteConfig& c) {
  return ReadFramed(s, "RECF", [&] { return ReadAssociateParam(s, c.associate) && ReadServiceParam(s, c.service); });
}

bool DcmSerialToolkit::WriteServiceParam(DcmSerialToolkit& s, const DcmRemoteServiceParam& p) {
  // The record's transfer syntax and compression value have no field in
  // the settings; they are written empty.
  return WriteFramed(s, "SERP", [&] {
    // Signed numbers are stored by their bit pattern: -1 goes out as 0xFFFFFFFF, and the reader's
    // cast back gives -1 again.
    return s.WriteU32(static_cast<uint32_t>(p.serviceType)) && s.WriteString(p.serviceName) &&
           s.WriteU32(static_cast<uint32_t>(p.maxRetries)) && s.WriteU32(static_cast<uint32_t>(p.intervalSeconds)) &&
           s.WriteU32(static_cast<uint32_t>(p.timeoutSeconds)) && s.WriteString(std::string()) &&
           s.WriteU32(static_cast<uint32_t>(p.compression)) && s.WriteU32(0) && s.WriteFlag(p.allowMultiFrame) &&
           s.WriteFlag(p.secondServiceFlag) && s.WriteFlag(p.srEnabled) &&
           s.WriteU32(static_cast<uint32_t>(p.secondServiceValue)) && s.WriteString(p.scheduledStationAE) &&
           WritePrintParam(s, p.print);
  });
}

bool DcmSerialToolkit::ReadServiceParam(DcmSerialToolkit& s, DcmRemoteServiceParam& p) {
  return ReadFramed(s, "SERP", [&] {
    uint32_t type = 0, retries = 0, interval = 0, timeout = 0, compression = 0, compressionValue = 0, mpps = 0;
    std::string syntax;
    // The transfer syntax and the compression value are read only to get past them, though the
    // syntax must still be an accepted one or empty.
    if (!s.ReadU32(type) || !ReadLimited(s, p.serviceName, sizeof(p.serviceName)) || !s.ReadU32(retries) ||
        !s.ReadU32(interval) || !s.ReadU32(timeout) || !ReadValueText(s, syntax, DcmSerialTransferSyntaxes()) ||
        !s.ReadU32(compression) || !s.ReadU32(compressionValue) || !s.ReadFlag(p.allowMultiFrame) ||
        !s.ReadFlag(p.secondServiceFlag) || !s.ReadFlag(p.srEnabled) || !s.ReadU32(mpps) ||
        !ReadLimited(s, p.scheduledStationAE, sizeof(p.scheduledStationAE)))
      return false;
    // These numbers are set only after all the fields up to the station title were read, whereas
    // the texts and flags went straight into the target.
    p.serviceType = static_cast<int32_t>(type);
    p.maxRetries = static_cast<int32_t>(retries);
    p.intervalSeconds = static_cast<int32_t>(interval);
    p.timeoutSeconds = static_cast<int32_t>(timeout);
    p.compression = static_cast<int32_t>(compression);
    p.secondServiceValue = static_cast<int32_t>(mpps);
    return ReadPrintParam(s, p.print);
  });
}

bool DcmSerialToolkit::WritePrintParam(DcmSerialToolkit& s, const DcmPrintServiceParam& p) {
  // Stands in the record for texts that have no setting; leaving one out would shift every field
  // after it.
  const std::string none;
  return WriteFramed(s, "PRNP", [&] {
    return s.WriteU8(static_cast<uint8_t>(p.m_acceptedPrintSOPs)) && s.WriteU8(static_cast<uint8_t>(p.m_printLevel)) &&
           s.WriteU16(p.m_numberOfCopies) && s.WriteString(p.m_printPriority) && s.WriteString(p.m_mediumType) &&
           s.WriteString(p.m_filmDestination) && s.WriteString(p.m_filmSessionLabel) &&
           s.WriteU16(p.m_memoryAllocation) && s.WriteU16(p.m_ownerID) && s.WriteString(none) &&
           s.WriteString(none) && s.WriteString(none) && s.WriteString(p.m_filmOrientation) &&
           s.WriteString(p.m_filmSizeID) && s.WriteString(p.m_magnificationType) &&
           s.WriteString(p.m_imageDisplayFormat) && s.WriteString(p.m_ConfigParam.photometricInterpretion) &&
           s.WriteU16(p.m_maxDensity) && s.WriteU16(p.m_minDensity) && s.WriteString(p.m_borderDensity) &&
           s.WriteString(p.m_emptyImageDensity) && s.WriteString(p.m_trim) && s.WriteString(none) &&
           s.WriteString(p.m_configurationInformation);
  });
}

bool DcmSerialToolkit::ReadPrintParam(DcmSerialToolkit& s, DcmPrintServiceParam& p) {
  using namespace DcmPrintValueTexts;
  return ReadFramed(s, "PRNP", [&] {
    uint8_t reserved = 0, level = 0;
    std::string ignored;
    // The first byte holds the accepted print SOP bits and the second the print level, matching
    // the first two bytes WritePrintParam puts out.
    if (!s.ReadU8(reserved) || !s.ReadU8(level)) return false;
    // Only the low bytes are stored; the high bytes stay as they were.
    p.m_acceptedPrintSOPs = static_cast<uint16_t>((p.m_acceptedPrintSOPs & 0xFF00u) | reserved);
    p.m_printLevel = static_cast<int16_t>((static_cast<uint16_t>(p.m_printLevel) & 0xFF00u) | level);
    // The order mirrors WritePrintParam field by field. An empty text is accepted and means the
    // setting is not given, but a text outside its set fails the whole print record, and with it
    // the service and remote records around it. The ignored texts are still held to their length
    // limits.
    return s.ReadU16(p.m_numberOfCopies) && ReadValueText(s, p.m_printPriority, PrintPriority()) &&
           ReadValueText(s, p.m_mediumType, MediumType()) &&
           ReadValueText(s, p.m_filmDestination, FilmDestination()) && ReadLimited(s, p.m_filmSessionLabel, 64) &&
           s.ReadU16(p.m_memoryAllocation) && s.ReadU16(p.m_ownerID) && ReadLimited(s, ignored, 64) &&
           ReadLimited(s, ignored, 64) && ReadLimited(s, ignored, 64) &&
           ReadValueText(s, p.m_filmOrientation, FilmOrientation()) &&
           ReadValueText(s, p.m_filmSizeID, FilmSize()) &&
           ReadValueText(s, p.m_magnificationType, Magnification()) &&
           ReadValueText(s, p.m_imageDisplayFormat, ImageDisplayFormat()) &&
           ReadValueText(s, p.m_ConfigParam.photometricInterpretion, ImageBoxColour()) &&
           s.ReadU16(p.m_maxDensity) && s.ReadU16(p.m_minDensity) && ReadLimited(s, p.m_borderDensity, 8) &&
           ReadLimited(s, p.m_emptyImageDensity, 8) && ReadValueText(s, p.m_trim, Trim()) &&
           ReadLimited(s, ignored, 16) && ReadLimited(s, p.m_configurationInformation, 1024);
  });
}

bool DcmSerialToolkit::WriteLocalConfig(DcmSerialToolkit& s, const DcmLocalConfig& c) {
  (void)c;
  // Nothing of the local configuration is written or looked at here; the result is whatever Refuse
  // answers. The matching read likewise leaves its target untouched.
  return s.Refuse();
}

bool DcmSerialToolkit::ReadLocalConfig(DcmSerialToolkit& s, DcmLocalConfig& c) {
  (void)c;
  return s.Refuse();
}

bool DcmSerialToolkit::WriteTransactionIndex(DcmSerialToolkit& s, const std::vector<std::string>& transactionIds) {
  (void)transactionIds;
  return s.Refuse();
}

bool DcmSerialToolkit::ReadTransactionIndex(DcmSerialToolkit& s, std::vector<std::string>& transactionIds) {
  // The list is emptied first, so the caller cannot take ids from before the call for ones that
  // were read.
  transactionIds.clear();
  return s.Refuse();
}
