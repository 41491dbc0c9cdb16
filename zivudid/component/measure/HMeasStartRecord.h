#pragma once
// What the measurement runtime publishes when a measurement starts (mail
// 3453): the item being measured (none for a free measurement) with its
// calculation kind and the tools it uses, the record's own kind, and
// whether the measurement soft keys should show.
#include <cstdint>
#include <vector>

constexpr int32_t MEAS_TOOL_SIDE = 2;

struct HMeasItemInfo {
  int32_t calcKind = 0;
  std::vector<int32_t> tools;
};

struct HMeasStartRecord {
  const HMeasItemInfo* item = nullptr;
  int32_t kind = 0;
  bool showKeys = false;
};
