/*
 * Stores the DICOM settings in two preset files, one for the local side and one for remote devices
 * and services, and keeps a cached copy that other code reads. Both files hold tagged records
 * nested in groups, which the two servers write in WriteOwnRecords and take back in ReadRecord,
 * handing what they read to the cache. A change runs the other way: the cache replaces its copy,
 * then mails it to the server, which copies it and saves. Because the server asks the cache for
 * TLS settings and default flags while writing, the cache has to be up to date before the mail
 * goes out. One lock guards the cached data, and its getters return copies.
 */
#include "zivudid/application/preset/HDicomPresets.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HHostPath.h"

using DcmFrmDataStruct::DcmLocalConfig;
using DcmFrmDataStruct::DcmRemoteConfig;

namespace {

// These numbers are what the files hold. Giving a tag another number makes that record unknown to
// the readers, which pass over unknown tags and leave the setting at its initial value.
enum DicomTag : uint32_t {
  TAG_LOCAL_GROUP = 0x804000,
  TAG_SCP = 0x804001,
  TAG_ASSOCIATIONS = 0x804002,
  TAG_LOCAL_AE = 0x804003,
  TAG_LOCAL_PORT = 0x804004,
  TAG_LOCAL_PDU = 0x804005,
  TAG_LOG_LEVEL = 0x804006,
  TAG_LOG_FILE = 0x804007,
  TAG_FACTORY = 0x804008,
  TAG_DEVICES = 0x804009,
  TAG_DEVICE = 0x80400A,
  TAG_DEVICE_NAME = 0x80400B,
  TAG_DEVICE_IP = 0x80400C,
  TAG_SERVICES = 0x80400D,
  TAG_SERVICE = 0x80400E,
  // Newer records: a device's TLS and the listener's.
  TAG_TLS = 0x804040,
  TAG_TLS_CA = 0x804041,
  TAG_TLS_CERT = 0x804042,
  TAG_TLS_KEY = 0x804043,
  TAG_TLS_PORT = 0x804044,
};

// A value record longer than this is not one of ours: it is skipped.
constexpr uint32_t kMaxValueRecord = 4096;

// Negative values survive the trip: -1 is written as FF FF FF FF and Value::Int() turns it back
// into -1. The value lists depend on this for their "none".
bool WriteBE(HIOBuffer& s, uint32_t tag, int32_t v) {
  uint8_t b[4];
  PutBE32(b, static_cast<uint32_t>(v));
  return WritePresetRecord(s, tag, 4, b);
}
bool WriteBE16(HIOBuffer& s, uint32_t tag, uint16_t v) {
  uint8_t b[2];
  PutBE16(b, v);
  return WritePresetRecord(s, tag, 2, b);
}
bool WriteFlag(HIOBuffer& s, uint32_t tag, bool v) {
  const uint8_t b = v ? 1 : 0;
  return WritePresetRecord(s, tag, 1, &b);
}
// The first n bytes of a NUL-padded character array.
bool WriteFixed(HIOBuffer& s, uint32_t tag, const char* text, uint32_t n) { return WritePresetRecord(s, tag, n, text); }
// The length is the text's own, without a terminator, so an empty text becomes a record of length
// 0. NextValue tells it from a group's end by its tag.
bool WriteText(HIOBuffer& s, uint32_t tag, const std::string& text) {
  return WritePresetRecord(s, tag, static_cast<uint32_t>(text.size()), text.data());
}

// One record of a group, read whole into a zero-filled buffer one byte longer.
struct Value {
  uint32_t tag = 0, length = 0;
  // Once NextValue has read a value, this holds at least one byte even at length 0, so the
  // terminator is there for the text.
  std::vector<uint8_t> bytes;
  // The record's length picks the width: 00 00 01 00 and 01 00 both give 256. A length of 1 or 3
  // gives just the first byte, and an empty record gives 0, since b starts zeroed.
  int32_t Int() const {
    uint8_t b[4] = {};
    std::memcpy(b, bytes.data(), std::min<size_t>(length, 4));
    return static_cast<int32_t>(length >= 4 ? GetBE32(b) : length == 2 ? GetBE16(b) : b[0]);
  }
  // Only a first byte of exactly 1 means true; other values and an empty record are false.
  bool Flag() const { return length >= 1 && bytes[0] == 1; }
  // Ends at the first NUL or at the record's length, whichever comes first, so padded and unpadded
  // texts read alike.
  std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes.data()), strnlen(reinterpret_cast<const char*>(bytes.data()), length)); }
  // The field must have room for n + 1 bytes: all of them are cleared first, so a text of n or
  // more characters is cut at n and still terminated.
  void CopyTo(char* field, size_t n) const {
    std::memset(field, 0, n + 1);
    std::memcpy(field, bytes.data(), std::min<size_t>(length, n));
  }
};

// Reads the next record of a group. Returns false on a short read; end is set
// at the group's own end record. Groups inside are passed over.
bool NextValue(HIOBuffer& s, uint32_t groupTag, Value& v, bool& end, bool& nested) {
  end = nested = false;
  if (!ReadPresetRecordHeader(s, v.tag, v.length)) return false;
  // Length 0 alone does not end the group: with another tag it is an empty value, such as a log
  // file name that is not set.
  if (v.length == 0 && v.tag == groupTag) {
    end = true;
    return true;
  }
  // Tested ahead of the size limit, so a group is not taken for an oversized value. Only its
  // header has been read at this point; the caller has to skip the body before asking for the next
  // record.
  if (v.length == kPresetGroupLength) {
    nested = true;
    return true;
  }
  if (v.length > kMaxValueRecord) {
    // The oversized record reaches the caller under its own tag as an empty value, so Int() gives
    // 0 and Text() an empty string. The real length is kept aside to skip the right number of
    // bytes.
    v.bytes.assign(1, 0);
    const uint32_t length = v.length;
    v.length = 0;
    return SkipPresetRecord(s, length);
  }
  v.bytes.assign(v.length + 1u, 0);
  return v.length == 0 || ReadPresetBytes(s, v.length, v.bytes.data());
}

// In this list and those below, a text's position is the number stored in the file: "RGB" is
// stored as 2. New texts belong at the end, because inserting or reordering would give the numbers
// in existing files another meaning.
const char* const kPhotometric[] = {"MONOCHROME2", "PALETTE COLOR", "RGB", "YBR_FULL", "YBR_FULL_422", "YBR_PARTIAL_422"};
const char* const kOrientation[] = {"PORTRAIT", "LANDSCAPE"};
const char* const kFilmSize[] = {"8INX10IN", "8_5INX11IN", "10INX12IN", "10INX14IN", "11INX14IN", "11INX17IN",
                                 "14INX14IN", "14INX17IN", "24CMX24CM", "24CMX30CM", "A4", "A3"};
// Not in sorted order, and it has to stay so for the stored numbers: "STANDARD\1,2" is 9, right
// after "STANDARD\5,6" at 8.
const char* const kDisplayFormat[] = {
    "STANDARD\\1,1", "STANDARD\\2,2", "STANDARD\\2,3", "STANDARD\\3,3", "STANDARD\\3,4", "STANDARD\\3,5",
    "STANDARD\\4,4", "STANDARD\\4,5", "STANDARD\\5,6", "STANDARD\\1,2", "STANDARD\\1,3", "STANDARD\\2,1",
    "STANDARD\\2,4", "STANDARD\\3,1", "STANDARD\\3,2", "STANDARD\\3,6", "STANDARD\\4,2", "STANDARD\\4,3",
    "STANDARD\\4,6", "STANDARD\\4,7", "STANDARD\\4,8", "STANDARD\\5,3", "STANDARD\\5,4", "STANDARD\\5,5",
    "STANDARD\\5,7", "STANDARD\\5,8", "STANDARD\\6,3", "STANDARD\\6,4", "STANDARD\\6,5", "STANDARD\\6,6",
    "STANDARD\\6,7", "STANDARD\\6,8", "STANDARD\\6,9", "STANDARD\\6,10", "STANDARD\\7,4", "STANDARD\\7,5",
    "STANDARD\\7,6", "STANDARD\\7,7", "STANDARD\\7,8", "STANDARD\\7,9", "STANDARD\\7,10", "STANDARD\\8,4",
    "STANDARD\\8,5", "STANDARD\\8,6", "STANDARD\\8,7", "STANDARD\\8,8", "STANDARD\\8,9", "STANDARD\\8,10",
    "STANDARD\\9,6", "STANDARD\\9,7", "STANDARD\\9,8", "STANDARD\\10,6", "STANDARD\\10,7", "STANDARD\\10,8"};
const char* const kMedium[] = {"PAPER", "CLEAR FILM", "BLUE FILM"};
const char* const kDestination[] = {"MAGAZINE", "PROCESSOR", "BIN_1"};
const char* const kPriority[] = {"HIGH", "MED", "LOW"};
const char* const kMagnification[] = {"REPLICATE", "BILINEAR", "CUBIC", "NONE"};
const char* const kTrim[] = {"YES", "NO", ""};

// Just the files' paths are stored, not their contents. The same four tags serve the local group
// and each device group, where the enclosing group tells whose settings they are.
bool WriteTls(HIOBuffer& s, const DcmTlsSettings& tls) {
  return WriteFlag(s, TAG_TLS, tls.enabled) && WriteText(s, TAG_TLS_CA, tls.caFile) &&
         WriteText(s, TAG_TLS_CERT, tls.certFile) && WriteText(s, TAG_TLS_KEY, tls.keyFile);
}

// One of the TLS records into the settings; false for another tag.
bool ReadTls(const Value& v, DcmTlsSettings& tls) {
  switch (v.tag) {
    case TAG_TLS: tls.enabled = v.Flag(); return true;
    case TAG_TLS_CA: tls.caFile = v.Text(); return true;
    case TAG_TLS_CERT: tls.certFile = v.Text(); return true;
    case TAG_TLS_KEY: tls.keyFile = v.Text(); return true;
    default: return false;
  }
}

// The service's print texts, each with its list and tag.
struct PrintText {
  // Ties a record's tag to the list that turns its number into text and to the string member that
  // holds the text, so writing and reading share one table.
  uint32_t tag;
  HPrintValueList list;
  std::string DcmFrmDataStruct::DcmPrintServiceParam::*member;
};
// WriteOwnRecords walks this table by position, in the runs 0-2, 3-5 and 6-7, with other records
// between them. An added entry needs those bounds extended, or it would be read but not written.
// Reading goes by tag and does not depend on the order.
const PrintText kPrintTexts[] = {
    {0x804020, LIST_ORIENTATION, &DcmFrmDataStruct::DcmPrintServiceParam::m_filmOrientation},
    {0x804021, LIST_FILM_SIZE, &DcmFrmDataStruct::DcmPrintServiceParam::m_filmSizeID},
    {0x804022, LIST_DISPLAY_FORMAT, &DcmFrmDataStruct::DcmPrintServiceParam::m_imageDisplayFormat},
    {0x804025, LIST_MEDIUM, &DcmFrmDataStruct::DcmPrintServiceParam::m_mediumType},
    {0x804026, LIST_DESTINATION, &DcmFrmDataStruct::DcmPrintServiceParam::m_filmDestination},
    {0x804027, LIST_PRIORITY, &DcmFrmDataStruct::DcmPrintServiceParam::m_printPriority},
    {0x80402B, LIST_MAGNIFICATION, &DcmFrmDataStruct::DcmPrintServiceParam::m_magnificationType},
    {0x80402D, LIST_TRIM, &DcmFrmDataStruct::DcmPrintServiceParam::m_trim},
};
constexpr uint32_t kPhotometricTag = 0x80401F;

}  // namespace

// Accepts a single path component only: "dicom.log" passes, "logs/dicom.log" and "C:dicom.log" do
// not. An empty name passes as no log file. The cast to unsigned keeps bytes from 0x80 up from
// counting as control characters where char is signed.
bool IsPlainLogFileName(const std::string& name) {
  if (name.empty()) return true;
  if (name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// ------------------------------------------------------------------ local

HDicomLocalServer::HDicomLocalServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  // The key, version and file name are set before Load() runs, and the server is listed only after
  // its settings have been read.
  SetKeyName("DICOM_PRESET_LOCAL_DATA");
  SetVersion(1);
  SetFileName("Dicom_Preset_Local.PSD");
  Load();
  SetListed(true);
}

bool HDicomLocalServer::WriteOwnRecords(HIOBuffer& s) {
  const auto& a = m_config.associate;
  const auto& l = m_config.service;
  // The AE title goes out as a fixed 16 bytes, padding included, and the chain stops at the first
  // record that fails. Reading goes by tag, so the order here matters to the file's layout alone.
  return WritePresetGroupStart(s, TAG_LOCAL_GROUP) && WriteBE(s, TAG_FACTORY, m_factoryState) &&
         WriteFlag(s, TAG_SCP, l.imageStorageSCP) && WriteBE(s, TAG_ASSOCIATIONS, l.simultaneousAssociations) &&
         WriteFixed(s, TAG_LOCAL_AE, a.aeTitle, 16) && WriteBE(s, TAG_LOCAL_PORT, a.port) &&
         WriteBE(s, TAG_LOCAL_PDU, static_cast<int32_t>(a.maxPDU)) && WriteBE(s, TAG_LOG_LEVEL, l.logLevel) &&
         WriteText(s, TAG_LOG_FILE, l.logFileName) && WriteBE(s, TAG_TLS_PORT, l.tlsPort) && WriteTls(s, a.tls) &&
         WritePresetEndRecord(s, TAG_LOCAL_GROUP);
}

bool HDicomLocalServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  // Everything but this server's own group is left to the base class.
  if (tag != TAG_LOCAL_GROUP || length != kPresetGroupLength) return HDataServerBase::ReadRecord(s, tag, length);
  auto& a = m_config.associate;
  auto& l = m_config.service;
  for (;;) {
    Value v;
    bool end, nested;
    // A short read leaves before the cache is told, so the cache receives only a group that was
    // read through to its end record.
    if (!NextValue(s, TAG_LOCAL_GROUP, v, end, nested)) return false;
    if (end) break;
    if (nested) {
      if (!SkipPresetRecord(s, kPresetGroupLength)) return false;
      continue;
    }
    switch (v.tag) {
      case TAG_SCP: l.imageStorageSCP = v.Flag(); break;
      case TAG_ASSOCIATIONS: l.simultaneousAssociations = v.Int(); break;
      case TAG_LOCAL_AE: v.CopyTo(a.aeTitle, 16); break;
      case TAG_LOCAL_PORT: a.port = static_cast<uint16_t>(v.Int()); break;
      case TAG_LOCAL_PDU: a.maxPDU = static_cast<uint32_t>(v.Int()); break;
      case TAG_LOG_LEVEL: l.logLevel = v.Int(); break;
      case TAG_LOG_FILE: {
        std::string name = v.Text();
        // A name that is not a plain file name is dropped and leaves no log file set; the rest of
        // the group is still read.
        l.logFileName = IsPlainLogFileName(name) ? name : std::string();
        break;
      }
      case TAG_FACTORY: m_factoryState = v.Int(); break;
      case TAG_TLS_PORT: l.tlsPort = static_cast<uint16_t>(v.Int()); break;
      // A tag that ReadTls does not know either is ignored. Its bytes have already been consumed,
      // so the reading stays in step.
      default: ReadTls(v, a.tls); break;
    }
  }
  HDicomPresetCache::GetInstance().SetLocalConfig(m_config);
  return true;
}

// Param 20 takes over a copy of the configuration and saves it, and a null pointer changes
// nothing. Param 24 answers with the address of the server's own configuration, so the asker sees
// later changes and must not free it.
void HDicomLocalServer::OnMail(HMessage& r) {
  if (r.mailId != MAIL_DICOM_LOCAL) return HDataServerBase::OnMail(r);
  if (r.param == 20) {
    const auto* in = reinterpret_cast<const DcmLocalConfig*>(r.data);
    if (!in) return;
    m_config = *in;
    if (!IsPlainLogFileName(m_config.service.logFileName)) m_config.service.logFileName.clear();
    // A configuration that arrives by mail resets the factory state before the save, so the file
    // records 0 for it.
    m_factoryState = 0;
    Save();
  } else if (r.param == 24) {
    r.result = reinterpret_cast<intptr_t>(&m_config);
  }
}

// ------------------------------------------------------------------ remote

HDicomServer::HDicomServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  // Must come before Load(): ReadServiceGroup turns stored numbers into texts through these lists,
  // and with empty lists every print text would come back empty.
  InitValueLists();
  SetKeyName("DICOM_PRESET_DATA");
  SetVersion(1);
  SetFileName("Dicom_Preset.PSD");
  Load();
  SetListed(true);
}

void HDicomServer::InitValueLists() {
  auto fill = [&](HPrintValueList which, const char* const* texts, size_t n) {
    m_lists[which].clear();
    for (size_t i = 0; i < n; ++i) m_lists[which][static_cast<int32_t>(i)] = texts[i];
  };
  fill(LIST_PHOTOMETRIC, kPhotometric, std::size(kPhotometric));
  fill(LIST_ORIENTATION, kOrientation, std::size(kOrientation));
  fill(LIST_FILM_SIZE, kFilmSize, std::size(kFilmSize));
  fill(LIST_DISPLAY_FORMAT, kDisplayFormat, std::size(kDisplayFormat));
  fill(LIST_MEDIUM, kMedium, std::size(kMedium));
  fill(LIST_DESTINATION, kDestination, std::size(kDestination));
  fill(LIST_PRIORITY, kPriority, std::size(kPriority));
  fill(LIST_MAGNIFICATION, kMagnification, std::size(kMagnification));
  fill(LIST_TRIM, kTrim, std::size(kTrim));
}

// Compares exactly, case included. A text that is not in the list gives -1 just like an empty one,
// and TextOf turns -1 into an empty text again.
int32_t HDicomServer::IndexOf(HPrintValueList which, const std::string& text) const {
  // An empty text is none; the trim list's empty entry is written as none too.
  if (text.empty()) return -1;
  for (const auto& [index, value] : m_lists[which])
    if (text == value) return index;
  return -1;
}

std::string HDicomServer::TextOf(HPrintValueList which, int32_t index) const {
  auto it = m_lists[which].find(index);
  return it == m_lists[which].end() ? std::string() : it->second;
}

bool HDicomServer::WriteOwnRecords(HIOBuffer& s) {
  if (!WritePresetGroupStart(s, TAG_DEVICES)) return false;
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  // The TLS settings are not part of this server's data; they come as a copy from the cache, keyed
  // by device name.
  const HDicomDeviceTls tls = cache.GetDeviceTls();
  // The list alternates name and address, so 4 entries are 2 devices. The i + 1 test leaves out a
  // last name without an address.
  for (size_t i = 0; i + 1 < m_devices.size(); i += 2) {
    const auto t = tls.find(m_devices[i]);
    if (!WritePresetGroupStart(s, TAG_DEVICE) || !WriteText(s, TAG_DEVICE_NAME, m_devices[i]) ||
        !WriteText(s, TAG_DEVICE_IP, m_devices[i + 1]) || (t != tls.end() && !WriteTls(s, t->second)) ||
        !WritePresetEndRecord(s, TAG_DEVICE))
      return false;
  }
  if (!WritePresetEndRecord(s, TAG_DEVICES) || !WritePresetGroupStart(s, TAG_SERVICES)) return false;
  for (const AppDcmRemoteConfig& c : m_services) {
    const auto& a = c.associate;
    const auto& v = c.service;
    const auto& p = v.print;
    // The default flag comes from the cache's list of names and not from m_defaults, which is why
    // the cache has to hold the new names before it asks for a save. The literal tags must match
    // the cases in ReadServiceGroup.
    bool ok = WritePresetGroupStart(s, TAG_SERVICE) && WriteBE(s, 0x80400F, v.serviceType) &&
              WriteFlag(s, 0x804010, cache.IsDefaultService(c)) && WriteFixed(s, 0x804011, a.aeTitle, 16) &&
              WriteFixed(s, 0x804012, a.host, 16) && WriteBE(s, 0x804013, a.port) &&
              WriteBE(s, 0x804014, static_cast<int32_t>(a.maxPDU)) && WriteFixed(s, 0x804015, a.deviceName, 16) &&
              WriteFixed(s, 0x804016, v.serviceName, 64) && WriteBE(s, 0x804017, v.maxRetries) &&
              WriteBE(s, 0x804018, v.intervalSeconds) && WriteBE(s, 0x804019, v.timeoutSeconds) &&
              WriteFlag(s, 0x80401A, v.allowMultiFrame) && WriteFlag(s, 0x80401B, v.secondServiceFlag) &&
              WriteFlag(s, 0x80401C, v.srEnabled) && WriteBE(s, 0x80401D, v.compression) &&
              WriteBE(s, 0x80401E, v.secondServiceValue) && WriteBE16(s, 0x804029, p.m_numberOfCopies) &&
              WriteBE(s, kPhotometricTag, IndexOf(LIST_PHOTOMETRIC, p.m_ConfigParam.photometricInterpretion));
    for (size_t i = 0; ok && i < 3; ++i) ok = WriteBE(s, kPrintTexts[i].tag, IndexOf(kPrintTexts[i].list, p.*kPrintTexts[i].member));
    ok = ok && WriteBE16(s, 0x804023, p.m_minDensity) && WriteBE16(s, 0x804024, p.m_maxDensity);
    for (size_t i = 3; ok && i < 6; ++i) ok = WriteBE(s, kPrintTexts[i].tag, IndexOf(kPrintTexts[i].list, p.*kPrintTexts[i].member));
    char config[1025] = {};
    // At most 1024 characters are copied into the zeroed buffer, so the 1025 bytes written next
    // always include a terminator.
    std::strncpy(config, p.m_configurationInformation.c_str(), 1024);
    ok = ok && WriteFixed(s, 0x804028, config, 1025);
    for (size_t i = 6; ok && i < 8; ++i) ok = WriteBE(s, kPrintTexts[i].tag, IndexOf(kPrintTexts[i].list, p.*kPrintTexts[i].member));
    ok = ok && WriteFixed(s, 0x80402A, v.scheduledStationAE, 16) &&
         WriteFixed(s, 0x80402C, v.associatedStorageService, 64) && WritePresetEndRecord(s, TAG_SERVICE);
    if (!ok) return false;
  }
  return WritePresetEndRecord(s, TAG_SERVICES);
}

// The device is appended only after its end record, so a group cut short adds nothing.
bool HDicomServer::ReadDeviceGroup(HIOBuffer& s, HDicomDeviceTls& tls) {
  std::string name, address;
  DcmTlsSettings own;
  for (;;) {
    Value v;
    bool end, nested;
    if (!NextValue(s, TAG_DEVICE, v, end, nested)) return false;
    if (end) break;
    if (nested) {
      if (!SkipPresetRecord(s, kPresetGroupLength)) return false;
      continue;
    }
    if (v.tag == TAG_DEVICE_NAME) name = v.Text();
    else if (v.tag == TAG_DEVICE_IP) address = v.Text();
    else ReadTls(v, own);
  }
  m_devices.push_back(name);
  m_devices.push_back(address);
  // A device whose TLS settings are all at their defaults gets no entry, and the next save then
  // writes no TLS records for it. If two devices share a name, the later entry replaces the
  // earlier one.
  if (own.enabled || !own.caFile.empty() || !own.certFile.empty() || !own.keyFile.empty()) tls[name] = own;
  return true;
}

// Always answers true, even for a partial group: the service is kept with the fields read so far
// and the rest at their initial values. A file that has ended shows itself to the caller at its
// next header.
bool HDicomServer::ReadServiceGroup(HIOBuffer& s) {
  AppDcmRemoteConfig c;
  bool isDefault = false;
  auto& a = c.associate;
  auto& sv = c.service;
  auto& p = sv.print;
  for (;;) {
    Value v;
    bool end = false, nested = false;
    const bool ok = NextValue(s, TAG_SERVICE, v, end, nested);
    // A group cut short by the end of the file still yields what was read.
    if (!ok || end) break;
    if (nested) {
      if (!SkipPresetRecord(s, kPresetGroupLength)) break;
      continue;
    }
    switch (v.tag) {
      case 0x80400F: sv.serviceType = v.Int(); break;
      case 0x804010: isDefault = v.Flag(); break;
      case 0x804011: v.CopyTo(a.aeTitle, 16); break;
      case 0x804012: v.CopyTo(a.host, 16); break;
      case 0x804013: a.port = static_cast<uint16_t>(v.Int()); break;
      case 0x804014: a.maxPDU = static_cast<uint32_t>(v.Int()); break;
      case 0x804015: v.CopyTo(a.deviceName, 16); break;
      case 0x804016: v.CopyTo(sv.serviceName, 64); break;
      case 0x804017: sv.maxRetries = v.Int(); break;
      case 0x804018: sv.intervalSeconds = v.Int(); break;
      case 0x804019: sv.timeoutSeconds = v.Int(); break;
      case 0x80401A: sv.allowMultiFrame = v.Flag(); break;
      case 0x80401B: sv.secondServiceFlag = v.Flag(); break;
      case 0x80401C: sv.srEnabled = v.Flag(); break;
      case 0x80401D: sv.compression = v.Int(); break;
      case 0x80401E: sv.secondServiceValue = v.Int(); break;
      case 0x804029: p.m_numberOfCopies = static_cast<uint16_t>(v.Int()); break;
      case 0x804023: p.m_minDensity = static_cast<uint16_t>(v.Int()); break;
      case 0x804024: p.m_maxDensity = static_cast<uint16_t>(v.Int()); break;
      case kPhotometricTag: p.m_ConfigParam.photometricInterpretion = TextOf(LIST_PHOTOMETRIC, v.Int()); break;
      case 0x804028: {
        // One byte more than the record's 1025, because CopyTo clears n + 1 bytes.
        char config[1026] = {};
        v.CopyTo(config, 1025);
        p.m_configurationInformation = config;
        break;
      }
      case 0x80402A: v.CopyTo(sv.scheduledStationAE, 16); break;
      case 0x80402C: v.CopyTo(sv.associatedStorageService, 64); break;
      default:
        // The tag is looked up in the shared table, and a tag found nowhere changes nothing. A
        // stored number outside its list gives an empty text.
        for (const PrintText& t : kPrintTexts)
          if (t.tag == v.tag) p.*t.member = TextOf(t.list, v.Int());
        break;
    }
  }
  m_services.push_back(c);
  // Defaults are collected by service name, the same key that IsDefaultService compares.
  if (isDefault) m_defaults.emplace_back(sv.serviceName);
  return true;
}

bool HDicomServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  if (tag == TAG_DEVICES && length == kPresetGroupLength) {
    m_devices.clear();
    HDicomDeviceTls tls;
    // The cache's old TLS settings go first, so a device that has none in the file does not keep
    // those from before.
    cache.SetDeviceTls(tls);
    for (;;) {
      uint32_t t, len;
      if (!ReadPresetRecordHeader(s, t, len)) return false;
      // At this level any record of length 0 ends the group, whatever its tag.
      if (len == 0) return true;
      if (t == TAG_DEVICE && len == kPresetGroupLength) {
        if (!ReadDeviceGroup(s, tls)) return false;
        // The cache is updated after each device rather than once at the end, so the devices read
        // before a short read are still available. The services below work the same way.
        cache.SetDevices(m_devices);
        cache.SetDeviceTls(tls);
      } else if (!SkipPresetRecord(s, len)) {
        return false;
      }
    }
  }
  if (tag == TAG_SERVICES && length == kPresetGroupLength) {
    m_services.clear();
    m_defaults.clear();
    for (;;) {
      uint32_t t, len;
      if (!ReadPresetRecordHeader(s, t, len)) return false;
      if (len == 0) return true;
      if (t == TAG_SERVICE && len == kPresetGroupLength) {
        ReadServiceGroup(s);
        cache.SetServerList(m_services);
        cache.SetDefaultServiceNames(m_defaults);
      } else if (!SkipPresetRecord(s, len)) {
        return false;
      }
    }
  }
  return HDataServerBase::ReadRecord(s, tag, length);
}

// Param 20 copies the sender's data before saving, so the pointers are needed only during the
// call. Devices and their TLS settings do not travel together: this mail carries just the names
// and addresses. The cache is not changed here; it is the sender's to keep current.
void HDicomServer::OnMail(HMessage& r) {
  if (r.mailId == MAIL_DICOM_DEVICES) {
    if (r.param == 20) {
      if (const auto* in = reinterpret_cast<const HDicomTextList*>(r.data)) {
        m_devices = *in;
        Save();
      }
    } else if (r.param == 24) {
      r.result = reinterpret_cast<intptr_t>(&m_devices);
    }
    return;
  }
  if (r.mailId == MAIL_DICOM_SERVICES) {
    const auto* pair = reinterpret_cast<const HDicomServicePair*>(r.data);
    if (r.param == 20 && pair && pair->first && pair->second) {
      m_defaults = *pair->second;
      m_services = *pair->first;
      Save();
    }
    return;
  }
  HDataServerBase::OnMail(r);
}

// ------------------------------------------------------------------- cache

HDicomPresetCache& HDicomPresetCache::GetInstance() {
  // Built on first use. The constructor sends a mail, so its handler must not call GetInstance():
  // the object is still being constructed then.
  static HDicomPresetCache cache;
  return cache;
}

HDicomPresetCache::HDicomPresetCache() {
  // The lock has to be created before the guard takes it.
  m_lock.Create();
  KernelLockGuard guard(m_lock);
  HObject sender;
  m_printerValue = static_cast<int32_t>(sender.SendMail(PRINTER_STORE_ID, MAIL_PERI_DISC_OPTION, 0, 0));
}

// Returns a copy, which the caller can go through after the lock is released while another thread
// replaces the list.
HDicomServiceList HDicomPresetCache::GetServerList() {
  KernelLockGuard guard(m_lock);
  return m_services;
}

// The caller holds the lock, as m_deviceTls is read here. TLS settings in the service itself are
// discarded: the device's entry alone decides, and a missing or disabled one leaves TLS off with
// no files.
DcmRemoteConfig HDicomPresetCache::WithTls(const DcmRemoteConfig& service) const {
  DcmRemoteConfig out = service;
  out.associate.tls = {};
  const auto t = m_deviceTls.find(service.associate.deviceName);
  if (t == m_deviceTls.end() || !t->second.enabled) return out;
  out.associate.tls.enabled = true;
  const std::pair<const std::string*, std::string*> files[] = {{&t->second.caFile, &out.associate.tls.caFile},
                                                               {&t->second.certFile, &out.associate.tls.certFile},
                                                               {&t->second.keyFile, &out.associate.tls.keyFile}};
  // An empty path stays empty, meaning no file set. A path that cannot be converted becomes one
  // that names no file, so it is not mistaken for an unset one.
  for (const auto& [from, to] : files)
    if (!from->empty() && !HHostPath::ToHost(*from, *to)) *to = "/nonexistent/refused-path";
  return out;
}

std::vector<DcmRemoteConfig> HDicomPresetCache::GetServicesOfType(int32_t type) {
  KernelLockGuard guard(m_lock);
  std::vector<DcmRemoteConfig> out;
  for (const auto& s : m_services)
    if (s.service.serviceType == type) out.push_back(WithTls(s));
  return out;
}

std::vector<DcmRemoteConfig> HDicomPresetCache::GetDefaultServices(int32_t type) {
  KernelLockGuard guard(m_lock);
  std::vector<DcmRemoteConfig> out;
  // IsDefaultService takes the lock again while it is held here, so the lock must allow its owner
  // to enter it more than once.
  for (const auto& s : m_services)
    if (s.service.serviceType == type && IsDefaultService(s)) out.push_back(WithTls(s));
  return out;
}

std::vector<DcmRemoteConfig> HDicomPresetCache::GetServicesByName(const HDicomTextList& names, int32_t type) {
  KernelLockGuard guard(m_lock);
  std::vector<DcmRemoteConfig> out;
  for (const auto& s : m_services) {
    if (s.service.serviceType != type) continue;
    // The result follows the order of the services, not of the names. A name given twice returns
    // its service twice.
    for (const std::string& n : names)
      if (n == s.service.serviceName) out.push_back(WithTls(s));
  }
  return out;
}

HDicomTextList HDicomPresetCache::GetDevices() {
  KernelLockGuard guard(m_lock);
  return m_devices;
}

// The entry for callers that do not hold the lock; the getters above call WithTls directly.
DcmRemoteConfig HDicomPresetCache::WithDeviceTls(const DcmRemoteConfig& service) {
  KernelLockGuard guard(m_lock);
  return WithTls(service);
}

HDicomDeviceTls HDicomPresetCache::GetDeviceTls() {
  KernelLockGuard guard(m_lock);
  return m_deviceTls;
}

void HDicomPresetCache::SetDeviceTls(const HDicomDeviceTls& tls) {
  KernelLockGuard guard(m_lock);
  m_deviceTls = tls;
}

HDicomTextList HDicomPresetCache::GetDefaultServiceNames() {
  KernelLockGuard guard(m_lock);
  return m_defaults;
}

DcmLocalConfig HDicomPresetCache::GetLocalConfig() {
  KernelLockGuard guard(m_lock);
  return m_local;
}

int32_t HDicomPresetCache::GetPrinterPresetValue() {
  KernelLockGuard guard(m_lock);
  return m_printerValue;
}

bool HDicomPresetCache::IsDefaultService(const DcmRemoteConfig& service) {
  KernelLockGuard guard(m_lock);
  // The name alone decides, so services of different types that share a name are all default
  // together.
  return std::find(m_defaults.begin(), m_defaults.end(), std::string(service.service.serviceName)) != m_defaults.end();
}

// Replaces the cached copy and stores nothing, as the loading server needs: ReadRecord calls it
// with data that has just come from the file. ChangeServerList is the call that also saves.
void HDicomPresetCache::SetServerList(const HDicomServiceList& list) {
  KernelLockGuard guard(m_lock);
  m_services = list;
}

void HDicomPresetCache::SetDefaultServiceNames(const HDicomTextList& names) {
  KernelLockGuard guard(m_lock);
  m_defaults = names;
}

void HDicomPresetCache::SetDevices(const HDicomTextList& devices) {
  KernelLockGuard guard(m_lock);
  m_devices = devices;
}

void HDicomPresetCache::SetLocalConfig(const DcmLocalConfig& config) {
  KernelLockGuard guard(m_lock);
  m_local = config;
}

// The caller holds the lock. ChangeLocalConfig saves only when this finds a difference, so a new
// field has to be compared here too, or a change to it alone would not reach the file.
bool HDicomPresetCache::LocalConfigDiffers(const DcmLocalConfig& c) const {
  return std::strcmp(c.associate.aeTitle, m_local.associate.aeTitle) != 0 || c.service.logLevel != m_local.service.logLevel ||
         c.associate.maxPDU != m_local.associate.maxPDU || c.associate.port != m_local.associate.port ||
         c.service.logFileName != m_local.service.logFileName ||
         c.service.simultaneousAssociations != m_local.service.simultaneousAssociations ||
         c.service.imageStorageSCP != m_local.service.imageStorageSCP || c.service.tlsPort != m_local.service.tlsPort ||
         !(c.associate.tls == m_local.associate.tls);
}

void HDicomPresetCache::ChangeLocalConfig(const DcmLocalConfig& config) {
  KernelLockGuard guard(m_lock);
  // Compared before the assignment below, after which both sides would be equal.
  const bool differs = LocalConfigDiffers(config);
  m_local = config;
  if (!differs) return;
  HObject sender;
  // The mail carries the address of the cached configuration; the lock stays held during the call,
  // so other threads cannot change it through the cache meanwhile.
  sender.SendMail(DICOM_LOCAL_STORE_ID, MAIL_DICOM_LOCAL, 20, reinterpret_cast<intptr_t>(&m_local));
}

// Saves on each call, without comparing. The server fetches the TLS settings from the cache as it
// writes, so new ones have to be set with SetDeviceTls before this call to be part of the same
// save.
void HDicomPresetCache::ChangeDevices(const HDicomTextList& devices) {
  KernelLockGuard guard(m_lock);
  m_devices = devices;
  HObject sender;
  sender.SendMail(DICOM_STORE_ID, MAIL_DICOM_DEVICES, 20, reinterpret_cast<intptr_t>(&m_devices));
}

// Drops default names that no longer have a service: defaults A and B with services B and C leave
// B. The result takes the services' order. The caller holds the lock and has already replaced
// m_services.
void HDicomPresetCache::PruneDefaultServiceNames() {
  HDicomTextList kept;
  for (const auto& s : m_services) {
    auto it = std::find(m_defaults.begin(), m_defaults.end(), std::string(s.service.serviceName));
    if (it != m_defaults.end()) kept.push_back(*it);
  }
  m_defaults = kept;
}

void HDicomPresetCache::WriteServices() {
  // The pair lives on the stack and points at the cached lists, so it is good only during the
  // call; the server copies both lists before it saves.
  HDicomServicePair pair{&m_services, &m_defaults};
  HObject sender;
  sender.SendMail(DICOM_STORE_ID, MAIL_DICOM_SERVICES, 20, reinterpret_cast<intptr_t>(&pair));
}

// The list is replaced first, then the names are pruned against it, then both are written. The
// inner block releases the lock before the change is announced.
void HDicomPresetCache::ChangeServerList(const HDicomServiceList& list) {
  {
    KernelLockGuard guard(m_lock);
    m_services = list;
    PruneDefaultServiceNames();
    WriteServices();
  }
  PublishServicesChanged();
}

// Saves and announces as ChangeServerList does, unlike the other Set calls, but takes the default
// names as given, without pruning them.
void HDicomPresetCache::SetServiceSettings(const HDicomServiceList& list, const HDicomTextList& names) {
  {
    KernelLockGuard guard(m_lock);
    m_services = list;
    m_defaults = names;
    WriteServices();
  }
  PublishServicesChanged();
}

void HDicomPresetCache::PublishServicesChanged() {
  // Told on the application thread, where the screens that list servers
  // live, whichever thread stored them; a listener reads them back then.
  PostToAppThread(MAIL_DICOM_SERVICES_CHANGED, 0, 0);
}

// Asks the printer store again, since the constructor reads this value just once. The lock is held
// during the mail, so readers on other threads wait for the new value.
void HDicomPresetCache::RefreshPrinterValue() {
  KernelLockGuard guard(m_lock);
  HObject sender;
  m_printerValue = static_cast<int32_t>(sender.SendMail(PRINTER_STORE_ID, MAIL_PERI_DISC_OPTION, 0, 0));
}
