#include "zivudid/framework/commontool/ui/HAbstractFullScreen.h"

#include "src/kernel/HResManager.h"
#include "zivudid/framework/simulator/HImage.h"

namespace {

constexpr int32_t kFullScreenInnerId = -1;
constexpr int32_t kFullScreenChildMails = 32;
constexpr uint16_t kFullScreenEveryTag = 0xFFFF;

}  // namespace

HAbstractFullScreen::HAbstractFullScreen(HObject* parent, int32_t id, const HImage* image, int32_t width,
                                         int32_t height)
    : HPicture(parent, id, 0, 0, width, height),
      m_mouse(new HMouseResApplicant(this)),
      m_focus(new HFocusResApplicant(this)) {
  if (image) MakeInnerPicture(image);
  SetFocusable();
  CreateChildMailQueue(kFullScreenChildMails);
}

HAbstractFullScreen::~HAbstractFullScreen() {
  ReleaseMouse();
  Hide();
  delete m_mouse;
  delete m_focus;
  delete m_inner;
}

void HAbstractFullScreen::MakeInnerPicture(const HImage* image) {
  // Centred in 16-bit arithmetic: an image larger than the area gets
  // negative offsets and keeps its centre on the area's centre.
  const auto x = static_cast<int16_t>((GetWidth() - image->GetWidth()) / 2);
  const auto y = static_cast<int16_t>((GetHeight() - image->GetHeight()) / 2);
  m_inner = new HPicture(this, kFullScreenInnerId, x, y, image->GetWidth(), image->GetHeight());
  m_inner->SetPixels(image->GetPixels());
}

void HAbstractFullScreen::SetImage(const HImage* image) {
  delete m_inner;
  m_inner = nullptr;
  if (!image) return;
  MakeInnerPicture(image);
  m_inner->MoveToFront();
  m_inner->Show();
  Invalidate();
}

void HAbstractFullScreen::TakeMouse() { m_mouse->Apply(true, true, 0, 2, true, nullptr, true, nullptr, 0); }

void HAbstractFullScreen::Show() {
  HPicture::Show();
  if (m_mouseHeld) return;
  TakeMouse();
  m_mouseHeld = true;
}

void HAbstractFullScreen::ReleaseMouse() {
  if (!m_mouseHeld) return;
  m_mouse->Release(kFullScreenEveryTag);
  m_mouseHeld = false;
}

void HAbstractFullScreen::Hide() {
  ReleaseMouse();
  HPicture::Hide();
}
