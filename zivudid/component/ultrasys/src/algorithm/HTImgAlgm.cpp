/*
 * Draws time-line strips, in which each line of data becomes one pixel column. HTImgAlgm puts
 * columns into an off-screen strip borrowed from the image tool and copies groups of them to the
 * screen, keeping its own sweep column; its Show methods rebuild a strip from cine memory.
 * HTImgPostprocAlgm uses such a strip too, but takes its sweep positions from HTrackRegistry and
 * can draw single columns straight to the screen. Line sources, area stores and cine memories are
 * locked around their use, and screen pixels are written only between locking and unlocking a
 * region.
 */
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pal/HLog.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"

// Columns to present at a time for speed divisor d, by integer division: 6 gives 2 and 12 gives 1
// on every link type, while 4 gives 16 on link types 4 and 5 and 4 on the others. A divisor of 0
// or less gives 0.
int32_t TimeLineStepCount(int32_t d, int32_t linkType) {
  if (d <= 0) return 0;
  if (d == 6 || d == 12) return 12 / d;
  return (linkType == 4 || linkType == 5) ? 64 / d : 16 / d;
}

namespace {
// Both kinds of strip keep a canvas of stride x height pixels.
void PutStripColumn(uint32_t* strip, int32_t stride, int32_t height, const uint32_t* column, int32_t x,
                    int32_t count) {
  // An x beyond the stride would land in the next row of the canvas, so such a column is dropped;
  // a column that is too long is cut at the canvas height.
  if (!strip || !column || x < 0 || x >= stride) return;
  count = std::min(count, height);
  for (int32_t i = 0; i < count; ++i) strip[x + static_cast<intptr_t>(i) * stride] = column[i];
}

// Stride and pitch count pixels, not bytes. The target starts at its own left edge, so x applies
// to the strip only. Nothing is clipped here: callers limit rows and columns first.
void CopyStripColumns(const uint32_t* strip, int32_t stride, int32_t rows, uint32_t* pixels, int32_t pitch,
                      int32_t x, int32_t count) {
  for (int32_t r = 0; r < rows; ++r)
    std::memcpy(pixels + static_cast<intptr_t>(r) * pitch, strip + static_cast<intptr_t>(r) * stride + x,
                static_cast<size_t>(count) * 4);
}

// Blackens the pixels of each area left that lie outside every area kept,
// through the strip's own lock of the screen.
template <class Lock, class Unlock>
void ClearLeftAreas(const HTImgLeftAreas& areas, Lock lock, Unlock unlock) {
  // Right and bottom edges are exclusive. If an area left spans x 0 to 100 and one kept spans 50
  // to 200 over the same rows, the pixels 0 to 49 are blackened.
  const auto kept = [&](int32_t x, int32_t y) {
    return std::any_of(areas.kept.begin(), areas.kept.end(), [&](const HImgRect& k) {
      return x >= k.left && x < k.right && y >= k.top && y < k.bottom;
    });
  };
  for (const HImgRect& area : areas.left) {
    if (area.right <= area.left || area.bottom <= area.top) continue;
    uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!lock(area, &pixels, &pitch)) continue;
    for (int32_t y = area.top; y < area.bottom; ++y) {
      // The lock returns the pixel at the area's top left corner, while x and y are screen
      // coordinates, hence the subtraction.
      uint32_t* out = pixels + static_cast<intptr_t>(y - area.top) * pitch;
      for (int32_t x = area.left; x < area.right; ++x)
        if (!kept(x, y)) out[x - area.left] = 0;
    }
    unlock(area);
  }
}
}  // namespace

void ClearAreaStore(HScreenImg* store) {
  if (!store) return;
  store->Lock();
  store->Clear();
  store->Unlock();
}

// The store keeps at most length positions; AddFrameNumber drops the oldest beyond that.
void NoteInAreaStore(HScreenImg* store, HRealCinePartition* memory, int32_t position, int32_t length) {
  if (!store) return;
  store->Lock();
  store->AddFrameNumber(memory, position, length);
  store->Unlock();
}

// Falls back to a plain tool of its own while no instance is registered, so callers always get a
// usable reference and need no null check.
HRealImgTool& TimeLineTool() {
  static HRealImgTool base;
  HRealImgTool* tool = HRealImgTool::GetInstance();
  return tool ? *tool : base;
}

bool AppendLineToCine(HRealCinePartition* memory, const uint8_t* line, int32_t bytes, HCineLineListener* listener) {
  if (!memory) return false;
  // The lock spans the write and the index query; otherwise another writer could append in between
  // and the listener would be given the wrong line. The result is true only if the line was
  // written and the listener's QueueIndex returned true.
  memory->Lock();
  const bool written = memory->WriteFrame(line, bytes, -1);
  const bool wake = written && listener && listener->QueueIndex(memory->GetLastIndex(), false, 0);
  memory->Unlock();
  return wake;
}

HTImgAlgm::HTImgAlgm() : m_lineBuffer(kLineBufferBytes) {
  HRealImgTool& tool = TimeLineTool();
  m_strip = tool.GetStripImage();
  m_column = tool.GetColumnBuffer();
  m_stride = tool.GetStripWidth();
  m_height = tool.GetStripHeight();
}

// Strip and column buffer belong to the image tool, so the pointers are dropped and nothing is
// freed.
HTImgAlgm::~HTImgAlgm() {
  m_strip = nullptr;
  m_column = nullptr;
}

// The caller must pass at least 5 words.
void HTImgAlgm::SetRecord(const int32_t* words) { std::copy_n(words, 5, m_record); }

bool HTImgAlgm::HasEnoughData() {
  m_lineSource.Lock();
  const bool enough = m_lineSource.Available() >= LinesPerStep();
  m_lineSource.Unlock();
  return enough;
}

void HTImgAlgm::PushLines(const uint8_t* data, int32_t n) {
  m_lineSource.Lock();
  m_lineSource.Write(data, n);
  m_lineSource.Unlock();
}

void HTImgAlgm::ResetLineSource() {
  m_lineSource.Lock();
  m_lineSource.Reset();
  m_lineSource.Unlock();
}

int32_t HTImgAlgm::ColumnsPerPresent() const {
  // A divisor outside 1..16 would leave no column to present (or divide by
  // zero); the nearest divisor that makes sense is taken.
  return TimeLineStepCount(std::clamp(m_speedDiv, 1, 16), HProbeLink::GetInstance().GetLinkType());
}

// Expects the finished column in m_column. It goes into the strip at once but reaches the screen
// in groups: with c = 4, the call for column 4 presents columns 0 to 3, and column 4 itself waits
// for the call at 8.
void HTImgAlgm::DrawColumn(const HImgRect& rect) {
  const int32_t c = ColumnsPerPresent();
  const int32_t width = rect.right - rect.left;
  PutColumn(m_column, m_sweepColumn, rect.bottom - rect.top);
  if (m_sweepColumn != 0 && m_sweepColumn % c == 0) PresentColumns(rect, m_sweepColumn - c, c);
  ++m_sweepColumn;
  // At the right edge the sweep starts over and the full width is presented, which also shows a
  // last group shorter than c: with width 10 and c = 4, columns 8 and 9 appear only here.
  if (m_sweepColumn >= width) {
    m_sweepColumn = 0;
    PresentColumns(rect, 0, width);
  }
}

void HTImgAlgm::PutColumn(const uint32_t* column, int32_t x, int32_t count) {
  PutStripColumn(m_strip, m_stride, m_height, column, x, count);
}

void HTImgAlgm::PresentColumns(const HImgRect& rect, int32_t x, int32_t count) {
  const HImgRect sub{rect.left + x, rect.top, rect.left + x + count, rect.bottom};
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  // A span reaching past the stride is refused as a whole, not clipped, so callers limit the count
  // themselves.
  if (!m_strip || x < 0 || count <= 0 || x + count > m_stride) return;
  if (!LockRegion(&pixels, &pitch, sub)) return;
  CopyStripColumns(m_strip, m_stride, std::min(rect.bottom - rect.top, m_height), pixels, pitch, x, count);
  UnlockRegion(sub);
}

void HTImgAlgm::ClearStrip() {
  if (m_strip) std::fill_n(m_strip, static_cast<size_t>(m_stride) * m_height, 0u);
}

// The areas given up are blackened first, then the strip is zeroed and shown in the new area. The
// sweep column stays where it was.
void HTImgAlgm::ShowBlank(const HImgRect& rect, const HTImgLeftAreas& left) {
  ClearLeftAreas(
      left, [&](const HImgRect& area, uint32_t** pixels, int32_t* pitch) { return LockRegion(pixels, pitch, area); },
      [&](const HImgRect& area) { UnlockRegion(area); });
  ClearStrip();
  // Limited to the stride, since PresentColumns would show nothing for a wider area.
  PresentColumns(rect, 0, std::min(rect.right - rect.left, m_stride));
}

bool HTImgAlgm::LockRegion(uint32_t** pixels, int32_t* pitch, const HImgRect& rect) {
  int32_t pitchBytes = 0;
  // LockSurface reports the pitch in bytes; the copy loops step in 4-byte pixels, so it is divided
  // by 4.
  if (!TimeLineTool().LockSurface(1, pixels, &pitchBytes, &rect) || !*pixels) return false;
  *pitch = pitchBytes / 4;
  return true;
}

void HTImgAlgm::UnlockRegion(const HImgRect& rect) { TimeLineTool().UnlockSurface(1, &rect); }

void HTImgAlgm::ShowPages(HRealCinePartition* memory, const HImgRect& rect, const TImgPageRange& range,
                          int32_t lineBytes, int32_t serial) {
  // The line buffer has a fixed size, so a longer line must be turned away before ReadFrame writes
  // into it.
  if (!memory || lineBytes <= 0 || lineBytes > kLineBufferBytes) return;
  memory->Lock();
  const int32_t frames = memory->GetFrameCount();
  memory->Unlock();
  if (frames == 0 || range.EndPage == -1) return;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Both ends of the range count. For pages 10 to 39 in an area 100 wide, n is 30 and the lines
  // fill columns 70 to 99; from a range wider than the area, only the first w pages are shown.
  const int32_t n = range.EndPage - range.StartPage + 1;
  HLOG_DEBUG("p_page->StartPage:%d, play_page_num:%d, endPage:%d,SoundPage:%d \n", range.StartPage, n,
              range.EndPage, range.SoundPage);
  Restart(serial);
  for (int32_t i = 0; i < w && i < n; ++i) {
    // A short range ends at the right edge.
    const int32_t x = n >= w ? i : w - n + i;
    // Locked for one line at a time, so a thread adding lines to the memory need not wait for the
    // whole redraw; converting and drawing work on the private copy.
    memory->Lock();
    memory->ReadFrame(m_lineBuffer.data(), lineBytes, range.StartPage + i);
    memory->Unlock();
    NoteLine(memory, range.StartPage + i, w, serial);
    LineToColumn(m_lineBuffer.data(), rect, serial);
    PutColumn(m_column, x, h);
  }
  PresentColumns(rect, 0, w);
}

void HTImgAlgm::ShowRangeOrLatest(HRealCinePartition* memory, const HImgRect& rect, const TImgPageRange& range,
                                  int32_t lineBytes, int32_t serial) {
  if (range.EndPage != -1)
    ShowPages(memory, rect, range, lineBytes, serial);
  else
    ShowLatest(memory, rect, lineBytes, serial);
}

void HTImgAlgm::ShowLatest(HRealCinePartition* memory, const HImgRect& rect, int32_t lineBytes, int32_t serial) {
  if (!memory || lineBytes <= 0 || lineBytes > kLineBufferBytes) return;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  memory->Lock();
  const int32_t frames = memory->GetFrameCount();
  // Count and first index are taken under one lock so that they match. With w = 100 and a last
  // index of 249, the first line shown is 150.
  const int32_t first = frames >= w ? memory->GetLastIndex() - w + 1 : memory->GetFirstIndex();
  memory->Unlock();
  if (frames == 0 || w <= 0) return;
  Restart(serial);
  // Read after Restart, so that a change of the sweep made there is taken into account. With w =
  // 100 and s = 30, the oldest line goes to column 30 and the newest to 29.
  const int32_t s = m_sweepColumn;
  for (int32_t i = 0; i < w && (frames >= w || i < frames); ++i) {
    // With a full strip the newest line lands just left of the sweep, so
    // the live sweep goes on seamlessly.
    const int32_t x = frames >= w ? (s + i) % w : i;
    memory->Lock();
    memory->ReadFrame(m_lineBuffer.data(), lineBytes, first + i);
    memory->Unlock();
    NoteLine(memory, first + i, w, serial);
    LineToColumn(m_lineBuffer.data(), rect, serial);
    PutColumn(m_column, x, h);
  }
  // A strip not yet full is drawn from the left, and the live sweep goes on behind it: after 40
  // lines the next column is 40.
  if (frames < w) m_sweepColumn = frames;
  PresentColumns(rect, 0, w);
}

// Adds a single stored line at the sweep position, which DrawColumn then moves on; the strip is
// not restarted as in ShowPages and ShowLatest.
void HTImgAlgm::ShowOne(HRealCinePartition* memory, const HImgRect& rect, int32_t page, int32_t lineBytes,
                        int32_t serial) {
  if (!memory || lineBytes <= 0 || lineBytes > kLineBufferBytes) return;
  memory->Lock();
  memory->ReadFrame(m_lineBuffer.data(), lineBytes, page);
  memory->Unlock();
  NoteLine(memory, page, rect.right - rect.left, serial);
  LineToColumn(m_lineBuffer.data(), rect, 0);
  DrawColumn(rect);
}

HTImgPostprocAlgm::HTImgPostprocAlgm() {
  HRealImgTool& tool = TimeLineTool();
  m_context.column = tool.GetColumnBuffer();
  m_context.speedDiv = HBaseImgParam::GetInstance()->GetSpeedDiv();
  m_context.stride = tool.GetStripWidth();
  m_context.height = tool.GetStripHeight();
  m_context.strip = tool.GetStripImage();
  if (m_context.strip) std::fill_n(m_context.strip, static_cast<size_t>(m_context.stride) * m_context.height, 0u);
}

// Takes the strip and the speed divisor anew and blackens the strip. Stride and height stay as the
// constructor read them, so the tool's strip must keep its size meanwhile.
void HTImgPostprocAlgm::Restart(int32_t) {
  HRealImgTool& tool = TimeLineTool();
  m_context.speedDiv = HBaseImgParam::GetInstance()->GetSpeedDiv();
  m_context.strip = tool.GetStripImage();
  if (m_context.strip) std::fill_n(m_context.strip, static_cast<size_t>(m_context.stride) * m_context.height, 0u);
}

void HTImgPostprocAlgm::DrawAndAdvance(const HImgRect& rect, int32_t track) {
  // The position is kept in the registry by table and track, not in this object; a negative one
  // means there is no column to draw.
  const int32_t x = HTrackRegistry::GetInstance().Advance(GetTable(), track);
  if (x >= 0) DrawColumnAt(rect, x);
}

// One available item is enough here, whereas HasEnoughData waits for a full step.
bool HTImgPostprocAlgm::HasData(int32_t) {
  HTImgBuffer* source = HImgUpLoadBuffer::GetInstance().GetBuffer(GetKind());
  if (!source) return false;
  source->Lock();
  const bool any = source->Available() > 0;
  source->Unlock();
  return any;
}

// The registry picks the frame for this source; false means that there is no memory for it or that
// the read failed.
bool HTImgPostprocAlgm::ReadDisplayLine(uint8_t* destination, int32_t bytes, int32_t source) {
  HCineMemoryAccess memory(GetKind(), source);
  if (!memory) return false;
  return memory->ReadFrame(destination, bytes, HTrackRegistry::GetInstance().NextFrame(GetTable(), source));
}

void HTImgPostprocAlgm::SetSweepPosition(int32_t value, int32_t track) {
  HTrackRegistry::GetInstance().SetPosition(GetTable(), track, value);
}

void HTImgPostprocAlgm::PutColumn(const uint32_t* column, int32_t x, int32_t count) {
  PutStripColumn(m_context.strip, m_context.stride, m_context.height, column, x, count);
}

void HTImgPostprocAlgm::PresentColumns(const HImgRect& rect, int32_t x, int32_t count) {
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!m_context.strip || x < 0 || count <= 0 || x + count > m_context.stride) return;
  // LockRegion narrows the rectangle to the columns itself, so the full rect is passed, unlike in
  // HTImgAlgm, where the caller narrows it.
  if (!LockRegion(&pixels, &pitch, rect, x, count)) return;
  CopyStripColumns(m_context.strip, m_context.stride, std::min(rect.bottom - rect.top, m_context.height), pixels,
                   pitch, x, count);
  UnlockRegion(rect);
}

void HTImgPostprocAlgm::ShowBlank(const HImgRect& rect, const HTImgLeftAreas& left) {
  ClearLeftAreas(
      left,
      [&](const HImgRect& area, uint32_t** pixels, int32_t* pitch) {
        // Offset 0 and the area's own width make LockRegion cover the whole area.
        return LockRegion(pixels, pitch, area, 0, area.right - area.left);
      },
      [&](const HImgRect& area) { UnlockRegion(area); });
  if (m_context.strip) std::fill_n(m_context.strip, static_cast<size_t>(m_context.stride) * m_context.height, 0u);
  PresentColumns(rect, 0, std::min(rect.right - rect.left, m_context.stride));
}

// Writes the column straight to the screen and leaves the strip alone, so a later PresentColumns
// over this place shows the strip's content instead.
void HTImgPostprocAlgm::DrawColumnAt(const HImgRect& rect, int32_t x) {
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!m_context.column || !LockRegion(&pixels, &pitch, rect, x, 1)) return;
  const int32_t rows = rect.bottom - rect.top;
  // The locked region is one pixel wide and starts at x, so each step of one pitch reaches the
  // same column in the next row.
  for (int32_t i = 0; i < rows; ++i) pixels[static_cast<intptr_t>(i) * pitch] = m_context.column[i];
  UnlockRegion(rect);
}

bool HTImgPostprocAlgm::LockRegion(uint32_t** pixels, int32_t* pitch, const HImgRect& rect, int32_t x,
                                   int32_t count) {
  const HImgRect sub{rect.left + x, rect.top, rect.left + x + count, rect.bottom};
  int32_t pitchBytes = 0;
  if (!TimeLineTool().LockSurface(GetSurface(), pixels, &pitchBytes, &sub) || !*pixels) return false;
  *pitch = pitchBytes / 4;
  return true;
}

void HTImgPostprocAlgm::UnlockRegion(const HImgRect& rect) { TimeLineTool().UnlockSurface(GetSurface(), &rect); }
