// A probe data package as the probe data store reads it: the input is the
// ".pod" file of package "P" (48-byte header, the tagged set with its
// section table and data area); the store indexes it and reads three blocks
// of different kinds (fixed, small fixed, variable) out of it, then reads
// the same sections through the loose form. Seeds: make_probe_data --seeds
// fuzz/corpus/pod_package.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/probedata/HPodPackage.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

std::string& Folder() {
  static std::string folder;
  if (folder.empty()) {
    folder = (std::filesystem::temp_directory_path() / ("pod-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder + "/C/PID/P");
    HHostPath::SetRoot(folder);
    SetPodRoot("C:\\PID\\");
  }
  return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = Folder();
  static HPodFileSys* store = HPodFileSys::GetInstance();
  SetPodRoot("C:\\PID\\");
  ReleasePodIndexCache();
  Write(root + "/C/PID/P.pod", data, size);
  HGenInfo gen;
  HTxChipCtrl chip;
  HPrbImg picture;
  HPodFileSys::Results results;
  store->ReadBlocks(results, "P", "P", {&gen, &chip, &picture});
  // The same bytes as a loose section file.
  std::filesystem::remove(root + "/C/PID/P.pod");
  Write(root + "/C/PID/P/PGenInfo.bin", data, size);
  store->ReadBlocks(results, "P", "P", {&gen});
  return 0;
}
