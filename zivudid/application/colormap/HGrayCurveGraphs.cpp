/*
 * Draws and edits the grey curve, the histogram with its two limits, the rejection threshold and
 * the grey table. Handles derived from HGrasp turn mouse input into grabbed, moved, released and
 * cancelled notices; the owning graph receives them in OnChildNotify, changes its own numbers and
 * only then moves the handle. The graphs keep the value from the grab for a cancel. The curve and
 * rejection graphs also hold m_dragging and m_committed, by which an idle mail reports a drag
 * still under way once after it moved.
 */
#include "zivudid/application/colormap/HGrayCurveGraphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

constexpr size_t kGraspRecordHeader = 16;
constexpr int32_t kHistScreenWidth = 1368, kHistScreenHeight = 768;

// Entry 118 of colour group 0: the graph's ground.
uint32_t GroundColour() {
  const HColorGroup* g = HColorRoleLib::Instance().GetGroup(0);
  return g ? g->GetColor(118) : 0;
}

// Half away from zero.
int32_t RoundHalfAway(double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); }

void PutGraspI16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

// Draws a natural cubic spline through n knots and writes its value at 0, 1, 2 and so on, held
// within 0 to maxY. It returns false and leaves out untouched when there are fewer than two knots
// or x does not rise strictly; callers rely on that to keep their old curve. With two knots the
// result is a straight line.
bool SampleNaturalSpline(const float* x, const float* y, int32_t n, int32_t samples, int32_t maxY, int16_t* out) {
  if (!x || !y || !out || n < 2 || samples < 0) return false;
  // Rising x keeps each h above zero, which the divisions below need. Written as a negation, the
  // test also turns down a NaN.
  for (int32_t j = 0; j + 1 < n; ++j)
    if (!(x[j + 1] > x[j])) return false;
  const auto N = static_cast<size_t>(n);
  std::vector<float> h(N - 1), d(N - 1), r(N, 0.0f), m(N, 0.0f), c(N, 0.0f), g(N, 0.0f), e(N - 1);
  for (size_t j = 0; j + 1 < N; ++j) {
    h[j] = x[j + 1] - x[j];
    d[j] = (y[j + 1] - y[j]) / h[j];
  }
  // The right-hand side for each inner knot is six times the change of slope there; knots on a
  // straight line give 0 and so no bend.
  for (size_t j = 1; j + 1 < N; ++j) r[j] = 6.0f * (d[j] - d[j - 1]);
  // Second derivatives, zero at both ends; the inner ones by one sweep down
  // the tridiagonal system and one back.
  if (N > 2) {
    const float b = 0.5f / (h[1] + h[0]);
    c[0] = -h[1] * b;
    g[0] = r[1] * b;
    for (size_t j = 1; j + 2 < N; ++j) {
      const float q = 1.0f / (2.0f * (h[j] + h[j + 1]) + c[j - 1] * h[j]);
      c[j] = -h[j + 1] * q;
      g[j] = (r[j + 1] - h[j] * g[j - 1]) * q;
    }
    // The last inner knot needs no c term, because the second derivative at the end behind it is
    // zero. With three knots the loop after this does not run.
    m[N - 2] = g[N - 3];
    for (size_t j = N - 3; j >= 1; --j) m[j] = c[j - 1] * m[j + 1] + g[j - 1];
  }
  for (size_t j = 0; j + 1 < N; ++j) e[j] = (m[j + 1] - m[j]) / h[j];
  size_t s = 0;
  for (int32_t k = 0; k < samples; ++k) {
    const auto t = static_cast<float>(k);
    // Moves on by one segment a sample at most, which is enough as long as the knots lie at least
    // one sample apart. The last segment also serves samples behind the last knot.
    if (s + 2 < N && t > x[s + 1]) ++s;
    const float u = t - x[s];
    // The chord between the two knots plus a cubic part that vanishes at both of them, so the
    // curve passes through each knot exactly.
    const float v = y[s] + d[s] * u + u * (t - x[s + 1]) * (m[s] + e[s] * u + m[s + 1] + m[s]) / 6.0f;
    // Bounded before it becomes an integer, so that no point can overflow it.
    out[k] = !(v > 0.0f) ? 0 : v >= static_cast<float>(maxY) ? static_cast<int16_t>(maxY) : static_cast<int16_t>(v);
  }
  return true;
}

// ------------------------------------------------------------ handles

namespace {

// A handle's pattern record: its points, its colour and its origin offset.
std::vector<uint8_t> GraspRecord(const std::vector<std::pair<int32_t, int32_t>>& points, uint32_t colour,
                                 int32_t offset) {
  // A header of 16 bytes, then column and row of each point as 16-bit values, low byte first. The
  // count goes into the single byte 0, so a pattern may have 255 points at most.
  std::vector<uint8_t> record(kGraspRecordHeader, 0);
  for (const auto& [col, row] : points) {
    PutGraspI16(record, col);
    PutGraspI16(record, row);
  }
  record[0] = static_cast<uint8_t>(points.size());
  // The colour as two 16-bit halves, high first.
  record[4] = static_cast<uint8_t>((colour >> 16) & 0xFF);
  record[5] = static_cast<uint8_t>((colour >> 24) & 0xFF);
  record[6] = static_cast<uint8_t>(colour & 0xFF);
  record[7] = static_cast<uint8_t>((colour >> 8) & 0xFF);
  // The same offset for x and y; -2 is stored as FE FF.
  for (size_t i : {size_t{8}, size_t{10}}) {
    record[i] = static_cast<uint8_t>(offset & 0xFF);
    record[i + 1] = static_cast<uint8_t>((offset >> 8) & 0xFF);
  }
  return record;
}

}  // namespace

// A 5 by 5 square without its corners: 3 points in the first and last row, 5 in the others, 21 in
// all. The offset of -2 puts the middle point (2, 2) on the handle's position.
std::vector<uint8_t> HPointGrasp::DiscRecord(uint32_t colour) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int32_t row = 0; row < 5; ++row) {
    const int32_t half = row == 0 || row == 4 ? 1 : 2;
    for (int32_t col = 2 - half; col <= 2 + half; ++col) points.emplace_back(col, row);
  }
  return GraspRecord(points, colour, -2);
}

HGrasp::HGrasp(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HSinglePtn(parent, id, x, y, width, height),
      m_mouse(std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID)) {
  SetMouseTransparent(false);
  SetFocusPolicy(4);
  SetCursorShape(3);
}

HGrasp::~HGrasp() {
  // A handle may be destroyed while grabbed, for example when its graph replaces its handles; the
  // mouse must not stay tied to it.
  if (m_grabbed) m_mouse->Release(RES_TAG_ANY);
}

// Takes a shown handle off the screen before its points are replaced and shows it again
// afterwards. A hidden one stays hidden, which lets the constructors use this too.
void HGrasp::ShowRecord(const std::vector<uint8_t>& record, uint32_t colour) {
  const bool shown = IsShown();
  if (shown) Erase();
  LoadRecord(record.data(), record.size());
  SetColor(colour & 0xFFFFFF);
  if (shown) Show();
}

HPointGrasp::HPointGrasp(HObject* parent, int32_t id, int32_t x, int32_t y) : HGrasp(parent, id, x, y, 8, 8) {
  SetSelected(false);
}

void HPointGrasp::SetSelected(bool selected) {
  const uint32_t colour = selected ? kSelectedColour : kNormalColour;
  ShowRecord(DiscRecord(colour), colour);
}

HVLineGrasp::HVLineGrasp(HObject* parent, int32_t id, int32_t x, int32_t top, int32_t bottom)
    : HGrasp(parent, id, x, top, 1, bottom - top + 1) {
  std::vector<std::pair<int32_t, int32_t>> column;
  for (int32_t row = 0; row < kPoints; ++row) column.emplace_back(0, row);
  ShowRecord(GraspRecord(column, HPointGrasp::kSelectedColour, 0), HPointGrasp::kSelectedColour);
}

// Starts or ends a grab. The parent is told before the mouse is requested, so it has saved its
// value before the first move can arrive.
void HGrasp::Let(bool grabbed) {
  m_grabbed = grabbed;
  if (grabbed) {
    NotifyParent(GRASP_GRABBED, 0, 0);
    // Relative moves, to this handle alone, until it is let go.
    m_mouse->Apply(false, false, 0, GetFocusPolicy(), false, nullptr, true, nullptr, 0);
    return;
  }
  NotifyParent(GRASP_RELEASED, 0, 0);
  m_mouse->Release(RES_TAG_ANY);
  m_armed = false;
}

// A grab is made by a click and ended by another, not by holding the button. The first release
// grabs and leaves m_armed set; the next one lets go and clears it. A release without a press on
// this handle goes to the base class.
void HGrasp::OnLButtonDown(HMessage&) { m_armed = true; }

void HGrasp::OnLButtonUp(HMessage& mail) {
  if (!m_armed) {
    HSinglePtn::OnLButtonUp(mail);
    return;
  }
  Let(!m_grabbed);
}

void HGrasp::OnRButtonUp(HMessage& mail) {
  // Sent even when nothing is grabbed, which is why the graphs ignore a cancel outside a drag.
  NotifyParent(GRASP_CANCELLED, 0, 0);
  if (m_grabbed) m_mouse->Release(RES_TAG_ANY);
  m_armed = m_grabbed = false;
  HSinglePtn::OnRButtonUp(mail);
}

void HGrasp::OnMouseMove(HMessage& mail) {
  if (!m_grabbed) {
    HSinglePtn::OnMouseMove(mail);
    return;
  }
  const int16_t dx = PointerX(mail), dy = PointerY(mail);
  // Packs dy into the high and dx into the low 16 bits. The unsigned casts keep the sign of dx out
  // of dy: dx -3 and dy 2 give 0x0002FFFD, and the receiver gets -3 back by casting the low half
  // to int16_t.
  NotifyParent(GRASP_MOVED, 0, static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 |
                                                     static_cast<uint16_t>(dx)));
}

// ------------------------------------------------------------ curve graph

HGrayTransGraph::HGrayTransGraph(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t levels, int32_t points)
    : HRectView(parent, id, x, y, width, height),
      m_levels(std::max(2, levels)),
      m_points(std::max(2, points)),
      m_w(std::max(2, width - 2 * kMargin)),
      m_h(std::max(2, height - kMargin)),
      m_map(static_cast<size_t>(m_levels)),
      m_pixelCurve(static_cast<size_t>(m_w)),
      m_x(static_cast<size_t>(m_points)),
      m_y(static_cast<size_t>(m_points)),
      m_handles(static_cast<size_t>(m_points), nullptr) {
  m_curve = new HSinglePtn(this, -1, 0, 0, width, height);
  m_curve->SetColor(kCurveColour);
  CreateChildMailQueue(32);
  SubscribeMail(LOOP_MAIL_IDLE, -20);
  for (int32_t i = 0; i < m_levels; ++i) m_map[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 255 / (m_levels - 1));
}

HGrayTransGraph::~HGrayTransGraph() { UnsubscribeMail(LOOP_MAIL_IDLE, -20); }

void HGrayTransGraph::Paint(HPainter& painter) {
  painter.SetColor(GroundColour());
  painter.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
  painter.SetColor(kGridColour);
  for (int32_t i = 0; i < m_points; ++i) {
    const int32_t at = kMargin + i * (m_w - 1) / (m_points - 1);
    painter.DrawVLine(at, kMargin, GetHeight() - 5);
    painter.DrawHLine(kMargin, GetWidth() - 5, at);
  }
}

int32_t HGrayTransGraph::LevelOf(int32_t i) const {
  // Scales a pixel column to a level from 0 to 255: in a curve 201 pixels wide, column 100 is
  // 127.5 and becomes 128.
  return std::min(255, RoundHalfAway(m_x[static_cast<size_t>(i)] * 255.0f / static_cast<float>(m_w - 1)));
}

void HGrayTransGraph::GetLevels(int32_t* levels) const {
  if (!levels) return;
  for (int32_t i = 0; i < m_points; ++i) levels[i] = LevelOf(i);
}

// The levels the selected point may take without touching its neighbours: between points at 60 and
// 120 that is 61 to 119. Both are -1 when no point is selected.
void HGrayTransGraph::GetSelectedRange(int32_t& lo, int32_t& hi) const {
  lo = hi = -1;
  if (m_selected < 0) return;
  const float scale = 255.0f / static_cast<float>(m_w - 1);
  const auto s = static_cast<size_t>(m_selected);
  lo = m_selected == 0 ? 0 : RoundHalfAway(m_x[s - 1] * scale + 1.0f);
  hi = m_selected == m_points - 1 ? 255 : RoundHalfAway(m_x[s + 1] * scale - 1.0f);
}

void HGrayTransGraph::RedrawCurve() {
  const bool shown = m_curve->IsShown();
  if (shown) m_curve->Erase();
  m_curve->ClearPoints();
  std::vector<HPatternPoint> points(static_cast<size_t>(m_w));
  for (int32_t i = 0; i < m_w; ++i)
    points[static_cast<size_t>(i)] = {static_cast<int16_t>(GetX() + kMargin + i),
                                      static_cast<int16_t>(GetY() + GetHeight() - kMargin -
                                                           m_pixelCurve[static_cast<size_t>(i)])};
  m_curve->AppendPoints(points.data(), m_w);
  if (shown || IsShown()) m_curve->Show();
}

// Samples the knots in pixels, for the picture only; UpdateMap samples the same knots in levels
// for the output. After a knot changes both must run, or the drawing and the map part.
void HGrayTransGraph::UpdatePixelCurve() {
  SampleNaturalSpline(m_x.data(), m_y.data(), m_points, m_w, m_h, m_pixelCurve.data());
  RedrawCurve();
}

void HGrayTransGraph::UpdateMap() {
  std::vector<float> X(m_x.size()), Y(m_y.size());
  for (size_t j = 0; j < X.size(); ++j) {
    X[j] = 255.0f / static_cast<float>(m_w - 1) * m_x[j];
    Y[j] = 255.0f / static_cast<float>(m_h - 1) * m_y[j];
  }
  // Put exactly on the last level, where rounding in the scale could leave it slightly off.
  X.back() = static_cast<float>(m_levels - 1);
  std::vector<int16_t> values(static_cast<size_t>(m_levels));
  // Knots that share a level are refused by the spline, and the map keeps its last good values.
  if (!SampleNaturalSpline(X.data(), Y.data(), m_points, m_levels, 255, values.data())) return;
  for (size_t i = 0; i < values.size(); ++i) m_map[i] = static_cast<uint8_t>(values[i]);
}

void HGrayTransGraph::PostPoint(int32_t i) {
  const int32_t level = LevelOf(i);
  // Level in the high half, output in the low: level 128 with output 200 is sent as 0x008000C8.
  // UpdateMap has to run first, or the output belongs to the curve before the change.
  NotifyParentAsync(kPointChanged, static_cast<uint16_t>(i),
                    static_cast<intptr_t>(level) << 16 | m_map[static_cast<size_t>(std::min(level, m_levels - 1))]);
}

void HGrayTransGraph::PostMap() {
  // Sends the address of m_map and no copy. The vector keeps its size from the constructor on, so
  // the address holds while the graph lives, and the receiver reads the values current when it
  // handles the mail.
  NotifyParentAsync(kCurveChanged, 0, reinterpret_cast<intptr_t>(m_map.data()));
  m_committed = true;
}

void HGrayTransGraph::MoveHandle(int32_t i) {
  const auto s = static_cast<size_t>(i);
  HPointGrasp* handle = m_handles[s];
  // Taken off the screen and drawn again at its new place inside the graph.
  const bool shown = handle->IsShown();
  if (shown) handle->Erase();
  handle->SetPosition(kMargin + static_cast<int32_t>(m_x[s]), m_h - static_cast<int32_t>(m_y[s]));
  if (shown || IsShown()) handle->Show();
}

// Takes a map of m_levels bytes and m_points control levels; it is ignored during a drag so as not
// to pull the curve from under the pointer. The picture is drawn from the map itself, and the
// control points are set on it. The spline through those points takes over only at the next edit.
void HGrayTransGraph::SetMap(const uint8_t* map, const int32_t* controlLevels) {
  if (m_dragging || !map || !controlLevels) return;
  const float perLevel = static_cast<float>(m_levels) / static_cast<float>(m_w - 1);
  for (int32_t i = 0; i + 1 < m_w; ++i) {
    const int32_t at = std::min(m_levels - 1, RoundHalfAway(perLevel * static_cast<float>(i)));
    m_pixelCurve[static_cast<size_t>(i)] = static_cast<int16_t>(RoundHalfAway((m_h - 1) * map[at] / 255.0));
  }
  // The last column is tied to the last level, whatever the rounding in the loop gave.
  m_pixelCurve.back() = static_cast<int16_t>(RoundHalfAway((m_h - 1) * map[m_levels - 1] / 255.0));
  RedrawCurve();
  std::memcpy(m_map.data(), map, m_map.size());
  for (int32_t j = 0; j < m_points; ++j) {
    const auto s = static_cast<size_t>(j);
    const int32_t level = std::clamp(controlLevels[j], 0, m_levels - 1);
    m_x[s] = static_cast<float>(m_w - 1) * static_cast<float>(level) / 255.0f;
    m_y[s] = static_cast<float>(m_h - 1) * static_cast<float>(map[level]) / 255.0f;
    // The first call deletes null pointers, which does nothing; later calls replace each handle.
    delete m_handles[s];
    m_handles[s] = new HPointGrasp(this, kFirstHandleId + j, 0, 0);
    MoveHandle(j);
    if (IsShown()) m_handles[s]->Show();
  }
  // The selection outlives a new map: the new handle gets the selected colour, and the parent is
  // told the point's new level and output.
  if (m_selected >= 0) {
    m_handles[static_cast<size_t>(m_selected)]->SetSelected(true);
    PostPoint(m_selected);
  }
}

// Does not limit the level: the caller keeps it within GetSelectedRange, since a point on or past
// its neighbour makes the spline refuse the curve. A point is selected only by a grab, so the
// handle exists here.
void HGrayTransGraph::SetSelectedX(int32_t level) {
  if (m_selected < 0) return;
  m_x[static_cast<size_t>(m_selected)] = static_cast<float>(m_w - 1) * static_cast<float>(level) / 255.0f;
  UpdatePixelCurve();
  MoveHandle(m_selected);
  UpdateMap();
  PostMap();
}

void HGrayTransGraph::SetSelectedY(int32_t output) {
  if (m_selected < 0) return;
  m_y[static_cast<size_t>(m_selected)] = static_cast<float>(m_h - 1) * static_cast<float>(output) / 255.0f;
  UpdatePixelCurve();
  MoveHandle(m_selected);
  UpdateMap();
  PostMap();
}

void HGrayTransGraph::OnGraspNotice(int32_t i, int32_t notice, intptr_t data) {
  if (i < 0 || i >= m_points) return;
  const auto s = static_cast<size_t>(i);
  switch (notice) {
    case GRASP_GRABBED:
      // Cleared before the new one is set, so grabbing the same handle again ends with it
      // selected.
      if (m_selected >= 0) m_handles[static_cast<size_t>(m_selected)]->SetSelected(false);
      m_handles[s]->SetSelected(true);
      m_selected = i;
      m_savedX = m_x[s];
      m_savedY = m_y[s];
      PostPoint(i);
      m_dragging = true;
      return;
    case GRASP_RELEASED:
      m_dragging = false;
      UpdatePixelCurve();
      UpdateMap();
      PostMap();
      return;
    case GRASP_CANCELLED:
      // Outside a drag m_savedX and m_savedY belong to an earlier grab and must not be restored.
      if (!m_dragging) return;
      m_x[s] = m_savedX;
      m_y[s] = m_savedY;
      MoveHandle(i);
      UpdatePixelCurve();
      m_dragging = false;
      UpdateMap();
      PostMap();
      return;
    case GRASP_MOVED: {
      if (m_y[s] < -0.0001f || m_y[s] > static_cast<float>(m_h - 1) + 0.0001f) return;
      float dx = static_cast<int16_t>(data & 0xFFFF);
      const float dy = static_cast<int16_t>((data >> 16) & 0xFFFF);
      // The ends of the curve stay at the first and the last level.
      if (i == 0 || i == m_points - 1) dx = 0;
      if (dx == 0 && dy == 0) return;
      const float oldX = m_x[s], oldY = m_y[s];
      // At least one pixel stays between neighbours, which keeps x rising for the spline. With
      // neighbours at 50 and 60 the point moves within 51 to 59: from 55, a dx of 20 ends at 59.
      const float left = i == 0 ? 0.0f : m_x[s - 1] + 1.0f;
      const float right = i == m_points - 1 ? static_cast<float>(m_w - 1) : m_x[s + 1] - 1.0f;
      // The std::max keeps the upper bound from falling below the lower one, which std::clamp does
      // not allow, when the neighbours are less than two pixels apart.
      m_x[s] = std::clamp(oldX + dx, left, std::max(left, right));
      // Moving the pointer down gives a positive dy and must lower the output, hence the minus.
      m_y[s] = std::clamp(oldY - dy, 0.0f, static_cast<float>(m_h - 1));
      if (std::fabs(m_x[s] - oldX) < 0.0001f && std::fabs(m_y[s] - oldY) < 0.0001f) return;
      UpdatePixelCurve();
      MoveHandle(i);
      UpdateMap();
      PostPoint(i);
      // Leaves the whole map to the next idle mail, so a run of quick moves sends the point each
      // time but the map only once.
      m_committed = false;
      return;
    }
    default:
      return;
  }
}

void HGrayTransGraph::OnChildNotify(HChildMessage& record) {
  const int32_t index = record.senderId - kFirstHandleId;
  // The handles have consecutive ids, so the difference is the point's index; other children go to
  // the base class.
  if (index >= 0 && index < m_points && record.mailId >= GRASP_GRABBED && record.mailId <= GRASP_MOVED) {
    OnGraspNotice(index, record.mailId, record.data);
    return;
  }
  HRectView::OnChildNotify(record);
}

void HGrayTransGraph::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE) {
    // A trackball drag reports the map it made once things are quiet.
    if (m_dragging && !m_committed) {
      UpdateMap();
      PostMap();
    }
    return;
  }
  HRectView::OnMail(record);
}

// ------------------------------------------------------------ histogram

void ComputeGrayHistogram(int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* copy,
                          int32_t copyStride, int32_t copyRows, const uint8_t* levels,
                          std::array<int32_t, 256>& counts) {
  counts.fill(0);
  if (!levels || width <= 0 || height <= 0) return;
  for (int32_t py = y; py < y + height; ++py) {
    for (int32_t px = x; px < x + width; ++px) {
      if (px < 0 || px >= kHistScreenWidth || py < 0 || py >= kHistScreenHeight) {
        // Pixels off the screen count as level 0, whereas pixels on the screen that the copy does
        // not reach are left out altogether.
        ++counts[0];
        continue;
      }
      if (!copy || px >= copyStride || py >= copyRows) continue;
      const uint32_t pixel = copy[static_cast<size_t>(py) * static_cast<size_t>(copyStride) + static_cast<size_t>(px)];
      // The low byte of the pixel picks the entry, so levels must hold 256 of them.
      ++counts[levels[pixel & 0xFF]];
    }
  }
  const float base = std::log10(1.1f);
  // Replaces each count by 40 times its logarithm to base 1.1, so small counts stay visible beside
  // large ones: 10 pixels give 966 and 100 give 1933. A single pixel gives 0, the same as none.
  for (int32_t& c : counts)
    c = c > 0 ? RoundHalfAway(40.0 * std::log10(static_cast<double>(c)) / static_cast<double>(base)) : 0;
}

// ------------------------------------------------------------ histogram graph

HHistGraphForCurve::HHistGraphForCurve(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                       int32_t height)
    : HRectView(parent, id, x, y, width, height),
      m_sx(static_cast<float>(width) / 257.0f),
      m_sy(static_cast<float>(height - kAxisGap) / 257.0f) {
  m_lines[0] = new HVLineGrasp(this, kFirstLineId, 0, 0, height - 15);
  m_lines[1] = new HVLineGrasp(this, kFirstLineId + 1, width * 255 / 256, 0, height - 15);
  for (HVLineGrasp* line : m_lines) line->Show();
}

int32_t HHistGraphForCurve::ColumnLevel(int32_t column) const {
  // Dividing by m_sx undoes the scale of width / 257: at a width of 514, column 10 is level 5. The
  // last columns would pass 255 and are held there.
  return std::min(255, RoundHalfAway(static_cast<float>(column) / m_sx));
}

void HHistGraphForCurve::SetHistogram(const std::array<int32_t, 256>& counts) {
  m_counts = counts;
  m_largest = *std::max_element(counts.begin(), counts.end());
  int64_t total = 0;
  for (int32_t c : counts) total += c;
  const auto room = static_cast<float>(GetHeight() - kAxisGap);
  // The largest count fills the room above the axis and the others keep their ratio to it. An
  // empty histogram gives bars of 0 and no division by zero.
  for (size_t i = 0; i < counts.size(); ++i)
    m_bars[i] = total == 0 || m_largest <= 0 ? 0.0f : static_cast<float>(counts[i]) * room / static_cast<float>(m_largest);
  Invalidate();
}

void HHistGraphForCurve::PlaceLine(int32_t i) {
  HVLineGrasp* line = m_lines[static_cast<size_t>(i)];
  // Level 128 in a graph 512 wide stands at column 256.
  line->MoveTo(GetWidth() * Level(i) / 256, 0);
}

void HHistGraphForCurve::SetLevels(int32_t start, int32_t end) {
  m_start = start;
  m_end = end;
  PlaceLine(0);
  PlaceLine(1);
  Invalidate();
}

void HHistGraphForCurve::Paint(HPainter& painter) {
  const int32_t w = GetWidth(), base = GetHeight() - kAxisGap;
  painter.SetColor(0);
  painter.FillRect(0, 0, w - 1, GetHeight() - 1);
  painter.SetColor(kAxisColour);
  painter.DrawVLine(0, 0, base);
  painter.DrawHLine(0, w, base);
  const int32_t quarter = w / 4;
  // The test of quarter ends the loop at once for a graph narrower than 4 pixels, where x would
  // never advance. At a width of 514 the marks read 63, 127, 191 and 255.
  for (int32_t x = quarter; quarter > 0 && x <= w; x += quarter) {
    painter.DrawVLine(x, base, base + 3);
    const std::string label = std::to_string(RoundHalfAway(static_cast<float>(x) / m_sx) - 1);
    painter.DrawTextEllipsis(x, base + 3, 21, label.c_str());
  }
  for (int32_t i = 0; i < w; ++i)
    painter.DrawVLine(i, base - static_cast<int32_t>(m_bars[static_cast<size_t>(ColumnLevel(i))]), base);
}

void HHistGraphForCurve::OnGraspNotice(int32_t index, int32_t notice, intptr_t data) {
  // A reference to the limit itself, so the comparison after a move sees the value just clamped.
  int32_t& level = Level(index);
  switch (notice) {
    case GRASP_GRABBED:
      m_saved = level;
      m_dragging = true;
      return;
    case GRASP_RELEASED:
      m_dragging = false;
      Invalidate();
      return;
    case GRASP_CANCELLED:
      if (!m_dragging) return;
      level = m_saved;
      PlaceLine(index);
      m_dragging = false;
      NotifyParent(kLevelNotice, static_cast<uint16_t>(index), level);
      return;
    case GRASP_MOVED: {
      const auto dx = static_cast<int16_t>(data & 0xFFFF);
      const int32_t before = level;
      // Start stays within 0..end, end within start..255.
      if (index == 0 && 0 <= m_start && m_start <= m_end) m_start = std::clamp(m_start + dx, 0, m_end);
      if (index == 1 && m_start <= m_end && m_end <= 255) m_end = std::clamp(m_end + dx, m_start, 255);
      if (level == before) return;
      PlaceLine(index);
      NotifyParent(kLevelNotice, static_cast<uint16_t>(index), level);
      return;
    }
    default:
      return;
  }
}

void HHistGraphForCurve::OnChildNotify(HChildMessage& record) {
  const int32_t index = record.senderId - kFirstLineId;
  if ((index == 0 || index == 1) && record.mailId >= GRASP_GRABBED && record.mailId <= GRASP_MOVED) {
    OnGraspNotice(index, record.mailId, record.data);
    return;
  }
  HRectView::OnChildNotify(record);
}

// ------------------------------------------------------------ rejection and table

HTriangleGrasp::HTriangleGrasp(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HGrasp(parent, id, x, y, kWidth, kHeight) {
  std::vector<std::pair<int32_t, int32_t>> points;
  constexpr int32_t kApex = kWidth / 2;
  for (int32_t row = 0; row < kHeight; ++row) {
    // Grows from one point in the top row to the full width in the last, which makes the apex the
    // top middle.
    const int32_t half = row * kApex / (kHeight - 1);
    for (int32_t col = kApex - half; col <= kApex + half; ++col) points.emplace_back(col, row);
  }
  ShowRecord(GraspRecord(points, HPointGrasp::kNormalColour, 0), HPointGrasp::kNormalColour);
}

HAdjustableGraph::HAdjustableGraph(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t xMargin)
    : HRectView(parent, id, x, y, width, height),
      m_xMargin(xMargin),
      m_usableWidth(std::max(2, width - 2 * xMargin)) {
  m_curve = new HSinglePtn(this, -1, 0, 0, width, height);
  m_curve->SetColor(kCurveColour);
  CreateChildMailQueue(32);
}

void HAdjustableGraph::Paint(HPainter& painter) {
  painter.SetColor(GroundColour());
  painter.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
  painter.SetColor(kGridColour);
  for (int32_t i = 0; i < kGridLines; ++i) {
    const int32_t x = m_xMargin + i * (m_usableWidth - 1) / (kGridLines - 1);
    const int32_t y = i * (GetHeight() - 1) / (kGridLines - 1);
    painter.DrawVLine(x, 0, GetHeight() - 1);
    painter.DrawHLine(m_xMargin, m_xMargin + m_usableWidth - 1, y);
  }
}

// Takes points relative to the graph and keeps them so; only a copy is shifted by the graph's
// position for drawing.
void HAdjustableGraph::Plot(std::vector<HPatternPoint> points) {
  m_points = std::move(points);
  const bool shown = m_curve->IsShown();
  if (shown) m_curve->Erase();
  m_curve->ClearPoints();
  std::vector<HPatternPoint> placed(m_points);
  for (HPatternPoint& p : placed) {
    p.x = static_cast<int16_t>(GetX() + p.x);
    p.y = static_cast<int16_t>(GetY() + p.y);
  }
  m_curve->AppendPoints(placed.data(), static_cast<int32_t>(placed.size()));
  if (shown || IsShown()) m_curve->Show();
}

HGrayRestrainGraph::HGrayRestrainGraph(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                       int32_t height)
    : HAdjustableGraph(parent, id, x, y, width, height, 5) {
  // Made before Replot, which places it under the threshold.
  m_handle = new HTriangleGrasp(this, kHandleId, 0, 0);
  SubscribeMail(LOOP_MAIL_IDLE, -20);
  Replot();
}

HGrayRestrainGraph::~HGrayRestrainGraph() { UnsubscribeMail(LOOP_MAIL_IDLE, -20); }

// The threshold is kept in pixels and reported from 0 to 255: with 201 usable pixels, 50 gives
// 63.75 and so 64, and SetValue(64) leads back to 50.
int32_t HGrayRestrainGraph::GetValue() const { return RoundHalfAway(m_threshold * 255.0 / (m_usableWidth - 1)); }

void HGrayRestrainGraph::SetValue(int32_t value) {
  // A value from outside does not disturb a drag; it is dropped, not kept for later.
  if (m_dragging) return;
  m_threshold = std::clamp(RoundHalfAway(value * (m_usableWidth - 1) / 255.0), 0, m_usableWidth - 1);
  Replot();
}

// Flat along the bottom up to the threshold, then the input itself: up by
// the threshold at once and one pixel a pixel from there.
void HGrayRestrainGraph::Replot() {
  const int32_t bottom = GetHeight() - 1;
  std::vector<HPatternPoint> points;
  for (int32_t i = 0; i < m_usableWidth; ++i) {
    const int32_t up = i < m_threshold ? 0 : i;
    // The curve has left the top of the graph, and the columns after this one would lie higher
    // still.
    if (up > bottom) break;
    points.push_back({static_cast<int16_t>(m_xMargin + i), static_cast<int16_t>(bottom - up)});
  }
  Plot(std::move(points));
  const bool shown = m_handle->IsShown();
  if (shown) m_handle->Erase();
  // The triangle's apex stands on the threshold.
  m_handle->SetPosition(m_threshold + m_xMargin - HTriangleGrasp::kWidth / 2, GetHeight() - HTriangleGrasp::kHeight);
  if (shown || IsShown()) m_handle->Show();
}

void HGrayRestrainGraph::Report() {
  NotifyParentAsync(kValueNotice, 0, GetValue());
  m_committed = true;
}

void HGrayRestrainGraph::OnGraspNotice(int32_t notice, intptr_t data) {
  switch (notice) {
    case GRASP_GRABBED:
      m_saved = m_threshold;
      m_dragging = true;
      return;
    case GRASP_RELEASED:
      m_dragging = false;
      Report();
      return;
    case GRASP_CANCELLED:
      if (!m_dragging) return;
      m_dragging = false;
      m_threshold = m_saved;
      Replot();
      // Reported as well because an idle mail may already have sent a value from the middle of the
      // drag.
      Report();
      return;
    case GRASP_MOVED: {
      const auto dx = static_cast<int16_t>(data & 0xFFFF);
      const int32_t moved = std::clamp(m_threshold + dx, 0, m_usableWidth - 1);
      if (moved == m_threshold) return;
      m_threshold = moved;
      Replot();
      m_committed = false;
      return;
    }
    default:
      return;
  }
}

void HGrayRestrainGraph::OnChildNotify(HChildMessage& record) {
  if (record.senderId == kHandleId && record.mailId >= GRASP_GRABBED && record.mailId <= GRASP_MOVED) {
    OnGraspNotice(record.mailId, record.data);
    return;
  }
  HAdjustableGraph::OnChildNotify(record);
}

void HGrayRestrainGraph::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE) {
    // Report sets m_committed, so later idle mails send nothing until the handle moves again.
    if (m_dragging && !m_committed) Report();
    return;
  }
  HAdjustableGraph::OnMail(record);
}

HGrayTable::HGrayTable(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HAdjustableGraph(parent, id, x, y, width, height, 0) {}

void HGrayTable::SetData(const uint8_t* table) {
  if (!table) return;
  // Each entry falls on the column of its share of the width; a column
  // that no entry falls on (a graph wider than the table) takes its left
  // neighbour's value.
  std::vector<int32_t> sums(static_cast<size_t>(m_usableWidth), 0), counts(sums.size(), 0);
  for (int32_t k = 0; k < 256; ++k) {
    // With 128 columns two entries share each one, and 10 and 13 are drawn as 11. With 512 columns
    // entry 1 falls on column 2, and column 1 repeats the value of column 0.
    const auto column = static_cast<size_t>(k * m_usableWidth / 256);
    sums[column] += table[k];
    ++counts[column];
  }
  m_columns.assign(sums.size(), 0);
  for (size_t i = 0; i < sums.size(); ++i)
    m_columns[i] = counts[i] ? sums[i] / counts[i] : (i > 0 ? m_columns[i - 1] : table[0]);
  std::vector<HPatternPoint> points;
  for (int32_t i = 0; i < m_usableWidth; ++i) {
    const int32_t y = GetWidth() - 1 - m_columns[static_cast<size_t>(i)];
    if (y >= 0 && y < GetHeight()) points.push_back({static_cast<int16_t>(i), static_cast<int16_t>(y)});
  }
  Plot(std::move(points));
}
