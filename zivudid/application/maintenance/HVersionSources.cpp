#include "zivudid/application/maintenance/HVersionSources.h"

#include <cstdio>
#include <cstdlib>

#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
bool BackboneWord(uint32_t address, uint32_t& value) {
  HBackboneDev& board = HBackboneDev::Instance();
  value = 0;
  return board.Open() && board.ReadRegs(address, &value, 1);
}

std::string Format(const char* format, uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}
}  // namespace

namespace {
// The board's record word as "%x" of the bits from `shift` under `mask`,
// kept in `read` after the first answer.
std::string RecordVersion(std::string& read, uint32_t index, int shift, uint32_t mask) {
  if (!read.empty()) return read;
  uint32_t word = 0;
  if (!HMultiFunDev::Instance().ReadRecord(index, &word)) return "?";
  return read = Format("%x", (word >> shift) & mask);
}
}  // namespace

std::string HVersionFromScanCtrl::GetVersion(int32_t) {
  uint32_t value = 0;
  if (!BackboneWord(0x00100080, value) || value == 0xFFFFFFFFu) return "?";
  return Format("%08x", value);
}

void HVersionFromFPGA::SetSource(const char* text) {
  if (!text) return;
  char* end = nullptr;
  m_selector = static_cast<int32_t>(std::strtol(text, &end, 10));
  if (end && *end == ',') m_register = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 16));
}

std::string HVersionFromFPGA::GetVersion(int32_t) {
  if (m_selector == 5 || m_selector == 6) {
    const uint32_t select = m_selector == 5 ? 16 : 0;
    HBackboneDev& board = HBackboneDev::Instance();
    if (!board.Open() || !board.WriteRegs(0x4F000050, &select, 1)) return "?";
  }
  uint32_t value = 0;
  if (!BackboneWord(m_register, value)) return "?";
  if (m_selector >= 1 && m_selector <= 4) value = (value >> (8 * (4 - m_selector))) & 0xFF;
  return Format("%08x", value);
}

std::string HVersionFromAdrress::GetVersion(int32_t id) {
  const struct {
    int32_t id;
    uint32_t address;
  } backbone[] = {{0xF074, 0x04000400}, {0xF075, 0x04000404}, {0xF077, 0x02400000},
                  {0xF078, 0x02400004}, {0xF079, 0x00200000}, {0xF07A, 0x00200004}};
  for (const auto& b : backbone) {
    if (b.id != id) continue;
    uint32_t value = 0;
    return BackboneWord(b.address, value) ? Format("0x%08x", value) : "?";
  }
  if (id == 0xF07E) {
    uint8_t value = 0;
    return HMultiFunDev::Instance().ReadReg(1, &value) ? Format("0x%08x", value) : "?";
  }
  if (id == 0xF08C || id == 0xF08D) return Translate("Unconnected");
  return "?";
}

std::string HVersionFromBattery::GetVersion(int32_t id) {
  if (auto kept = m_read.find(id); kept != m_read.end()) return kept->second;
  if (id == 0xF085) {
    if (!HKT30MonitorCtr::Exists()) return "?";
    const HBatteryCache& cache = HKT30MonitorCtr::Instance().BatteryCache();
    const std::string connected = Translate("Connected"), unconnected = Translate("Unconnected");
    if (cache.leftPresent && !cache.rightPresent) return "L:" + connected + ",R:" + unconnected;
    if (!cache.leftPresent && cache.rightPresent) return "L:" + unconnected + ",R:" + connected;
    return "?";
  }
  if (id != 0xF087 && id != 0xF088) return "?";
  HKT30MonitorCtr& board = HKT30MonitorCtr::Instance();
  int32_t v = -1;
  if (!(id == 0xF087 ? board.GetFirmwareVer(v) : board.GetCardVer(v)) || v < 0) return "?";
  char text[40];
  if (id == 0xF087)
    std::snprintf(text, sizeof text, "%d.%d", (v >> 4) & 0xF, v & 0xF);
  else
    std::snprintf(text, sizeof text, "%d.%d.%d", (v >> 4) & 0xF, (v >> 1) & 7, v & 1);
  return m_read[id] = text;
}

std::string HVersionFromDigiboard::GetVersion(int32_t) { return RecordVersion(m_read, 8, 20, 0xFF); }

std::string HVersionFromFp1::GetVersion(int32_t) { return RecordVersion(m_read, 4, 0, 0xFFFFFFFFu); }
