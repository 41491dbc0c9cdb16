/*
 * Draws the picture over the widget, or leaves that to HPictureUIDel when there are no pixels or
 * no painter, and then writes the widget's text on top. The font is loaded once in the constructor
 * and lent to the painter just for that text.
 */
#include "zivudid/application/Gui/HStartupPictureUIDel.h"

#include <cstring>

#include "graphics/src/HFontConfig.h"
#include "graphics/src/HFontManager.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

HStartupPictureUIDel::HStartupPictureUIDel() : m_font(new HFontDescriptor) {
  if (HFontManager* manager = GetFontManager()) manager->LoadFont(HFontConfig::Instance().GetEnglishFont("Default"), m_font);
  m_adapter.SetDescriptor(m_font);
}

HStartupPictureUIDel::~HStartupPictureUIDel() {
  // Only a bound font goes back to the manager, and that has to come before the delete that ends
  // its descriptor.
  if (m_font->IsBound())
    if (HFontManager* manager = GetFontManager()) manager->ReleaseFont(m_font);
  delete m_font;
}

void HStartupPictureUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  auto* picture = dynamic_cast<HPicture*>(widget);
  if (m_painter && picture && picture->GetPixels())
    m_painter->DrawImage(0, 0, widget->GetWidth(), widget->GetHeight(), picture->GetPixels());
  else
    HPictureUIDel::DrawWidget(painter, widget);
  const char* text = widget->GetText();
  if (!m_painter || !text || !*text) return;
  HPainterFont* before = m_painter->GetFont();
  // Without the configured font the status is written in the painter's own.
  if (m_font->IsBound()) m_painter->SetFont(&m_adapter);
  if (m_painter->GetFont()) {
    m_painter->SetColor(kTextColour);
    m_painter->DrawText(kTextX, kTextY, text, static_cast<int32_t>(std::strlen(text)));
  }
  // Leaves the painter without a pointer to this delegate's own adapter.
  m_painter->SetFont(before);
}
