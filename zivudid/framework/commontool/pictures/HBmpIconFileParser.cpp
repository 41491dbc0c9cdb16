/*
 * Turns picture files into icon images and registers a folder's .bmp files as aliases in the icon
 * library. ScanFolder only records names and paths and decodes nothing, while Load reads one
 * picture and hands its pixels to NewIconImage.
 */
#include "zivudid/framework/commontool/pictures/HBmpIconFileParser.h"

#include <cstring>
#include <memory>
#include <string>

#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/peripheral/file/HFileFind.h"

HImage* HBmpIconFileParser::Load(const char* path) {
  std::unique_ptr<HPhotoFile> file(CreatePhotoFileByExtension(path));
  if (!file || !file->Load(path)) return nullptr;
  HDIB dib;
  file->GetDib(dib);
  const int32_t bits = dib.GetBitCount();
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32) return nullptr;
  const int64_t size = dib.ImageSize();
  if (size <= 0 || !dib.GetBits()) return nullptr;
  return NewIconImage(dib.GetWidth(), dib.GetHeight(), bits, dib.GetBits(), static_cast<size_t>(size));
}

void HBmpIconFileParser::ScanFolder(const char* folder) {
  if (!folder) return;
  const std::string base(folder);
  const size_t suffix = std::strlen(".bmp");
  HFileFind find;
  HFindRecord r;
  if (!find.FindFirst((base + "*" + ".bmp").c_str(), r)) return;
  do {
    // A folder that happens to end in .bmp is not an icon.
    if (r.attribute & (FILE_ATTR_DIRECTORY | FILE_ATTR_VOLUME)) continue;
    const size_t n = std::strlen(r.name);
    // A file called just ".bmp" would leave an empty alias; "play.bmp" becomes "play".
    if (n <= suffix) continue;
    const std::string name(r.name, n - suffix);
    HIconLib::Instance().SetAlias(name.c_str(), (base + r.name).c_str());
  } while (find.FindNext(r));
  find.Close();
}
