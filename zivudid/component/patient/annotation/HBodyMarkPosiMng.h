#pragma once
// Remembered body-mark positions: where the body mark of an image area was
// last placed, by imaging mode and control. So far only the record that the
// application's temporary data store keeps.
#include <cstdint>

class HBodyMarkPosiMng {
 public:
  struct PosiPara {
    int32_t imgmode = 0;
    int32_t ctrlindex = 0;
    int16_t xposi = 0;
    int16_t yposi = 0;
  };
};
