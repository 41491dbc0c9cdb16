/*
 * Works out where the display-state picture belongs and builds it there anew. Update turns the
 * scan origin into a screen point, clamps it to the image and passes image-relative coordinates to
 * Show, which asks its parent for the bitmap. With an unknown kind or no bitmap, no picture
 * remains.
 */
#include "zivudid/component/imaging/views/HBValidIcon.h"

#include <algorithm>

#include "zivudid/component/imaging/views/HOverlayConvert.h"
#include "zivudid/framework/simulator/HDIB.h"

namespace {

constexpr uint32_t kIconTransparent = 0x010101;
// How far the icon keeps from the image's edges.
constexpr int32_t kEdge = 24;

// Kinds 0, 3 and 4 share their picture by whether the image is current.
int32_t PictureIndex(int32_t kind, bool current) {
  switch (kind) {
    case 0:
    case 3:
    case 4:
      return current ? 0 : 3;
    case 1:
      return 1;
    case 2:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

HBValidIcon::HBValidIcon(HObject* parent, int32_t id, HGraphObject* owner, const HMarkImgQuery* proxy,
                         HCoordiConvert* convert)
    : HObject(parent, id), m_proxy(proxy), m_convert(convert), m_owner(owner) {}

HBValidIcon::~HBValidIcon() { delete m_picture; }

void HBValidIcon::Update() {
  if (!m_proxy || !m_convert) return;
  const HPhysPoint origin = ScanToPhysicalInt(*m_convert, 0, 0);
  const double s = m_proxy->GetPixelScale();
  // The offsets grow with the pixel scale: at s = 0.1, dx is -5.9, or -3.5 when flipped, and y
  // moves by 2.0.
  const double dx = m_proxy->IsLeftRightFlipped() ? -s * 35 : -s * 59;
  const HPoint p = PhysicalToScreen(*m_convert, {origin.x + dx, origin.y + s * 20});
  const int32_t x0 = m_proxy->GetRectX(), y0 = m_proxy->GetRectY();
  // The second clamp of each pair wins on an image too small for both.
  int32_t px = std::min<int32_t>(p.x, x0 + m_proxy->GetRectWidth() - kEdge);
  px = std::max(px, x0 + kEdge);
  int32_t py = std::max<int32_t>(p.y, y0 + kEdge);
  // With y0 = 0 and a height of 40, a point at 10 is raised to 24 and then cut to 16.
  py = std::min(py, y0 + m_proxy->GetRectHeight() - kEdge);
  Show(m_proxy->GetValidIconKind(), m_proxy->IsCurrent(), px - x0, py - y0);
}

void HBValidIcon::Show(int32_t kind, bool flag, int32_t x, int32_t y) {
  // The picture holds a bare pointer to m_image, so it goes before m_image is replaced.
  delete m_picture;
  m_picture = nullptr;
  const int32_t index = PictureIndex(kind, flag);
  if (index < 0) return;
  const auto* dib = reinterpret_cast<const HDIB*>(NotifyParent(VIEW_NOTIFY_PICTURE, 0, index));
  if (!dib) return;
  m_image = std::make_unique<HImage>(*dib);
  m_picture = new HPicture(m_owner, -1, x, y, m_image->GetWidth(), m_image->GetHeight());
  m_picture->SetImage(m_image.get());
  m_picture->SetTransparentColor(kIconTransparent, true);
  m_picture->SetVisibleFlag(true);
  m_picture->Show();
}
