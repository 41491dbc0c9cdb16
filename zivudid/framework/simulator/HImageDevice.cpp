#include "zivudid/framework/simulator/HImageDevice.h"

#include "zivudid/framework/simulator/HImgUiInfo.h"

HImageDevice::HImageDevice(HImage* image, int32_t pitch) : m_image(image) {
  (void)pitch;
  if (image) Bind(image->GetPixels(), image->GetWidth());
  SetPointSink(new HScreenLikeDevExport(this));
}

HPrinterLikeImageDevice::HPrinterLikeImageDevice(HImage* image, int32_t pitch, uint32_t paper)
    : HImageDevice(image, pitch) {
  SetPointSink(new HPrinterLikeDevExport(this, paper));
}

bool HImageRectGenerator::Generate(const HRect& rect, HRegion& out) {
  out.Assign(HRegion(rect));
  if (m_name.empty()) return false;
  ImgUiInfo info;
  if (!HImgUiInfoCache::Instance().Lookup(m_name.c_str(), info)) return false;
  const int32_t L = rect.left, T = rect.top, W = rect.Width(), H = rect.Height();
  auto cut = [&](const HRegion& corner, bool right, bool lower) {
    HRegion moved(corner);
    const HRect e = corner.GetExtents();
    moved.Offset(right ? L + W - e.Width() : L, lower ? T + H - e.Height() : T);
    out.SubtractRegion(moved);
  };
  cut(info.topLeft, false, false);
  cut(info.bottomLeft, false, true);
  cut(info.topRight, true, false);
  cut(info.bottomRight, true, true);
  return true;
}
