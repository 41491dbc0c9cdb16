/*
 * Answers questions for version texts, with each class reading its own register, record, driver or
 * module and turning the raw bits into text. Backbone registers go through BackboneWord, and small
 * helpers format fields that several classes share. A failed read usually gives "?", while a part
 * that is found to be absent gives the translated "Unconnected". Some classes keep their first
 * good answer in m_read and return it from then on; failures are not kept, so the next call asks
 * the hardware again.
 */
#include "zivudid/application/maintenance/HVersionSources.h"

#include <cstdio>
#include <cstdlib>

#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HBoardDriver.h"
#include "zivudid/application/periapp/driver/HDriverVersion.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/maintenance/update/HEcgUpdate.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// Reads one word and is true only if the board opened and the read succeeded. The value is cleared
// first, so no earlier content survives a board that does not open.
bool BackboneWord(uint32_t address, uint32_t& value) {
  HBackboneDev& board = HBackboneDev::Instance();
  value = 0;
  return board.Open() && board.ReadRegs(address, &value, 1);
}

// A byte as three fields: bits 4 to 7, 1 to 3 and 0.
std::string ThreeFields(uint32_t b) {
  // 0x35 gives "3.2.1": the upper four bits are 3, the next three are 2 and the lowest is 1.
  char text[24];
  std::snprintf(text, sizeof text, "%u.%u.%u", (b >> 4) & 0xF, (b >> 1) & 7, b & 1);
  return text;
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
  // `read` refers to the caller's member, so the assignment in the last line is what stores the
  // answer. "?" is returned without being stored.
  if (!read.empty()) return read;
  uint32_t word = 0;
  if (!HMultiFunDev::Instance().ReadRecord(index, &word)) return "?";
  return read = Format("%x", (word >> shift) & mask);
}
}  // namespace

std::string HVersionFromScanCtrl::GetVersion(int32_t) {
  uint32_t value = 0;
  // A word of all ones counts as no answer, even if the read itself succeeded.
  if (!BackboneWord(0x00100080, value) || value == 0xFFFFFFFFu) return "?";
  return Format("%08x", value);
}

// Takes a decimal selector and, after a comma, a hexadecimal register: "3,00200000" sets selector
// 3 and register 0x00200000. Without the comma the register keeps its value, and null changes
// nothing.
void HVersionFromFPGA::SetSource(const char* text) {
  if (!text) return;
  char* end = nullptr;
  m_selector = static_cast<int32_t>(std::strtol(text, &end, 10));
  if (end && *end == ',') m_register = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 16));
}

std::string HVersionFromFPGA::GetVersion(int32_t) {
  // Selectors 5 and 6 first write 16 or 0 to a select register; this has to come before the read
  // of m_register below.
  if (m_selector == 5 || m_selector == 6) {
    const uint32_t select = m_selector == 5 ? 16 : 0;
    HBackboneDev& board = HBackboneDev::Instance();
    if (!board.Open() || !board.WriteRegs(0x4F000050, &select, 1)) return "?";
  }
  uint32_t value = 0;
  if (!BackboneWord(m_register, value)) return "?";
  // Selectors 1 to 4 pick one byte, counted from the highest: for 0x11223344, selector 2 shifts by
  // 16 and gives "00000022". Other selectors show the whole word.
  if (m_selector >= 1 && m_selector <= 4) value = (value >> (8 * (4 - m_selector))) & 0xFF;
  return Format("%08x", value);
}

std::string HVersionFromAdrress::GetVersion(int32_t id) {
  const struct {
    int32_t id;
    uint32_t address;
  } backbone[] = {{0xF074, 0x04000400}, {0xF075, 0x04000404}, {0xF077, 0x02400000},
                  {0xF078, 0x02400004}, {0xF079, 0x00200000}, {0xF07A, 0x00200004}};
  // These ids differ only in their address. An id found here returns at once and does not reach
  // the switch below.
  for (const auto& b : backbone) {
    if (b.id != id) continue;
    uint32_t value = 0;
    return BackboneWord(b.address, value) ? Format("0x%08x", value) : "?";
  }
  uint32_t word = 0;
  uint8_t value = 0;
  switch (id) {
    case 0xF072:
      // A unit without the backbone board tells from its register image
      // whether it has the CW board.
      if (!GetBoardDriver() && HFeParamFacade::GetBoardVersion("CwBoard") == HFeParamFacade::kNoBoard)
        return Translate("Unconnected");
      if (!BackboneWord(HFeParamFacade::kCwBoardVersionRegister, word)) return "?";
      // The board is asked about here as well, because the check above is skipped when there is a
      // board driver.
      return HFeParamFacade::GetBoardVersion("CwBoard") == HFeParamFacade::kNoBoard ? Translate("Unconnected")
                                                                                      : ThreeFields(word & 0xFF);
    case 0xF08A: return BackboneWord(0x00200068, word) ? ThreeFields(word & 0xFF) : "?";
    case 0xF07B: return HMultiFunDev::Instance().ReadReg(2, &value) ? ThreeFields(value) : "?";
    case 0xF07D: return HMultiFunDev::Instance().ReadVersionWord(&word) ? Format("0x%08x", word) : "?";
    case 0xF07E: return HMultiFunDev::Instance().ReadReg(1, &value) ? Format("0x%08x", value) : "?";
    default: break;
  }
  // These two ids have a fixed answer; no register is read for them.
  if (id == 0xF08C || id == 0xF08D) return Translate("Unconnected");
  return "?";
}

std::string HVersionFromBattery::GetVersion(int32_t id) {
  if (auto kept = m_read.find(id); kept != m_read.end()) return kept->second;
  if (id == 0xF085) {
    // Packs come and go, so their answer is asked every time.
    int32_t left = 0, right = 0, state = 0;
    if (!HKT30MonitorCtr::Exists() || !HKT30MonitorCtr::Instance().GetBatVer(&left, &right, &state)) return "?";
    const std::string connected = Translate("Connected"), unconnected = Translate("Unconnected");
    char text[40];
    // The state works as two bits, 1 for the left pack and 2 for the right, so 3 means both and
    // only then are the numbers shown.
    switch (state) {
      case 3:
        std::snprintf(text, sizeof text, "L:0x%08x,R:0x%08x", static_cast<uint32_t>(left), static_cast<uint32_t>(right));
        return text;
      case 2: return "L:" + unconnected + ",R:" + connected;
      case 1: return "L:" + connected + ",R:" + unconnected;
      default: return "?";
    }
  }
  if (id != 0xF087 && id != 0xF088) return "?";
  HKT30MonitorCtr& board = HKT30MonitorCtr::Instance();
  // Starting at -1 means that a call which reports success but leaves the value unset still ends
  // in "?".
  int32_t v = -1;
  if (!(id == 0xF087 ? board.GetFirmwareVer(v) : board.GetCardVer(v)) || v < 0) return "?";
  char text[40];
  // The same byte reads differently by id: 0x25 is "2.5" as two fields for 0xF087 and "2.2.1" as
  // three fields for 0xF088.
  if (id == 0xF087)
    std::snprintf(text, sizeof text, "%d.%d", (v >> 4) & 0xF, v & 0xF);
  else
    std::snprintf(text, sizeof text, "%d.%d.%d", (v >> 4) & 0xF, (v >> 1) & 7, v & 1);
  return m_read[id] = text;
}

// Shows bits 20 to 27 of record 8: 0x01200000 gives "12".
std::string HVersionFromDigiboard::GetVersion(int32_t) { return RecordVersion(m_read, 8, 20, 0xFF); }

std::string HVersionFromFp1::GetVersion(int32_t) { return RecordVersion(m_read, 4, 0, 0xFFFFFFFFu); }

namespace {
std::string Nibbles(const char* format, uint32_t b) {
  char text[16];
  std::snprintf(text, sizeof text, format, (b >> 4) & 0xF, b & 0xF);
  return text;
}

}  // namespace

std::string HVersionFrom4Dboard::GetVersion(int32_t) {
  uint32_t word = 0;
  // A failed read and a word of all ones are both reported as an absent board here, not as "?".
  if (!BackboneWord(kRegister, word) || word == 0xFFFFFFFFu) return Translate("Unconnected");
  // Mode 1 shows the second-lowest byte in hex, padded with a space to two places; mode 0 shows
  // the lowest byte as three fields.
  if (m_mode == 1) return Format("%2x", (word >> 8) & 0xFF);
  if (m_mode == 0) return ThreeFields(word & 0xFF);
  return "?";
}

std::string HVersionFromDriver::GetVersion(int32_t) {
  uint64_t v = 0;
  if (m_mode != 0 && m_mode != 1) return "?";
  if (!ReadDriverVersion(m_mode == 0 ? kBackboneInterface : kMultiFunInterface, v)) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<uint32_t>(v >> 48) & 0xFFFF,
                static_cast<uint32_t>(v >> 32) & 0xFFFF, static_cast<uint32_t>(v >> 16) & 0xFFFF,
                static_cast<uint32_t>(v) & 0xFFFF);
  return text;
}

std::string HDriverHalvesVersion::GetVersion(int32_t) {
  uint64_t v = 0;
  if (!ReadDriverVersion(m_guid, v)) return "?";
  char text[24];
  std::snprintf(text, sizeof text, "%x%x", static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v));
  return text;
}

std::string HVersionFromEcg::GetVersion(int32_t) {
  if (!m_read.empty()) return m_read;
  HEcgCtrl& control = HEcgCtrl::GetInstance();
  if (!control.IsConnected()) return Translate("Unconnected");
  // A sleeping module is woken for the question and put back to sleep.
  const bool woken = !control.IsPowered() && control.SetPower(true);
  uint8_t record[3];
  const bool read = control.ReadVersion(record);
  // Power is switched off before the result of the read is checked, so a failed read restores the
  // sleeping state too.
  if (woken) (void)control.SetPower(false);
  if (!read) return "?";
  // Each mode shows another byte of the one record. The number format matters above 9: 0x1A is
  // "1.10" with "%u.%u" and "1.a" with "%x.%x".
  switch (m_mode) {
    case 0: return m_read = Nibbles("%u.%u", record[2]);
    case 1: return m_read = ThreeFields(record[1]);
    case 2: return m_read = Nibbles("%x.%x", record[0]);
    default: return "?";
  }
}

std::string HVersionFromKeyboard::GetVersion(int32_t) {
  if (!m_read.empty()) return m_read;
  uint8_t answer[5] = {0, 0, 0, 0, 0};
  HObject asker;
  if (m_mode == 0) {
    // The mail carries the address of the local buffer, whose content is used as soon as SendMail
    // returns. Any result other than 1 counts as no answer.
    if (asker.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_ANSWER_3, 1, reinterpret_cast<intptr_t>(answer)) != 1) return "?";
    return m_read = ThreeFields(answer[0]);
  }
  if (m_mode != 1 && m_mode != 2) return "?";
  if (asker.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_ANSWER_2, 5, reinterpret_cast<intptr_t>(answer)) != 1) return "?";
  if (m_mode == 1) return m_read = Nibbles("%u.%u", answer[4]);
  std::string text = "0x";
  // Joins the bytes from index 3 down to 0: 0x78, 0x56, 0x34, 0x12 in the buffer give
  // "0x12345678".
  for (int i = 3; i >= 0; --i) text += Nibbles("%x%x", answer[i]);
  return m_read = text;
}
