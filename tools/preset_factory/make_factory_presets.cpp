// Builds the preset tree with its built-in defaults in a staging drive tree,
// so that every store writes its file, then packs those files as the factory
// package "C:\T7\app\Preset\Factory.PSD" and lays out the fallback copies
// under "C:\T7\app\Preset\Current\Factory\". The program ships what this
// writes, so its preset files always match the code.
#include <cstdio>
#include <string>
#include <vector>

#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"
#include "zivudid/application/preset/HPresetPaths.h"
#include "zivudid/application/preset/HPresetServerMng.h"
#include "zivudid/application/preset/HPresetTransfer.h"
#include "zivudid/component/imaging/views/HImgKeyPresetLibrary.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HHostPath.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <staging drive tree>\n", argv[0]);
    return 2;
  }
  HHostPath::SetRoot(argv[1]);
  // The factory menus and soft keys are the imaging function catalogue's.
  SetKeyPresetFunctionLibrary(&ImgKeyPresetFunctionLibrary());
  auto* presets = new HPresetServerMng(nullptr, 870, 0);
  std::vector<std::string> files;
  presets->CollectAllFilePaths(files);
  const std::string package = GetPresetFactoryBasePath() + "Factory.PSD";
  bool ok = CreateParentFolder(package.c_str());
  HFile out;
  ok = ok && out.Open(package.c_str(), HFile::MODE_CREATE_TRUNCATE);
  uint8_t header[kPsdHeaderSize];
  BuildPsdHeader(header, kPresetDataVersion);
  ok = ok && out.Write(header, kPsdHeaderSize) == kPsdHeaderSize && WriteKindElement(out, "1V") &&
       PackFilesToDataSet(files, out, GetPresetCurrentPath().c_str(), nullptr, 0);
  ok = out.Close() && ok;
  HFile in;
  HUnpackOptions options;
  ok = ok && OpenPresetDataFile(in, package.c_str(), kPresetDataVersion, "1V") == IMPORT_OK &&
       UnpackPackage(GetPresetCurrentFactoryPath().c_str(), in, options);
  in.Close();
  delete presets;
  if (!ok) {
    std::fprintf(stderr, "make_factory_presets: the factory set could not be written\n");
    return 1;
  }
  std::printf("make_factory_presets: %zu preset files packed\n", files.size());
  return 0;
}
