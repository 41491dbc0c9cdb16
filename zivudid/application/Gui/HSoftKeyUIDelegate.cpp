/*
 * Paints the soft keys through a family of delegates, one look per key type, that put the skin
 * picture down first and then lay text, icon, track or ring over it. Parameter keys take two
 * steps: DrawWidget gathers sizes and state into an HParamKeyFace, and LayParamKey turns that into
 * positions by arithmetic alone, without a painter or widget. Key state, margin and row count are
 * read at paint time, so these classes add no stored state. RegisterSoftKeyDelegates ties each
 * look to its kind number.
 */
#include "zivudid/application/Gui/HSoftKeyUIDelegate.h"

#include <algorithm>
#include <numbers>
#include <string>

#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr uint32_t kShadow = 0x202020, kFixedShadow = 0x101010;
constexpr uint32_t kTrack = 0x828282, kValueBar = 0xFFF700;
constexpr uint32_t kRingBack = 5000268, kRingFill = 3763104;

uint32_t KeyColour(const char* name) { return static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue(name)); }

bool Shown(const char* text) { return text && *text; }

// An arc from angle 0 over the span, in halves: the painter takes a whole
// turn for no arc at all.
void DrawRingArc(HPainter& painter, int16_t cx, int16_t cy, int16_t radius, float span, uint32_t colour) {
  // A span of 1.5 pi gives two arcs, 0 to pi and pi to 1.5 pi, and a full turn becomes two halves.
  // A zero or negative span draws nothing.
  constexpr float half = std::numbers::pi_v<float>;
  if (span > half) {
    painter.DrawArc(cx, cy, radius, 0, half, colour);
    painter.DrawArc(cx, cy, radius, half, span, colour);
  } else if (span > 0) {
    painter.DrawArc(cx, cy, radius, 0, span, colour);
  }
}

}  // namespace

// The flags in the result start clear and are set only where a branch places its parts, so an
// early return means nothing is drawn. That covers an empty caption, which hides the value too,
// and row counts other than 1 and 2 when both texts are present.
HParamKeyLayout LayParamKey(const HParamKeyFace& f) {
  HParamKeyLayout out;
  if (!f.hasCaption) return out;
  const int32_t m = f.margin;
  int32_t avail = f.width - 2 * m, cw = f.captionWidth, vw = f.valueWidth;
  const bool sideBySide = f.hasCaption && f.hasValue && f.rows == 2;
  if (!sideBySide) {
    // Stacked (or alone), each text has a line of its own: sharing the room
    // would cut a caption such as "Frequency C" that fits by itself.
    cw = std::min(cw, avail), vw = std::min(vw, avail);
  } else if (cw + vw >= avail) {
    // Too wide together: the value keeps its width up to half the room.
    avail -= 2;
    // With width 120 and margin 5 the room is 110, or 108 once the 2 are taken off. A caption of
    // 80 beside a value of 40 is cut to 68; had the value been 70, both would get 54.
    if (vw > avail / 2) {
      vw = cw = avail / 2;
    } else {
      cw = avail - vw;
    }
  }
  const bool shadow = f.highlighted && f.enabled;
  const int32_t ch = f.fontHeight;
  if (f.hasCaption && f.hasValue) {
    if (f.rows == 1) {
      // Caption above the track, value below it.
      const int32_t v = f.height / 2 + 3;
      out.track = true;
      out.trackY = v, out.trackFrom = m + 17, out.trackTo = m + 110;
      out.bar = f.valueBar;
      // The bar is measured on the track's own 93 pixels: at margin 5 the track runs from 22 to
      // 115, and a ratio of 0.5 ends the bar at 68, the half pixel being dropped. The clamp keeps
      // a ratio outside 0 to 1 from leaving the track.
      out.barTo = m + 17 + static_cast<int32_t>(std::clamp(f.ratio, 0.0f, 1.0f) * 93);
      out.captionX = avail / 2 + m - cw / 2, out.captionY = (v - ch) / 2;
      out.valueX = avail / 2 + m - vw / 2, out.valueY = (v - ch) / 3 + v - 4;
    } else if (f.rows == 2) {
      // Side by side, the caption left of the middle.
      const int32_t y = (f.height - ch) / 2;
      out.captionX = avail / 2 - cw / 2, out.captionY = y;
      out.valueX = cw / 2 + avail / 2 + 2 * m + 2, out.valueY = y;
    } else {
      return out;
    }
    out.caption = out.value = true;
    out.shadow = shadow;
  } else {
    // A caption without a value shows only while the key is highlighted.
    if (!f.highlighted) return out;
    out.caption = out.shadow = true;
    out.captionX = avail / 2 + m - cw / 2, out.captionY = (f.height - ch) / 2;
  }
  out.captionWidth = cw, out.valueWidth = vw;
  out.shadowX = out.captionX + 2, out.shadowY = out.captionY + 2;
  return out;
}

// The family.

uint32_t HMultiBtnUIDel::GetTextColor(HWidget* widget) {
  if (widget->IsDisabled()) return KeyColour("MultiButton_Disable_Font_Color");
  auto* key = dynamic_cast<HMultiButtonElem*>(widget);
  return KeyColour(key && key->IsOnPage() ? "MultiButton_CurRow_Normal_Font_Color"
                                          : "MultiButton_NonCurRow_Normal_Font_Color");
}

void HMultiBtnUIDel::DrawWidget(HPainter&, HWidget* widget) { DrawKeyPicture(widget); }

// Source and target are the same rectangle, so the picture keeps its size whatever the widget's. A
// missing icon, or one without pixels, draws nothing here.
void HMultiBtnUIDel::DrawFullSizePicture(HWidget* widget) {
  const HImage* image = HIconLib::Instance().GetIcon(SkinName(widget).c_str(), true);
  if (!image || !image->GetPixels()) return;
  const HRect whole(0, 0, image->GetWidth(), image->GetHeight());
  DrawScaledImage(whole, whole, *image);
}

void HMultiBtnUIDel::DrawShadowedText(HWidget* widget, int32_t dx, uint32_t shadow, uint32_t colour) {
  const char* shown = widget->GetDisplayText();
  if (!TextReady() || !Shown(shown)) return;
  int32_t x = 0, y = 0;
  widget->GetTextOrigin(x, y, shown);
  // The text origin is in the same coordinates as the widget's position, while the painter counts
  // from the widget's corner, hence the subtraction. A key at x 200 with its text origin at 210
  // and a dx of 5 draws at 15.
  x += dx - widget->GetX(), y -= widget->GetY();
  const int32_t width = widget->GetTextAreaWidth();
  if (widget->IsHighlighted() && !widget->IsDisabled()) {
    m_painter->SetColor(shadow);
    m_painter->DrawTextEllipsis(x + 2, y + 2, width, shown);
  }
  m_painter->SetColor(colour);
  m_painter->DrawTextEllipsis(x, y, width, shown);
}

void HCmdMultiBtnUIDel::DrawWidget(HPainter&, HWidget* widget) {
  DrawKeyPicture(widget);
  DrawText(widget);
}

void HCmdMultiBtnUIDel::DrawText(HWidget* widget) { DrawShadowedText(widget, 0, kShadow, GetTextColor(widget)); }

void HFixedFuncBtnUIDel::DrawWidget(HPainter&, HWidget* widget) {
  DrawKeyPicture(widget);
  if (auto* key = dynamic_cast<HFixedFuncButton*>(widget); key && m_painter) {
    const HImage* icon = HIconLib::Instance().GetIcon(key->GetPictureName().c_str(), true);
    if (icon && icon->GetPixels() && icon->GetWidth() > 0 && icon->GetHeight() > 0)
      m_painter->DrawImageTransparent(5, 18, icon->GetWidth(), icon->GetHeight(), icon->GetPixels(),
                                      icon->GetPixels()[0]);
  }
  DrawText(widget);
}

// Takes the current-row colour directly instead of asking GetTextColor, so the caption keeps it on
// other rows and also when disabled.
void HFixedFuncBtnUIDel::DrawText(HWidget* widget) {
  DrawShadowedText(widget, 5, kFixedShadow, KeyColour("MultiButton_CurRow_Normal_Font_Color"));
}

void HParamMultiBtnUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawKeyPicture(widget);
  auto* key = dynamic_cast<HParamMultiButton*>(widget);
  const HFontDescriptor* font = widget->GetFont();
  // The picture is already down, so a widget that is no parameter key, or has no font, still shows
  // its background. The font is needed from here on to measure both texts.
  if (!key || !TextReady() || !font) return;
  const char* caption = widget->GetDisplayText();
  const char* value = key->GetValueText();
  HParamKeyFace face;
  face.width = widget->GetWidth(), face.height = widget->GetHeight(), face.fontHeight = font->GetHeight();
  face.hasCaption = Shown(caption), face.hasValue = Shown(value);
  face.captionWidth = face.hasCaption ? HWidget::TextWidth(font, caption) : 0;
  face.valueWidth = face.hasValue ? HWidget::TextWidth(font, value) : 0;
  face.rows = HMultiButtonResManager::VisibleRows();
  face.highlighted = widget->IsHighlighted(), face.enabled = !widget->IsDisabled();
  // PositionFraction is virtual, so a key class can reverse its bar, as HParamScaleButton does,
  // with no change here.
  face.valueBar = key->HasRange(), face.ratio = key->PositionFraction();
  face.margin = static_cast<int32_t>(HLayoutInfoFile::Instance().GetValue("PARAMMULTIBUTTON_PARAM_RIGHT_MARGIN"));
  const HParamKeyLayout at = LayParamKey(face);
  if (at.track) {
    painter.SetColor(kTrack);
    painter.DrawHLine(at.trackFrom, at.trackTo, at.trackY);
    if (at.bar) {
      painter.SetColor(kValueBar);
      painter.DrawHLine(at.trackFrom, at.barTo, at.trackY);
    }
  }
  if (at.shadow) {
    painter.SetColor(kShadow);
    painter.DrawTextEllipsis(at.shadowX, at.shadowY, at.captionWidth, caption);
  }
  painter.SetColor(GetTextColor(widget));
  if (at.caption) painter.DrawTextEllipsis(at.captionX, at.captionY, at.captionWidth, caption);
  if (at.value) painter.DrawTextEllipsis(at.valueX, at.valueY, at.valueWidth, value);
}

void HNavigationBtnUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawFullSizePicture(widget);
  auto* key = dynamic_cast<HNavigationMultiButton*>(widget);
  const char* caption = widget->GetDisplayText();
  if (!key || !TextReady() || !Shown(caption)) return;
  const int32_t width = HWidget::TextWidth(widget->GetFont(), caption);
  // The caption box is 44 wide from x 9. A caption 20 wide starts at 21; from 43 on it starts at
  // 9, and the drawing call is limited to the 44.
  const int32_t x = width > 43 ? 9 : 9 + (44 - width) / 2;
  painter.SetColor(RoleColour(widget->GetStyle(), key->CaptionRole()));
  painter.DrawTextEllipsis(x, (widget->GetHeight() - widget->GetFont()->GetHeight()) / 2, 44, caption);
}

void HSingleMultiBtnUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawFullSizePicture(widget);
  auto* key = dynamic_cast<HSingleMultiButton*>(widget);
  if (!key || key->IsRingHidden()) return;
  const int32_t radius = widget->GetWidth() / 2 - 2;
  if (radius <= 0) return;
  // The arc takes device coordinates: the key's centre on the screen.
  const auto cx = static_cast<int16_t>(painter.OriginX() + widget->GetWidth() / 2);
  const auto cy = static_cast<int16_t>(painter.OriginY() + widget->GetHeight() / 2);
  const float full = 2 * std::numbers::pi_v<float>;
  DrawRingArc(painter, cx, cy, static_cast<int16_t>(radius), full, kRingBack);
  // 25 percent gives a quarter turn, pi / 2. More than 100 is held at a full turn, and 0 leaves
  // just the background ring.
  const float part = std::min(static_cast<float>(key->GetRingPercent()) * full / 100, full);
  DrawRingArc(painter, cx, cy, static_cast<int16_t>(radius), part, kRingFill);
}

void HHLLableUIDel::DrawWidget(HPainter&, HWidget* widget) {
  DrawFullSizePicture(widget);
  DrawText(widget);
}

void RegisterSoftKeyDelegates(HUIManager& ui) {
  ui.RegisterDelegate(73, new HMultiBtnUIDel);
  ui.RegisterDelegate(69, new HCmdMultiBtnUIDel);
  ui.RegisterDelegate(70, new HFixedFuncBtnUIDel);
  ui.RegisterDelegate(68, new HParamMultiBtnUIDel);
  ui.RegisterDelegate(113, new HSwitchParamMultiBtnUIDel);
  ui.RegisterDelegate(71, new HNavigationBtnUIDel);
  // Three kinds share this look, yet each gets an object of its own, because a delegate is built
  // with the one kind it serves.
  for (int32_t kind : {72, 114, 116}) ui.RegisterDelegate(kind, new HSingleMultiBtnUIDel(kind));
  ui.RegisterDelegate(115, new HHLLableUIDel);
}
