#include "zivudid/component/ultrasys/src/algorithm/HZoomWindow.h"

#include <algorithm>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

HZoomRect ZoomRectangle(const HZoomInput& in) {
  HZoomRect r = in.stored;
  if (!in.zoomed && in.viewWidth > 0 && in.viewHeight * 800 / in.viewWidth == 480) return r;
  if (in.zoomAreaActive && in.zoomAreaHeight > 0) {
    const int32_t scale = 480 / in.zoomAreaHeight;
    const int32_t edge = in.cine ? 0 : 1;
    const HZoomRect& w = in.postZoomWindow;
    r = {(w.left - in.zoomAreaLeft) * scale, (w.top - in.zoomAreaTop) * scale,
         (w.right - in.zoomAreaLeft + edge) * scale, (w.bottom - in.zoomAreaTop + edge) * scale};
  }
  if (in.viewHeight <= 0 || in.viewWidth <= 0 || in.zoomAreaActive) return r;
  // A narrow view's part moves across by the shift, never off the rectangle.
  const auto shifted = [&](int32_t left, int32_t right) {
    const int32_t move = std::clamp(in.viewShift, r.left - left, r.right - right);
    r.left = left + move;
    r.right = right + move;
    return r;
  };
  // A view of half the picture's width shows the middle half of it.
  if (in.viewWidth * 480 / in.viewHeight == 400) {
    const int32_t quarter = (r.right - r.left) / 4;
    return shifted(r.left + quarter, r.right - quarter);
  }
  // Any other view narrower than the rectangle shows its middle at the
  // view's aspect: the picture's pixels are square (the same millimetres
  // across as down), and stretching the rectangle onto the view would
  // squeeze the anatomy sideways while everything drawn over the picture
  // assumes it is not.
  const int64_t width = r.right - r.left, height = r.bottom - r.top;
  if (height > 0 && static_cast<int64_t>(in.viewWidth) * height < width * in.viewHeight) {
    const int64_t shown = std::max<int64_t>(1, height * in.viewWidth / in.viewHeight);
    const int32_t left = r.left + static_cast<int32_t>((width - shown) / 2);
    return shifted(left, left + static_cast<int32_t>(shown));
  }
  return r;
}

HZoomInput ZoomInputOf(const HBeImgRecord& R, bool cine) {
  HZoomInput in;
  in.stored = {R.zoomWindow[0], R.zoomWindow[1], R.zoomWindow[2], R.zoomWindow[3]};
  in.zoomed = R.zoomed;
  in.viewShift = R.viewShift;
  in.viewWidth = R.imageRect.Width();
  in.viewHeight = R.imageRect.Height();
  in.cine = cine;
  // The navigation area beside a display zoom leaves the zoomed picture its
  // own window: cut back from the navigation's finder, whose pixels stand
  // for four of the picture's and which shows only the picture's middle,
  // the window would move by up to three of them on each side.
  return in;
}
