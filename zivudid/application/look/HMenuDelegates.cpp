/*
 * Paints cascading menu elements: a gradient, normally chosen by draw state, then the lines, mark
 * and texts that the form has. Menu colours and distances are read by name from the layout during
 * painting, while the single-selected cell brings literal colours for its states other than 7. The
 * text forms reach shortcut, value and mark by casting the widget to HMenuItemTexts, and go on
 * with the caption alone when the cast fails. Positions are relative to the widget's corner.
 */
#include "zivudid/application/look/HMenuDelegates.h"

#include <string>

#include "zivudid/application/look/HControlDelegates.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

uint32_t Named(const char* name) { return static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue(name)); }

// The four colours of a state family, named by its stem.
struct Four {
  uint32_t begin, midUp, midDown, end;
};

Four Family(const char* stem) {
  const std::string s(stem);
  return {Named((s + "_Begin_Color").c_str()), Named((s + "_Mid_Up_Color").c_str()),
          Named((s + "_Mid_Down_Color").c_str()), Named((s + "_End_Color").c_str())};
}

const char* MenuStem(int32_t state) {
  switch (state) {
    case 2: return "Menu_Float";
    case 3: return "Menu_Sink";
    case 7: return "Menu_Select";
    default: return "Menu_Normal";
  }
}

}  // namespace

void HMenuItemElemUIdel::DrawBackground(HWidget* widget) {
  if (!m_painter) return;
  const Four c = Family(MenuStem(widget->GetDrawState()));
  FillTwoBands(*m_painter, widget->GetWidth(), widget->GetHeight(), MenuGradientSplit(widget->GetHeight()), c.begin,
               c.midUp, c.midDown, c.end);
}

// The side flags are ignored, so a caller that asks for all four sides still gets the bottom line
// alone.
void HMenuItemElemUIdel::DrawBorder(HWidget* widget, bool, bool, bool, bool) { DrawMenuLines(widget, false); }

void HMenuItemElemUIdel::DrawMenuLines(HWidget* widget, bool withTop) {
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  if (!m_painter || !widget->HasBorder() || W <= 0 || H <= 0) return;
  m_painter->SetColor(GetBorderColor(widget));
  // Each ring is a pixel shorter at both ends, and the second test stops once nothing is left: W 5
  // and border width 4 give 0..4, 1..3 and 2..2, then 3 > 1 ends the loop.
  for (int32_t i = 0; i < widget->GetBorderWidth() && i <= W - 1 - i; ++i) {
    m_painter->DrawHLine(i, W - 1 - i, H - 1 - i);
    if (withTop) m_painter->DrawHLine(i, W - 1 - i, i);
  }
}

// The widths come in as measured and go out as granted. In a room of 100, caption 80 and value 40
// become 60 and 40, while caption 80 and value 70 become 50 and 50.
void HMenuParamItemUIDel::SplitWidths(int32_t room, int32_t& captionWidth, int32_t& valueWidth) {
  if (room >= captionWidth + valueWidth) return;
  if (valueWidth <= room / 2) {
    captionWidth = room - valueWidth;
  } else {
    captionWidth = valueWidth = room / 2;
  }
}

void HMenuPageItemUIDel::DrawWidget(HPainter&, HWidget* widget) {
  if (!m_painter) return;
  const int32_t state = widget->GetDrawState();
  const bool sink = state == 0 || state == 2 || state == 3;
  const uint32_t from = Named(sink ? "Menu_Page_Sink_Begin_Color" : "Menu_Page_Normal_Begin_Color");
  const uint32_t to = Named(sink ? "Menu_Page_Sink_End_Color" : "Menu_Page_Normal_End_Color");
  m_painter->GradientFill(0, 0, static_cast<int16_t>(widget->GetWidth() - 1),
                          static_cast<int16_t>(widget->GetHeight() - 1), from, to, 1);
  DrawBorder(widget, true, true, true, true);
}

void HMenuSelectableTitleUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  const int32_t state = widget->GetDrawState();
  // The other states, 2 and 7 among them, take the ordinary element painting; this class's empty
  // DrawBorder still holds there.
  if (!m_painter || !(state == 0 || state == 1 || state == 3)) {
    HMenuItemElemUIdel::DrawWidget(painter, widget);
    return;
  }
  const uint32_t title = Named("Dialog_Title_Color");
  FillTwoBands(*m_painter, widget->GetWidth(), widget->GetHeight(), widget->GetHeight() / 2,
               RoleColour(widget->GetStyle(), 4), title, title, Named("Main_Color_Light"));
  DrawText(widget);
}

// The draw state does not affect the bands, and DrawBorder is not called, so no line is drawn
// under the item.
void HMenuStaticItemUIDel::DrawWidget(HPainter&, HWidget* widget) {
  if (!m_painter) return;
  const Four c = Family("Menu_Title");
  FillTwoBands(*m_painter, widget->GetWidth(), widget->GetHeight(), widget->GetHeight() / 2, c.begin, c.midUp,
               c.midDown, c.end);
  DrawText(widget);
}

void HSingleSelectedMenuCellUIDel::DrawBackground(HWidget* widget) {
  if (!m_painter) return;
  const int32_t W = widget->GetWidth(), H = widget->GetHeight(), s = H / 2;
  switch (widget->GetDrawState()) {
    case 2: FillTwoBands(*m_painter, W, H, s, 0x798794, 0x2E3C4A, 0x0F1D2A, 0x1A2834); break;
    case 3: FillTwoBands(*m_painter, W, H, s, 0x3C5554, 0x17302F, 0x07201F, 0x0E2726); break;
    case 7: FillTitleGradient(*m_painter, W, H, s); break;
    default: FillTwoBands(*m_painter, W, H, s, 0x222832, 0x1C222C, 0x1C222C, 0x161C26); break;
  }
}

// Item texts.

namespace {

bool Shown(const char* text) { return text && *text; }

int32_t FontHeight(HWidget* widget) { return widget->GetFont() ? widget->GetFont()->GetHeight() : 0; }

int32_t WidthOf(HWidget* widget, const char* text) { return Shown(text) ? HWidget::TextWidth(widget->GetFont(), text) : 0; }

}  // namespace

// Uses m_painter untested and the pen as it stands, so a caller must check the painter and set the
// colour first.
void HMenuItemElemUIdel::DrawGlyph(const HMarkGlyph& glyph, int32_t x, int32_t y) {
  for (const auto& [px, py] : glyph.points) m_painter->DrawPoint(x + px, y + py);
}

void HMenuCmdSelectableItemUIDel::DrawText(HWidget* widget) {
  if (!m_painter) return;
  auto* item = dynamic_cast<HMenuItemTexts*>(widget);
  const HMarkGlyph* glyph = item ? item->GetMarkGlyph() : nullptr;
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  m_painter->SetColor(GetTextColor(widget));
  // x0 is the left end of what is taken at the right edge. W 200, border 2 and a mark 10 wide give
  // 188; a shortcut 40 wide moves it to 148, and a caption starting at 8 then has 140.
  int32_t x0 = W - widget->GetBorderWidth() - (glyph ? glyph->width : 0);
  if (glyph) DrawGlyph(*glyph, x0, (H - glyph->height) / 2 + glyph->yOffset);
  if (!TextReady()) return;
  const char* shortcut = item ? item->GetShortcutText() : nullptr;
  if (Shown(shortcut)) {
    const int32_t w = WidthOf(widget, shortcut);
    x0 -= w;
    m_painter->DrawTextEllipsis(x0, (H - FontHeight(widget)) / 2, w, shortcut);
  }
  const char* caption = widget->GetDisplayText();
  if (!Shown(caption)) return;
  int32_t x = 0, y = 0;
  widget->GetTextOrigin(x, y, caption);
  x -= widget->GetX(), y -= widget->GetY();
  m_painter->DrawTextEllipsis(x, y, x0 - x, caption);
}

void HMenuParamItemUIDel::DrawText(HWidget* widget) {
  auto* item = dynamic_cast<HMenuItemTexts*>(widget);
  const char* caption = widget->GetDisplayText();
  const char* value = item ? item->GetValueText() : nullptr;
  if (!TextReady() || !Shown(caption)) return;
  int32_t cw = WidthOf(widget, caption), vw = WidthOf(widget, value);
  int32_t x = 0, y = 0;
  widget->GetTextOrigin(x, y, caption);
  x -= widget->GetX(), y -= widget->GetY();
  const int32_t indent = static_cast<int32_t>(Named("MUF_Menu_Caption_Indent"));
  const int32_t gap = indent + (vw >= 1 ? static_cast<int32_t>(Named("MUF_Menu_TitleParam_Interval")) : 0);
  // The gap keeps the indent free at the right edge and the interval between the texts. W 200, x
  // 10, indent 5 and interval 5 leave 180; caption 150 and value 60 become 120 and 60, so the
  // caption ends at 130 and the value starts at 135.
  SplitWidths(widget->GetWidth() - (x + gap), cw, vw);
  m_painter->SetColor(GetTextColor(widget));
  m_painter->DrawTextEllipsis(x, y, cw, caption);
  if (Shown(value)) m_painter->DrawTextEllipsis(widget->GetWidth() - vw - indent, y, vw, value);
}

void HMenuSelectableParamItemUIDel::DrawText(HWidget* widget) {
  if (!m_painter) return;
  auto* item = dynamic_cast<HMenuItemTexts*>(widget);
  const int32_t W = widget->GetWidth(), H = widget->GetHeight(), b = widget->GetBorderWidth();
  m_painter->SetColor(GetTextColor(widget));
  // Used when there is no caption: a value then starts at the border, centred vertically. A
  // caption replaces both coordinates with its own origin, and the value continues on its line.
  int32_t x = b, y = (H - FontHeight(widget)) / 2;
  if (TextReady()) {
    const char* caption = widget->GetDisplayText();
    if (Shown(caption)) {
      const int32_t f = WidthOf(widget, caption);
      widget->GetTextOrigin(x, y, caption);
      x -= widget->GetX(), y -= widget->GetY();
      m_painter->DrawTextEllipsis(x, y, f, caption);
      x += f;
    }
    const char* value = item ? item->GetValueText() : nullptr;
    if (Shown(value)) {
      const int32_t v = WidthOf(widget, value);
      m_painter->DrawTextEllipsis(x, y, v, value);
      x += v;
    }
  }
  const HMarkGlyph* glyph = item ? item->GetMarkGlyph() : nullptr;
  // x is now behind the last text, or at the border without any. W 200, border 2, x 100 and a mark
  // 10 wide give 100 + 88 / 2 = 144 before the offset.
  if (glyph)
    DrawGlyph(*glyph, x + (W - glyph->width - x - b) / 2 + glyph->xOffset, (H - glyph->height) / 2 + glyph->yOffset);
}
