#include "zivudid/framework/commontool/pictures/HImageFactories.h"

#include <atomic>

namespace {
// Thumbnails are made on the application thread, the report's pictures may
// be decoded elsewhere: the readers are read atomically.
using Reader = bool (*)(const char* path, HDIB& picture, HLargeBuffer& pixels);
std::atomic<Reader> g_coverReader{nullptr};
std::atomic<Reader> g_clipReader{nullptr};

bool LoadBy(const std::atomic<Reader>& installed, const char* path, HDIB& picture, HLargeBuffer& pixels) {
  const Reader reader = installed;
  return reader && path && reader(path, picture, pixels) && picture.GetBits() != nullptr;
}
}  // namespace

void HSysImageFactory::SetCoverReader(CoverReader reader) { g_coverReader = reader; }

bool HSysImageFactory::Load(const char* path, HDIB& picture, HLargeBuffer& pixels) {
  return LoadBy(g_coverReader, path, picture, pixels);
}

void HAviImageFactory::SetClipReader(ClipReader reader) { g_clipReader = reader; }

bool HAviImageFactory::Load(const char* path, HDIB& picture, HLargeBuffer& pixels) {
  return LoadBy(g_clipReader, path, picture, pixels);
}

void RegisterImageFactories() {
  HImageFactoryRegistry& r = GetImageFactoryRegistry();
  r.Register(0, new HPhotoImageFactory);
  r.Register(14, new HPhotoImageFactory);
  r.Register(23, new HAviImageFactory);
  r.Register(1, new HSysImageFactory);
  r.Register(2, new HSysImageFactory);
}
