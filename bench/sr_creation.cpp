// The structured report of an exam with 200 measured values against an
// identifier table of 2,000 identifiers: the whole creation (tables read,
// templates pretreated, tree built, pruned and written) beside the least a
// report must do, 200 hash-indexed lookups of the values' concepts with one
// content item written for each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "BenchRatio.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRCreater.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// Every tenth identifier carries a value, so the last one used is 199 * 10 = 1990, just inside the
// table of 2000. Keep kValues * 10 within kIdentifiers: IndexedLookups dereferences what it finds
// without testing for a miss.
constexpr int kIdentifiers = 2000, kValues = 200;

// Owns a temporary folder for the life of the object. When mkdtemp fails, dir stays empty and the
// destructor removes nothing.
struct OwnRoot {
  std::string dir;
  OwnRoot() {
    char folder[] = "/tmp/sr-bench-XXXXXX";
    if (mkdtemp(folder)) dir = folder;
  }
  ~OwnRoot() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Id(int i) { return "ID" + std::to_string(i); }
// Code value, scheme and meaning joined by commas: Concept(30) gives "900030,99B,Item 30".
std::string Concept(int i) { return std::to_string(900000 + i) + ",99B,Item " + std::to_string(i); }

HDcmSRExamData g_exam;

void Setup() {
  static OwnRoot own;
  // The library may call a benchmark function several times while it settles the iteration count.
  // The static initialiser runs once, so g_exam keeps 200 values instead of gaining 200 more on
  // each call.
  static const bool done = [] {
    DcmDict::Instance().Load(true);
    HHostPath::SetRoot(own.dir);
    const std::string cfg = own.dir + "/C/cfg/";
    Write(own.dir + "/C/Corbanite/app/exe/envconfig.ini", "[CONFIG]\nDICOMCONFIG=C:\\cfg\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    std::string table = "SRID\tConcept\n", map, templ = "//5000\n1\t\t\tCONTAINER\t125000,DCM,Report\n";
    for (int i = 0; i < kIdentifiers; ++i) table += Id(i) + "\t" + Concept(i) + "\n";
    for (int i = 0; i < kValues; ++i) {
      // Value 3 has item number 100003, which maps to ID30; its template row is number 5, because
      // row 1 is the container.
      map += std::to_string(100000 + i) + "\t" + Id(i * 10) + "\t\t2\n";
      templ += std::to_string(i + 2) + "\t>\tCONTAINS\tMEASNUM\t" + Concept(i * 10) + "\t\t\t\t\t\t" + Id(i * 10) + "\n";
    }
    Write(cfg + "SRPropertyTable.txt", table);
    Write(cfg + "MeasIDMap.txt", map);
    Write(cfg + "OB_TIDs.txt", templ);
    g_exam.record.series->TAG_ExamType = 0;
    for (int i = 0; i < kValues; ++i) {
      HDcmSRMeasInfo v;
      // Must equal the first column of MeasIDMap.txt, the link from a value to its identifier.
      v.m_nItemId = 100000 + i;
      v.m_strValues[0] = std::to_string(i) + ".5";
      v.m_bValueValid[0] = 1;
      v.m_nUnits[0] = 3001;
      v.m_nDerivation = 1;
      g_exam.measured.push_back(v);
    }
    return true;
  }();
  (void)done;
}

void CreateReport() {
  // A new dataset and a new creater on every run, so no run adds to the report of the one before;
  // their construction and destruction are timed too.
  DcmDataset ds;
  benchmark::DoNotOptimize(HDcmSRCreater().Create(g_exam, "5000", &ds));
}

// The reference: the concepts indexed by identifier once, then each value
// found and written as a NUM item of its own.
void IndexedLookups() {
  static const std::unordered_map<std::string, HDcmSRCode> index = [] {
    std::unordered_map<std::string, HDcmSRCode> m;
    for (int i = 0; i < kIdentifiers; ++i) SRToolkit::ParseCode(Concept(i), m[Id(i)]);
    return m;
  }();
  DcmDataset ds;
  for (int i = 0; i < kValues; ++i) {
    const auto it = index.find(Id(i * 10));
    HDcmSRValueNUM value;
    value.SetValue(g_exam.measured[size_t(i)].m_strValues[0]);
    // Content Sequence (0040,A730) gains one item per value, and the concept goes into a Concept
    // Name Code Sequence (0040,A043) nested in that item.
    DcmItem* item = SRToolkit::AddSequenceItem(&ds, 0x0040, 0xA730);
    SRToolkit::WriteCodeToItem(SRToolkit::AddSequenceItem(item, 0x0040, 0xA043), it->second);
    value.WriteToItem(item);
  }
}

void BM_SRCreation(benchmark::State& state) {
  Setup();
  // The report must hold every value, or the time says nothing.
  DcmDataset check;
  // A failed creation, a missing element and an element that is not a sequence all end as null
  // here, and the benchmark is then skipped.
  auto* content = HDcmSRCreater().Create(g_exam, "5000", &check)
                      ? dynamic_cast<DcmSequenceOfItems*>(check.FindElement(0x0040, 0xA730))
                      : nullptr;
  if (!content || content->Card() != kValues) {
    state.SkipWithError("the report does not hold the 200 values");
    return;
  }
  benchratio::Alternate(state, "SR creation", "indexed lookups", CreateReport, IndexedLookups);
}

}  // namespace

BENCHMARK(BM_SRCreation)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Printed after the benchmarks have run, since the timings exist only then. The two names must
  // match those given to Alternate.
  benchratio::PrintRatios({{"SR creation", "indexed lookups", "a report of 200 values, 2,000 identifiers", 0}});
  benchmark::Shutdown();
  return 0;
}
