#pragma once
// The look of the main view's start-up picture: the picture over the whole
// widget and the start-up status text below its middle, in the default
// English font.
#include "graphics/src/HPainterFontAdapter.h"
#include "zivudid/application/look/HControlDelegates.h"

class HFontDescriptor;

class HStartupPictureUIDel : public HPictureUIDel {
 public:
  static constexpr int32_t kTextX = 450, kTextY = 630;
  static constexpr uint32_t kTextColour = 0x569FFF;

  HStartupPictureUIDel();
  ~HStartupPictureUIDel() override;
  HStartupPictureUIDel(const HStartupPictureUIDel&) = delete;
  HStartupPictureUIDel& operator=(const HStartupPictureUIDel&) = delete;
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  // The font of the status text, for measuring it.
  HFontDescriptor* GetFont() const { return m_font; }

 private:
  HFontDescriptor* m_font;  // owned
  HPainterFontAdapter m_adapter;
};
