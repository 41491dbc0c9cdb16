// Reading and writing a multi-frame ultrasound file (100 frames, 800 x 600
// RGB, 144 MB of pixels) with the DICOM library, beside DCMTK's dcmconv doing
// the same conversion in the same run. The files it writes (550 MB) lie in a
// folder of its own, removed when the program ends. The conversion and
// dcmconv alternate, three of each, for their ratio.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "tests/zivudid/component/dicom/UltrasoundSample.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/peripheral/file/HHostPath.h"

extern char** environ;

namespace {

constexpr uint16_t kRows = 600, kColumns = 800;
constexpr uint32_t kFrames = 100;

std::string g_host;  // host folder of drive D

// The drive root, removed with all it holds when the program ends.
struct OwnRoot {
  std::string dir;
  OwnRoot() {
    char folder[] = "/tmp/dicom-bench-XXXXXX";
    if (mkdtemp(folder)) dir = folder;
  }
  ~OwnRoot() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

void Setup() {
  static OwnRoot own;
  static bool done = [] {
    MyDcmPALFactory::Install();
    DcmDict::Instance().Load(true);
    const std::string& root = own.dir;
    g_host = root + "/D";
    mkdir(g_host.c_str(), 0700);
    HHostPath::SetRoot(root);
    DcmFile file;
    file.SetDataset(dicomtest::MakeUltrasoundImage(kRows, kColumns, kFrames), true);
    DcmFileBuffer out("D:\\source.dcm", false);
    out.Open();
    file.TransferInit();
    file.Write(out, EXS_LittleEndianExplicit, EET_ExplicitLength);
    return true;
  }();
  (void)done;
}

bool ReadWhole(const char* path, std::unique_ptr<DcmFile>& file) {
  DcmFileBuffer in(path, true);
  if (!in.Open()) return false;
  file.reset(new DcmFile());
  file->TransferInit();
  if (file->Read(in) != DCM_NORMAL) return false;
  DcmPixelData* pd = dynamic_cast<DcmPixelData*>(file->GetDataset()->FindElement(0x7FE0, 0x0010));
  return pd && pd->LoadPixelData(in, file->GetDataset()->GetSourceXfer(), 0) == DCM_NORMAL;
}

bool WriteWhole(DcmFile& file, const char* path, int32_t xfer) {
  DcmFileBuffer out(path, false);
  if (!out.Open()) return false;
  file.TransferInit();
  bool written = file.Write(out, xfer, EET_ExplicitLength) == DCM_NORMAL;
  return out.Close() && written;
}

int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_LibraryRead(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    std::unique_ptr<DcmFile> file;
    if (!ReadWhole("D:\\source.dcm", file)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(file.get());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kColumns * 3 * kFrames);
}

void BM_LibraryWrite(benchmark::State& state) {
  Setup();
  std::unique_ptr<DcmFile> file;
  if (!ReadWhole("D:\\source.dcm", file)) state.SkipWithError("read failed");
  for (auto _ : state)
    if (!WriteWhole(*file, "D:\\written.dcm", EXS_LittleEndianExplicit)) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kColumns * 3 * kFrames);
}

// Read, then write in another syntax: what dcmconv does below.
void BM_LibraryConvert(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    std::unique_ptr<DcmFile> file;
    if (!ReadWhole("D:\\source.dcm", file) || !WriteWhole(*file, "D:\\converted.dcm", EXS_LittleEndianImplicit))
      state.SkipWithError("convert failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kColumns * 3 * kFrames);
}

void BM_DcmtkDcmconv(benchmark::State& state) {
  Setup();
  for (auto _ : state)
    if (Run({"dcmconv", "+ti", g_host + "/source.dcm", g_host + "/dcmconv.dcm"}) != 0)
      state.SkipWithError("dcmconv failed (package dcmtk)");
  state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kColumns * 3 * kFrames);
}

void BM_ConvertBesideDcmconv(benchmark::State& state) {
  Setup();
  bool ok = true;
  benchratio::Alternate(
      state, "library convert", "dcmconv +ti",
      [&] {
        std::unique_ptr<DcmFile> file;
        ok = ReadWhole("D:\\source.dcm", file) && WriteWhole(*file, "D:\\converted.dcm", EXS_LittleEndianImplicit) && ok;
      },
      [&] { ok = Run({"dcmconv", "+ti", g_host + "/source.dcm", g_host + "/dcmconv.dcm"}) == 0 && ok; });
  if (!ok) state.SkipWithError("convert or dcmconv failed");
}

}  // namespace

BENCHMARK(BM_LibraryRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DcmtkDcmconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBesideDcmconv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCH_RATIO_MAIN({"library convert", "dcmconv +ti", "100-frame convert beside dcmconv", 0})
