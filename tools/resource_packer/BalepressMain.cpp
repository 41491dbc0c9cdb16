// Balepress: packs a folder of resource files into "Resource.bin" and
// "Reskey.bin" in the current folder.
//
//   balepress C:\Corbanite      the folder as the program names it (mapped
//                               through the drive tree under HALCYRA_ROOT)
//   balepress res               a folder of the host, relative or absolute
//
// The keys are the argument exactly as typed, a backslash and the names. The
// key file is scrambled with HALCYRA_RESOURCE_KEY when it is set, as the
// program reads it.
#include <cstdio>
#include <memory>
#include <string>

#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HResourcePack.h"

namespace {

std::unique_ptr<HResourcePackBuilder>& Builder() {
  static std::unique_ptr<HResourcePackBuilder> builder;
  return builder;
}

void ReleaseBuilder() { Builder().reset(); }

HResourcePackBuilder& BuilderInstance() {
  if (!Builder()) {
    ApplyResourcePackScrambleKeySetting();
    Builder() = std::make_unique<HResourcePackBuilder>(GetResourcePackScrambleKey());
    std::atexit(ReleaseBuilder);
  }
  return *Builder();
}

}  // namespace

int BalepressMain(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: balepress FOLDER\n");
    return 2;
  }
  std::string keyFolder = argv[1];
  std::fputs("Resource.bin ....", stdout);
  HResourcePackBuilder& builder = BuilderInstance();
  builder.CreatePackFile("Resource.bin");
  std::string hostFolder = keyFolder;
  if (HHostPath::HasDriveLetter(keyFolder)) {
    if (!HHostPath::ToHost(keyFolder, hostFolder)) hostFolder.clear();
  }
  // A trailing separator would double the one the walk puts between names.
  while (hostFolder.size() > 1 && hostFolder.back() == '/') hostFolder.pop_back();
  builder.AddFolder(keyFolder, hostFolder);
  builder.Index().SaveKeyFile("Reskey.bin");
  std::fputs("finish!\n", stdout);
  std::fflush(stdout);
  return 0;
}

int main(int argc, char** argv) { return BalepressMain(argc, argv); }
