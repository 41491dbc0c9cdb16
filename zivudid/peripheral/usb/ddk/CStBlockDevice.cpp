#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

int32_t CStDriveLetter::DeviceType() const {
  std::optional<CStVolumeTable::Volume> v = m_letter ? CStVolumeTable::Find(m_letter) : std::nullopt;
  if (!v) return ST_DRIVE_NO_ROOT;
  return v->removable ? ST_DRIVE_REMOVABLE : ST_DRIVE_FIXED;
}

std::string CStDriveLetter::RootPath() const {
  char root[8];
  std::snprintf(root, sizeof root, "%c:\\", m_letter);
  return root;
}

CStBlockDevice::CStBlockDevice(const CStDeviceReference* reference) : m_reference(reference) {
  if (!reference) throw std::runtime_error("invalid device reference");
}

int32_t CStBlockDevice::ReadSectors(uint32_t first, uint32_t count, CStByteArray& data) {
  if (data.Count() < static_cast<uint64_t>(count) * SectorSize()) throw std::range_error("data is too small");
  return ReadSectors(first, count, data.Data());
}

int32_t CStBlockDevice::WriteSectors(uint32_t first, uint32_t count, const CStByteArray& data) {
  const uint32_t size = SectorSize();
  if (data.Count() < static_cast<uint64_t>(count) * size) throw std::range_error("data is too small");
  const uint32_t chunk = size ? 0x100000 / size : 0;
  if (chunk == 0 || count < chunk) return WriteSectors(first, count, data.Data());
  uint32_t done = 0;
  char line[32];
  while (done < count) {
    const uint32_t n = std::min(chunk, count - done);
    int32_t r = WriteSectors(first + done, n, data.Data() + static_cast<uint64_t>(done) * size);
    if (r < 0) return r;
    done += n;
    if (n == chunk) {
      const uint32_t percent = static_cast<uint32_t>(static_cast<uint64_t>(done) * 100 / count);
      if (percent != 0) {
        std::snprintf(line, sizeof line, "write %u%%\r", percent);
        CStGlobals::Print(line);
      }
    } else {
      CStGlobals::Print("write 100%\r");
    }
  }
  return 1;
}

CStScsiBlockDevice::~CStScsiBlockDevice() = default;

int32_t CStScsiBlockDevice::CreateInterface() {
  m_transport = CreateTransport();
  if (!m_transport) throw std::runtime_error("failed to create scsi interface");
  const bool ok = m_transport->Initialize() == 0 && m_transport->OpenVolume() == 0 && m_transport->LockVolume() == 0;
  return ok ? 0 : -1;
}

int32_t CStScsiBlockDevice::Close() {
  if (!m_transport) return -1;
  if (m_transport->UnlockVolume() != 0) CStGlobals::Print("Failed to unlock drive, closing anyway!\n");
  if (m_transport->Close() != 0) return -1;
  m_transport.reset();
  return 1;
}

int32_t CStScsiBlockDevice::ReadSectors(uint32_t first, uint32_t count, uint8_t* memory) {
  if (!m_transport || !memory) return -1;
  CStByteArray data(static_cast<size_t>(count) * m_sectorSize);
  if (data.GetLastError() != 0 || m_transport->ReadSectors(data, count, first, m_sectorSize) != 0) return -1;
  if (data.Count()) std::memcpy(memory, data.Data(), data.Count());
  return 1;
}

int32_t CStScsiBlockDevice::WriteSectors(uint32_t first, uint32_t count, const uint8_t* memory) {
  if (!m_transport || !memory) return -1;
  CStByteArray data(memory, static_cast<size_t>(count) * m_sectorSize);
  if (data.GetLastError() != 0) return -1;
  return m_transport->WriteSectors(data, count, first, m_sectorSize) == 0 ? 1 : -1;
}

int32_t CStScsiBlockDevice::ReadSectorsDirect(uint32_t first, uint32_t count, uint8_t* memory) {
  if (!m_transport || !memory) return -1;
  return m_transport->ReadSectorsInto(memory, count, first, m_sectorSize) == 0 ? 1 : -1;
}

int32_t CStScsiBlockDevice::Send(CStDdiApi& command) {
  // The commands below need the transport; without it there is nothing to
  // ask, and the result says so.
  if (!m_transport) return -1;
  return m_transport->SendVendorCommand(command);
}

int32_t CStScsiBlockDevice::Inquiry(uint8_t (&data)[CStScsiInquiry::kBytes]) {
  CStScsiInquiry inquiry;
  int32_t r = Send(inquiry);
  return r == 0 ? inquiry.InquiryData(data) : r;
}

int32_t CStScsiBlockDevice::ReadCapacity(uint32_t& lastBlock, uint32_t& blockLength) {
  CStReadCapacity capacity;
  int32_t r = Send(capacity);
  return r == 0 ? capacity.Capacity(lastBlock, blockLength) : r;
}

int32_t CStScsiBlockDevice::GetStatus(uint16_t& status) {
  CStGetStatus command;
  int32_t r = Send(command);
  return r == 0 ? command.Value(status) : r;
}

int32_t CStScsiBlockDevice::Ping() {
  CStFilterPing ping;
  return Send(ping);
}

std::string CStScsiBlockDevice::TrimField(const char* field, size_t width) {
  std::string text(field, strnlen(field, width));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

CStNTScsiBlockDevice::CStNTScsiBlockDevice(const CStDriveLetter& drive)
    : CStScsiBlockDevice(&m_letter), m_letter(drive) {}

CStNTScsiBlockDevice::~CStNTScsiBlockDevice() {
  if (m_transport) Close();
}

std::unique_ptr<CStScsi> CStNTScsiBlockDevice::CreateTransport() {
  std::optional<CStVolumeTable::Volume> v = CStVolumeTable::Find(m_letter.Letter());
  if (v && v->transport) return v->transport(m_letter.Letter());
  return std::make_unique<CStScsi_Nt>(m_letter.Letter());
}

int32_t CStNTScsiBlockDevice::Open() {
  // A volume that did not open makes the steps below fail.
  (void)CreateInterface();
  auto* nt = dynamic_cast<CStScsi_Nt*>(m_transport.get());
  if (!nt) return 1;
  CStDiskGeometry geometry;
  if (nt->Dismount(ST_SELECT_VOLUME) != 0 || nt->OpenPhysicalDisk() != 0 || nt->Lock(ST_SELECT_DISK) != 0 ||
      nt->Dismount(ST_SELECT_DISK) != 0 || nt->GetDriveGeometry(geometry) != 0)
    return -1;
  m_sectorSize = geometry.bytesPerSector;
  m_sectorCount = static_cast<uint32_t>(geometry.cylinders) * geometry.tracksPerCylinder * geometry.sectorsPerTrack;
  return 1;
}

int32_t CStNTScsiBlockDevice::SetPartition(uint32_t first, uint32_t end) {
  if (!m_transport) return -1;
  CStDiskGeometry geometry;
  int32_t r = m_transport->GetDriveGeometry(geometry);
  return r != 0 ? r : m_transport->SetDriveLayout(geometry, first, end);
}

int32_t CStNTScsiBlockDevice::DismountVolume() { return m_transport ? m_transport->Dismount(ST_SELECT_VOLUME) : -1; }

HUsbStorageAccess& HUsbStorageAccess::Instance() {
  static HUsbStorageAccess access;
  return access;
}

int32_t HUsbStorageAccess::ListRemovableDrives(std::vector<char>& letters) {
  letters.clear();
  for (char letter : CStVolumeTable::Letters())
    if (letter > 'C' && CStDriveLetter(letter).DeviceType() == ST_DRIVE_REMOVABLE) letters.push_back(letter);
  return static_cast<int32_t>(letters.size());
}

bool HUsbStorageAccess::ReadDriveSector(char letter, uint32_t sector, uint8_t* buffer) {
  // The probe code above this has no use for the layer's exceptions: a
  // drive that throws is a drive that cannot be read.
  try {
    CStDriveLetter drive(letter);
    CStNTScsiBlockDevice device(drive);
    if (device.Open() < 0) return false;
    const bool read = device.ReadSector(sector, buffer) >= 0;
    return device.Close() >= 0 && read;
  } catch (const std::exception&) {
    return false;
  }
}

int32_t ListRemovableDrives(std::vector<char>& letters) {
  return HUsbStorageAccess::Instance().ListRemovableDrives(letters);
}

bool ReadDriveSector(char letter, uint32_t sector, uint8_t* buffer) {
  return HUsbStorageAccess::Instance().ReadDriveSector(letter, sector, buffer);
}
