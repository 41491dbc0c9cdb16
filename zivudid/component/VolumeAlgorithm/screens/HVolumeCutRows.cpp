/*
 * Turns the shapes of the cut tools into runs of columns per row. A tool either adds whole pairs
 * with AddRowRuns or collects outline points that FillOutline converts to crossings; BuildRegion
 * then reads consecutive columns as the first and last of a run. Positions have the origin
 * subtracted as they are added, so SetOrigin has to come first. HBitRect stands apart as a
 * bounds-checked mask of pixels.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutRows.h"

#include <algorithm>

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"

// Negative sizes count as 0, which leaves a rectangle that holds no point.
HBitRect::HBitRect(int32_t width, int32_t height)
    : m_width(std::max(width, 0)),
      m_rows(static_cast<size_t>(std::max(height, 0)), std::vector<bool>(static_cast<size_t>(std::max(width, 0)))) {
  Clear();
}

void HBitRect::Clear() {
  for (std::vector<bool>& row : m_rows) std::fill(row.begin(), row.end(), false);
}

bool HBitRect::Get(int32_t x, int32_t y) const {
  return Inside(x, y) && m_rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

void HBitRect::Set(int32_t x, int32_t y) {
  if (Inside(x, y)) m_rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
}

void HBitRect::Reset(int32_t x, int32_t y) {
  if (Inside(x, y)) m_rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = false;
}

std::vector<bool>& HBitRect::Row(int32_t y) {
  if (y < 0 || y >= Height()) {
    // The caller gets a writable reference and may have filled it, so it is emptied for each
    // request.
    m_none.clear();
    return m_none;
  }
  return m_rows[static_cast<size_t>(y)];
}

HVolumeCutRowTable::HVolumeCutRowTable() = default;

void HVolumeCutRowTable::SetOrigin(int32_t x, int32_t y) {
  m_originX = x;
  m_originY = y;
  m_outline.reserve(512);
}

void HVolumeCutRowTable::Clear() {
  for (std::vector<int32_t>& row : m_rows) row.clear();
  m_outline.clear();
  // Last below first means no row in use, and these values also let min and max start correctly.
  m_first = kRows;
  m_last = 0;
}

std::vector<int32_t>* HVolumeCutRowTable::RowOf(int32_t row) {
  return row >= 0 && row < kRows ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

const std::vector<int32_t>& HVolumeCutRowTable::RowAt(int32_t row) const {
  return row >= 0 && row < kRows ? m_rows[static_cast<size_t>(row)] : m_none;
}

void HVolumeCutRowTable::AddPoint(int32_t x, int32_t y) {
  // Kept in 16 bits, so a point has to lie within that range of the origin. The row is checked
  // later, by RowOf.
  m_outline.push_back({static_cast<int16_t>(x - m_originX), static_cast<int16_t>(y - m_originY)});
}

void HVolumeCutRowTable::AddRowRuns(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Rows are clipped to the table, columns are not: with the origin at 100, rows 90 to 105 become
  // 0 to 5.
  const int32_t top = std::max(y0 - m_originY, 0), bottom = std::min(y1 - m_originY, kRows - 1);
  if (top > bottom) return;
  for (int32_t row = top; row <= bottom; ++row) {
    std::vector<int32_t>& r = m_rows[static_cast<size_t>(row)];
    r.push_back(x0 - m_originX);
    r.push_back(x1 - m_originX);
  }
  m_first = std::min(m_first, top);
  m_last = std::max(m_last, bottom);
}

// Expects neighbouring points at most one row apart, as AddEdge makes them, so that no row is
// skipped. A side passing through a row leaves one column, a turn two: rows 5, 6, 7, 6, 5 give row
// 7 its point on arrival and again at the turn.
void HVolumeCutRowTable::FillOutline() {
  const size_t n = m_outline.size();
  if (n < kMinOutline) return;
  // Runs added earlier by AddRowRuns are lost here; the rows come from the outline alone.
  for (std::vector<int32_t>& row : m_rows) row.clear();
  const auto add = [&](int32_t row, int32_t x) {
    if (std::vector<int32_t>* r = RowOf(row)) r->push_back(x);
  };
  const HOutlinePoint* p = m_outline.data();
  add(p[0].y, p[0].x);
  add(p[1].y, p[1].x);
  // The step's direction and the last one that was not horizontal.
  int32_t d = p[1].y - p[0].y, lastTurn = d;
  for (size_t i = 2; i < n; ++i) {
    const int32_t g = p[i - 1].y, h = p[i].y, e = h - g;
    if (e * d < 0) {
      // A top or a bottom at the previous point: both sides meet in its row.
      add(g, p[i - 1].x);
      add(h, p[i].x);
    } else if (d == 0) {
      std::vector<int32_t>* row = RowOf(h);
      if (e == 0) {
        // Along a horizontal run only its far end counts.
        if (row && !row->empty()) row->back() = p[i].x;
        // The direction stays 0, so the step that leaves the run still reaches this branch.
        continue;
      }
      // A run the side passes straight through counts once: at its middle,
      // where the side crosses the row's centre line.
      if ((e > 0) == (lastTurn > 0) && lastTurn != 0)
        if (std::vector<int32_t>* before = RowOf(g); before && before->size() >= 2) {
          // A run from column 10 to 20 is replaced by 15. When the side leaves the way it came, 10
          // and 20 both stay and bound the run.
          const int32_t end = before->back();
          before->pop_back();
          before->back() = (before->back() + end) / 2;
        }
      add(h, p[i].x);
    } else {
      add(h, p[i].x);
    }
    d = e;
    if (e != 0) lastTurn = e;
  }
  // A closed outline ends one step short of its start, so the row it began in can lack a partner.
  if (std::vector<int32_t>* start = RowOf(p[0].y); start && start->size() % 2 == 1) start->push_back(p[0].x);
  m_first = kRows;
  m_last = 0;
  for (int32_t r = 0; r < kRows; ++r) {
    std::vector<int32_t>& row = m_rows[static_cast<size_t>(r)];
    // A row with one crossing has no inside to bound: it is dropped.
    if (row.size() == 1) row.clear();
    if (row.empty()) continue;
    // Three columns traced as 10, 20, 30 become 10, 20, 20, 30 once sorted, so the two runs still
    // cover the whole width.
    if (row.size() % 2 == 1) row.push_back(row[1]);
    std::sort(row.begin(), row.end());
    m_first = std::min(m_first, r);
    m_last = r;
  }
}

bool BuildRegion(const HVolumeCutRowTable& table, HVolumeCutRegion& region) {
  region.ClearLists();
  if (table.LastRow() < table.FirstRow()) return false;
  size_t entries = 0;
  for (int32_t r = table.FirstRow(); r <= table.LastRow(); ++r) entries += table.RowAt(r).size() / 2;
  region.runs.reserve(entries);
  region.rows.reserve(entries);
  // From the last row up, and right to left within a row.
  for (int32_t r = table.LastRow(); r >= table.FirstRow(); --r) {
    const std::vector<int32_t>& row = table.RowAt(r);
    // The index is lowered after the test, so the unsigned count stops at 0 without wrapping in
    // the body.
    for (size_t k = row.size() / 2; k-- > 0;) {
      region.runs.emplace_back(row[2 * k], row[2 * k + 1]);
      region.rows.push_back(r);
    }
  }
  return !region.rows.empty();
}
