#include "zivudid/component/report/print/HRtfPicStrategy.h"

const uint8_t* HRtfPicAsJpgStrategy::Encode(const HDIB& image) {
  ReleaseEncoded();
  if (!jpeg.SetDib(image) || !jpeg.SaveToMemory(encoded)) {
    encoded.clear();
    return nullptr;
  }
  held = true;
  return encoded.data();
}

void HRtfPicAsJpgStrategy::ReleaseEncoded() {
  encoded.clear();
  encoded.shrink_to_fit();
  held = false;
}
