#include "zivudid/framework/commontool/pictures/HImageFactories.h"

#include <atomic>

namespace {
// Thumbnails are made on the application thread, the report's pictures may
// be decoded elsewhere: the reader is read atomically.
std::atomic<HSysImageFactory::CoverReader> g_coverReader{nullptr};
}  // namespace

void HSysImageFactory::SetCoverReader(CoverReader reader) { g_coverReader = reader; }

bool HSysImageFactory::Load(const char* path, HDIB& picture, HLargeBuffer& pixels) {
  const CoverReader reader = g_coverReader;
  return reader && path && reader(path, picture, pixels) && picture.GetBits() != nullptr;
}

void RegisterImageFactories() {
  HImageFactoryRegistry& r = GetImageFactoryRegistry();
  r.Register(0, new HPhotoImageFactory);
  r.Register(14, new HPhotoImageFactory);
  r.Register(23, new HAviImageFactory);
  r.Register(1, new HSysImageFactory);
  r.Register(2, new HSysImageFactory);
}
