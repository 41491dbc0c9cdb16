#pragma once
// The pointer put on the middle of a rectangle and clicked, queued for the
// loop that runs, as the window hands the user's mouse over.
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HRegion.h"

inline void ClickOn(const HRect& r) {
  const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  WindowInputCapture().MouseMove(x, y);
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
}

// The middle of a shown control, clicked.
inline void ClickOn(const HGraphObject* w) {
  ClickOn(HRect(w->GetX(), w->GetY(), w->GetX() + w->GetWidth(), w->GetY() + w->GetHeight()));
}
