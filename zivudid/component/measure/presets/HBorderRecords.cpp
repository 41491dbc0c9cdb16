/*
 * Flattens contours and wall traces into plain integer arrays for the border search, and turns
 * them back into the tools' records. The two block classes serve the calling side: the constructor
 * copies the data in, the search works through raw pointers into the block's own vectors, and
 * CopyBack copies the outcome out. The free functions do the same translation on the search's
 * side. Counts are in points, three numbers each, so a vector always holds three times the count.
 */
#include "zivudid/component/measure/presets/HBorderRecords.h"

#include <algorithm>
#include <bit>

HCardiacBlock::HCardiacBlock(const HBorderContour& contour) {
  m_triples.reserve(3 * contour.points.size());
  for (const HBorderPoint& p : contour.points) m_triples.insert(m_triples.end(), {p.x, p.y, p.valid});
  // The list borrows the vector's storage, so the pointer is taken after the last insert and
  // m_triples must not grow afterwards.
  list.points = m_triples.data();
  list.count = static_cast<int32_t>(contour.points.size());
  list.extra[0] = contour.centreX;
  list.extra[1] = contour.centreY;
}

// What the search wrote through list.points is read here from m_triples. The contour is never
// resized: the shorter of the two decides how many points are copied, and the centre is copied
// even when there are none.
void HCardiacBlock::CopyBack(HBorderContour& contour) const {
  const size_t n = std::min(contour.points.size(), m_triples.size() / 3);
  for (size_t i = 0; i < n; ++i) contour.points[i] = {m_triples[3 * i], m_triples[3 * i + 1], m_triples[3 * i + 2]};
  contour.centreX = list.extra[0];
  contour.centreY = list.extra[1];
}

// With fewer than three entries the remaining rows stay zero.
HCardiacInitial CardiacInitialOf(const HBorderContour& contour) {
  HCardiacInitial init;
  for (size_t i = 0; i < 3 && i < contour.points.size(); ++i) {
    const HBorderPoint& p = contour.points[i];
    init.points[i][0] = p.x, init.points[i][1] = p.y, init.points[i][2] = p.valid;
  }
  return init;
}

// Takes one pointer per triple, unlike the flat array in HCardiacPointList. Null points give an
// empty contour, and a null extra leaves the centre at 0, 0.
HBorderContour ContourOfTriples(int32_t* const* points, const int32_t* extra, int32_t count) {
  HBorderContour contour;
  for (int32_t i = 0; points && i < count; ++i) contour.points.push_back({points[i][0], points[i][1], points[i][2]});
  if (extra) contour.centreX = extra[0], contour.centreY = extra[1];
  return contour;
}

// No count is passed, so points must hold at least as many triple pointers as the contour has
// entries.
void PutContourIntoTriples(const HBorderContour& contour, int32_t* const* points, int32_t* extra) {
  for (size_t i = 0; points && i < contour.points.size(); ++i) {
    const HBorderPoint& p = contour.points[i];
    points[i][0] = p.x, points[i][1] = p.y, points[i][2] = p.valid;
  }
  if (extra) extra[0] = contour.centreX, extra[1] = contour.centreY;
}

std::vector<HIMTTracePoint> TracePointsOfWords(const int16_t* words, int32_t count) {
  std::vector<HIMTTracePoint> points(static_cast<size_t>(std::max(count, 0)));
  for (size_t i = 0; words && i < points.size(); ++i) {
    // Going through uint16_t keeps the shift free of sign bits: a third word of 513 (0x0201) gives
    // flag 1 and pad 2, and packing those gives 513 again.
    const auto third = static_cast<uint16_t>(words[3 * i + 2]);
    points[i] = {words[3 * i], words[3 * i + 1], static_cast<uint8_t>(third & 0xFF), static_cast<uint8_t>(third >> 8)};
  }
  return points;
}

void PutTracePointsIntoWords(const std::vector<HIMTTracePoint>& points, int16_t* words) {
  for (size_t i = 0; words && i < points.size(); ++i) {
    words[3 * i] = points[i].x;
    words[3 * i + 1] = points[i].y;
    words[3 * i + 2] = static_cast<int16_t>(static_cast<uint16_t>(points[i].flag | points[i].pad << 8));
  }
}

// The bits are kept, not the value: 1.0f travels as the word 0x3F800000, so reading a result word
// as an integer gives no usable number.
void PutIMTResults(const float* results, int32_t* block) {
  for (int32_t i = 0; i < IMT_RESULT_COUNT; ++i) block[i] = std::bit_cast<int32_t>(results[i]);
}

void GetIMTResults(const int32_t* block, float* results) {
  for (int32_t i = 0; i < IMT_RESULT_COUNT; ++i) results[i] = std::bit_cast<float>(block[i]);
}

namespace {

std::vector<int16_t> WordsOf(const HIMTTracePoint* points, int32_t count) {
  std::vector<int16_t> words(3 * static_cast<size_t>(std::max(count, 0)));
  if (points) PutTracePointsIntoWords(std::vector<HIMTTracePoint>(points, points + std::max(count, 0)), words.data());
  return words;
}

void CopyTraceBack(const std::vector<int16_t>& words, HIMTTracePoint* points, int32_t count) {
  const std::vector<HIMTTracePoint> back = TracePointsOfWords(words.data(), std::max(count, 0));
  if (points) std::copy(back.begin(), back.end(), points);
}

}  // namespace

// A missing trace counts as zero points, whatever count the record gives, so each wall's count
// always agrees with the words behind it.
HImtBlock::HImtBlock(const HIMTBorderRecord& r)
    : m_upper(WordsOf(r.trace1, r.trace1 ? r.count1 : 0)), m_lower(WordsOf(r.trace2, r.trace2 ? r.count2 : 0)) {
  record.upper = {m_upper.data(), r.trace1 ? r.count1 : 0};
  record.lower = {m_lower.data(), r.trace2 ? r.count2 : 0};
  record.region[0] = r.width;
  record.region[1] = r.height;
  record.region[2] = r.wall;
  PutIMTResults(r.results, record.result);
  record.result[IMT_RESULT_COLUMNS] = r.width;
}

// The counts come from the block, so they must stay within the words packed, and out's arrays need
// room for that many points.
void HImtBlock::CopyBack(HIMTBorderRecord& out) const {
  if (!Searched()) return;
  CopyTraceBack(m_upper, out.trace1, record.upper.count);
  CopyTraceBack(m_lower, out.trace2, record.lower.count);
  GetIMTResults(record.result, out.results);
}
