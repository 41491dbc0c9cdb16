// Formula texts typed by users: any bytes must give a value or the no-value
// marker, never a crash, an overrun or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/framework/commontool/HStringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // formulas are NUL-terminated texts
  HVarTable table;
  table.SetValue("A", 2.5f);
  table.SetValue("B", -1.0f);
  const float arr[3] = {1.0f, 2.0f, 3.0f};
  table.SetArray("C", 3, arr);
  table.SetArray("D", -1, nullptr);
  HCalculator calc;
  float v = calc.Evaluate(text.c_str(), table);
  (void)v;
  HExpressionParser parser;
  HStringList names;
  parser.GetVariableNames(text.c_str(), names);
  return 0;
}
