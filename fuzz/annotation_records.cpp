// The body-mark block and the comment group of an image file from outside
// bytes: the data set the image reader reads behind the container, then
// both groups read as on opening a file; the custom definitions they hold
// join a fresh pool. The first byte chooses how large values stay on file.
#include <cstdint>

#include "fuzz/FuzzRoot.h"
#include "zivudid/component/patient/annotation/HAnnotationFile.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzWriteFile("D/annotations.bin", data + 1, size - 1);
  HFile f;
  if (!f.Open("D:\\annotations.bin", HFile::MODE_READ)) return 0;
  HDataSet set(TAG_KIND_INT);
  set.SetLazyLoadThreshold(5 + data[0]);
  set.SetReadEnd(f.GetSize());
  if (!set.Read(f)) return 0;
  HBodyMarkFileBlock marks;
  HAnnotationFile::ReadBodyMarkBlock(&set, f, marks);
  HAnnotationFile::AddUnknownDefinitions(marks);
  HBodyMarkDefPool::Destroy();
  HCommentRecords comments;
  HAnnotationFile::ReadCommentGroup(&set, f, comments);
  // The 88-byte slot blocks an image keeps come from files too.
  if (size >= 1 + BodyMarkRecord::kBlockBytes) BodyMarkRecord().Decode(data + 1);
  return 0;
}
