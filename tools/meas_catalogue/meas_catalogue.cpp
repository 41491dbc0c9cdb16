// meas_catalogue [key...]: loads the built-in catalogue into the definition
// pool and manager through the custom measurement store, as the program's
// start does, prints the counts, then for each key the definition it
// names (id, kind, name; for an operation also its method, the method's
// name and its tool kind). Exit 1 when a key names nothing or a measured
// operation names a method the method table does not have.
#include <cstdio>

#include <string>

#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasModeRequirement.h"
#include "zivudid/component/measure/presets/HMeasPoolPresetServers.h"

int main(int argc, char** argv) {
  const HMeasCatalogue& c = GetMeasCatalogue();
  if (c.packages.empty()) {
    std::fprintf(stderr, "meas_catalogue: the compiled-in catalogue does not parse\n");
    return 1;
  }
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  // Making the store puts the catalogue into the pool and the manager.
  HMeasCustomDataPresetServer store(nullptr, 2154, 2133);
  const HMeasDefManagerEx& m = HMeasDefManagerEx::Instance();
  std::printf("items %zu\noperations %zu\ncalculated items %zu\ncalculations %zu\n", c.items.size(), c.ops.size(),
              c.calcItems.size(), c.calcOps.size());
  std::printf("pool items %zu\npool operations %zu\npackages %zu\nstudies %zu\nreport studies %zu\n",
              pool->Items().size(), pool->Ops().size(), m.Packages().size(), m.Studies().size(), m.RptStudies().size());
  int status = 0;
  size_t unknownMethods = 0;
  size_t traces = 0;
  for (HMeasOpDefIterator it(pool, MEAS_KIND_MEASURE); it.Next();) {
    const HBaseMeasOpDef* op = it.Current();
    traces += IsZivudidTraceOp(op);
    const auto* measured = dynamic_cast<const HMeasOpDef*>(op);
    if (measured && op->GetType() == MEAS_KIND_MEASURE && !FindMeasMethod(measured->GetMethod())) {
      std::fprintf(stderr, "meas_catalogue: %s (%d) names method %d, which no method row has\n", op->GetName(),
                   op->GetId(), measured->GetMethod());
      ++unknownMethods;
    }
  }
  std::printf("operations with an unknown method %zu\nzivudid trace operations %zu\n", unknownMethods, traces);
  if (unknownMethods) status = 1;
  for (int i = 1; i < argc; ++i) {
    if (const HBaseMeasOpDef* op = m.FindDefByName(argv[i])) {
      std::printf("%s op %d %d %s", argv[i], op->GetId(), op->GetType(), op->GetName());
      if (const auto* measured = dynamic_cast<const HMeasOpDef*>(op)) {
        std::string kind;
        GetMeasToolKind(measured->GetMethod(), kind);
        std::printf(" method %d \"%s\" tool \"%s\"", measured->GetMethod(), GetMeasMethodName(measured->GetMethod()),
                    kind.c_str());
      }
      std::printf("\n");
    }
    else if (const HBaseMeasItemDefEx* item = pool->FindItemDefByName(argv[i]))
      std::printf("%s item %d %d %s %d\n", argv[i], item->GetId(), item->GetType(), item->GetName(), item->GetUnit());
    else if (const HMeasRptStudyDefEx* r = m.FindRptStudyDefByName(argv[i]))
      std::printf("%s report %d %s\n", argv[i], r->GetId(), r->GetName());
    else {
      std::printf("%s none\n", argv[i]);
      status = 1;
    }
  }
  return status;
}
