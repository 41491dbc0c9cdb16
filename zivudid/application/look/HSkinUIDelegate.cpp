/*
 * Paints a widget by looking up its kind and draw state in the style table and drawing the fill,
 * text, border or picture found there. Paint is the way in: it binds the painter and the widget's
 * font, runs DrawWidget, then puts the old font back. The drawing steps take no painter argument
 * but use the bound one, so they draw nothing before a first paint. Colours go from a role number
 * through the widget's style to a colour, with the skin picture or the parent as fallback.
 * Pictures are assembled in a memory buffer or scaled directly, and are placed in widget
 * coordinates.
 */
#include "zivudid/application/look/HSkinUIDelegate.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HImgUiInfo.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

namespace {

// The colour tables' value for "no colour of its own".
constexpr uint32_t kNoOwnColour = 0x010101;

// One piece of the stretch: the source block (sx, sy, sw, sh) into the
// buffer block (dx, dy, dw, dh). A piece with nothing to take or nothing to
// fill is left as the fill colour; with a key, source pixels equal to it are
// not copied.
void CopyPiece(std::vector<uint32_t>& buffer, int32_t bufferWidth, const HImage& image, int32_t sx, int32_t sy,
               int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const uint32_t* key) {
  // Strip sizes come from subtraction and can be negative: a source 10 wide with margins of 6 and
  // 6 leaves a middle of -2, which must not reach the scalers.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  if (key) {
    ScaleImageBlockTransparent(buffer.data(), dx, dy, bufferWidth, dw, dh, image, sx, sy, image.GetWidth(), sw, sh,
                               *key);
  } else {
    ScaleImageBlock(buffer.data(), dx, dy, bufferWidth, dw, dh, image, sx, sy, image.GetWidth(), sw, sh);
  }
}

// The source rectangle cut to the picture, so that a layout made for another
// picture never reads outside this one.
HRect ClampToImage(HRect r, const HImage& image) {
  // The near side is cut first because it is the lower bound for the far side, which keeps the
  // result from turning inside out. With a picture 16 wide, 20 to 50 becomes 16 to 16, an empty
  // range that callers can test for.
  r.left = std::clamp(r.left, 0, image.GetWidth());
  r.right = std::clamp(r.right, r.left, image.GetWidth());
  r.top = std::clamp(r.top, 0, image.GetHeight());
  r.bottom = std::clamp(r.bottom, r.top, image.GetHeight());
  return r;
}

}  // namespace

uint32_t CornerFlags(const HRectView* view) {
  // The order follows the view's edge indices 0 to 3, so it cannot be changed without changing
  // what those indices mean.
  static constexpr uint32_t kCorner[4] = {kRoundTopLeft, kRoundTopRight, kRoundBottomLeft, kRoundBottomRight};
  uint32_t flags = kRoundTopEdge | kRoundBottomEdge | kRoundLeftEdge | kRoundRightEdge;
  // The four edge flags are set whatever the view says; just the corners depend on it. A view
  // answering yes for 0 and 3 gets the edges plus top left and bottom right.
  for (int32_t i = 0; i < 4; ++i)
    if (view->IsEdgeVisible(i)) flags |= kCorner[i];
  return flags;
}

uint32_t HSkinUIDelegate::RoleColour(int32_t style, int32_t role) {
  // The library takes the role before the style, the reverse of this method's order; both are
  // plain integers, so a swap would compile.
  return HColorRoleLib::Instance().GetColor(role, style);
}

// Looks up by the widget's own kind, not by m_kind, and reads the draw state anew on each call, so
// a state change shows at the next paint. The reference points into the shared table and is not a
// copy.
const HUiInfo& HSkinUIDelegate::StyleOf(HWidget* widget) {
  return HUiInfoTable::Instance().Get(widget->GetKind(), widget->GetDrawState());
}

void HSkinUIDelegate::ApplyStyle(HWidget* widget, int32_t style) {
  if (!widget) return;
  widget->SetStyle(style);
  widget->SetEdgeVisible(4, false);  // square corners on all four sides
}

void HSkinUIDelegate::GetBitmapName(std::string& out, int32_t kind, int32_t drawState) {
  // The name comes back empty when the table has no picture for that kind and state.
  out = HUiInfoTable::Instance().Get(kind, drawState).picture;
}

std::string HSkinUIDelegate::SkinName(HWidget* widget) {
  std::string name = widget->GetSkinBitmapNameString();
  if (name.empty()) GetBitmapName(name, widget->GetKind(), widget->GetDrawState());
  return name;
}

uint32_t HSkinUIDelegate::GetTextColor(HWidget* widget) {
  return RoleColour(widget->GetStyle(), StyleOf(widget).textRole);
}

uint32_t HSkinUIDelegate::GetBorderColor(HWidget* widget) {
  return RoleColour(widget->GetStyle(), StyleOf(widget).borderRole);
}

uint32_t HSkinUIDelegate::GetBackColor(HWidget* widget) {
  // A negative role is the table's mark for asking the parent, as kinds 38 and 43 do.
  const int32_t role = StyleOf(widget).backRole;
  // Classes without a background of their own show their parent's.
  if (role < 0) return static_cast<uint32_t>(widget->NotifyParentData(WN_BACK_COLOR, 0));
  const uint32_t colour = RoleColour(widget->GetStyle(), role);
  if (colour != kNoOwnColour) return colour;
  // The colour tables give the skinned classes no colour of their own: the
  // face is their picture, whose middle is what a child lies on (children
  // filled with the tables' value showed black boxes on every page).
  const std::string name = SkinName(widget);
  ImgUiInfo layout;
  // The cached layout is tried first and one is built only when the cache has none. If no name,
  // layout or pixels can be had, the table's colour is returned below.
  if (!name.empty() && (HImgUiInfoCache::Instance().Lookup(name.c_str(), layout) || BuildImgUiInfo(name.c_str(), layout)))
    if (const HImage* image = HIconLib::Instance().GetIcon(name.c_str(), true); image && image->GetPixels()) {
      // A layout without a usable stretch box falls back to the whole picture.
      const HRect box = layout.boxRight > layout.boxLeft && layout.boxBottom > layout.boxTop
                            ? HRect(layout.boxLeft, layout.boxTop, layout.boxRight, layout.boxBottom)
                            : HRect(0, 0, image->GetWidth(), image->GetHeight());
      // The clamp matters when the layout is larger than the picture: a box from 0 to 100 on a
      // picture 40 wide gives 50, which is pulled back to column 39.
      const int32_t x = std::clamp((box.left + box.right) / 2, 0, image->GetWidth() - 1);
      const int32_t y = std::clamp((box.top + box.bottom) / 2, 0, image->GetHeight() - 1);
      return image->GetPixels()[static_cast<size_t>(y) * image->GetWidth() + x];
    }
  // Without a picture the tables' dark value stays (the main screen's
  // views are black); labels and group boxes ask what lies beneath them.
  return colour;
}

uint32_t HSkinUIDelegate::ColourBeneath(HWidget* widget) {
  // Pages lay labels over group boxes that are not their parents, and
  // panels lie on a page ground of their own: what shows beneath is that
  // sibling, not the parent.
  if (auto* parent = dynamic_cast<HGraphObject*>(widget->GetParent())) {
    // Later matches replace earlier ones, so the sibling nearest below the widget wins when
    // several cover it.
    HWidget* under = nullptr;
    const int32_t x = widget->GetX(), y = widget->GetY(), r = x + widget->GetWidth(), b = y + widget->GetHeight();
    for (HGraphObject* c : parent->GraphChildren()) {
      // Children are drawn in list order, so those after the widget lie on top of it and cannot be
      // its ground.
      if (c == widget) break;
      auto* s = dynamic_cast<HWidget*>(c);
      // The sibling has to cover the widget completely. For a label from 10 to 60, a box from 0 to
      // 100 counts and one from 0 to 55 does not.
      if (s && s->IsShown() && s->GetX() <= x && s->GetY() <= y && s->GetX() + s->GetWidth() >= r &&
          s->GetY() + s->GetHeight() >= b)
        under = s;
    }
    // The sibling itself is asked, so its own rules for a background apply, including passing the
    // question on.
    if (under) return under->GetBackColor();
  }
  return static_cast<uint32_t>(widget->NotifyParentData(WN_BACK_COLOR, 0));
}

HWidget* HSkinUIDelegate::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                 int32_t height, HCtrlAbstractFactory* factory) {
  // The kind given to the constructor decides what is built, so a delegate made with another
  // kind's number would create that other widget.
  return CreateWidgetOfKind(m_kind, parent, id, x, y, width, height, factory);
}

void HSkinUIDelegate::Paint(HPainter& painter, HRectView* view) {
  auto* widget = dynamic_cast<HWidget*>(view);
  if (!widget) return;
  // BeginPaint may put m_font on the painter, and that member is reloaded for the next widget this
  // delegate paints. Restoring the old font keeps later drawing from using it.
  HPainterFont* saved = painter.GetFont();
  BeginPaint(painter, widget);
  DrawWidget(painter, widget);
  painter.SetFont(saved);
}

void HSkinUIDelegate::BeginPaint(HPainter& painter, HWidget* widget) {
  m_painter = &painter;
  m_font.SetDescriptor(widget->GetFont());
  // With no bound font the painter keeps the one it had, TextReady then answers no and the text is
  // left out, while background and border are still drawn.
  if (widget->GetFont() && widget->GetFont()->IsBound()) painter.SetFont(&m_font);
}

void HSkinUIDelegate::DrawWidget(HPainter&, HWidget* widget) {
  // The fill covers the whole widget, so it has to come first; the border comes last so that long
  // text cannot run over it.
  DrawBackground(widget);
  DrawText(widget);
  DrawBorder(widget, true, true, true, true);
}

void HSkinUIDelegate::DrawBackground(HWidget* widget) { FillBackground(widget, GetBackColor(widget)); }

void HSkinUIDelegate::FillBackground(HWidget* widget, uint32_t colour) {
  if (!m_painter || widget->GetWidth() <= 0 || widget->GetHeight() <= 0) return;
  m_painter->SetBackColor(colour);
  // FillRect takes inclusive corners, hence the minus one: a widget 100 wide fills columns 0 to
  // 99.
  m_painter->FillRect(0, 0, widget->GetWidth() - 1, widget->GetHeight() - 1);
}

// Compares addresses, so a font that someone else set on the painter does not count, even if it
// looks the same.
bool HSkinUIDelegate::TextReady() const { return m_painter && m_painter->GetFont() == &m_font; }

void HSkinUIDelegate::DrawText(HWidget* widget) {
  if (!TextReady()) return;
  const char* shown = widget->GetDisplayText();
  if (!shown || !*shown) return;
  int32_t x = 0, y = 0;
  widget->GetTextOrigin(x, y, shown);
  // A widget text colour of 0 means none was set, so a widget asking for plain 0 gets the skin's
  // colour instead.
  m_painter->SetColor(widget->GetTextColor() ? widget->GetTextColor() : GetTextColor(widget));
  // The origin is in the same coordinates as the widget's position, while the painter works from
  // the widget's corner. A widget at 100 with its text origin at 108 draws at 8.
  m_painter->DrawTextEllipsis(x - widget->GetX(), y - widget->GetY(), widget->GetTextAreaWidth(), shown);
}

void HSkinUIDelegate::DrawBorder(HWidget* widget, bool top, bool bottom, bool left, bool right) {
  const uint32_t c = GetBorderColor(widget);
  DrawBorderLines(widget, c, c, top, bottom, left, right);
}

void HSkinUIDelegate::DrawBorderLines(HWidget* widget, uint32_t light, uint32_t dark, bool top, bool bottom,
                                      bool left, bool right) {
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  if (!m_painter || !widget->HasBorder() || W <= 0 || H <= 0) return;
  // Ring by ring from the outside; the upper edge owns its corner pixels.
  for (int32_t i = 0; i < widget->GetBorderWidth() && i <= W - 1 - i && i <= H - 1 - i; ++i) {
    m_painter->SetColor(light);
    if (top) m_painter->DrawHLine(i, W - 1 - i, i);
    if (left) m_painter->DrawVLine(i, i + (top ? 1 : 0), H - 1 - i);
    m_painter->SetColor(dark);
    // Drawn after the left line, so the lower left corner pixel takes the dark colour; the right
    // line stops short of both rows when they are drawn.
    if (bottom) m_painter->DrawHLine(i, W - 1 - i, H - 1 - i);
    if (right) m_painter->DrawVLine(W - 1 - i, i + (top ? 1 : 0), H - 1 - i - (bottom ? 1 : 0));
  }
}

void HSkinUIDelegate::DrawScaledImage(const HRect& target, const HRect& source, const HImage& image) {
  const int32_t w = target.right - target.left, h = target.bottom - target.top;
  // Cutting the source first lets the next test catch a rectangle that lies wholly outside the
  // picture.
  const HRect src = ClampToImage(source, image);
  if (!m_painter || w <= 0 || h <= 0 || !image.GetPixels() || src.right <= src.left || src.bottom <= src.top) return;
  std::vector<uint32_t> buffer(static_cast<size_t>(w) * static_cast<size_t>(h), 0x01010101u);
  ScaleImageBlock(buffer.data(), 0, 0, w, w, h, image, src.left, src.top, image.GetWidth(), src.right - src.left,
                  src.bottom - src.top);
  m_painter->DrawImageRect(target.left, target.top, target.right - 1, target.bottom - 1, buffer.data(), w);
}

void HSkinUIDelegate::DrawStretchedImage(const HRect& target, const HImage& image, int32_t L, int32_t R, int32_t T,
                                         int32_t B, uint32_t sourceTopLeft, uint32_t sourceBottomRight,
                                         bool transparentCorners, uint32_t fill) {
  // Undoes PackCorner: 0x0003000C gives x 12 and y 3. The casts keep the sign of each half, and a
  // negative corner is then clamped to 0.
  const HRect src = ClampToImage(HRect(static_cast<int16_t>(sourceTopLeft & 0xFFFF),
                                       static_cast<int16_t>(sourceTopLeft >> 16),
                                       static_cast<int16_t>(sourceBottomRight & 0xFFFF),
                                       static_cast<int16_t>(sourceBottomRight >> 16)),
                                 image);
  const int32_t W = target.right - target.left, H = target.bottom - target.top;
  if (!m_painter || W <= 0 || H <= 0 || !image.GetPixels()) return;
  L = std::max(L, 0), R = std::max(R, 0), T = std::max(T, 0), B = std::max(B, 0);
  // Margins that do not fit would make the corners overlap: left and right of 6 need 12 columns,
  // so a target 10 wide gets the whole source scaled instead. Neither the fill colour nor
  // transparent corners apply on this path.
  if (W < L + R || H < T + B) {
    DrawScaledImage(target, src, image);
    return;
  }
  // Without margins there are no corners to preserve, so the painter scales directly and no buffer
  // is needed; fill and transparency are ignored here too.
  if (L == 0 && R == 0 && T == 0 && B == 0) {
    m_painter->DrawImageScaled(target, image, src);
    return;
  }
  const int32_t sx1 = src.left, sy1 = src.top, sx2 = src.right, sy2 = src.bottom;
  // Margins wider than the source leave nothing to take for the strips;
  // corners take what the source holds.
  const int32_t cl = std::min(L, sx2 - sx1), cr = std::min(R, sx2 - sx1);
  const int32_t ct = std::min(T, sy2 - sy1), cb = std::min(B, sy2 - sy1);
  std::vector<uint32_t> buffer(static_cast<size_t>(W) * static_cast<size_t>(H), fill);
  // The source and target middles differ in size, and that is where the stretch happens. A source
  // 30 wide with margins of 8 has a middle of 14, which fills 84 columns of a target 100 wide.
  const int32_t midSW = sx2 - sx1 - L - R, midSH = sy2 - sy1 - T - B;
  const int32_t midW = W - L - R, midH = H - T - B;
  const uint32_t* px = image.GetPixels();
  const auto at = [&](int32_t x, int32_t y) { return px[static_cast<size_t>(y) * image.GetWidth() + x]; };
  const bool any = sx2 > sx1 && sy2 > sy1;
  // Each corner has its own key, the outermost pixel of that corner, so a picture may have
  // differently coloured surrounds. An empty source has no pixel to read and gets 0.
  const uint32_t keys[4] = {any ? at(sx1, sy1) : 0, any ? at(sx2 - 1, sy1) : 0, any ? at(sx1, sy2 - 1) : 0,
                            any ? at(sx2 - 1, sy2 - 1) : 0};
  const auto key = [&](int i) { return transparentCorners ? &keys[i] : nullptr; };
  // Corners are copied at their own size so that rounded shapes keep their form. Where the source
  // is smaller than the margin, the rest of the corner area keeps the fill colour.
  CopyPiece(buffer, W, image, sx1, sy1, cl, ct, 0, 0, cl, ct, key(0));
  CopyPiece(buffer, W, image, sx2 - cr, sy1, cr, ct, W - R, 0, cr, ct, key(1));
  CopyPiece(buffer, W, image, sx1, sy2 - cb, cl, cb, 0, H - B, cl, cb, key(2));
  CopyPiece(buffer, W, image, sx2 - cr, sy2 - cb, cr, cb, W - R, H - B, cr, cb, key(3));
  // The top and bottom strips stretch across, the side strips stretch down and the centre
  // stretches both ways. None of them has a key, so pixels of the corner colour inside them are
  // still copied.
  CopyPiece(buffer, W, image, sx1 + L, sy1, midSW, ct, L, 0, midW, ct, nullptr);
  CopyPiece(buffer, W, image, sx1 + L, sy2 - cb, midSW, cb, L, H - B, midW, cb, nullptr);
  CopyPiece(buffer, W, image, sx1, sy1 + T, cl, midSH, 0, T, cl, midH, nullptr);
  CopyPiece(buffer, W, image, sx2 - cr, sy1 + T, cr, midSH, W - R, T, cr, midH, nullptr);
  CopyPiece(buffer, W, image, sx1 + L, sy1 + T, midSW, midSH, L, T, midW, midH, nullptr);
  m_painter->DrawImageRect(target.left, target.top, target.right - 1, target.bottom - 1, buffer.data(), W);
}

void HSkinUIDelegate::DrawWidgetImage(HWidget* widget, const HImage& image, int32_t left, int32_t right,
                                      int32_t top, int32_t bottom, uint32_t sourceTopLeft,
                                      uint32_t sourceBottomRight, bool transparentCorners) {
  DrawStretchedImage(HRect(0, 0, widget->GetWidth(), widget->GetHeight()), image, left, right, top, bottom,
                     sourceTopLeft, sourceBottomRight, transparentCorners, 0);
}

void HSkinUIDelegate::DrawNamedPicture(HWidget* widget, const char* name, bool transparentCorners) {
  // A missing skin picture shows the pack's own marker for it.
  const char* shown = name && *name ? name : "Not_Found";
  ImgUiInfo layout;
  // The marker stands in just for a null or empty name; a name with neither a cached nor a
  // buildable layout draws nothing.
  if (!HImgUiInfoCache::Instance().Lookup(shown, layout) && !BuildImgUiInfo(shown, layout)) return;
  const HImage* image = HIconLib::Instance().GetIcon(shown, true);
  if (!image) return;
  // The margins come from the picture's layout, not from the style table, whose margins are set to
  // zero when its pictures are bound.
  DrawWidgetImage(widget, *image, layout.leftBorder, layout.rightBorder, layout.topBorder, layout.bottomBorder,
                  PackCorner(layout.boxLeft, layout.boxTop), PackCorner(layout.boxRight, layout.boxBottom),
                  transparentCorners);
}

void HSkinUIDelegate::DrawItemPicture(HWidget* widget, const HUiInfo& record) {
  // The name is cut at the first dot, so "a.b.c" asks for "a". A record without a dot, or with
  // nothing before it, draws nothing.
  const size_t dot = record.picture.find('.');
  if (dot == std::string::npos || dot == 0) return;
  const std::string name = record.picture.substr(0, dot);
  const HImage* image = HIconLib::Instance().GetIcon(name.c_str(), true);
  if (!image || !image->GetPixels()) return;
  DrawWidgetImage(widget, *image, record.left, record.right, record.top, record.bottom, PackCorner(0, 0),
                  PackCorner(image->GetWidth(), image->GetHeight()), false);
}
