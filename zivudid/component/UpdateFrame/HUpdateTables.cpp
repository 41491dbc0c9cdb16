#include "zivudid/component/UpdateFrame/HUpdateTables.h"

#include <cstring>

HCompatibilityTable& HCompatibilityTable::Instance() {
  static HCompatibilityTable table;
  return table;
}

bool HCompatibilityTable::Check(int32_t id, const std::vector<std::string>& list, int32_t count) const {
  const auto at = m_values.find(id);
  if (at == m_values.end() || count < 1) return false;
  const size_t n = std::min(list.size(), static_cast<size_t>(count));
  for (size_t i = 0; i < n; ++i)
    if (list[i] == at->second) return true;
  return false;
}

HComponentTable& HComponentTable::Instance() {
  static HComponentTable table;
  return table;
}

bool HComponentTable::FindById(int32_t id, std::string& code, std::string& message) const {
  const auto at = m_entries.find(id);
  if (at == m_entries.end()) return false;
  code = at->second.code ? at->second.code : "";
  message = at->second.message ? at->second.message : "";
  return true;
}

bool HComponentTable::FindByCode(const std::string& code, int32_t& id) const {
  for (const auto& [entryId, entry] : m_entries) {
    if (!entry.code) continue;
    if (std::strncmp(entry.code, code.c_str(), code.size()) == 0) {
      id = entryId;
      return true;
    }
  }
  return false;
}

void AddScannerComponents() {
  static const struct {
    int32_t id;
    const char* code;
    const char* message;
  } rows[] = {
      {0xF01E, "ECG", "ECG Compability Check Failed!"},
      {0xF022, "KUG", "KUG Compability Check Failed!"},
      {0xF054, "F4D", "4D Compability Check Failed!"},
      {0xF0F0, "IMD", "IMAGE compatibility check failed!"},
      {0xF0F1, "GPD", "FPGA compatibility check failed!"},
      {0xF0F2, "VDD", "VIDEO compatibility check failed!"},
      {0xF0F3, "GUD", "GUI compatibility check failed!"},
      {0xF0F4, "APD", "APP compatibility check failed!"},
      {0xF0F5, "EXD", "EXE compatibility check failed!"},
      {0xF0F7, "DRD", "DRIVER compatibility check failed!"},
      {0xF0F6, "PST", "PST compatibility check failed!"},
      {0xF084, "MON", "Monitor compatibility check failed!"},
      {0xF07F, "ARM", "ARM compatibility check failed!"},
      {0xF085, "BTY", "Battery compatibility check failed!"},
      {0xF089, "FPD", "FPGA flasher compatibility check failed!"},
      {0xF058, "", "Product ID compatibility check failed!"},
      {0xF059, "", "4D ID compatibility check failed!"},
      {0xF023, "", "Keyboard ID compatibility check failed!"},
      {0xF01F, "", "ECG ID compatibility check failed!"},
      {0xF000, "", "UPG compatibility check failed!"},
      {0xF087, "", "ARM Fireware compatibility check failed!"},
      {0xF086, "", "SM BUS Driver compatibility check failed!"},
      {0xF074, "", "DSP FPGA compatibility check failed!"},
      {0xF076, "", "DSP driver compatibility check failed!"},
      {0xF077, "", "BF FPGA compatibility check failed!"},
      {0xF079, "", "TX FPGA compatibility check failed!"},
      {0xF07D, "", "Multi FPGA compatibility check failed!"},
      {0xF07B, "", "Main board ID compatibility check failed!"},
      {0xF07C, "", "Multi board driver compatibility check failed!"},
      {0xF088, "", "ARM board ID compatibility check failed!"},
      {0xF01D, "", "Keyboard driver compatibility check failed!"},
      {0xF08A, "", "TX board ID compatibility check failed!"},
      {0xF08B, "", "Keyboard board FPGA compatibility check failed!"},
      {0xF048, "", "ECG bootloader compatibility check failed!"},
  };
  HComponentTable& table = HComponentTable::Instance();
  for (const auto& r : rows) table.Add(r.id, r.code, r.message);
}
