
/*
 * Fills the screen with near-black and, in the logo saver, draws one picture that jumps to a
 * random place. The timer's interrupt calls Step, which picks a place and invalidates the old and
 * new rectangles; Paint then lays the background and the picture at m_x and m_y. The constructor
 * settles the picture first, since Step needs its size.
 */
#include "zivudid/application/preset/keypresets/HScreenSaver.h"

#include <vector>

#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {
constexpr uint32_t kBlack = 0x010101;
constexpr int32_t kDefaultWidth = 120, kDefaultHeight = 60;
constexpr uint32_t kDefaultGrey = 0x808080;
constexpr int32_t kRandomMax = 32767;
}  // namespace

void HScreenSaverTimer::OnInterrupt() { m_saver->Step(); }

HScreenSaver::HScreenSaver(HObject* topmostLayer)
    : HRectView(topmostLayer, 0, 0, 0, ScreenWidth, ScreenHeight), m_timer(this) {
  MoveToBack();
}

// The timer stops before the view goes, so no step reaches a deleted saver.
HScreenSaver::~HScreenSaver() { m_timer.Stop(); }

void HScreenSaver::StartTimer(uint32_t periodMicroseconds) { m_timer.Start(periodMicroseconds, false); }

void HScreenSaver::Paint(HPainter& painter) {
  painter.SetBackColor(kBlack);
  painter.DrawRect(0, 0, ScreenWidth - 1, ScreenHeight - 1);
}

HMotionLogoScreenSaver::HMotionLogoScreenSaver(HObject* topmostLayer)
    : HScreenSaver(topmostLayer), m_random(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this))) {
  const auto* bitmap = reinterpret_cast<const HDIB*>(SendMail(MAINTENANCE_SERVER_ID, MAINT_MAIL_SCREEN_SAVER_BITMAP, 9, 0));
  if (bitmap) m_picture = HImage(*bitmap);
  // True both when no bitmap was mailed back and when the bitmap gave an image without pixels.
  if (!m_picture.GetPixels()) {
    const std::vector<uint32_t> grey(static_cast<size_t>(kDefaultWidth * kDefaultHeight), kDefaultGrey);
    m_picture = HImage(kDefaultWidth, kDefaultHeight, grey.data());
  }
  Step();
}

int32_t HMotionLogoScreenSaver::NextRandom() {
  return static_cast<int32_t>(std::uniform_int_distribution<int32_t>(0, kRandomMax)(m_random));
}

void HMotionLogoScreenSaver::Paint(HPainter& painter) {
  HScreenSaver::Paint(painter);
  painter.DrawImage(m_x, m_y, m_picture.GetWidth(), m_picture.GetHeight(), m_picture.GetPixels());
}

void HMotionLogoScreenSaver::Step() {
  const HRect& r = GetRect();
  const int32_t w = m_picture.GetWidth(), h = m_picture.GetHeight();
  // Scales the random number to the free width: with 680 free pixels, 0 gives 0, 16383 gives 339
  // and 32767 gives 680, so a picture that fits stays wholly inside.
  const int32_t x = static_cast<int32_t>(static_cast<int64_t>(NextRandom()) * (r.right - r.left - w) / kRandomMax);
  const int32_t y = static_cast<int32_t>(static_cast<int64_t>(NextRandom()) * (r.bottom - r.top - h) / kRandomMax);
  if (x == m_x && y == m_y) return;
  // The old place is invalidated while m_x and m_y still hold it; otherwise the picture would stay
  // visible there.
  InvalidateRect(HRect(m_x, m_y, m_x + w, m_y + h));
  m_x = x;
  m_y = y;
  InvalidateRect(HRect(m_x, m_y, m_x + w, m_y + h));
}
