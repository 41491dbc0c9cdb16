#pragma once
// Volume packages: sub-frames, each a header and its payload, go to the
// volume sink and (in live volume) to the B/C pre-processor.
#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"

class H4DPackProc : public HPackProc {
 public:
  explicit H4DPackProc(int32_t kindIndex = 5) : HPackProc(kindIndex) {}
  bool Process(const uint8_t* package, int32_t length, HVolumeSink* sink, HBcPreProcessor* pre);
};
