/*
 * Lets shape tests compare whole point sequences: drawing appends to the sink, Pts builds the
 * expected list, and Str turns both into text that a failed comparison prints in full.
 */
#pragma once
// A sink that records every point and every Begin/End, for the shape tests.
#include <string>
#include <vector>

#include "zivudid/framework/commontool/HShape.h"

class RecordingSink : public HPointExport {
 public:
  // Coordinates are narrowed to 16 bits, so values outside that range would not be recorded as
  // sent.
  void PutPoint(int32_t x, int32_t y, bool) override { points.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y)); }
  void Begin() override { ++begins; }
  void End() override { ++ends; }
  // Begin and End counts survive a Clear.
  void Clear() override {
    points.clear();
    ++clears;
  }
  std::vector<HPoint> points;
  int begins = 0;
  int ends = 0;
  int clears = 0;
};

inline std::vector<HPoint> Pts(std::initializer_list<std::pair<int, int>> list) {
  std::vector<HPoint> v;
  for (auto [x, y] : list) v.emplace_back(x, y);
  return v;
}

inline std::string Str(const std::vector<HPoint>& pts) {
  std::string s;
  for (HPoint p : pts) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

inline std::vector<int> Spans(const int16_t* spans, int32_t count) {
  return std::vector<int>(spans, spans + count);
}
