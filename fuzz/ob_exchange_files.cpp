// The OB exchange files a user brings on a stick: "TABLE" and "FORMULA" text
// read whole, and each block of an accepted formula shown and stored again.
#include <cstdint>
#include <string>

#include "zivudid/application/preset/application/meas/HObFormulaFile.h"

namespace {
std::string NameOf(int32_t id) { return id == kObGaItemId ? "GA" : "M" + std::to_string(id & 3) + "x"; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HObExchangeFile file;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (ReadObExchangeFile(bytes, file) || file.isTable) return 0;
  for (const HObFormulaExpression& block : file.formula.expressions) {
    const std::string shown = DecompileFormula(block, NameOf);
    HFormulaRefs refs;
    for (int32_t j = 0; j < block.variableCount; ++j) {
      auto ref = std::make_unique<HFormulaRef>();
      ref->itemId = block.itemIds[j];
      ref->varName = NameOf(block.itemIds[j]);
      refs.push_back(std::move(ref));
    }
    CompileFormula(shown.c_str(), refs, NameOf);
  }
  return 0;
}
