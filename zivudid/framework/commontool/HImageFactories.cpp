#include "zivudid/framework/commontool/HImageFactories.h"

void RegisterImageFactories() {
  HImageFactoryRegistry& r = GetImageFactoryRegistry();
  r.Register(0, new HPhotoImageFactory);
  r.Register(14, new HPhotoImageFactory);
  r.Register(23, new HAviImageFactory);
  r.Register(1, new HSysImageFactory);
  r.Register(2, new HSysImageFactory);
}
