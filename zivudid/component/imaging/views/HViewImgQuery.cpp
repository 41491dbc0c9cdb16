#include "zivudid/component/imaging/views/HViewImgQuery.h"

#include "src/kernel/HObject.h"

const HViewImgQuery* QueryViewImage(int32_t imageId, uint16_t kind) {
  if (imageId == 0) return nullptr;
  HObject asker;
  return reinterpret_cast<const HViewImgQuery*>(asker.SendMail(imageId, IMG_QUERY_PROXY_MAIL, kind, 0));
}
