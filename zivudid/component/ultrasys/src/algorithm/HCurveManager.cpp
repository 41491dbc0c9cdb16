/*
 * Keeps several curves as sparse coloured dots, stacked in the order they were added, and sends
 * the pixels that change on screen to one image-tool surface. Drawing and erasing alter a single
 * curve's dots; each altered dot is then looked up through the stack and queued if the result
 * differs from what the output last recorded. Queued dots reach the surface at a flush, within the
 * rectangle that bounds them. The manager's methods share one lock, and colour 0 means no dot
 * throughout.
 */
#include "zivudid/component/ultrasys/src/algorithm/HCurveManager.h"

#include <algorithm>

#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

namespace {
// The image tool's curve surface.
constexpr int32_t kCurveSurface = 2;
}  // namespace

HColorDot* HImgLine::Find(const HColorDot& dot) {
  return dot.y < m_held.size() && m_held[dot.y] ? &m_rows[dot.y] : nullptr;
}

const HColorDot* HImgLine::Find(const HColorDot& dot) const {
  return dot.y < m_held.size() && m_held[dot.y] ? &m_rows[dot.y] : nullptr;
}

bool HImgLine::Get(HColorDot& dot) const {
  const HColorDot* found = Find(dot);
  dot.colour = found ? found->colour : 0;
  return found != nullptr;
}

void HImgLine::Set(const HColorDot& dot) {
  if (HColorDot* found = Find(dot)) {
    found->colour = dot.colour;
    return;
  }
  // Both vectors grow together, so a row index valid in one is valid in the other. A first dot at
  // y = 40 makes 41 rows, of which 40 stay unheld.
  if (dot.y >= m_held.size()) {
    m_rows.resize(static_cast<size_t>(dot.y) + 1);
    m_held.resize(static_cast<size_t>(dot.y) + 1, 0);
  }
  m_rows[dot.y] = dot;
  m_held[dot.y] = 1;
  ++m_count;
}

bool HImgLine::Remove(const HColorDot& dot) {
  if (!Find(dot)) return false;
  // Clearing the mark is enough: the old colour stays in its row, but Find no longer returns it.
  m_held[dot.y] = 0;
  --m_count;
  return true;
}

HImgCurve::HImgCurve(int32_t columns) : m_lines(static_cast<size_t>(std::max(columns, 0))) {}

bool HImgCurve::Get(HColorDot& dot) const {
  if (dot.x >= m_lines.size()) {
    dot.colour = 0;
    return false;
  }
  return m_lines[dot.x].Get(dot);
}

void HImgCurve::Set(const HColorDot& dot) {
  if (dot.x < m_lines.size()) m_lines[dot.x].Set(dot);
}

bool HImgCurve::Remove(const HColorDot& dot) { return dot.x < m_lines.size() && m_lines[dot.x].Remove(dot); }

HCurveOutput::HCurveOutput(int32_t columns) : m_screen(columns) {}

void HCurveOutput::GetShown(HColorDot& dot) const { m_screen.Get(dot); }

// Colour 0 leaves the screen record yet is still queued, since the surface needs the 0 written to
// erase the pixel. The dirty rectangle excludes its right and bottom edges: dots (5, 9) and (3,
// 12) give left 3, top 9, right 6, bottom 13.
void HCurveOutput::Put(const HColorDot& dot) {
  if (dot.colour == 0) m_screen.Remove(dot);
  else m_screen.Set(dot);
  m_pending.push_back(dot);
  const int32_t x = dot.x, y = dot.y;
  if (!m_dirty) {
    m_dirtyRect = HImgRect{x, y, x + 1, y + 1};
    m_dirty = true;
    return;
  }
  m_dirtyRect.left = std::min(m_dirtyRect.left, x);
  m_dirtyRect.top = std::min(m_dirtyRect.top, y);
  m_dirtyRect.right = std::max(m_dirtyRect.right, x + 1);
  m_dirtyRect.bottom = std::max(m_dirtyRect.bottom, y + 1);
}

void HCurveOutput::Flush() {
  if (!m_dirty) return;
  HRealImgTool* tool = HRealImgTool::GetInstance();
  uint32_t* pixels = nullptr;
  int32_t pitchBytes = 0;
  const HImgRect r = m_dirtyRect;
  if (tool && tool->LockSurface(kCurveSurface, &pixels, &pitchBytes, &r) && pixels) {
    const int32_t pitch = pitchBytes / 4;
    // Offsets count from the locked rectangle's corner: with left 10, top 5 and a pitch of 800
    // pixels, dot (12, 7) lands at 2 * 800 + 2 = 1602. Dots go out in queue order, so the latest
    // colour of a repeated dot wins.
    for (const HColorDot& d : m_pending)
      pixels[static_cast<intptr_t>(d.y - r.top) * pitch + (d.x - r.left)] = d.colour;
    tool->UnlockSurface(kCurveSurface, &r);
  }
  m_pending.clear();
  m_dirty = false;
}

HCurveManager& HCurveManager::GetInstance() {
  static HCurveManager manager;
  return manager;
}

// The first call also fixes the output's column count. A repeated id leaves the existing curve and
// its dots as they are.
void HCurveManager::AddCurve(int32_t columns, uint8_t id) {
  HOperationSystem::HLockGuard guard(m_lock);
  if (!m_output) m_output = std::make_unique<HCurveOutput>(columns);
  for (const UCurveSurface& s : m_curves)
    if (s.id == id) return;
  m_curves.push_back(UCurveSurface{id, 0, std::make_unique<HImgCurve>(columns)});
}

HCurveManager::UCurveSurface* HCurveManager::FindCurve(uint8_t id) {
  HOperationSystem::HLockGuard guard(m_lock);
  return FindLocked(id);
}

// Takes no lock itself; callers already hold m_lock.
HCurveManager::UCurveSurface* HCurveManager::FindLocked(uint8_t id) {
  for (UCurveSurface& s : m_curves)
    if (s.id == id) return &s;
  return nullptr;
}

void HCurveManager::GetDot(uint8_t id, HColorDot& dot) {
  HOperationSystem::HLockGuard guard(m_lock);
  dot.colour = 0;
  if (UCurveSurface* s = FindLocked(id)) s->curve->Get(dot);
}

void HCurveManager::GetColumn(uint8_t id, int32_t x, int32_t top, int32_t bottom, uint32_t* colours) {
  HOperationSystem::HLockGuard guard(m_lock);
  UCurveSurface* s = FindLocked(id);
  for (int32_t y = top; y < bottom; ++y) {
    HColorDot dot{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0};
    if (s) s->curve->Get(dot);
    colours[y - top] = dot.colour;
  }
}

void HCurveManager::Lookup(HColorDot& dot) {
  HOperationSystem::HLockGuard guard(m_lock);
  LookupLocked(dot);
}

// The first unhidden curve holding the dot wins, so earlier curves cover later ones.
void HCurveManager::LookupLocked(HColorDot& dot) const {
  for (const UCurveSurface& s : m_curves)
    if (!s.hidden && s.curve->Get(dot)) return;
  dot.colour = 0;
}

// Needs m_lock held and m_output present. Erasing a dot that lies under another curve's dot queues
// nothing, because the visible colour has not changed.
void HCurveManager::ShowVisible(uint16_t x, uint16_t y) {
  HColorDot visible{x, y, 0};
  LookupLocked(visible);
  HColorDot shown{x, y, 0};
  m_output->GetShown(shown);
  if (visible.colour != shown.colour) m_output->Put(visible);
}

void HCurveManager::DrawColumn(const uint32_t* colours, const HImgRect& rect, uint8_t id) {
  HOperationSystem::HLockGuard guard(m_lock);
  UCurveSurface* s = FindLocked(id);
  if (!s || !colours || !m_output) return;
  const auto x = static_cast<uint16_t>(rect.left);
  const auto top = static_cast<uint16_t>(rect.top), bottom = static_cast<uint16_t>(rect.bottom);
  for (uint16_t y = top; y < bottom; ++y) {
    const HColorDot dot{x, y, colours[y - top]};
    if (dot.colour != 0) s->curve->Set(dot);
    else if (!s->curve->Remove(dot)) continue;
    ShowVisible(x, y);
  }
}

void HCurveManager::EraseRect(const HImgRect& rect, uint8_t id, bool flush) {
  HOperationSystem::HLockGuard guard(m_lock);
  UCurveSurface* s = FindLocked(id);
  if (!s || !m_output) return;
  // Sends earlier dots first, so the erased ones get a dirty rectangle of their own.
  if (flush) m_output->Flush();
  for (int32_t x = std::max(rect.left, 0); x < std::min(rect.right, s->curve->Columns()); ++x)
    for (int32_t y = std::max(rect.top, 0); y < rect.bottom; ++y) {
      const HColorDot dot{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0};
      if (s->curve->Remove(dot)) ShowVisible(dot.x, dot.y);
    }
  if (flush) m_output->Flush();
}

void HCurveManager::Flush() {
  HOperationSystem::HLockGuard guard(m_lock);
  if (m_output) m_output->Flush();
}

void HCurveManager::Reset() {
  HOperationSystem::HLockGuard guard(m_lock);
  // Ids, order and hidden flags survive; only the dots go. The new output also forgets queued dots
  // and the screen record, and the surface is not written here.
  for (UCurveSurface& s : m_curves) s.curve = std::make_unique<HImgCurve>(s.curve->Columns());
  if (m_output) m_output = std::make_unique<HCurveOutput>(m_output->Columns());
}
