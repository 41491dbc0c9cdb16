#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"

#include <atomic>
#include <cassert>
#include <cstring>

#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {
std::atomic<int32_t> g_blocksPerPacket{32};
constexpr int kNotReadyAttempts = 10;
}  // namespace

void SetIsoBlocksPerPacket(int32_t blocks) { g_blocksPerPacket = blocks > 0 && blocks <= 64 ? blocks : 32; }
int32_t GetIsoBlocksPerPacket() { return g_blocksPerPacket; }

void HISOWriter::SetTotalSectors(uint32_t n) {
  m_totalSectors = n;
  if (n != 0 && m_totalSteps > 0) m_kilobytesPerStep = static_cast<float>(n) * 2.0f / static_cast<float>(m_totalSteps);
}

bool HISOWriter::ReportProgress(int32_t bytes) {
  m_pendingKilobytes += static_cast<float>(bytes) / 1024.0f;
  if (m_kilobytesPerStep == 0.0f) return true;
  const int32_t d = static_cast<int32_t>(m_pendingKilobytes / m_kilobytesPerStep);
  if (d > 0) {
    if (m_progress) {
      if (m_stepsDone + d < m_totalSteps) {
        if (!m_progress->Step(d)) return false;
      } else if (m_stepsDone < m_totalSteps) {
        if (!m_progress->Step(m_totalSteps - m_stepsDone)) return false;
      }
    }
    m_stepsDone += d;
    m_pendingKilobytes -= static_cast<float>(static_cast<int32_t>(static_cast<float>(d) * m_kilobytesPerStep));
  }
  return true;
}

HOpticalISOWriter::HOpticalISOWriter(char drive, uint32_t startBlock, int32_t blockLength,
                                     BurnProgressNotice* progress, int32_t totalSteps)
    : HISOWriter(progress, totalSteps),
      m_drive(drive),
      m_startBlock(startBlock),
      m_sector_len(blockLength > 0 ? blockLength : 2048),
      m_nextBlock(startBlock),
      m_packet(static_cast<size_t>(GetIsoBlocksPerPacket()) * static_cast<size_t>(m_sector_len)) {}

bool HOpticalISOWriter::Write(const uint8_t* data, int32_t count) {
  assert(count % m_sector_len == 0 && "count % m_sector_len == 0");
  if (count < 0 || count % m_sector_len != 0 || (!data && count)) return false;
  for (int32_t off = 0; off < count; off += m_sector_len) {
    const int32_t perPacket = static_cast<int32_t>(m_packet.size()) / m_sector_len;
    std::memcpy(m_packet.data() + static_cast<size_t>(m_buffered) * m_sector_len, data + off,
                static_cast<size_t>(m_sector_len));
    if (++m_buffered >= perPacket && !Flush()) return false;
  }
  if (m_buffered > 0 && m_nextBlock + static_cast<uint32_t>(m_buffered) - m_startBlock >= m_totalSectors) {
    const int32_t perPacket = static_cast<int32_t>(m_packet.size()) / m_sector_len;
    std::memset(m_packet.data() + static_cast<size_t>(m_buffered) * m_sector_len, 0,
                static_cast<size_t>(perPacket - m_buffered) * m_sector_len);
    m_buffered = perPacket;
    return Flush();
  }
  return true;
}

bool HOpticalISOWriter::Flush() {
  int32_t packed = 0;
  if (!HDrvSymbol::Instance().GetDeviceAddress(m_drive, packed)) return false;
  const ScsiAddress address = UnpackScsiAddress(static_cast<uint32_t>(packed));
  bool written = false;
  for (int attempt = 0; attempt < kNotReadyAttempts && !written; ++attempt) {
    if (scsiWrite10(&address, m_nextBlock, static_cast<uint32_t>(m_buffered), static_cast<uint32_t>(m_sector_len),
                    m_packet.data())) {
      written = true;
      break;
    }
    ScsiStatus status;
    scsiGetLastError(&status);
    if (!(status.senseKey == 2 && status.asc == 0x04)) return false;
  }
  if (!written) return false;
  m_nextBlock += static_cast<uint32_t>(m_buffered);
  if (!ReportProgress(m_buffered * m_sector_len)) return false;
  m_buffered = 0;
  return true;
}
