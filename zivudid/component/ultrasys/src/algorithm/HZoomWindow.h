#pragma once
// The part of the 800 x 480 picture a B view shows: the image's zoom window,
// cut to the middle of it at the view's aspect where the view is narrower
// (the picture's pixels are square). The engine cuts its pictures by it and
// the zoom's navigation marks it on the thumbnail.
#include <cstdint>

class HBeImgRecord;

struct HZoomRect {
  int32_t left = 0, top = 0, right = 800, bottom = 480;
  bool operator==(const HZoomRect&) const = default;
};

// What the zoom rectangle of an area depends on.
struct HZoomInput {
  HZoomRect stored;         // the area's own rectangle in 800 x 480
  bool zoomed = false;
  int32_t viewWidth = 800, viewHeight = 480;
  bool zoomAreaActive = false;  // area 4, when it is another area
  int32_t zoomAreaLeft = 0, zoomAreaTop = 0, zoomAreaHeight = 480;
  HZoomRect postZoomWindow;     // in area 4's screen coordinates
  bool cine = false;            // cine frames take the window without the last row and column
  int32_t viewShift = 0;        // a narrow view's part of the rectangle moved across by it
};

HZoomRect ZoomRectangle(const HZoomInput& in);

// What the zoom rectangle of R's picture depends on now; cine: the picture
// is a cine frame's.
HZoomInput ZoomInputOf(const HBeImgRecord& R, bool cine);
