#include "IconFiles.h"

#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

bool WriteIconBmp(const char* path, int32_t width, int32_t height, int32_t bits, const std::vector<uint8_t>& rows) {
  if (rows.size() != static_cast<size_t>(int64_t{width} * height * bits / 8)) return false;
  HFsObj fs;
  if (!fs.MakeParentFolders(path)) return false;
  HBmpFile file;
  return file.SetPixels(width, height, bits, rows.data()) && file.Save(path);
}
