#pragma once
// The curve layer: physiological traces drawn straight onto the image
// tool's curve surface (surface 2), over the ultrasound picture. Each curve
// keeps the pixels it covers with their colours; the output keeps what the
// layer last put on the surface, so that erasing a curve (or part of it)
// brings back what another curve shows there, and only pixels whose visible
// colour changes are written, in one batch per flush. The earliest-added
// visible curve wins where several cover a pixel.
//
// Drawing runs on the time-line thread and erasing on the thread that
// redraws the image areas: every operation of the manager holds its lock,
// so a flush never writes a batch an erase is changing.
#include <cstdint>
#include <memory>
#include <vector>

#include "pal/HLock.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"

// One pixel of a curve; colour 0 is no dot.
struct HColorDot {
  uint16_t x = 0;
  uint16_t y = 0;
  uint32_t colour = 0;
};

// One screen column of a curve: at most one dot a row. A trace fills about
// one dot a row of its height, and an erase or a blank visits every row of
// the column, so the dots stand at their row's place: a search through them
// made each erase of a column cost its height squared.
class HImgLine {
 public:
  virtual ~HImgLine() = default;
  // The stored dot of the same row, or null.
  HColorDot* Find(const HColorDot& dot);
  const HColorDot* Find(const HColorDot& dot) const;
  // dot.colour := the stored colour (0 when none); true when found.
  bool Get(HColorDot& dot) const;
  // The stored dot of the row takes the colour, or the dot is kept.
  void Set(const HColorDot& dot);
  // True when the row's dot was there and is gone.
  bool Remove(const HColorDot& dot);
  size_t Count() const { return m_count; }

 private:
  // Row y's dot is m_rows[y] while m_held[y] is set.
  std::vector<HColorDot> m_rows;
  std::vector<uint8_t> m_held;
  size_t m_count = 0;
};

// A curve map: one line a screen column. A dot at or right of the last
// column is none of the map's (Get answers 0, Set and Remove do nothing).
class HImgCurve {
 public:
  explicit HImgCurve(int32_t columns);
  virtual ~HImgCurve() = default;
  bool Get(HColorDot& dot) const;
  void Set(const HColorDot& dot);
  bool Remove(const HColorDot& dot);
  int32_t Columns() const { return static_cast<int32_t>(m_lines.size()); }

 private:
  std::vector<HImgLine> m_lines;
};

// What the layer last gave the surface, and the changes not written yet.
class HCurveOutput {
 public:
  explicit HCurveOutput(int32_t columns);
  virtual ~HCurveOutput() = default;
  // dot.colour := the colour the layer last gave the pixel (0: none).
  void GetShown(HColorDot& dot) const;
  // The pixel takes the colour (0: the layer leaves it): kept as shown,
  // queued, and the dirty rectangle grows to take it in.
  void Put(const HColorDot& dot);
  // The queued pixels onto the image tool's curve surface, locked once for
  // their bounding rectangle; without a surface they are dropped (the map
  // of what is shown keeps them). Nothing when nothing is queued.
  void Flush();
  bool IsDirty() const { return m_dirty; }
  size_t Pending() const { return m_pending.size(); }
  HImgRect DirtyRect() const { return m_dirtyRect; }
  int32_t Columns() const { return m_screen.Columns(); }

 private:
  HImgCurve m_screen;
  std::vector<HColorDot> m_pending;
  HImgRect m_dirtyRect;
  bool m_dirty = false;
};

class HCurveManager {
 public:
  struct UCurveSurface {
    uint8_t id = 0;
    uint8_t hidden = 0;  // 0: visible
    std::unique_ptr<HImgCurve> curve;
  };
  // The curve the system draws its traces with; as wide as the screen the
  // image tool gives.
  static constexpr uint8_t kTraceCurve = 0;

  static HCurveManager& GetInstance();
  virtual ~HCurveManager() = default;

  // The first curve makes the output (that wide); an id already there is
  // kept as it is.
  void AddCurve(int32_t columns, uint8_t id);
  // Null when the id is not registered. The record stays while the manager
  // does; its dots change under the manager's lock only.
  UCurveSurface* FindCurve(uint8_t id);
  // dot.colour := the curve's own colour there (0: no dot, or no curve).
  void GetDot(uint8_t id, HColorDot& dot);
  // The curve's own colours of column x, rows top..bottom - 1, into
  // colours (0 where it has no dot), under one hold of the lock.
  void GetColumn(uint8_t id, int32_t x, int32_t top, int32_t bottom, uint32_t* colours);
  // dot.colour := the colour of the first visible curve in adding order
  // with a dot there, 0 when none has.
  void Lookup(HColorDot& dot);
  // Column rect.left, rows rect.top up to rect.bottom: colours[y - top] the
  // curve's new colour of row y (0: its dot goes). Pixels whose visible
  // colour changes are queued; a flush writes them.
  void DrawColumn(const uint32_t* colours, const HImgRect& rect, uint8_t id);
  // Every dot of the curve inside the rectangle goes, and what the other
  // curves show there comes back; with flush the output is flushed before
  // and after.
  void EraseRect(const HImgRect& rect, uint8_t id, bool flush);
  void Flush();
  // Held across a read, change and write-back of a stretch (re-entrant
  // for its thread), so that no erase comes between.
  void Lock() { m_lock.Lock(); }
  void Unlock() { m_lock.Unlock(); }
  // Null until the first curve is added.
  const HCurveOutput* Output() const { return m_output.get(); }
  // Every curve and the output forget their dots (the curves stay
  // registered): a new surface shows nothing of the layer's.
  void Reset();

 private:
  HCurveManager() = default;
  // The caller holds the lock.
  UCurveSurface* FindLocked(uint8_t id);
  void LookupLocked(HColorDot& dot) const;
  void ShowVisible(uint16_t x, uint16_t y);

  HOperationSystem::HLock m_lock;
  std::vector<UCurveSurface> m_curves;
  std::unique_ptr<HCurveOutput> m_output;
};
