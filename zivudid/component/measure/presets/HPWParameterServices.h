#pragma once
// The PW trace parameters: which of them an exam mode computes (the record
// in force, held here, and the stored one, kept by the exam mode's preset),
// how a record fills the pool's automatic calculation, and the map that ties
// each parameter to its item, its unit and its shown name.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/presetframework/HServiceBase.h"

// An exam mode and its 17 on/off bytes; a new record is all zero.
struct HPWAutoTraceParameterData {
  int32_t examMode = 0;
  uint8_t PS = 0, ED = 0, MD = 0, TAMAX = 0, PPG = 0, MPG = 0, VTI = 0, PI = 0, RI = 0, SD = 0, DS = 0, AT = 0,
          DT = 0, TAMEAN = 0, MMPG = 0, HR = 0, PV = 0;
};
// The same record as the measurement preset's "Parameter" page keeps it,
// one per exam mode visited (the two bytes after DT it leaves 0).
using HPWParameterValues = HPWAutoTraceParameterData;


// The automatic trace results: parameter 1 with a list of stored result
// records, parameter 0 without data clears them from the result windows.
// A record coming into force publishes the clear, as the results shown were
// measured under the parameters it replaces; with the record itself (3452)
// when the caller asks.
constexpr int32_t MEAS_MAIL_AUTO_RESULTS = 3461;
constexpr int32_t PW_MAIL_PARAMETERS_CHANGED = 3452;
// To the exam-mode server manager (object 258), the exam mode in the
// parameter: keep a stored record, or copy it out.
constexpr int32_t PW_MAIL_STORE_PRESET = 26607;
constexpr int32_t PW_MAIL_FETCH_PRESET = 26608;

class HGetPWParameterService : public HServiceBase {
 public:
  HGetPWParameterService(int32_t examMode, HPWAutoTraceParameterData* values) : m_examMode(examMode), m_values(values) {}
  bool Execute() override;

 private:
  int32_t m_examMode;
  HPWAutoTraceParameterData* m_values;
};

class HSetPWParameterService : public HServiceBase {
 public:
  HSetPWParameterService(int32_t examMode, HPWAutoTraceParameterData* values, bool publish)
      : m_examMode(examMode), m_values(values), m_publish(publish) {}
  bool Execute() override;

 private:
  int32_t m_examMode;
  HPWAutoTraceParameterData* m_values;
  bool m_publish;
};

class HGetPWParameterPresetService : public HServiceBase {
 public:
  HGetPWParameterPresetService(int32_t examMode, HPWAutoTraceParameterData* values)
      : m_examMode(examMode), m_values(values) {}
  bool Execute() override;

 private:
  int32_t m_examMode;
  HPWAutoTraceParameterData* m_values;
};

class HSetPWParameterPresetService : public HServiceBase {
 public:
  HSetPWParameterPresetService(int32_t examMode, HPWAutoTraceParameterData* values)
      : m_examMode(examMode), m_values(values) {}
  bool Execute() override;

 private:
  int32_t m_examMode;
  HPWAutoTraceParameterData* m_values;
};

// The records in force, one per exam mode, in the order first stored.
const std::vector<HPWAutoTraceParameterData>& CurrentPWParameterRecords();
void ClearCurrentPWParameterRecords();

struct HPWParameterMap {
  int32_t itemId = 0;
  int32_t unit = 0;
  char name[256] = {};
};

class HPWParameterMapTable {
 public:
  static HPWParameterMapTable* GetInstance();
  // Built again on the next GetInstance (and the preferred units reset).
  static void Reset();
  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
  int32_t GetItemId(int32_t index) const;
  const char* GetName(int32_t index) const;
  // The entry's unit shown in its family's preferred unit.
  int32_t GetUnit(int32_t index) const;
  const char* FindByItem(int32_t itemId) const;
  // The name cut to 255 bytes.
  void SetName(int32_t itemId, const char* text);
  // The entry's unit and its family's preferred unit.
  void SetUnit(int32_t itemId, int32_t unit);
  // The preferred unit of a unit's family; the unit itself without a pair.
  int32_t PreferredUnit(int32_t unit) const;
  // The map an image file stored, applied entry by entry (SetUnit, then
  // SetName). The bytes come from outside: a unit that is no unit of the
  // unit table, or a name without its terminator within its 256 bytes, is
  // ignored; answers how many entries were applied whole.
  int32_t ApplyStoredEntries(const std::vector<HPWParameterMap>& stored);

 private:
  HPWParameterMapTable();
  std::vector<HPWParameterMap> m_entries;
  std::vector<std::pair<int32_t, int32_t>> m_preferred;
};
