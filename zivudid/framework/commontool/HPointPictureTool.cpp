/*
 * Edits a block of 16-bit point values in place, either the caller's own or a private copy.
 * Attaching comes first; the transforms then read and update the count and box in the block's
 * header, so their order matters. Mirroring, moving, shrinking and plain rotation rewrite the
 * existing points, while enlarging and resampled rotation turn them into a bitmap, empty the list
 * and refill it pixel by pixel within the capacity. The transforms do nothing while no picture is
 * attached.
 */
#include "zivudid/framework/commontool/HPointPictureTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Truncation towards zero after adding 0.5, held to the 16-bit range.
int16_t Round16(double v) {
  // 2.5 becomes 3 and -2.5 becomes -2, because the cut is towards zero.
  double t = std::trunc(v + 0.5);
  // The negated test also catches NaN, which has no valid conversion to an integer.
  if (!(t > -32768.0)) return -32768;
  if (t > 32767.0) return 32767;
  return static_cast<int16_t>(t);
}

int16_t* PointAt(int16_t* p, int32_t i) { return p + PointPicture::kHeaderValues + 2 * i; }

}  // namespace

std::vector<int16_t> PointPicture::Make(int16_t width, int16_t height,
                                        const std::vector<std::pair<int16_t, int16_t>>& points) {
  std::vector<int16_t> v(static_cast<size_t>(kHeaderValues) + 2 * points.size(), 0);
  v[0] = static_cast<int16_t>(points.size());
  v[6] = width;
  v[7] = height;
  for (size_t i = 0; i < points.size(); ++i) {
    v[kHeaderValues + 2 * i] = points[i].first;
    v[kHeaderValues + 2 * i + 1] = points[i].second;
  }
  return v;
}

// The caller keeps ownership of the block and must keep it alive while it is attached. A negative
// capacity means no more room than the points already there.
void HPointPictureTool::Attach(int16_t* picture, int32_t capacity) {
  Detach();
  m_working = picture;
  m_source = picture;
  m_ownsCopy = false;
  m_capacity = capacity >= 0 ? capacity : (picture ? std::max<int32_t>(picture[0], 0) : 0);
}

void HPointPictureTool::AttachCopy(const int16_t* picture) {
  Detach();
  if (!picture) return;
  const int32_t w = std::max<int32_t>(picture[6], 0), h = std::max<int32_t>(picture[7], 0);
  const int32_t n = std::max<int32_t>(picture[0], 0);
  // Resampling adds a box pixel at most once, so w * h is enough for it; n can be larger when
  // points repeat or lie outside the box.
  m_capacity = std::max(w * h, n);
  m_working = new int16_t[static_cast<size_t>(PointPicture::kHeaderValues) + 2 * static_cast<size_t>(m_capacity)]();
  std::memcpy(m_working, picture, (static_cast<size_t>(PointPicture::kHeaderValues) + 2 * static_cast<size_t>(n)) *
                                      sizeof(int16_t));
  // Only the pointer is kept, and ScaleToSize reads the height through it, so the original must
  // outlive the attachment even though a copy is edited.
  m_source = picture;
  m_ownsCopy = true;
}

void HPointPictureTool::Detach() {
  if (m_ownsCopy) delete[] m_working;
  m_working = nullptr;
  m_source = nullptr;
  m_ownsCopy = false;
  m_capacity = 0;
}

// One byte per box pixel, row by row, at y * w + x. Repeated points merge and points outside the
// box are dropped, so both vanish from a resampled picture.
std::vector<uint8_t> HPointPictureTool::ToMask(const int16_t* picture) {
  const int32_t w = std::max<int32_t>(picture[6], 0), h = std::max<int32_t>(picture[7], 0);
  std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int32_t i = 0; i < picture[0]; ++i) {
    const int16_t x = picture[PointPicture::kHeaderValues + 2 * i], y = picture[PointPicture::kHeaderValues + 2 * i + 1];
    if (x >= 0 && x < w && y >= 0 && y < h) mask[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = 1;
  }
  return mask;
}

bool HPointPictureTool::Append(int16_t x, int16_t y) {
  // The count sits in a 16-bit header value, which limits it to 32767 whatever the capacity.
  if (m_working[0] >= m_capacity || m_working[0] >= 32767) return false;
  int16_t* p = PointAt(m_working, m_working[0]);
  p[0] = x;
  p[1] = y;
  ++m_working[0];
  return true;
}

int16_t* HPointPictureTool::Clip() {
  if (!m_working) return nullptr;
  const int16_t w = m_working[6], h = m_working[7];
  int32_t kept = 0;
  for (int32_t i = 0; i < m_working[0]; ++i) {
    int16_t* p = PointAt(m_working, i);
    if (p[0] >= 0 && p[0] < w && p[1] >= 0 && p[1] < h) {
      // The write position never passes the read position, so packing in place overwrites no
      // unread point and keeps the order.
      int16_t* q = PointAt(m_working, kept++);
      q[0] = p[0];
      q[1] = p[1];
    }
  }
  m_working[0] = static_cast<int16_t>(kept);
  return m_working;
}

// The working picture's own count and box are used, so that a transform after
// a clip or a rescale sees the picture as it now is.
void HPointPictureTool::MirrorX() {
  if (!m_working) return;
  for (int32_t i = 0; i < m_working[0]; ++i) {
    int16_t* p = PointAt(m_working, i);
    // In a box 10 wide, x = 0 becomes 9 and 9 becomes 0; mirroring twice restores the picture.
    p[0] = static_cast<int16_t>(m_working[6] - p[0] - 1);
  }
}

void HPointPictureTool::MirrorY() {
  if (!m_working) return;
  for (int32_t i = 0; i < m_working[0]; ++i) {
    int16_t* p = PointAt(m_working, i);
    p[1] = static_cast<int16_t>(m_working[7] - p[1] - 1);
  }
}

void HPointPictureTool::Offset(int16_t dx, int16_t dy) {
  if (!m_working) return;
  for (int32_t i = 0; i < m_working[0]; ++i) {
    int16_t* p = PointAt(m_working, i);
    p[0] = static_cast<int16_t>(p[0] + dx);
    p[1] = static_cast<int16_t>(p[1] + dy);
  }
}

void HPointPictureTool::ScaleToSize(int16_t size, float cx, float cy, bool recentre) {
  if (!m_working || !m_source || m_source[7] == 0) return;
  // A source height of 16 and a size of 24 give a factor of 1.5. With a copy, the height is the
  // original's, not that of the edited block.
  Scale(static_cast<float>(size) / static_cast<float>(m_source[7]), cx, cy, recentre);
}

void HPointPictureTool::Scale(float f, float cx, float cy, bool recentre) {
  if (!m_working || !std::isfinite(f)) return;
  // Moving points apart would leave gaps, so enlarging looks up a source pixel for each target
  // pixel instead. Factors up to 1 move the points themselves.
  if (f > 1) Enlarge(f, cx, cy, recentre);
  else Shrink(f, cx, cy, recentre);
}

void HPointPictureTool::Recentre(float f) {
  const int16_t w = m_working[6], h = m_working[7];
  const int16_t nw = Round16(w * f), nh = Round16(h * f);
  // Half the growth of the box goes on each side: from 16 to 24 wide, the points move by 4.
  Offset(static_cast<int16_t>((nw - w) / 2), static_cast<int16_t>((nh - h) / 2));
  m_working[6] = nw;
  m_working[7] = nh;
}

void HPointPictureTool::Shrink(float f, float cx, float cy, bool recentre) {
  // The count stays the same, so points that land on one pixel remain as duplicates.
  for (int32_t i = 0; i < m_working[0]; ++i) {
    int16_t* p = PointAt(m_working, i);
    p[0] = Round16((p[0] - cx) * f + cx);
    p[1] = Round16((p[1] - cy) * f + cy);
  }
  if (recentre) Recentre(f);
}

void HPointPictureTool::Enlarge(float f, float cx, float cy, bool recentre) {
  // The mask must be taken before the count is reset, since Append overwrites the old points.
  const std::vector<uint8_t> mask = ToMask(m_working);
  const int32_t w = std::max<int32_t>(m_working[6], 0), h = std::max<int32_t>(m_working[7], 0);
  m_working[0] = 0;
  for (int32_t i = 0; i < h; ++i) {
    for (int32_t j = 0; j < w; ++j) {
      // Maps backwards from target to source. With f = 2 and cx = 0, columns 1 and 2 both read
      // source column 1.
      const int16_t sx = Round16((j - cx) / f + cx), sy = Round16((i - cy) / f + cy);
      if (sx >= 0 && sx < w && sy >= 0 && sy < h && mask[static_cast<size_t>(sy) * static_cast<size_t>(w) + sx])
        if (!Append(static_cast<int16_t>(j), static_cast<int16_t>(i))) break;
    }
  }
  if (recentre) Recentre(f);
}

void HPointPictureTool::Rotate(float angle, float cx, float cy) {
  if (!m_working) return;
  const double rad = angle * 3.14159 / 180;
  const auto c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  for (int32_t i = 0; i < m_working[0]; ++i) {
    int16_t* p = PointAt(m_working, i);
    // Both offsets are read before either coordinate is written, because each result needs the old
    // x and y. With y pointing down, a positive angle turns clockwise.
    const float x = p[0] - cx, y = p[1] - cy;
    p[0] = Round16(x * c - y * s + cx);
    p[1] = Round16(y * c + x * s + cy);
  }
}

void HPointPictureTool::RotateResampled(float angle, float cx, float cy) {
  if (!m_working) return;
  const double rad = angle * 3.14159 / 180;
  const auto c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  const std::vector<uint8_t> mask = ToMask(m_working);
  const int32_t w = std::max<int32_t>(m_working[6], 0), h = std::max<int32_t>(m_working[7], 0);
  m_working[0] = 0;
  for (int32_t i = 0; i < h; ++i) {
    for (int32_t j = 0; j < w; ++j) {
      // This is the inverse of the turn in Rotate, so the two turn the same way. Each target pixel
      // is asked for once, which avoids holes and duplicates; the box keeps its size and what
      // turns out of it is lost.
      const int16_t sx = Round16((j - cx) * c + (i - cy) * s + cx);
      const int16_t sy = Round16((i - cy) * c - (j - cx) * s + cy);
      if (sx >= 0 && sy >= 0 && sx < w && sy < h && mask[static_cast<size_t>(sy) * static_cast<size_t>(w) + sx])
        if (!Append(static_cast<int16_t>(j), static_cast<int16_t>(i))) return;
    }
  }
}
