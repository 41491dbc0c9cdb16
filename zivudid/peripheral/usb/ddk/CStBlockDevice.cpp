#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"

#include <atomic>

namespace {
std::atomic<HProbeDriveSource*> g_source{nullptr};
constexpr int32_t ST_FAILED = -1;
}  // namespace

void InstallProbeDriveSource(HProbeDriveSource* source) { g_source.store(source); }
HProbeDriveSource* GetProbeDriveSource() { return g_source.load(); }

int32_t CStNTScsiBlockDevice::Open() {
  if (m_drive) return 0;
  HProbeDriveSource* s = GetProbeDriveSource();
  HProbeDrive* d = s ? s->Drive(m_letter) : nullptr;
  if (!d || !d->Open()) return ST_FAILED;
  m_drive = d;
  return 0;
}

int32_t CStNTScsiBlockDevice::Close() {
  if (m_drive) m_drive->Close();
  m_drive = nullptr;
  return 0;
}

int32_t CStNTScsiBlockDevice::ReadSector(uint32_t sector, uint8_t* buffer) { return ReadSectors(sector, 1, buffer); }

int32_t CStNTScsiBlockDevice::WriteSector(uint32_t sector, const uint8_t* buffer) {
  return m_drive && buffer && m_drive->Write(sector, buffer) ? 0 : ST_FAILED;
}

int32_t CStNTScsiBlockDevice::ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer) {
  return m_drive && buffer && count > 0 && m_drive->Read(sector, count, buffer) ? 0 : ST_FAILED;
}

int32_t ListRemovableDrives(std::vector<char>& letters) {
  letters.clear();
  HProbeDriveSource* s = GetProbeDriveSource();
  return s ? s->ListRemovableDrives(letters) : 0;
}

bool ReadDriveSector(char letter, uint32_t sector, uint8_t* buffer) {
  CStNTScsiBlockDevice device{CStDriveLetter(letter)};
  if (device.Open() != 0) return false;
  bool ok = device.ReadSector(sector, buffer) == 0;
  device.Close();
  return ok;
}
