#include "zivudid/peripheral/usb/ddk/CStDdiApi.h"

#include <algorithm>

CStDdiApi::CStDdiApi(std::string name, uint8_t blockLength, uint32_t responseLength, uint32_t dataOutLength)
    : CStBase(std::move(name)),
      m_command(static_cast<size_t>(blockLength) + dataOutLength),
      m_blockLength(blockLength),
      m_responseLength(responseLength),
      m_dataOut(dataOutLength) {
  if (m_command.GetLastError() != 0) SetLastError(ST_FAILED);
}

CStDdiApi::CStDdiApi(const CStDdiApi& other)
    : CStBase(other),
      m_command(other.m_command),
      m_response(other.m_response ? std::make_unique<CStByteArray>(*other.m_response) : nullptr),
      m_blockLength(other.m_blockLength),
      m_responseLength(other.m_responseLength),
      m_dataOut(other.m_dataOut) {}

CStDdiApi& CStDdiApi::operator=(const CStDdiApi& other) {
  if (this == &other) return *this;
  CStBase::operator=(other);
  m_command = other.m_command;
  m_response = other.m_response ? std::make_unique<CStByteArray>(*other.m_response) : nullptr;
  m_blockLength = other.m_blockLength;
  m_responseLength = other.m_responseLength;
  m_dataOut = other.m_dataOut;
  return *this;
}

int32_t CStDdiApi::ProcessResponse(const CStByteArray& response) {
  auto copy = std::make_unique<CStByteArray>(response.Count());
  if (copy->GetLastError() != 0) {
    SetLastError(ST_FAILED);
    return ST_FAILED;
  }
  if (response.Count()) copy->WriteBytes(response.Data(), response.Count(), 0);
  m_response = std::move(copy);
  return 0;
}

int32_t CStDdiApi::CopyResponse(CStByteArray& into) const {
  if (GetLastError() != 0) return GetLastError();
  if (!m_response) return ST_FAILED;
  into = *m_response;
  return into.GetLastError();
}

int32_t CStDdiApi::ResponsePrefix(CStByteArray& out) const {
  if (!m_response) return ST_FAILED;
  const size_t n = std::min(out.Count(), m_response->Count());
  return n ? out.WriteBytes(m_response->Data(), n, 0) : 0;
}

void CStDdiApi::ReleaseArrays() {
  m_command.Release();
  m_response.reset();
}

void CStDdiApi::Begin(uint8_t opcode, uint8_t second) {
  m_command.Clear();
  m_command.Set(0, opcode);
  m_command.Set(1, second);
}

int32_t CStDdiApi::ResponseRead16(uint16_t& out, size_t offset) const {
  return m_response ? m_response->Read16(out, offset) : ST_ERR_PAST_END;
}
int32_t CStDdiApi::ResponseRead32(uint32_t& out, size_t offset) const {
  return m_response ? m_response->Read32(out, offset) : ST_ERR_PAST_END;
}
int32_t CStDdiApi::ResponseRead64(uint64_t& out, size_t offset) const {
  return m_response ? m_response->Read64(out, offset) : ST_ERR_PAST_END;
}
int32_t CStDdiApi::ResponseByte(uint8_t& out, size_t offset) const {
  return m_response ? m_response->Get(offset, out) == 0 ? 0 : ST_ERR_PAST_END : ST_ERR_PAST_END;
}
int32_t CStDdiApi::ResponseFlag(bool& out, size_t offset) const {
  return m_response ? m_response->ReadFlag(out, offset) : ST_ERR_PAST_END;
}

namespace {
uint32_t MediaInfoLength(uint8_t type, uint32_t size, bool& known) {
  known = true;
  switch (type) {
    case 0:
    case 7:
      return 2;
    case 1:
      return 8;
    case 5:
    case 9:
      return 1;
    case 6:
      return 4;
    case 8:
      return size;
    default:
      known = false;
      return 0;
  }
}

uint32_t DriveInfoLength(uint8_t type, uint32_t size, bool& known) {
  known = true;
  switch (type) {
    case 0:
    case 1:
    case 3:
    case 5:
      return 4;
    case 2:
    case 4:
      return 8;
    case 6:
    case 9:
      return 1;
    case 7:
    case 8:
      return 48;
    case 10:
      return 2;
    case 11:
      return size;
    default:
      known = false;
      return 0;
  }
}
}  // namespace

CStGetLogicalMediaInfo::CStGetLogicalMediaInfo(uint8_t type, uint32_t size)
    : CStDdiApi("CStGetLogicalMediaInfo", 16, 0), m_type(type) {
  bool known = false;
  SetResponseLength(MediaInfoLength(type, size, known));
  if (!known) SetLastError(ST_ERR_MEDIA_INFO_TYPE);
}

void CStGetLogicalMediaInfo::Prepare() {
  Begin(0xC0, 0x02);
  m_command.Set(2, m_type);
}

int32_t CStGetLogicalMediaInfo::Value16(uint16_t& out) const {
  return m_type == 0 || m_type == 7 ? ResponseRead16(out, 0) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalMediaInfo::Flag(bool& out) const {
  return m_type == 0 || m_type == 9 ? ResponseFlag(out, 0) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalMediaInfo::Value64(uint64_t& out) const {
  return m_type == 1 ? ResponseRead64(out, 0) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalMediaInfo::Byte(uint8_t& out) const {
  return m_type == 6 ? ResponseByte(out, 0) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalMediaInfo::Bytes(CStByteArray& out) const {
  return m_type == 8 ? CopyResponse(out) : ST_ERR_MEDIA_INFO_TYPE;
}

CStGetLogicalDriveInfo::CStGetLogicalDriveInfo(uint8_t drive, uint8_t type, uint32_t size)
    : CStDdiApi("CStGetLogicalDriveInfo", 16, 0), m_drive(drive), m_type(type) {
  bool known = false;
  SetResponseLength(DriveInfoLength(type, size, known));
  if (!known) SetLastError(ST_ERR_DRIVE_INFO_TYPE);
}

void CStGetLogicalDriveInfo::Prepare() {
  Begin(0xC0, 0x12);
  m_command.Set(2, m_drive);
  m_command.Set(3, m_type);
}

int32_t CStGetLogicalDriveInfo::Value32(uint32_t& out) const {
  return m_type == 0 || m_type == 1 || m_type == 3 ? ResponseRead32(out, 0) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalDriveInfo::Value64(uint64_t& out) const {
  return m_type == 2 || m_type == 4 ? ResponseRead64(out, 0) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalDriveInfo::Byte(uint8_t& out) const {
  return m_type == 5 || m_type == 6 ? ResponseByte(out, 0) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalDriveInfo::Flag(bool& out) const {
  return m_type == 9 ? ResponseFlag(out, 0) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalDriveInfo::Value16(uint16_t& out) const {
  return m_type == 10 ? ResponseRead16(out, 0) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalDriveInfo::Bytes(CStByteArray& out) const {
  return m_type == 11 ? CopyResponse(out) : ST_ERR_MEDIA_INFO_TYPE;
}
int32_t CStGetLogicalDriveInfo::Text() const { return m_type == 7 || m_type == 8 ? 0 : ST_ERR_MEDIA_INFO_TYPE; }

void CStSetLogicalDriveInfo::Prepare() {
  Begin(0xC1, 0x20);
  m_command.Set(2, m_drive);
  m_command.Set(3, m_type);
}

CStGetLogicalTable::CStGetLogicalTable(uint8_t entries)
    : CStDdiApi("CStGetLogicalTable", 16, static_cast<uint32_t>(entries) * 20 + 1), m_requested(entries) {}

void CStGetLogicalTable::Prepare() {
  Begin(0xC0, 0x05);
  m_command.Set(2, m_requested);
}

int32_t CStGetLogicalTable::ProcessResponse(const CStByteArray& response) {
  int32_t r = CStDdiApi::ProcessResponse(response);
  if (r != 0) return r;
  // The firmware's entry layout is its own; only the count is read.
  return ResponseRead16(m_count, 0);
}

const CStGetLogicalTable::Entry* CStGetLogicalTable::Find(uint16_t drive) const {
  const size_t n = std::min<size_t>(m_count, kMaxEntries);
  for (size_t i = 0; i < n; ++i)
    if (m_entries[i].drive == drive) return &m_entries[i];
  return nullptr;
}

int32_t CStGetLogicalTable::Kind(uint16_t drive, uint8_t& out) const {
  const Entry* e = Find(drive);
  if (!e) return ST_ERR_NOT_IN_TABLE;
  out = e->kind;
  return 0;
}
int32_t CStGetLogicalTable::Value(uint16_t drive, uint32_t& out) const {
  const Entry* e = Find(drive);
  if (!e) return ST_ERR_NOT_IN_TABLE;
  out = e->value;
  return 0;
}
int32_t CStGetLogicalTable::Size(uint16_t drive, uint64_t& out) const {
  const Entry* e = Find(drive);
  if (!e) return ST_ERR_NOT_IN_TABLE;
  out = e->size;
  return 0;
}
void CStGetLogicalTable::CopyTable(uint16_t& count, Entry (&entries)[kMaxEntries]) const {
  count = m_count;
  std::copy(std::begin(m_entries), std::end(m_entries), std::begin(entries));
}

CStAllocateLogicalMedia::CStAllocateLogicalMedia(uint16_t entryCount)
    : CStDdiApi("CStAllocateLogicalMedia", 16, 0, static_cast<uint32_t>(entryCount) * 20), m_entries(entryCount) {}

void CStAllocateLogicalMedia::Prepare() {
  Begin(0xC1, 0x06);
  m_command.Set(2, static_cast<uint8_t>(m_entries));
}

void CStEraseLogicalDrive::Prepare() {
  Begin(0xC1, 0x2F);
  m_command.Set(2, m_drive);
}

CStReadLogicalDriveSector::CStReadLogicalDriveSector(uint8_t drive, uint32_t sectorSize, uint64_t first,
                                                     uint32_t count)
    : CStDdiApi("CStReadLogicalDriveSector", 16, count * sectorSize), m_drive(drive), m_first(first), m_count(count) {}

void CStReadLogicalDriveSector::Prepare() {
  Begin(0xC0, 0x13);
  m_command.Set(2, m_drive);
  m_command.Write64(static_cast<uint32_t>(m_first), static_cast<uint32_t>(m_first >> 32), 3);
  m_command.Write32(m_count, 11);
}


CStWriteLogicalDriveSector::CStWriteLogicalDriveSector(uint8_t drive, uint32_t sectorSize, uint64_t first,
                                                       uint32_t count)
    : CStDdiApi("CStWriteLogicalDriveSector", 16, 0, count * sectorSize), m_drive(drive), m_first(first), m_count(count) {}

void CStWriteLogicalDriveSector::Prepare() {
  // The data after the block stays as SetData put it.
  for (size_t i = 0; i < 16; ++i) m_command.Set(i, 0);
  m_command.Set(0, 0xC1);
  m_command.Set(1, 0x23);
  m_command.Set(2, m_drive);
  m_command.Write64(static_cast<uint32_t>(m_first), static_cast<uint32_t>(m_first >> 32), 3);
  m_command.Write32(m_count, 11);
}

namespace {
int32_t PutDataAfterBlock(CStByteArray& command, size_t block, const CStByteArray& data) {
  if (data.Count() > command.Count() - block) return ST_ERR_DATA_TOO_LONG;
  return data.Count() ? command.WriteBytes(data.Data(), data.Count(), block) : 0;
}
}  // namespace

int32_t CStWriteLogicalDriveSector::SetData(const CStByteArray& data) { return PutDataAfterBlock(m_command, 16, data); }

void CStScsiInquiry::Prepare() {
  Begin(0x12, 0);
  m_command.Set(4, static_cast<uint8_t>(kBytes));
}

int32_t CStScsiInquiry::InquiryData(uint8_t (&out)[kBytes]) const {
  return m_response ? m_response->ReadBytes(out, kBytes, 0) : ST_ERR_PAST_END;
}

int32_t CStReadCapacity::Capacity(uint32_t& lastBlock, uint32_t& blockLength) const {
  uint32_t last = 0, length = 0;
  int32_t r = ResponseRead32(last, 0);
  if (r == 0) r = ResponseRead32(length, 4);
  if (r == 0) lastBlock = last, blockLength = length;
  return r;
}

namespace {
void PrepareReadWrite10(CStByteArray& command, uint8_t opcode, uint32_t first, uint16_t count) {
  for (size_t i = 0; i < 10; ++i) command.Set(i, 0);
  command.Set(0, opcode);
  command.Write32(first, 2);
  command.Write16(count, 7);
}
}  // namespace

void CStRead::Prepare() { PrepareReadWrite10(m_command, 0x28, m_first, m_count); }


void CStWrite::Prepare() { PrepareReadWrite10(m_command, 0x2A, m_first, m_count); }

int32_t CStWrite::SetData(const CStByteArray& data) { return PutDataAfterBlock(m_command, 10, data); }
