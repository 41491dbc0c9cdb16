// A folder's thumbnail store from outside (a copied or damaged folder): the
// index is walked, stored thumbnails are decoded and handed out, and the
// store is compacted and closed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzRoot.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  FuzzWriteFile("D/T/Thumbs.dbu", data, size);
  HDBImageList list;
  list.SetFolder("D:\\T");
  list.OpenStore();
  // The names the seed stores use; any other name finds no file.
  for (const char* name : {"a.bmp", "b.bmp", "c.jpg"}) {
    HDIB* picture = list.GetImage(name);
    list.ReleaseImage(picture);
  }
  list.Compact();
  list.CloseStore();
  return 0;
}
