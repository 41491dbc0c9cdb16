/*
 * Maps assemblier ids to makers in one shared table, so panels can be built without knowing their
 * types.
 */
#include "zivudid/component/imaging/dispmode/HComponentAssembly.h"

#include <utility>

namespace {
// Built on first use, so makers registered during static initialisation find it ready.
std::map<int32_t, HAssemblierMaker>& Makers() {
  static std::map<int32_t, HAssemblierMaker> makers;
  return makers;
}
}  // namespace

void SetAssemblierMaker(int32_t assemblierId, HAssemblierMaker maker) {
  if (maker)
    Makers()[assemblierId] = std::move(maker);
  else
    Makers().erase(assemblierId);
}

HObject* MakeAssemblier(int32_t assemblierId, HObject* parent) {
  auto at = Makers().find(assemblierId);
  return at == Makers().end() ? nullptr : at->second(parent);
}
