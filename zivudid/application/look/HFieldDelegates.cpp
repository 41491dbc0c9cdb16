#include "zivudid/application/look/HFieldDelegates.h"

#include <algorithm>

#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HImgUiInfo.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HCalendar.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HFormatEditText.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr uint32_t kSeeThrough = 0x010101;

int32_t LayoutValue(const char* name) { return static_cast<int32_t>(HLayoutInfoFile::Instance().GetValue(name)); }

uint32_t FromParent(HWidget* widget) { return static_cast<uint32_t>(widget->NotifyParentData(WN_BACK_COLOR, 0)); }

// The larger of two corner regions along one axis; the second wins a tie.
int32_t Larger(int32_t first, int32_t second) { return first > second ? first : second; }

void FillWhole(HPainter& painter, HWidget* widget, uint32_t colour) {
  painter.SetBackColor(colour);
  painter.FillRect(0, 0, widget->GetWidth() - 1, widget->GetHeight() - 1);
}

// The label's icon: its image keyed as the label says, else nothing.
void DrawLabelIcon(HPainter& painter, HWidget* widget, bool keyIsCorner) {
  auto* label = dynamic_cast<HLabel*>(widget);
  if (!label) return;
  const HImage* icon = label->GetIconImage();
  if (!icon || !icon->GetPixels()) return;
  const uint32_t key = keyIsCorner ? icon->GetPixels()[0] : label->GetIconTransparent();
  painter.DrawImageTransparent(label->GetIconX(), label->GetIconY(), icon->GetWidth(), icon->GetHeight(),
                               icon->GetPixels(), key);
}

}  // namespace

HFieldMargins FieldMargins(const ImgUiInfo& layout, int32_t left) {
  HFieldMargins m;
  m.left = left;
  m.right = Larger(layout.topRight.GetExtents().Width(), layout.bottomRight.GetExtents().Width());
  m.top = Larger(layout.topLeft.GetExtents().Height(), layout.topRight.GetExtents().Height());
  m.bottom = Larger(layout.bottomLeft.GetExtents().Height(), layout.bottomRight.GetExtents().Height());
  return m;
}

bool FindSkinPicture(const char* name, ImgUiInfo& layout, const HImage*& image) {
  if (!name || !*name) return false;
  if (!HImgUiInfoCache::Instance().Lookup(name, layout) && !BuildImgUiInfo(name, layout)) return false;
  image = HIconLib::Instance().GetIcon(name, true);
  return image && image->GetPixels();
}

void HParentFillUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  if (widget->GetWidth() > 0 && widget->GetHeight() > 0) FillWhole(painter, widget, FromParent(widget));
}

// Edit fields.

int32_t HEditTextUIDelegate::TextRole(int32_t drawState) {
  switch (drawState) {
    case 1: case 11: return 73;
    case 2: case 10: return 77;
    case 4: return 81;
    case 5: return 85;
    case 7: return 88;
    default: return 69;
  }
}

uint32_t HEditTextUIDelegate::GetTextColor(HWidget* widget) {
  return RoleColour(widget->GetStyle(), TextRole(widget->GetDrawState()));
}

bool HEditTextUIDelegate::DrawFieldPicture(HWidget* widget) {
  std::string name = SkinName(widget);
  if (name.empty()) name = "Not_Found";
  ImgUiInfo layout;
  const HImage* image = nullptr;
  if (!FindSkinPicture(name.c_str(), layout, image)) return false;
  const HFieldMargins m = FieldMargins(layout, 15);
  DrawWidgetImage(widget, *image, m.left, m.right, m.top, m.bottom, PackCorner(layout.boxLeft, layout.boxTop),
                  PackCorner(layout.boxRight, layout.boxBottom), false);
  return true;
}

void HEditTextUIDelegate::DrawWidget(HPainter& painter, HWidget* widget) {
  if (!DrawFieldPicture(widget)) return;
  auto* edit = dynamic_cast<HEditText*>(widget);
  if (!edit) return;
  const int32_t wx = widget->GetX(), wy = widget->GetY(), style = widget->GetStyle();
  const bool font = painter.GetFont() && widget->GetFont() && widget->GetFont()->IsBound();
  if (font) FillSelection(painter, edit);
  edit->PaintDecoration(painter, RoleColour(style, 89));
  const uint32_t text = GetTextColor(widget);
  if (edit->IsFocused() && edit->IsCaretActive() && edit->GetCaretPhase()) {
    HRect caret;
    edit->GetCaretRect(caret);
    painter.SetBackColor(text);
    painter.FillRect(caret.left - wx, caret.top - wy, caret.right - 1 - wx, caret.bottom - 1 - wy);
  }
  if (font) edit->PaintText(painter, text, RoleColour(style, 88));
}

void HEditTextUIDelegate::FillSelection(HPainter& painter, HEditText* edit) {
  if (!edit->IsSelectionActive()) return;
  const int32_t anchor = std::max(edit->GetAnchor(), edit->GetFirstVisible());
  int32_t ax = 0, ay = 0, cx = 0, cy = 0;
  edit->GetTextPointAfter(ax, ay, edit->GetDisplayText(), anchor - edit->GetFirstVisible());
  edit->GetTextPointAfter(cx, cy, edit->GetDisplayText(), edit->GetCaret() - edit->GetFirstVisible());
  if (ax == cx) return;
  const int32_t wx = edit->GetX(), top = cy - edit->GetY();
  const int32_t bottom =
      std::min(top + edit->GetFont()->GetHeight(), edit->GetHeight() - edit->GetBorderWidth() - 1);
  painter.SetBackColor(RoleColour(edit->GetStyle(), 86));
  painter.FillRect(std::min(ax, cx) - wx, top, std::max(ax, cx) - wx, bottom);
}

void HCommentTextCellUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  DrawBorder(widget, true, true, true, true);
  auto* cell = dynamic_cast<HEditText*>(widget);
  if (!cell) return;
  if (!TextReady() || !widget->GetFont()) return;
  int32_t caretX = 0, caretTop = 0;
  cell->GetTextPointAfter(caretX, caretTop, cell->GetDisplayText(), cell->GetCaret() - cell->GetFirstVisible());
  caretX -= widget->GetX();
  caretTop -= widget->GetY();
  int32_t from = 0, to = 0;
  if (CompletionBand(widget, from, to) && from < to) {
    painter.SetBackColor(0x010101);
    painter.FillRect(from, caretTop, to - 1, widget->GetHeight() - 1);
  }
  FillSelection(painter, cell);
  const uint32_t text = GetTextColor(widget);
  cell->PaintText(painter, text, RoleColour(widget->GetStyle(), 88));
  if (cell->IsFocused() && cell->IsCaretActive() && cell->GetCaretPhase()) {
    painter.SetColor(text);
    painter.DrawVLine(caretX + 1, caretTop, caretTop + widget->GetFont()->GetHeight());
  }
}

HWidget* HCommentTextCellUIDel::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                       int32_t height, HCtrlAbstractFactory*) {
  return new HEditText(parent, id, x, y, width, height);
}

void HEditBoxUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawNamedPicture(widget, SkinName(widget).c_str(), false);
  auto* box = dynamic_cast<HEditBox*>(widget);
  if (!box) return;
  const uint32_t text = GetTextColor(widget);
  if (TextReady()) box->PaintText(painter, text);
  if (box->IsFocused()) box->PaintCaret(painter, text);
}

void HSkinCalendarUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  // The calendar pops up over a form: a face of its own beneath its picture
  // (which a skin may not ship), so that no field shows through its days.
  FillBackground(widget, static_cast<uint32_t>(LayoutValue("Main_Color_Dark")));
  DrawNamedPicture(widget, SkinName(widget).c_str(), false);
  auto* calendar = dynamic_cast<HCalendar*>(widget);
  if (!calendar || !TextReady()) return;
  calendar->PaintWeekdayHeader(painter, GetTextColor(widget));
  calendar->PaintDays(painter);
}

void HHelpBarUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  FillBackground(widget, static_cast<uint32_t>(LayoutValue("Main_Color_Dark")));
  auto* bar = dynamic_cast<HHelpBar*>(widget);
  const char* text = widget->GetText();
  const char* shown = widget->GetDisplayText();
  if (!bar || !TextReady() || !text || !*text || !shown || !*shown) return;
  painter.SetColor(GetTextColor(widget));
  painter.DrawTextEllipsis(0, (widget->GetHeight() - widget->GetFont()->GetHeight()) / 2, widget->GetWidth(),
                           text + bar->GetScrollOffset());
}

void HFormatEditTextUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  if (!DrawFieldPicture(widget)) return;
  auto* format = dynamic_cast<HFormatEditText*>(widget);
  if (!format) return;
  const uint32_t text = GetTextColor(widget);
  format->PaintFields(painter, text, RoleColour(widget->GetStyle(), 86), RoleColour(widget->GetStyle(), 88));
  format->PaintCaret(painter, text);
}

void HComboBoxLabelUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  if (!DrawFieldPicture(widget)) return;
  DrawLabelIcon(painter, widget, false);
  DrawText(widget);
}

// Group boxes.

uint32_t HGroupBoxUIDel::GetBackColor(HWidget* widget) {
  auto* box = dynamic_cast<HGroupBox*>(widget);
  if (box && box->GetTitle() && box->GetTitle()->GetHeight() > 0) {
    ImgUiInfo layout;
    const HImage* image = nullptr;
    if (FindSkinPicture("GroupBox_Normal", layout, image))
      return image->GetPixels()[static_cast<size_t>(image->GetHeight() / 2) * image->GetWidth() + image->GetWidth() / 2];
  }
  return ColourBeneath(widget);
}

void HGroupBoxUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  if (widget->GetWidth() <= 0 || widget->GetHeight() <= 0) return;
  // The band above the frame shows what the box lies on (a group box
  // inside another that is not its parent lies on that one).
  const uint32_t back = ColourBeneath(widget);
  FillWhole(painter, widget, back);
  auto* box = dynamic_cast<HGroupBox*>(widget);
  const int32_t t = box && box->GetTitle() ? box->GetTitle()->GetHeight() : 0;
  ImgUiInfo layout;
  const HImage* image = nullptr;
  if (t <= 0 || !FindSkinPicture("GroupBox_Normal", layout, image)) return;
  DrawStretchedImage(HRect(0, t / 2, widget->GetWidth(), widget->GetHeight()), *image, 5, 5, 5, 5,
                     PackCorner(layout.boxLeft, layout.boxTop), PackCorner(layout.boxRight, layout.boxBottom), false,
                     back);
}

// Progress bars.

int32_t HProgressCtrlUIDelegate::FillEnd(int32_t border, int32_t inset, int32_t value, int32_t maximum,
                                         int32_t width) {
  const int32_t room = width - 2 * (inset + border);
  const int32_t length = maximum > 0 ? static_cast<int32_t>(int64_t(value) * room / maximum) : room;
  return border + inset + std::clamp(length, 0, std::max(room, 0));
}

void HProgressCtrlUIDelegate::DrawWidget(HPainter& painter, HWidget* widget) {
  std::string name = SkinName(widget);
  ImgUiInfo layout;
  const HImage* back = nullptr;
  if (!FindSkinPicture(name.c_str(), layout, back)) return;
  const HFieldMargins m = FieldMargins(layout, 30);
  const auto stretch = [&](const HImage& image, const ImgUiInfo& from) {
    DrawWidgetImage(widget, image, 30, 30, m.top, m.bottom, PackCorner(from.boxLeft, from.boxTop),
                    PackCorner(from.boxRight, from.boxBottom), false);
  };
  stretch(*back, layout);
  auto* bar = dynamic_cast<HProgressCtrl*>(widget);
  ImgUiInfo frontLayout;
  const HImage* front = nullptr;
  if (!bar || !FindSkinPicture("Progress_FrontGround", frontLayout, front)) return;
  const int32_t inset = bar->IsRounded() ? bar->RadiusX() : 1;
  const int32_t end = FillEnd(widget->GetBorderWidth(), inset, bar->GetPos(), bar->GetMax(), widget->GetWidth());
  // Only the filled part of the front picture shows: the clip is narrowed
  // to it for the one stretch.
  const HRegion* saved = painter.GetClipRegion();
  HRegion part(HRect(painter.OriginX(), painter.OriginY(), painter.OriginX() + end,
                     painter.OriginY() + widget->GetHeight()));
  if (saved) part.IntersectWith(*saved);
  painter.SetClipRegion(&part);
  stretch(*front, frontLayout);
  painter.SetClipRegion(saved);
}

// Scroll bars.

bool ScrollBarMargins(const std::string& name, const ImgUiInfo& layout, HFieldMargins& out) {
  out = {layout.leftBorder, layout.rightBorder, layout.topBorder, layout.bottomBorder};
  const int32_t foot = LayoutValue("MUF_ScrollBar_Foot_H_W");
  if (name == "ScrollBar_Vertial") {
    out.top = LayoutValue("VSlideBlock_Start_Y_One_End");
    out.bottom = foot;
  } else if (name == "ScrollBar_Vertial_Two_End") {
    out.top = out.bottom = foot;
  } else if (name == "ScrollBar_Horizontal") {
    out.left = LayoutValue("HSlideBlock_Start_X_One_End");
    out.right = foot;
  } else if (name == "ScrollBar_Horizontal_Two_End") {
    out.left = out.right = foot;
  } else {
    return false;
  }
  return true;
}

uint32_t HScrollBarUIDel::GetBackColor(HWidget* widget) { return FromParent(widget); }

void HScrollBarUIDel::DrawWidget(HPainter&, HWidget* widget) {
  DrawBackground(widget);
  const std::string name = SkinName(widget);
  ImgUiInfo layout;
  const HImage* image = nullptr;
  HFieldMargins m;
  if (!FindSkinPicture(name.c_str(), layout, image) || !ScrollBarMargins(name, layout, m)) return;
  DrawStretchedImage(HRect(0, 0, widget->GetWidth(), widget->GetHeight()), *image, m.left, m.right, m.top, m.bottom,
                     PackCorner(layout.boxLeft, layout.boxTop), PackCorner(layout.boxRight, layout.boxBottom), true,
                     GetBackColor(widget));
}

// Sliders and their blocks.

std::string HHSliderBarUIDel::PictureName(bool vertical, int32_t width, int32_t height, int32_t drawState) {
  std::string name = vertical ? (height >= 401 ? "Long_SliderBar_Vertical" : "SliderBar_Vertical")
                              : (width > 600 ? "Long_SliderBar_Horizontal" : "SliderBar_Horizontal");
  if (drawState == 3) name += "_Sink";
  return name;
}

void HHSliderBarUIDel::DrawWidget(HPainter&, HWidget* widget) {
  auto* bar = dynamic_cast<HScrollBar*>(widget);
  const bool vertical = bar && bar->IsVerticalBar();
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  const std::string name = PictureName(vertical, W, H, widget->GetDrawState());
  const HImage* image = HIconLib::Instance().GetIcon(name.c_str(), true);
  if (!image || !image->GetPixels()) return;
  FillBackground(widget, kSeeThrough);
  const int32_t w = image->GetWidth(), h = image->GetHeight();
  const HRect groove = vertical ? HRect((W - w) / 2, 0, (W - w) / 2 + w, H) : HRect(0, (H - h) / 2, W, h + (H - h) / 2);
  DrawScaledImage(groove, HRect(0, 0, w, h), *image);
}

void HSlideBlockUIDel::DrawWidget(HPainter&, HWidget* widget) {
  std::string name = SkinName(widget);
  if (widget->GetDrawState() == 3) name += "_Sink";
  const HImage* image = HIconLib::Instance().GetIcon(name.c_str(), true);
  if (!image || !image->GetPixels()) return;
  FillBackground(widget, image->GetPixels()[0]);
  const int32_t w = image->GetWidth(), h = image->GetHeight();
  DrawStretchedImage(HRect(0, 0, widget->GetWidth(), widget->GetHeight()), *image, w / 2 - 1, w / 2 - 1, h / 2 - 1,
                     h / 2 - 1, PackCorner(0, 0), PackCorner(w, h), false, 0);
}

// Pages and tabs.

void HPageUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  std::string name = SkinName(widget);
  ImgUiInfo layout;
  const HImage* image = nullptr;
  if (!FindSkinPicture(name.c_str(), layout, image)) return;
  DrawWidgetImage(widget, *image, 15, 15, 15, 15, PackCorner(layout.boxLeft, layout.boxTop),
                  PackCorner(layout.boxRight, layout.boxBottom), false);
  auto* page = dynamic_cast<HAbstractPage*>(widget);
  if (!page) return;
  // The band under the active tab joins the page to it.
  int32_t start = 0, end = 0;
  page->GetActiveTabSpan(start, end);
  if (end - 3 < start + 2) return;
  painter.SetBackColor(RoleColour(widget->GetStyle(), 90));
  painter.FillRect(start + 2, 0, end - 3, 3);
}

void HPictureTextUIDel::DrawWidget(HPainter&, HWidget* widget) {
  DrawNamedPicture(widget, SkinName(widget).c_str(), false);
  if (m_withText) DrawText(widget);
}

// Tool buttons.

std::string HToolButtonUIDel::IconName(const char* name, int32_t drawState) {
  static const char* const kSuffix[] = {"_Normal", "_Disable", "_Float", "_Sink"};
  return std::string(name ? name : "") + kSuffix[drawState >= 0 && drawState < 4 ? drawState : 0];
}

void HToolButtonUIDel::DrawWidget(HPainter&, HWidget* widget) {
  DrawBackground(widget);
  DrawIcon(widget);
  DrawText(widget);
}

void HToolButtonUIDel::DrawBackground(HWidget* widget) {
  FillBackground(widget, static_cast<uint32_t>(LayoutValue("ToolButton_BK_Color")));
}

void HToolButtonUIDel::DrawIcon(HWidget* widget) {
  auto* button = dynamic_cast<HToolButton*>(widget);
  if (!m_painter || !button) return;
  const std::string name = IconName(button->GetPictureName(), widget->GetDrawState());
  const HImage* icon = HIconLib::Instance().GetIcon(name.c_str(), true);
  if (!icon || !icon->GetPixels()) return;
  m_painter->DrawImageTransparent((widget->GetWidth() - icon->GetWidth()) / 2,
                                  (widget->GetHeight() - icon->GetHeight()) / 2, icon->GetWidth(), icon->GetHeight(),
                                  icon->GetPixels(), icon->GetPixels()[0]);
}

void HCursorToolButtonUIDel::DrawBackground(HWidget* widget) {
  FillBackground(widget, static_cast<uint32_t>(LayoutValue("Main_Color_Dark")));
}

void HCursorToolButtonUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  DrawIcon(widget);
  const uint32_t edge = GetBorderColor(widget);
  painter.DrawRoundRect(0, 0, widget->GetWidth() - 1, widget->GetHeight() - 1, 5, 5, edge, edge, CornerFlags(widget),
                        true, false);
  DrawFocusFrame(widget);
}

void HCoolBarUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  const int32_t b = widget->GetHeight() - 1;
  if (b < 0) return;
  painter.SetColor(0xFFFFFF);
  painter.DrawVLine(0, 0, b);
  painter.DrawVLine(widget->GetWidth() - 1, 0, b);
}

void HBackTextUIDel::DrawWidget(HPainter&, HWidget* widget) {
  DrawBackground(widget);
  DrawText(widget);
}

void HTouchKeyBoardUIDel::DrawBackground(HWidget* widget) {
  const int32_t r = widget->GetWidth() - 1, b = widget->GetHeight() - 1;
  if (!m_painter || r < 0 || b < 0) return;
  FillBackground(widget, 0xB4B4B4);
  m_painter->SetColor(static_cast<uint32_t>(LayoutValue("Main_Color_Dark")));
  m_painter->DrawHLine(0, r, 0);
  m_painter->DrawVLine(0, 0, b);
  m_painter->DrawHLine(0, r, b);
  m_painter->DrawVLine(r - 1, 0, b);
  m_painter->DrawVLine(r, 0, b);
}

bool HTouchKeyLookUIDel::IsLit(HWidget* widget) { return widget->IsHighlighted(); }

void HTouchKeyLookUIDel::DrawBackground(HWidget* widget) {
  if (!m_painter) return;
  const int32_t state = widget->GetDrawState();
  uint32_t c[4] = {0, 0, 0, 0};
  if (IsLit(widget)) {
    std::fill(std::begin(c), std::end(c), static_cast<uint32_t>(LayoutValue("Dialog_Title_Color")));
  } else if (UsesAlternateLook(widget)) {
    if (state == 3) std::fill(std::begin(c), std::end(c), 0x569FFFu);
  } else if (state == 0 || state == 2) {
    std::fill(std::begin(c), std::end(c), 0x020202u);
  } else if (state == 3) {
    const char* names[4] = {"Touch_Button_Sink_Begin_Color", "Touch_Button_Sink_Mid_Up_Color",
                            "Touch_Button_Sink_Mid_Down_Color", "Touch_Button_Sink_End_Color"};
    for (int32_t i = 0; i < 4; ++i) c[i] = static_cast<uint32_t>(LayoutValue(names[i]));
  }
  const int32_t H = widget->GetHeight();
  FillTwoBands(*m_painter, widget->GetWidth(), H, H / 2, c[0], c[1], c[2], c[3]);
}

void HTouchKeyLookUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  // A key that names an icon without a usable picture shows nothing more,
  // so a broken picture is not covered by a misleading label.
  if (const HImage* icon = KeyIcon(widget); icon && !DrawCentredPicture(painter, widget, icon, 0x010101)) return;
  DrawText(widget);
}
