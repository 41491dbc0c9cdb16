/*
 * Keeps the printer store's settings in one flat byte block and serves it by mail. Get and Store
 * choose the bytes by part number, through PartRanges for plain stretches and a switch for parts
 * that need an index, a flag or an answer. Words pass through the little-endian helpers, so the
 * block can go to the file as it stands. A store mail is followed by Save, while AskPeriPresetWord
 * and SetVideoPrintMode reach the block from outside by the same mails. The folder server builds
 * the printer store and passes it its own part of a file.
 */
#include "zivudid/application/preset/HPeripheralPresets.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr uint32_t kPeriTag = 0x1804000;
}

HPrinterPresetServer::HPrinterPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("PERI_PRESET_DATA");
  SetVersion(1);
  SetFileName("PeriPreset.PSD");
  // Defaults come before Load because ReadRecord overwrites only the bytes that a file supplies.
  SetDefaultData();
  Load();
  // No recorder is current at start-up, whatever the file holds.
  SetWord(PERI_CURRENT_RECORDER, 0);
}

int32_t AskPeriPresetWord(HObject* asker, uint32_t offset) {
  std::vector<uint8_t> record(kPeriPresetSize, 0);
  asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
  // Offset 5464 still passes, as 5464 + 4 is 5468; 5465 gives 0 instead of reading past the
  // buffer.
  return offset + 4 <= kPeriPresetSize ? static_cast<int32_t>(GetLE32(record.data() + offset)) : 0;
}

void SetVideoPrintMode(HObject* asker, int32_t mode) {
  std::vector<uint8_t> record(kPeriPresetSize);
  // Part 15 replaces all the bytes on the way back, so the present record is fetched first;
  // otherwise the other settings would be stored as zeros.
  asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
  PutLE32(record.data() + PERI_VIDEO_OUTPUT, static_cast<uint32_t>(mode));
  asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 15, reinterpret_cast<intptr_t>(record.data()));
  asker->SendMail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT_MODE, 0, mode);
}

int32_t HPrinterPresetServer::Word(uint32_t offset) const { return static_cast<int32_t>(GetLE32(m_data + offset)); }
void HPrinterPresetServer::SetWord(uint32_t offset, int32_t value) { PutLE32(m_data + offset, static_cast<uint32_t>(value)); }

void HPrinterPresetServer::SetDefaultData() {
  std::memset(m_data, 0, sizeof m_data);
  SetWord(PERI_VIDEO_OUTPUT, 5);
  SetWord(PERI_INPUT_MODE, 1);
  SetWord(0x14, 1);
  for (uint32_t o = 0x1C; o <= 0x2C; o += 4) SetWord(o, 1);
  SetWord(PERI_DISC_OPTION, 1);
  SetWord(PERI_BAUD_RATE, 9600);
  SetWord(PERI_SERVICE_COUNT, 1);
  uint8_t* report = Service(0);
  std::strncpy(reinterpret_cast<char*>(report + SERVICE_NAME), Translate("Report Print"), 127);
  const uint32_t words[][2] = {{392, 1}, {396, 1}, {428, 1}, {432, 9}, {436, 2100}, {440, 2970}};
  for (const auto& w : words) PutLE32(report + w[0], w[1]);
  report[SERVICE_ENABLED] = 1;
  // Type 0 marks a report print service, so the entries left zeroed by memset need another type.
  for (int32_t i = 1; i < kPrintServiceCount; ++i) PutLE32(Service(i) + SERVICE_TYPE, 255);
}

bool HPrinterPresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != kPeriTag || length == kPresetGroupLength) return HDataServerBase::ReadRecord(s, tag, length);
  // A longer record gives its first 5468 bytes and the rest is skipped, 32 for a length of 5500,
  // so the stream stands at the next record. A shorter one leaves the tail of m_data as it was.
  const uint32_t take = std::min(length, kPeriPresetSize);
  if (!ReadPresetBytes(s, take, m_data)) return false;
  return length == take || SkipPresetRecord(s, length - take);
}

bool HPrinterPresetServer::WriteOwnRecords(HIOBuffer& s) { return WritePresetRecord(s, kPeriTag, kPeriPresetSize, m_data); }

int32_t HPrinterPresetServer::GetCurrentService() const {
  for (int32_t i = 0; i < kPrintServiceCount; ++i)
    if (GetLE32(Service(i) + SERVICE_CURRENT) == 1 && Service(i)[SERVICE_ENABLED] == 1) return i;
  return -1;
}

int32_t HPrinterPresetServer::SelectCurrentService(int32_t index) {
  if (index < 0 || index >= kPrintServiceCount) return -1;
  // Flags are cleared before the entry is checked, so a refused entry leaves no service current,
  // while an index out of range leaves the selection alone.
  for (int32_t i = 0; i < kPrintServiceCount; ++i) PutLE32(Service(i) + SERVICE_CURRENT, 0);
  uint8_t* e = Service(index);
  // A report print service is never the current one.
  if (e[SERVICE_ENABLED] != 1 || GetLE32(e + SERVICE_TYPE) == 0) return -1;
  PutLE32(e + SERVICE_CURRENT, 1);
  return 1;
}

namespace {
// The byte ranges [from, to) that a part of mails 20709 and 20713 covers;
// part 2 gives two words but takes four.
struct Range {
  uint32_t from, to;
};
// Offsets hold for the record and the caller's buffer alike, so part 4 needs a buffer of at least
// 0x48 bytes. Part 7 leaves out bytes 0x19 to 0x1B, and an unlisted part gets no ranges.
std::vector<Range> PartRanges(uint16_t part, bool store) {
  switch (part) {
    case 2: return {{0x00, store ? 0x10u : 0x08u}};
    case 3: return {{0x30, 0x44}};
    case 4: return {{0x44, 0x48}};
    case 5: return {{0x48, 0x54}};
    case 6: return {{0x54, 0x58}};
    case 7: return {{0x10, 0x18}, {0x18, 0x19}, {0x1C, 0x30}};
    case 15: return {{0, kPeriPresetSize}};
    default: return {};
  }
}
}  // namespace

void HPrinterPresetServer::Get(uint16_t part, intptr_t data, intptr_t& result) const {
  auto* out = reinterpret_cast<uint8_t*>(data);
  if (out)
    for (const Range& r : PartRanges(part, false)) std::memcpy(out + r.from, m_data + r.from, r.to - r.from);
  switch (part) {
    // The buffer starts with the index and the entry follows at byte 4, 452 bytes in all.
    case 11: {
      if (!out) break;
      const auto index = static_cast<int32_t>(GetLE32(out));
      if (index >= 0 && index < kPrintServiceCount) std::memcpy(out + 4, Service(index), kPrintServiceSize);
      break;
    }
    case 12:
      // Here the count word lands at the start of the buffer, not at its record offset, and the
      // rest of the record follows: 5468 - 88 = 5380 bytes.
      if (out) std::memcpy(out, m_data + PERI_SERVICE_COUNT, kPeriPresetSize - PERI_SERVICE_COUNT);
      break;
    case 13: result = GetCurrentService(); break;
    default: break;
  }
}

void HPrinterPresetServer::Store(uint16_t part, intptr_t data) {
  const auto* in = reinterpret_cast<const uint8_t*>(data);
  if (in)
    for (const Range& r : PartRanges(part, true)) std::memcpy(m_data + r.from, in + r.from, r.to - r.from);
  // Parts 9 and 14 carry a number in data, not a pointer. PartRanges has no ranges for them, so
  // the copy above does not follow it.
  switch (part) {
    case 8:
      for (int32_t i = 0; i < kPrintServiceCount; ++i) Service(i)[SERVICE_DEFAULT] = 0;
      break;
    // Sets one flag and leaves the others, so part 8 has to come first when a single default is
    // wanted.
    case 9:
      if (data >= 0 && data < kPrintServiceCount) Service(static_cast<int32_t>(data))[SERVICE_DEFAULT] = 1;
      break;
    case 10: {
      if (!in) break;
      const auto index = static_cast<int32_t>(GetLE32(in));
      if (index < 0 || index >= kPrintServiceCount) break;
      char* name = reinterpret_cast<char*>(Service(index) + SERVICE_NAME);
      std::memset(name, 0, 128);
      std::strncpy(name, reinterpret_cast<const char*>(in + 4), 127);
      break;
    }
    case 11: {
      if (!in) break;
      const auto index = static_cast<int32_t>(GetLE32(in));
      if (index < 0 || index >= kPrintServiceCount) break;
      // Read before the copy overwrites the flag: the count grows only when an entry goes from not
      // enabled to enabled.
      const bool wasEnabled = Service(index)[SERVICE_ENABLED] == 1;
      std::memcpy(Service(index), in + 4, kPrintServiceSize);
      if (!wasEnabled && Service(index)[SERVICE_ENABLED] == 1) SetWord(PERI_SERVICE_COUNT, Word(PERI_SERVICE_COUNT) + 1);
      break;
    }
    case 12:
      if (in) std::memcpy(m_data + PERI_SERVICE_COUNT, in, kPeriPresetSize - PERI_SERVICE_COUNT);
      break;
    case 14: SetWord(PERI_BRIGHTNESS, static_cast<int32_t>(data)); break;
    default: break;
  }
}

void HPrinterPresetServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAIL_PERI_RECORDER:
      // Bytes 0x30 to 0x43 go to the start of the buffer, whereas part 3 puts them at offset 0x30.
      if (auto* out = reinterpret_cast<uint8_t*>(r.data)) std::memcpy(out, m_data + 0x30, 20);
      return;
    case MAIL_PERI_GET: Get(r.param, r.data, r.result); return;
    case MAIL_PERI_VIDEO_OUTPUT:
      if (auto* out = reinterpret_cast<int32_t*>(r.data)) *out = Word(PERI_VIDEO_OUTPUT);
      return;
    case MAIL_PERI_STORE:
      if (r.param == 13) r.result = SelectCurrentService(static_cast<int32_t>(r.data));
      else Store(r.param, r.data);
      Save();
      return;
    case MAIL_PERI_DISC_OPTION: r.result = Word(PERI_DISC_OPTION); return;
    default: HDataServerBase::OnMail(r); return;
  }
}

HPeriAndNetPresetServer::HPeriAndNetPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "PERI_AND_NET_PRESET_DATA", "Peripheral\\", nullptr) {
  m_printer = new HPrinterPresetServer(this, PRINTER_STORE_ID, 3073);
  m_dicom = new HDicomServer(this, DICOM_STORE_ID, 1030);
  m_dicomLocal = new HDicomLocalServer(this, DICOM_LOCAL_STORE_ID, 1030);
  m_netAdapter = new HNetAdapterDataServer(this, NET_ADAPTER_STORE_ID, 1030);
}

bool HPeriAndNetPresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag == 3073) return m_printer ? m_printer->ReadData(s) : SkipPresetRecord(s, length);
  return HDataServerBase::ReadRecord(s, tag, length);
}
