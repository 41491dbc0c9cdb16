#pragma once
// The base of the widgets that cover an area with one picture centred on it
// and hold the pointer while they are shown (the demo player's full-screen
// window, the monitor test pictures). The base places and owns the inner
// picture and claims and gives back the pointer; subclasses add their own
// key and pointer handling and may claim the pointer differently.
#include <cstdint>

#include "zivudid/framework/widgets/HStaticCtrls.h"

class HFocusResApplicant;
class HImage;
class HMouseResApplicant;

class HAbstractFullScreen : public HPicture {
 public:
  // The image's pixels are shown in place: it must outlive the widget.
  HAbstractFullScreen(HObject* parent, int32_t id, const HImage* image, int32_t width, int32_t height);
  ~HAbstractFullScreen() override;
  const char* GetClassName() const override { return "HAbstractFullScreen"; }

  void Show() override;
  void Hide() override;
  void SetImage(const HImage* image) override;
  virtual void TakeMouse();

  HPicture* GetInnerPicture() const { return m_inner; }
  HMouseResApplicant* GetMouseApplicant() const { return m_mouse; }
  HFocusResApplicant* GetFocusApplicant() const { return m_focus; }
  bool HoldsMouse() const { return m_mouseHeld; }

 private:
  void MakeInnerPicture(const HImage* image);
  void ReleaseMouse();

  HPicture* m_inner = nullptr;  // a child, owned
  HMouseResApplicant* m_mouse;
  HFocusResApplicant* m_focus;
  bool m_mouseHeld = false;
};
