/*
 * Runs the editor for a user's own body mark pictogram. The canvas turns pointer mails into grid
 * cells, changes the points or offset of its active layers and marks its merged picture stale;
 * Result() rebuilds that picture when next asked. A child mail then makes the dialog copy the
 * picture into the preview. The probe marker is a separate child that moves over the preview and
 * is turned by knob broadcasts. On OK the dialog takes the merged picture and the marker's place
 * relative to the preview, puts them into a mark and asks the preset store to save.
 */
#include "zivudid/application/preset/HBodyMarkDrawingDlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// The canvas size fixes the cell size: min(504 / 56, 634 / 70) = 9 pixels. The pixel taken off
// each side leaves room for the closing grid line, so a width of 504 would already drop the cells
// to 8.
constexpr int32_t kCanvasX = 20, kCanvasY = 40, kCanvasWidth = 505, kCanvasHeight = 635;
constexpr int32_t kToolX = 628, kToolY = 40, kPreviewGroupX = 628, kPreviewGroupY = 490;
// Places within the dialog: 628 + 115 = 743 and 490 + 50 = 540. ShowMarker adds the probe's grid
// position to them, so marker and preview must keep sharing this corner.
constexpr int32_t kPreviewX = kPreviewGroupX + 115, kPreviewY = kPreviewGroupY + 50;
constexpr int32_t kToolButton = 64;
constexpr intptr_t kDone = 16385;

using Point = HBodyMarkDrawingCtrl::Point;

bool Has(const std::vector<Point>& points, Point p) {
  return std::find(points.begin(), points.end(), p) != points.end();
}

// Small line pictures for the tool buttons, on a 32 x 32 canvas.
struct Segment {
  int8_t x0, y0, x1, y1;
};
struct Icon {
  int32_t id;
  int32_t x, y;  // in the "Tool" group
  std::vector<Segment> lines;
};
// Built once, on first use. The ids are those OnChildMail switches on, and x, y count from the
// corner of the tool group. A new entry gets its button from the constructor's loop, but needs its
// own case in OnChildMail to do anything.
const std::vector<Icon>& Icons() {
  using D = HBodyMarkDrawingDlg;
  static const std::vector<Icon> icons = {
      {D::kPenButton, 54, 30, {{4, 28, 24, 8}, {24, 8, 28, 12}, {28, 12, 8, 31}, {4, 28, 8, 31}}},
      {D::kEraserButton, 172, 30,
       {{4, 20, 16, 8}, {16, 8, 28, 20}, {28, 20, 16, 31}, {16, 31, 4, 20}, {10, 14, 22, 26}}},
      {D::kMirrorLeftRight, 54, 120,
       {{16, 2, 16, 30}, {2, 16, 12, 8}, {2, 16, 12, 24}, {30, 16, 20, 8}, {30, 16, 20, 24}}},
      {D::kMirrorUpDown, 172, 120,
       {{2, 16, 30, 16}, {16, 2, 8, 12}, {16, 2, 24, 12}, {16, 30, 8, 20}, {16, 30, 24, 20}}},
      {D::kZoomIn, 54, 210,
       {{4, 4, 20, 4}, {20, 4, 20, 20}, {20, 20, 4, 20}, {4, 20, 4, 4}, {20, 20, 30, 30}, {12, 8, 12, 16}, {8, 12, 16, 12}}},
      {D::kZoomOut, 172, 210,
       {{4, 4, 20, 4}, {20, 4, 20, 20}, {20, 20, 4, 20}, {4, 20, 4, 4}, {20, 20, 30, 30}, {8, 12, 16, 12}}},
      {D::kRotate, 54, 300, {{6, 6, 26, 6}, {26, 6, 26, 26}, {26, 26, 6, 26}, {26, 6, 20, 2}, {26, 6, 20, 10}}},
      {D::kMoveButton, 172, 300,
       {{16, 2, 16, 30}, {2, 16, 30, 16}, {16, 2, 12, 6}, {16, 2, 20, 6}, {16, 30, 12, 26}, {16, 30, 20, 26},
        {2, 16, 6, 12}, {2, 16, 6, 20}, {30, 16, 26, 12}, {30, 16, 26, 20}}},
  };
  return icons;
}

// Set by the constructor, cleared by the destructor and handed out by Open(); it owns nothing.
HBodyMarkDrawingDlg* g_openDrawing = nullptr;

}  // namespace

// ------------------------------------------------------------------ canvas

HBodyMarkDrawingCtrl::HBodyMarkDrawingCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                           int32_t height)
    : HWidget(parent, id, x, y, width, height),
      m_baseCell(std::max(1, std::min((width - 1) / kGridWidth, (height - 1) / kGridHeight))),
      m_cell(m_baseCell) {}

// The points are copied, so later strokes leave the given picture alone. At most kMaxPoints (56 *
// 70 = 3920) are taken over; a null picture still adds a layer, an empty one.
bool HBodyMarkDrawingCtrl::AddLayer(const HPointList* picture) {
  if (LayerCount() >= kMaxLayers) return false;
  Layer layer;
  if (picture)
    for (int32_t i = 0; i < HPointListPicture::Count(*picture) && i < kMaxPoints; ++i)
      layer.points.push_back({static_cast<int16_t>(HPointListPicture::X(*picture, i)),
                              static_cast<int16_t>(HPointListPicture::Y(*picture, i))});
  m_layers.push_back(std::move(layer));
  Changed();
  return true;
}

// Choosing a tool, even the current one, ends a running stroke or drag. The last cell goes back to
// -1, which no grid cell equals, so the next stroke's first cell counts as new.
void HBodyMarkDrawingCtrl::SetTool(Tool tool) {
  m_tool = tool;
  m_held = false;
  m_dragging = false;
  m_lastX = m_lastY = -1;
  SetCursorShape(tool == kMove ? 4 : 0);
}

namespace {

// A layer's points as a pictogram on the canvas's grid, and back: the point
// operations work on pictograms.
HPointList LayerPicture(const HBodyMarkDrawingCtrl::Layer& layer) {
  // The layer's offset is not applied here: the pictogram holds the points in the layer's own
  // coordinates, and each caller deals with the offset itself.
  HPointList picture =
      HPointListPicture::Make(HBodyMarkDrawingCtrl::kGridWidth, HBodyMarkDrawingCtrl::kGridHeight, 1, 255, -1);
  for (const HBodyMarkDrawingCtrl::Point& p : layer.points) HPointListPicture::AddPoint(picture, p.x, p.y);
  return picture;
}

void SetLayerPoints(HBodyMarkDrawingCtrl::Layer& layer, const HPointList& picture) {
  layer.points.clear();
  for (int32_t i = 0; i < HPointListPicture::Count(picture); ++i)
    layer.points.push_back({static_cast<int16_t>(HPointListPicture::X(picture, i)),
                            static_cast<int16_t>(HPointListPicture::Y(picture, i))});
}

}  // namespace

// A point is seen at its own place plus the layer's offset, so mirroring the points alone would
// leave a shifted picture on the wrong side. Negating the offset completes it: a layer moved 5
// cells right ends up 5 cells left.
void HBodyMarkDrawingCtrl::MirrorLeftRight() {
  for (Layer& l : m_layers) {
    if (!l.active) continue;
    SetLayerPoints(l, HPointSetTool::MirrorLeftRight(LayerPicture(l)));
    l.offsetX = static_cast<int16_t>(-l.offsetX);
  }
  Changed();
}

void HBodyMarkDrawingCtrl::MirrorUpDown() {
  for (Layer& l : m_layers) {
    if (!l.active) continue;
    SetLayerPoints(l, HPointSetTool::MirrorUpDown(LayerPicture(l)));
    // The vertical counterpart: a layer moved 3 cells down now stands 3 cells up.
    l.offsetY = static_cast<int16_t>(-l.offsetY);
  }
  Changed();
}

void HBodyMarkDrawingCtrl::RotateQuarter() {
  // A quarter turn about the picture's middle as the layer stands: grid
  // points stay grid points, four turns change nothing. Points turned off
  // the grid are kept; only the result leaves them out.
  for (Layer& l : m_layers) {
    if (!l.active) continue;
    // The points are stored without the offset, so the canvas's middle has to be expressed in
    // layer coordinates: with offsetX 5 the turn is about column 28 - 5 = 23, which is seen at
    // column 28. The offset itself therefore stays as it is.
    SetLayerPoints(l, HPointSetTool::Rotate(LayerPicture(l), 90, kGridWidth / 2 - l.offsetX, kGridHeight / 2 - l.offsetY));
    // The points already carry the turn; this just keeps the running angle, with 270 + 90 wrapping
    // to 0.
    l.rotation = static_cast<int16_t>((l.rotation + 90) % 360);
  }
  Changed();
}

// Any value but 2 means the plain view. Zoomed, a 9 pixel cell becomes 18, half the grid fits (28
// x 35 cells), and the view starts at column (56 - 28) / 2 = 14 and row (70 - 35) / 2 = 17. The
// picture does not change, so it is not marked stale and the dialog gets no mail.
void HBodyMarkDrawingCtrl::SetZoom(int32_t zoom) {
  m_zoom = zoom == 2 ? 2 : 1;
  m_cell = m_zoom * m_baseCell;
  m_viewX = m_zoom == 2 ? (kGridWidth - kGridWidth / 2) / 2 : 0;
  m_viewY = m_zoom == 2 ? (kGridHeight - kGridHeight / 2) / 2 : 0;
  Invalidate();
}

bool HBodyMarkDrawingCtrl::CellAt(int32_t screenX, int32_t screenY, int32_t& gx, int32_t& gy) const {
  const int32_t rx = screenX - GetX(), ry = screenY - GetY();
  // Negative distances must go before the division, which truncates toward zero: -5 / 9 would give
  // 0 and hit the first cell.
  if (rx < 0 || ry < 0 || rx >= GetWidth() || ry >= GetHeight()) return false;
  gx = m_viewX + rx / m_cell;
  gy = m_viewY + ry / m_cell;
  // Needed besides the pixel check, since the canvas is larger than its cells: at plain zoom pixel
  // 504 gives column 56, one past the last. On false gx and gy may already have been written, so
  // callers must not use them.
  return gx >= 0 && gy >= 0 && gx < kGridWidth && gy < kGridHeight;
}

// Rebuilds the merged picture when an edit has marked it stale, else answers the kept one. The
// reference is to a member that the next rebuild overwrites, so a caller that needs the picture
// beyond the next edit has to copy it.
const HPointList& HBodyMarkDrawingCtrl::Result() {
  if (!m_dirty) return m_result;
  m_result = HPointListPicture::Make(kGridWidth, kGridHeight, 1, 255, -1);
  std::vector<Point> merged;
  for (const Layer& l : m_layers) {
    if (!l.active) continue;
    // Whatever was shifted or turned off the grid is left out.
    const HPointList placed = HPointSetTool::Shift(LayerPicture(l), l.offsetX, l.offsetY);
    for (int32_t i = 0; i < HPointListPicture::Count(placed); ++i) {
      const Point at{static_cast<int16_t>(HPointListPicture::X(placed, i)),
                     static_cast<int16_t>(HPointListPicture::Y(placed, i))};
      if (static_cast<int32_t>(merged.size()) >= kMaxPoints) break;
      // A cell covered by two active layers goes into the result once.
      if (!Has(merged, at)) merged.push_back(at);
    }
  }
  for (Point p : merged) HPointListPicture::AddPoint(m_result, p.x, p.y);
  m_dirty = false;
  return m_result;
}

void HBodyMarkDrawingCtrl::Paint(HPainter& painter) {
  painter.SetBackColor(0);
  painter.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
  // Number of cells in view: 56 x 70 plain, 28 x 35 zoomed. The loops below run up to and
  // including these counts, because n cells need n + 1 lines.
  const int32_t columns = kGridWidth / m_zoom, rows = kGridHeight / m_zoom;
  painter.SetColor(kGridColour);
  for (int32_t c = 0; c <= columns; ++c) painter.DrawVLine(c * m_cell, 0, rows * m_cell);
  for (int32_t r = 0; r <= rows; ++r) painter.DrawHLine(0, columns * m_cell, r * m_cell);
  // The cells come from the merged picture, the same one the preview and OnOK use, so the canvas
  // shows what would be saved.
  const HPointList& result = Result();
  painter.SetBackColor(kPointColour);
  for (int32_t i = 0; i < HPointListPicture::Count(result); ++i) {
    const int32_t cx = HPointListPicture::X(result, i) - m_viewX, cy = HPointListPicture::Y(result, i) - m_viewY;
    if (cx < 0 || cy < 0 || cx >= columns || cy >= rows) continue;
    // One pixel is left on each side so that the grid lines stay visible: with 9 pixel cells,
    // column 0 is filled from 1 to 8 between the lines at 0 and 9.
    painter.FillRect(cx * m_cell + 1, cy * m_cell + 1, (cx + 1) * m_cell - 1, (cy + 1) * m_cell - 1);
  }
}

// Called for the pressed cell and for each pointer move inside the grid. A cell equal to the last
// one is skipped, so small moves within one cell neither shift the picture nor send mails.
void HBodyMarkDrawingCtrl::Visit(int32_t gx, int32_t gy) {
  if (m_tool == kMove) {
    if (!m_dragging || (gx == m_lastX && gy == m_lastY)) return;
    // The step since the last cell, not since the start of the drag, because it is added to the
    // offset each time: moving from column 20 to 22 and then 23 adds 2, then 1.
    const int32_t dx = gx - m_lastX, dy = gy - m_lastY;
    for (Layer& l : m_layers)
      if (l.active) {
        l.offsetX = static_cast<int16_t>(l.offsetX + dx);
        l.offsetY = static_cast<int16_t>(l.offsetY + dy);
      }
    m_lastX = gx;
    m_lastY = gy;
    Changed();
    return;
  }
  if (!m_held || (m_tool != kPen && m_tool != kEraser) || (gx == m_lastX && gy == m_lastY)) return;
  for (Layer& l : m_layers) {
    if (!l.active) continue;
    // Takes the offset off again, so that Result(), which adds it, puts the point under the
    // pointer. With offset 5, cell 30 is stored as 25; with offset 10, cell 3 is stored as -7.
    const Point p{static_cast<int16_t>(gx - l.offsetX), static_cast<int16_t>(gy - l.offsetY)};
    // The search keeps a layer free of double points when the pen crosses a cell again, and lets
    // the eraser pass over empty cells. Pen and eraser act on each active layer.
    auto it = std::find(l.points.begin(), l.points.end(), p);
    if (m_tool == kPen && it == l.points.end() && static_cast<int32_t>(l.points.size()) < kMaxPoints)
      l.points.push_back(p);
    else if (m_tool == kEraser && it != l.points.end())
      l.points.erase(it);
  }
  m_lastX = gx;
  m_lastY = gy;
  Changed();
}

// The common end of every edit of the layers. Skipping it would leave Result() answering the old
// picture and both canvas and preview unchanged.
void HBodyMarkDrawingCtrl::Changed() {
  m_dirty = true;
  Invalidate();
  NotifyParentAsync(BODYMARK_DRAW_MAIL_CHANGED, 0, 0);
}

void HBodyMarkDrawingCtrl::OnLButtonDown(HMessage& mail) {
  HWidget::OnLButtonDown(mail);
  int32_t gx = 0, gy = 0;
  if (!CellAt(PointerX(mail), PointerY(mail), gx, gy)) return;
  if (m_tool == kMove) {
    // A press picks the picture up, the next one puts it down.
    m_dragging = !m_dragging;
    SetCursorShape(m_dragging ? 3 : 4);
    // The drag measures its first step from here. Left at -1, a pick-up at column 20 would make
    // the picture jump 21 columns on the next move.
    m_lastX = gx;
    m_lastY = gy;
    return;
  }
  m_held = true;
  // Makes the pressed cell count as new, so that the direct Visit draws or erases it: a click
  // without any movement still changes one cell.
  m_lastX = m_lastY = -1;
  Visit(gx, gy);
}

void HBodyMarkDrawingCtrl::OnLButtonUp(HMessage& mail) {
  HWidget::OnLButtonUp(mail);
  // A stroke ends with the button; a drag goes on.
  m_held = false;
  // A drag keeps its last cell, since the picture goes on following the pointer with the button
  // up.
  if (m_tool != kMove) m_lastX = m_lastY = -1;
}

void HBodyMarkDrawingCtrl::OnMouseMove(HMessage& mail) {
  HWidget::OnMouseMove(mail);
  int32_t gx = 0, gy = 0;
  if (!CellAt(PointerX(mail), PointerY(mail), gx, gy)) return;
  // Cells are told from 1 and counted from the corner of the view: zoomed, grid cell (14, 17) is
  // reported as (1, 1). The column travels in the 16 bit parameter, the row in the data.
  NotifyParentAsync(BODYMARK_DRAW_MAIL_CELL, static_cast<uint16_t>(std::min(gx - m_viewX + 1, kGridWidth)),
                    std::min(gy - m_viewY + 1, kGridHeight));
  Visit(gx, gy);
}

// ------------------------------------------------------------ probe marker

HBodyMarkDrawingDlg::HProbeCtrl::HProbeCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t direction,
                                            const HRect& limit, uint32_t turnedColour, int32_t placedMail)
    : HSinglePtn(parent, id, x, y, 16, 16),
      m_direction(((direction % 24) + 24) % 24),
      m_limit(limit),
      m_turnedColour(turnedColour),
      m_placedMail(placedMail) {
  // Its drag must win the pointer from the dialog that holds it.
  SetFocusPolicy(4);
  // The initialiser has folded the direction into 0 to 23 (-3 becomes 21), the range that Build
  // and Turn work with.
  Build();
  SetColor(kMarkerColour);
}

// Redraws the glyph for the current direction at the marker's current place. Erasing comes first,
// while the old points are still there to erase; a hidden marker gets its new points but stays
// hidden.
void HBodyMarkDrawingDlg::HProbeCtrl::Build() {
  const bool shown = IsShown();
  if (shown) Erase();
  ClearPoints();
  AppendPicturePoints(this, HBodyMarkProbeGlyph::Create(m_direction).Picture(), GetX(), GetY());
  if (shown) Show();
}

// Code 2 turns forward, code 3 backward, and any other code sets the direction to 0. Both wrap at
// 24: from 22, three steps forward give 25 % 24 = 1, and three back from 1 give 22 again. Negative
// steps turn the other way, as -1 folds to 23. A marker that has been put down ignores the knob.
bool HBodyMarkDrawingDlg::HProbeCtrl::Turn(int32_t code, int32_t steps) {
  if (m_idle) return false;
  const int32_t step = ((steps % 24) + 24) % 24;
  const int32_t next = code == 2 ? (m_direction + step) % 24 : code == 3 ? (m_direction - step + 24) % 24 : 0;
  if (next == m_direction) return false;
  m_direction = next;
  Build();
  SetColor(m_turnedColour);
  return true;
}

void HBodyMarkDrawingDlg::HProbeCtrl::OnLButtonDown(HMessage& mail) {
  if (m_idle) {
    // From here on Turn accepts knob steps; the next press takes the other branch.
    m_idle = false;
    SetColor(kMarkerMovingColour);
    SetState(new HBitPatternMovingState(this, m_limit, false));
    // The dialog below gives no mail, so its marker reports nothing and OnOK reads the place
    // directly.
    if (m_placedMail) NotifyParentAsync(m_placedMail, 1, 0);
    return;
  }
  // Put down; the marker keeps its colour.
  m_idle = true;
  ResetState();
  if (m_placedMail) NotifyParentAsync(m_placedMail, 0, 0);
}

// ------------------------------------------------------------------ dialog

HBodyMarkDrawingDlg* HBodyMarkDrawingDlg::Open() { return g_openDrawing; }

// Builds the children in the order they need each other: the mail queue before any child that may
// send, the canvas and buttons before SelectTool, and the preview before ShowMarker, which takes
// its limits from the preview. The dialog starts at (1368 - 1024) / 2 = 172.
HBodyMarkDrawingDlg::HBodyMarkDrawingDlg(int32_t customLibrary, HBodyMarkDef* def, bool add)
    : HBaseDialog(nullptr, 0, (1368 - 1024) / 2, 0, 1024, 768, GetDialogFactory(0)),
      m_customLibrary(customLibrary),
      m_def(def),
      m_add(add) {
  g_openDrawing = this;
  CreateChildMailQueue(32);
  char title[192];
  std::snprintf(title, sizeof title, "%s - %s %s", Translate("Body Mark Preset"), Translate(add ? "Add" : "Edit"),
                Translate("Picto"));
  SetTitle(title);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_canvas = new HBodyMarkDrawingCtrl(this, -1, kCanvasX, kCanvasY, kCanvasWidth, kCanvasHeight);
  m_canvas->Show();
  m_cellLabel = f->CreateLabel(this, -1, 540, 654, 54, 26);
  m_cellLabel->SetText("( 0,0 )");
  m_cellLabel->Show();
  HGroupBox* tools = f->CreateGroupBox(this, -1, kToolX, kToolY, 290, 390);
  tools->SetText(Translate("Tool"));
  tools->Show();
  for (const Icon& icon : Icons()) {
    HButton* b = f->CreateButton(this, icon.id, kToolX + icon.x, kToolY + icon.y, kToolButton, kToolButton);
    b->Show();
    auto* picture = new HSinglePtn(b, -1, (kToolButton - 32) / 2, (kToolButton - 32) / 2, 32, 32);
    // Lets a click on the picture reach the button below it.
    picture->SetMouseTransparent(true);
    // Lines are exported into the pattern as points in absolute coordinates, hence the picture's
    // own place is added to each end.
    HBitPatternExport sink(picture);
    for (const Segment& l : icon.lines) {
      HLine line(picture->GetX() + l.x0, picture->GetY() + l.y0, picture->GetX() + l.x1, picture->GetY() + l.y1);
      line.Export(&sink, 0);
    }
    picture->SetColor(kIdleIcon);
    picture->Show();
    m_buttons.push_back({icon.id, b});
  }
  HGroupBox* preview = f->CreateGroupBox(this, -1, kPreviewGroupX, kPreviewGroupY, 290, 170);
  preview->SetText(Translate("Preview"));
  preview->Show();
  m_preview = new HSinglePtn(this, -1, kPreviewX, kPreviewY, HBodyMarkDrawingCtrl::kGridWidth,
                             HBodyMarkDrawingCtrl::kGridHeight);
  m_preview->SetColor(0xFFFFFF);
  m_preview->SetMouseTransparent(true);
  m_probeBox = f->CreateCheckBox(this, kProbeBox, 630, 450, 81, 23);
  m_probeBox->SetText(Translate("Probe#02"));
  m_probeBox->Show();
  HButton* ok = f->CreateButton(this, DIALOG_OK_ID, 628, 700, 130, 45);
  ok->SetText(Translate("OK"));
  ok->Show();
  HButton* cancel = f->CreateButton(this, DIALOG_CANCEL_ID, 780, 700, 130, 45);
  cancel->SetText(Translate("Cancel"));
  cancel->Show();

  // The dialog works with this one layer. In add mode def is the template, whose points are
  // copied, so drawing does not touch the template.
  m_canvas->AddLayer(def ? &def->GetPicture() : nullptr);
  if (def && def->HasProbe()) {
    m_probeBox->SetCheck(true);
    ShowMarker(true);
  }
  SelectTool(HBodyMarkDrawingCtrl::kPen);
  // The canvas starts at plain zoom. UpdateIcons has to run after this, since it picks the icon's
  // colour from the button's enabled state.
  if (HButton* out = Button(kZoomOut)) out->SetEnabled(false);
  UpdateIcons();
  RefreshPreview();
}

HBodyMarkDrawingDlg::~HBodyMarkDrawingDlg() {
  // The check keeps an older dialog from clearing the pointer of one opened after it.
  if (g_openDrawing == this) g_openDrawing = nullptr;
}

intptr_t HBodyMarkDrawingDlg::Run(int32_t customLibrary, HBodyMarkDef* def, bool add) {
  HBodyMarkDrawingDlg dialog(customLibrary, def, add);
  return dialog.DoModal();
}

// Knows the buttons made from Icons(); for OK, Cancel or the probe box it answers null.
HButton* HBodyMarkDrawingDlg::Button(int32_t id) const {
  for (const auto& [bid, b] : m_buttons)
    if (bid == id) return b;
  return nullptr;
}

const char* HBodyMarkDrawingDlg::CellText() const { return m_cellLabel ? m_cellLabel->GetText() : ""; }

void HBodyMarkDrawingDlg::PreviewCorner(int32_t& x, int32_t& y) const {
  x = m_preview->GetX();
  y = m_preview->GetY();
}

uint32_t HBodyMarkDrawingDlg::IconColour(int32_t button) const {
  HButton* b = Button(button);
  if (!b) return 0;
  for (HGraphObject* c : b->GraphChildren())
    if (auto* p = dynamic_cast<HSinglePtn*>(c)) return p->GetColor();
  return 0;
}

void HBodyMarkDrawingDlg::SelectTool(HBodyMarkDrawingCtrl::Tool tool) {
  m_canvas->SetTool(tool);
  UpdateIcons();
}

void HBodyMarkDrawingDlg::UpdateIcons() {
  for (const auto& [id, b] : m_buttons) {
    const bool current = (id == kPenButton && m_canvas->GetTool() == HBodyMarkDrawingCtrl::kPen) ||
                         (id == kEraserButton && m_canvas->GetTool() == HBodyMarkDrawingCtrl::kEraser) ||
                         (id == kMoveButton && m_canvas->GetTool() == HBodyMarkDrawingCtrl::kMove);
    // Disabled wins over current. Just the pen, eraser and move buttons can be current; the others
    // act once and keep no state.
    const uint32_t colour = !b->IsOwnEnabled() ? kDisabledIcon : current ? kCurrentIcon : kIdleIcon;
    for (HGraphObject* c : b->GraphChildren())
      if (auto* p = dynamic_cast<HSinglePtn*>(c)) p->SetColor(colour);
  }
}

// Replaces all points, as the mirrored or erased ones must vanish too. The old picture is erased
// before its points are cleared, and they are added at the preview's absolute corner.
void HBodyMarkDrawingDlg::RefreshPreview() {
  const bool shown = m_preview->IsShown();
  if (shown) m_preview->Erase();
  m_preview->ClearPoints();
  AppendPicturePoints(m_preview, m_canvas->Result(), m_preview->GetX(), m_preview->GetY());
  m_preview->Show();
}

// Unticking hides the marker instead of deleting it, so ticking again brings it back where it was
// and as it was turned. It is made on the first tick, at the mark's own position and angle, or for
// a blank new mark at the middle, (28, 35), with direction 0.
void HBodyMarkDrawingDlg::ShowMarker(bool on) {
  if (!on) {
    if (m_marker) m_marker->Hide();
    return;
  }
  if (!m_marker) {
    int16_t px = HBodyMarkDrawingCtrl::kGridWidth / 2, py = HBodyMarkDrawingCtrl::kGridHeight / 2;
    int32_t direction = 0;
    if (m_def) {
      m_def->ProbePosition(px, py);
      direction = m_def->Angle();
    }
    const HRect limit = m_preview->GetRect();
    m_marker = new HProbeCtrl(this, kProbeMarker, kPreviewX + px, kPreviewY + py, direction, limit);
  }
  m_marker->Show();
}

void HBodyMarkDrawingDlg::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_CLICK:
      switch (record.senderId) {
        case kPenButton: SelectTool(HBodyMarkDrawingCtrl::kPen); return;
        case kEraserButton: SelectTool(HBodyMarkDrawingCtrl::kEraser); return;
        case kMoveButton: SelectTool(HBodyMarkDrawingCtrl::kMove); return;
        case kMirrorLeftRight: m_canvas->MirrorLeftRight(); RefreshPreview(); return;
        case kMirrorUpDown: m_canvas->MirrorUpDown(); RefreshPreview(); return;
        case kRotate: m_canvas->RotateQuarter(); RefreshPreview(); return;
        // Zooming changes the view alone, so unlike the cases above it needs no new preview. Just
        // the opposite zoom button stays enabled.
        case kZoomIn:
        case kZoomOut: {
          const bool in = record.senderId == kZoomIn;
          m_canvas->SetZoom(in ? 2 : 1);
          Button(kZoomIn)->SetEnabled(!in);
          Button(kZoomOut)->SetEnabled(in);
          UpdateIcons();
          return;
        }
        default: break;
      }
      // Other clicks, among them those of OK and Cancel, go on to HBaseDialog.
      break;
    case WN_CHECK_TOGGLED:
      if (record.senderId == kProbeBox) {
        ShowMarker(record.param != 0);
        return;
      }
      break;
    case 10:
    case BODYMARK_DRAW_MAIL_CHANGED:
      RefreshPreview();
      return;
    case BODYMARK_DRAW_MAIL_CELL: {
      char text[32];
      std::snprintf(text, sizeof text, "( %d,%d )", static_cast<int32_t>(record.param),
                    static_cast<int32_t>(record.data));
      m_cellLabel->SetText(text);
      return;
    }
    case 18:
    case 39:
      return;
    default: break;
  }
  HBaseDialog::OnChildMail(record);
}

void HBodyMarkDrawingDlg::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    // The parameter is the turn code and the data the number of steps. Knob steps end here even
    // without a visible marker, so the base class does not see them.
    if (m_marker && m_marker->IsShown()) m_marker->Turn(record.param, static_cast<int32_t>(record.data));
    return;
  }
  HBaseDialog::OnBroadcast(record);
}

// Saves the drawing and closes. The marker's place is read even when the box is unticked, so a
// hidden marker keeps its position in the mark with the probe flag off; without a marker, position
// and direction are saved as 0.
void HBodyMarkDrawingDlg::OnOK() {
  const HPointList& picture = m_canvas->Result();
  const bool probe = m_probeBox->GetCheck();
  int16_t px = 0, py = 0;
  int32_t direction = 0;
  if (m_marker) {
    // Both are absolute positions, so the difference drops the dialog's and the preview's place
    // and leaves grid coordinates.
    px = static_cast<int16_t>(m_marker->GetX() - m_preview->GetX());
    py = static_cast<int16_t>(m_marker->GetY() - m_preview->GetY());
    direction = m_marker->GetDirection();
  }
  if (m_add) {
    HBodyMarkLibDef* library = HBodyMarkLibPool::Instance().Find(m_customLibrary);
    // Ids are unique over the whole pool; none is left past the last one.
    const int32_t id = HBodyMarkDefPool::Instance().NextCustomId();
    // Checked before anything is added. On failure the dialog stays open and the drawing is kept.
    if (!library || id < HBodyMarkDefPool::kFirstCustomId || id > HBodyMarkDefPool::kLastCustomId) {
      ShowErrorBoxUi(Translate("Saving Failed"));
      return;
    }
    // The pool takes over the new mark through the unique_ptr; the library gets the plain pointer
    // found again by id.
    HBodyMarkDefPool::Instance().Add(std::make_unique<HBodyMarkDefCustom>(static_cast<int16_t>(id), probe, px, py,
                                                                          direction, picture, nullptr));
    m_made = HBodyMarkDefPool::Instance().Find(id);
    library->AddDef(m_made, -1, true);
  } else if (auto* custom = dynamic_cast<HBodyMarkDefCustom*>(m_def)) {
    // An edited mark is changed in place, so the libraries that point to it need no update.
    custom->SetProbe(probe);
    custom->SetProbePosition(px, py);
    custom->SetAngle(static_cast<int8_t>(direction));
    custom->SetPicture(picture);
    m_made = custom;
  }
  SendMail(BODYMARK_COMMON_PRESET_ID, MAIL_PRESET_SAVE, 0, 0);
  EndDialog(kDone);
}
