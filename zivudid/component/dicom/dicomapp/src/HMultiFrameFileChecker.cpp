#include "zivudid/component/dicom/dicomapp/src/HMultiFrameFileChecker.h"

#include <string>

#include "zivudid/component/dicom/dicomapp/src/HDcmFile.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

namespace {
constexpr size_t kPathBytes = 256;
// File types by extension: own cine, AVI clip, DICOM file.
constexpr int32_t kOwnCine = 2, kAvi = 23, kDicom = 16;
}  // namespace

bool HMultiFrameFileCheckerImp::IsMultiFrame(const char* folder, const char* fileName) {
  if (!fileName) return false;
  const int32_t type = FileTypeOfPath(fileName);
  if (type == kOwnCine || type == kAvi) return true;
  if (type != kDicom) return false;
  std::string path = folder ? folder : "";
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += fileName;
  if (path.size() >= kPathBytes) return false;
  // The element, not the count: a file that names its frames is a
  // multi-frame object even with one, as the archive types it.
  return DicomFileNamesItsFrames(path.c_str());
}

HMultiFrameFileCheckerImp& HMultiFrameFileCheckerImp::Instance() {
  static HMultiFrameFileCheckerImp checker;
  return checker;
}
