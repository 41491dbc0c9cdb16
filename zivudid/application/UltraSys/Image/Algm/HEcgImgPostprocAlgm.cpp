/*
 * Passes ECG sample records into a shared line buffer and turns single records into screen columns
 * of a connected curve. BuildColumn has DrawSample finish the half-drawn column left by the sample
 * before, then lays it into the band. Redraws reset the area, place the shared sweep and feed
 * stored records through the same path. Since the join lives in members between calls, samples
 * must come in order, and ResetArea has to come before an unrelated run. LockRegion and
 * UnlockRegion lead the pixels through the curve layer when its curve exists.
 */
#include "zivudid/application/UltraSys/Image/Algm/HEcgImgPostprocAlgm.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HCurveManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr int32_t kMarkerAt = 8, kAmplitudeAt = 36;
}  // namespace

HTImgBuffer* HEcgImgPreprocAlgm::GetLineBuffer() { return HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_ECG); }

bool HEcgImgPreprocAlgm::ProcessSamples(const uint8_t* records, int32_t count) {
  HTImgBuffer* buffer = GetLineBuffer();
  if (!buffer || !records || count <= 0 || buffer->BlockSize() != HEcgImgPostprocAlgm::kRecordBytes) return false;
  buffer->Lock();
  for (int32_t i = 0; i < count; ++i)
    buffer->Write(records + static_cast<size_t>(i) * HEcgImgPostprocAlgm::kRecordBytes, 1);
  buffer->Unlock();
  return true;
}

void HEcgImgPreprocAlgm::Restart() { HTrackRegistry::GetInstance().ResetTable(GetSweepChannel()); }

HEcgImgPostprocAlgm::HEcgImgPostprocAlgm() {
  HImgUpLoadBuffer::GetInstance().Register(TIMELINE_KIND_ECG, kLineRecords, kRecordBytes);
}

HEcgImgPostprocAlgm::~HEcgImgPostprocAlgm() { HImgUpLoadBuffer::GetInstance().Unregister(TIMELINE_KIND_ECG); }

int32_t HEcgImgPostprocAlgm::BandRows(int32_t size) {
  // Sizes above 118 would make the band taller than the column: held there.
  return std::min(std::clamp(size, 0, 255) * 127 / 32 + 10, kMaxRows);
}

int32_t HEcgImgPostprocAlgm::RowOf(int32_t amplitude, int32_t size) {
  // The offset of 5 leaves room for half a marker below the lowest row: at size 32 amplitude 0
  // gives row 5, and 127 gives row 132 in a band of 137.
  const auto row = static_cast<int32_t>(static_cast<double>(amplitude) * std::clamp(size, 0, 255) * 0.03125) + 5;
  return std::clamp(row, 0, BandRows(size) - 1);
}

void HEcgImgPostprocAlgm::PaintRows(int32_t from, int32_t to, uint32_t colour, bool onlyEmpty) {
  for (int32_t r = std::max(from, 0); r <= std::min(to, kMaxRows - 1); ++r) {
    uint32_t& c = m_column[static_cast<size_t>(r)];
    if (!onlyEmpty || c == 0) c = colour;
  }
}

void HEcgImgPostprocAlgm::PaintMarker(uint8_t type, int32_t row, int32_t rows) {
  if (type != 1 && type != 2) return;
  // Eleven rows centred on the sample, cut at the band: row 3 gives 0 to 8. A marker overwrites
  // the trace.
  PaintRows(std::max(row - 5, 0), std::min(row + 5, rows - 1), kMarkerColour[type - 1], false);
}

bool HEcgImgPostprocAlgm::DrawSample(const uint8_t* record, const HImgRect& band, int32_t area, bool write) {
  if (!record) return false;
  const HBaseImgParamDef::EcgBeParam* ecg = HBaseImgParam::GetEcgParam(area);
  // Without a parameter record the size is 0, which makes a 10-row band with every amplitude on
  // row 5.
  const int32_t size = ecg ? ecg->m_ucGain : 0;
  const int32_t n = BandRows(size);
  const auto amplitude = static_cast<int32_t>(GetLE32(record + kAmplitudeAt));
  const int32_t v = RowOf(std::clamp(amplitude, 0, 127), size);
  // The first sample after a reset joins to itself; otherwise a line would run up from row 0.
  if (m_count == 0) {
    std::memcpy(m_previous.data(), record, kRecordBytes);
    m_previousRow = v;
  }
  const int32_t p = m_previousRow;
  // The jump split at its middle: the old column's half and the new one's.
  int32_t oldFrom = v, oldTo = v, newFrom = v, newTo = v;
  // Rising from row 10 to 15, the old column gets 10 to 12 and the new one 13 to 15; falling from
  // 15 to 10, the old one gets 13 to 15 and the new one 10 to 12.
  if (p < v) {
    oldFrom = p, oldTo = (p + v - 1) / 2, newFrom = oldTo + 1, newTo = v;
  } else if (p > v) {
    oldFrom = (p + v + 1) / 2, oldTo = p, newFrom = v, newTo = oldFrom - 1;
  }
  // m_column still holds the half and the marker painted for the previous sample. Filling only
  // empty pixels keeps that marker on top of the trace.
  PaintRows(oldFrom, oldTo, kTraceColour, true);
  const uint8_t marker = record[kMarkerAt];
  PaintMarker(marker, v, n);
  // A band held at the area's top goes out at its own height, any other at
  // the rows of its size.
  const int32_t height = std::clamp(band.bottom - band.top, 0, kMaxRows);
  const int32_t rows = band.top != HBaseImgParam::GetEcgRect(area).top ? n : height;
  for (int32_t i = 0; i < rows; ++i) m_out[static_cast<size_t>(i)] = m_column[static_cast<size_t>(rows - 1 - i)];
  m_outRows = rows;
  // The old column is out, so the buffer is emptied before it takes the new half, which waits
  // there for the next sample.
  std::fill_n(m_column.begin(), n, 0U);
  PaintRows(newFrom, newTo, kTraceColour, true);
  PaintMarker(marker, v, n);
  std::memcpy(m_previous.data(), record, kRecordBytes);
  m_previousRow = v;
  if (m_count < 50) ++m_count;
  if (write) {
    // The record just stored is the newest of the ECG cine.
    HCineMemoryAccess cine(GetImgKind(), HBaseImgParam::EcgCineOf(area));
    if (cine && cine->GetFrameCount() > 0) WriteToStore(cine.Get(), cine->GetLastIndex(), band.right - band.left, area);
  }
  return true;
}

void HEcgImgPostprocAlgm::WriteToStore(HRealCinePartition* memory, int32_t position, int32_t length, int32_t area) {
  NoteInAreaStore(HBaseImgParam::GetEcgScreenImg(area), memory, position, length);
}

bool HEcgImgPostprocAlgm::DrawStored(int32_t first, int32_t count, const HImgRect& band, int32_t area) {
  const int32_t width = band.right - band.left;
  if (width <= 0 || band.bottom <= band.top || count <= 0) return false;
  std::vector<uint8_t> records(static_cast<size_t>(count) * kRecordBytes);
  std::vector<int32_t> positions;
  HRealCinePartition* memory = nullptr;
  {
    // Records are copied out during this access and drawn after it ends. A frame that cannot be
    // read leaves no hole: the next one takes its slot, and positions keeps the index each slot
    // came from.
    HCineMemoryAccess cine(GetImgKind(), HBaseImgParam::EcgCineOf(area));
    if (!cine) return false;
    memory = cine.Get();
    for (int32_t i = 0; i < count; ++i)
      if (cine->ReadFrame(records.data() + positions.size() * kRecordBytes, kRecordBytes, first + i))
        positions.push_back(first + i);
  }
  HTrackRegistry& sweep = HTrackRegistry::GetInstance();
  std::vector<bool> drawn(static_cast<size_t>(width), false);
  for (size_t i = 0; i < positions.size(); ++i) {
    // Write is 0 because DrawSample would note the cine's newest record; the record's own position
    // is noted below. A record that gives no column does not use up a sweep place.
    if (!BuildColumn(records.data() + i * kRecordBytes, band, area, 0)) continue;
    const int32_t x = sweep.Advance(GetTable(), area);
    if (x < 0 || x >= width) continue;
    DrawColumnAt(band, x);
    drawn[static_cast<size_t>(x)] = true;
    WriteToStore(memory, positions[i], width, area);
  }
  const int32_t rows = std::clamp(band.bottom - band.top, 0, kMaxRows);
  std::fill_n(m_context.column, rows, 0U);
  for (int32_t x = 0; x < width; ++x)
    if (!drawn[static_cast<size_t>(x)]) DrawColumnAt(band, x);
  return true;
}

bool HEcgImgPostprocAlgm::RedrawFromCine(const HImgRect& band, int32_t area) {
  const int32_t width = band.right - band.left;
  int32_t first = 0, last = -1, position = 0;
  {
    HCineMemoryAccess cine(GetImgKind(), HBaseImgParam::EcgCineOf(area));
    if (!cine || cine->GetFrameCount() <= 0 || width <= 0) return false;
    first = cine->GetFirstIndex();
    last = cine->GetLastIndex();
  }
  // Read before ResetArea, which sets the sweep position to 0.
  position = HTrackRegistry::GetInstance().GetPosition(GetTable(), area);
  ResetArea(area);
  // A band-width of records comes round to the place the sweep stood at,
  // so the trace is drawn again as it was on the screen.
  const int32_t available = last - first + 1;
  if (available >= width) {
    // With a width of 600, records 0 to 999 and the sweep at 200, records 400 to 999 are drawn
    // starting at place 200.
    HTrackRegistry::GetInstance().SetPosition(GetTable(), area, std::clamp(position, 0, width - 1));
    first = last - width + 1;
  }
  return DrawStored(first, std::min(available, width), band, area);
}

bool HEcgImgPostprocAlgm::RedrawRange(const HImgRect& band, int32_t first, int32_t last, int32_t area) {
  const int32_t width = band.right - band.left;
  {
    HCineMemoryAccess cine(GetImgKind(), HBaseImgParam::EcgCineOf(area));
    if (!cine || cine->GetFrameCount() <= 0 || last == -1 || last < first || width <= 0) return false;
  }
  ResetArea(area);
  const int32_t count = last - first + 1;
  // In a band 600 wide, 200 records start at 400 and end at the right edge. When the range is
  // longer than the band, only its first width records are drawn.
  HTrackRegistry::GetInstance().SetPosition(GetTable(), area, count >= width ? 0 : width - count);
  return DrawStored(first, std::min(count, width), band, area);
}

bool HEcgImgPostprocAlgm::BuildColumn(const uint8_t* record, const HImgRect& band, int32_t area, int32_t write) {
  if (!m_context.column || !DrawSample(record, band, area, write != 0)) return false;
  const int32_t height = std::clamp(band.bottom - band.top, 0, kMaxRows);
  // When the column is taller than the band its top rows are dropped: 137 rows into a height of
  // 100 skip the first 37. A shorter one gets empty rows above it.
  const int32_t rows = std::min(m_outRows, height);
  std::fill_n(m_context.column, height - rows, 0U);
  std::copy_n(m_out.begin() + (m_outRows - rows), rows, m_context.column + (height - rows));
  return true;
}

void HEcgImgPostprocAlgm::ResetArea(int32_t area) {
  // A zero count makes the next sample start a new curve. This state belongs to the object and not
  // to one area.
  m_count = 0;
  m_previous.fill(0);
  m_previousRow = 0;
  m_column.fill(0);
  m_out.fill(0);
  m_outRows = 0;
  // The sweep runs over the band's width; what the area's trace showed
  // leaves the curve layer.
  const HImgRect rect = HBaseImgParam::GetEcgRect(area);
  if (rect.right > rect.left && rect.bottom > rect.top) HRealImgTool::EraseCurveRect(rect);
  HTrackRegistry::GetInstance().SetLimit(TRACK_TABLE_ECG, area, rect.right - rect.left);
  HTrackRegistry::GetInstance().SetPosition(TRACK_TABLE_ECG, area, 0);
  ClearAreaStore(HBaseImgParam::GetEcgScreenImg(area));
}

bool HEcgImgPostprocAlgm::LockRegion(uint32_t** pixels, int32_t* pitch, const HImgRect& rect, int32_t x,
                                     int32_t count) {
  HCurveManager& curves = HCurveManager::GetInstance();
  // Remembered so that UnlockRegion takes the matching way back, even if the curve comes or goes
  // in between.
  m_onCurve = curves.FindCurve(HCurveManager::kTraceCurve) != nullptr;
  if (!m_onCurve) return HTImgPostprocAlgm::LockRegion(pixels, pitch, rect, x, count);
  const HImgRect sub{rect.left + x, rect.top, rect.left + x + count, rect.bottom};
  const int32_t rows = sub.bottom - sub.top;
  // As the surface refuses a stretch outside the screen, so does the stage:
  // a dot there would hold back the whole flush it is queued in.
  HRealImgTool& tool = TimeLineTool();
  if (!pixels || !pitch || count <= 0 || rows <= 0 || sub.left < 0 || sub.top < 0 ||
      sub.right > tool.GetScreenWidth() || sub.bottom > tool.GetScreenHeight())
    return false;
  // Held until the stretch is given back: an erase from another thread
  // comes before the stage is read or after it is written, never between.
  curves.Lock();
  m_staged = sub;
  // The stage lies row by row with a pitch of count, while the layer is read and written by
  // columns. Filling it with what is shown lets pixels the caller leaves alone go back unchanged.
  m_stage.assign(static_cast<size_t>(count) * static_cast<size_t>(rows), 0u);
  std::vector<uint32_t> column(static_cast<size_t>(rows));
  for (int32_t c = 0; c < count; ++c) {
    curves.GetColumn(HCurveManager::kTraceCurve, sub.left + c, sub.top, sub.bottom, column.data());
    for (int32_t r = 0; r < rows; ++r)
      m_stage[static_cast<size_t>(r) * static_cast<size_t>(count) + static_cast<size_t>(c)] = column[static_cast<size_t>(r)];
  }
  *pixels = m_stage.data();
  *pitch = count;
  return true;
}

void HEcgImgPostprocAlgm::UnlockRegion(const HImgRect& rect) {
  if (!m_onCurve) return HTImgPostprocAlgm::UnlockRegion(rect);
  HCurveManager& curves = HCurveManager::GetInstance();
  // The size comes from the staged rectangle and not from rect, as that is the stretch that was
  // lent.
  const int32_t count = m_staged.right - m_staged.left, rows = m_staged.bottom - m_staged.top;
  std::vector<uint32_t> column(static_cast<size_t>(std::max(rows, 0)));
  for (int32_t c = 0; c < count; ++c) {
    for (int32_t r = 0; r < rows; ++r)
      column[static_cast<size_t>(r)] = m_stage[static_cast<size_t>(r) * static_cast<size_t>(count) + static_cast<size_t>(c)];
    curves.DrawColumn(column.data(), HImgRect{m_staged.left + c, m_staged.top, m_staged.left + c + 1, m_staged.bottom},
                      HCurveManager::kTraceCurve);
  }
  curves.Flush();
  curves.Unlock();
}
