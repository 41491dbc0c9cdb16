#pragma once
// The patient-information grids that printed reports start with, one cell
// table per layout: cardiac templates add heart rate, blood pressure and
// right-atrial pressure, urology templates PSA values, vascular templates
// both arms' blood pressure. A table is a run of label and value cells, each
// row closed by a row end (width -1).
#include <cstdint>
#include <vector>

#include "zivudid/component/report/presets/HReportTemplate.h"

class HPatientInfoTables {
 public:
  // The holder, its labels translated again in the language now current;
  // tables handed out earlier are replaced.
  static HPatientInfoTables& GetInstance();
  // The table of a template kind (cardiac 2, gynaecology 5, urology 6, the
  // OB kinds 7 and 10 to 14, vascular 8, small parts 9; any other kind the
  // default table) and its cell count.
  const std::vector<HPatientInfoCell>& GetTable(int32_t templateKind, int32_t& cellCount) const;

 private:
  HPatientInfoTables() = default;
  void BuildTables();

  // P, C, O, G, D, U, V.
  std::vector<HPatientInfoCell> m_tables[7];
};
