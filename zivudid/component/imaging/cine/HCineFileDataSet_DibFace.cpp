#include "zivudid/component/imaging/cine/HCineFileDataSet_DibFace.h"

#include <algorithm>

#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HScreen.h"

namespace {
constexpr int32_t kBits = 24;
}

HCineFileDataSet_DibFace::~HCineFileDataSet_DibFace() = default;

void HCineFileDataSet_DibFace::Reset() {
  for (int32_t& k : m_keys) k = -1;
  m_own.bytes.clear();
  m_own.owned = false;
}

bool HCineFileDataSet_DibFace::Take(const uint32_t* pixels, int32_t width, int32_t height) {
  Reset();
  HOwnFileCover cover = HOwnFileCover::FromScreen(pixels, width, height);
  if (cover.pixels.empty()) return false;
  m_keys[0] = cover.width;
  m_keys[1] = cover.height;
  m_keys[2] = kBits;
  m_keys[3] = static_cast<int32_t>(cover.pixels.size());
  m_own.bytes = std::move(cover.pixels);
  m_own.owned = true;
  return true;
}

bool HCineFileDataSet_DibFace::Capture(const HRect& area) {
  // The picture is the image with what belongs to it (scales, marks,
  // comments, calipers), drawn from the screen's tree over the imaging
  // layers, without the file strip or the cine bar beside it.
  const auto* screen = dynamic_cast<const HGraphObject*>(FindObjectById(SCREEN_OBJECT_ID));
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  if (w < 1 || h < 1 || w > HOwnFileCover::kMaxSide || h > HOwnFileCover::kMaxSide) return false;
  if (!screen) {
    // No drawn screen (a display alone): what it shows is all there is.
    HDisplayDevice* display = GetDisplayDevice(0);
    std::vector<uint32_t> shown(static_cast<size_t>(w) * static_cast<size_t>(h));
    return display && display->CaptureScreen(false, shown.data(), w, &area) && Take(shown.data(), w, h);
  }
  const int32_t sw = screen->GetWidth(), sh = screen->GetHeight();
  if (area.left < 0 || area.top < 0 || area.right > sw || area.bottom > sh) return false;
  std::vector<uint32_t> whole(static_cast<size_t>(sw) * static_cast<size_t>(sh), 0);
  HObject sender;
  DrawImageOverImaging(sender, whole.data(), sw, sh);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y)
    std::copy_n(whole.data() + static_cast<size_t>(area.top + y) * static_cast<size_t>(sw) + static_cast<size_t>(area.left),
                static_cast<size_t>(w), pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w));
  return Take(pixels.data(), w, h);
}

bool HCineFileDataSet_DibFace::Write(HOwnFileAppData& data) {
  const bool ok = m_keys[3] >= 1 && static_cast<int32_t>(m_own.bytes.size()) == m_keys[3];
  if (ok) {
    data.hasCover = true;
    data.cover.width = m_keys[0];
    data.cover.height = m_keys[1];
    data.cover.pixels = std::move(m_own.bytes);
  }
  // The pixels go in any case, as a written picture is not needed twice.
  m_own.bytes.clear();
  return ok;
}

bool HCineFileDataSet_DibFace::ReadInto(const HOwnFileInfo& info, HDibPixelHolder& holder, int32_t capacity) {
  for (int32_t& k : m_keys) k = -1;
  if (!info.hasCover) return false;
  const HOwnFileCover& c = info.cover;
  const auto n = static_cast<int32_t>(c.pixels.size());
  m_keys[0] = c.width;
  m_keys[1] = c.height;
  m_keys[2] = kBits;
  m_keys[3] = n;
  if (n < 1) return true;
  // A lent buffer too small for the picture takes nothing.
  if (capacity != 0 && capacity < n) return false;
  holder.bytes = c.pixels;
  holder.owned = true;
  return true;
}

bool HCineFileDataSet_DibFace::Read(const HOwnFileInfo& info) {
  return ReadInto(info, m_own, 0);
}

bool HCineFileDataSet_DibFace::FillPicture(const HOwnFileInfo& info, HDIB& picture, HDibPixelHolder& holder,
                                           int32_t capacity) {
  m_own.bytes.clear();
  if (!ReadInto(info, holder, capacity)) return false;
  picture.SetWidth(m_keys[0]);
  picture.SetHeight(m_keys[1]);
  picture.SetBitCount(m_keys[2]);
  picture.SetBits(holder.bytes.empty() ? nullptr : holder.bytes.data());
  return true;
}
