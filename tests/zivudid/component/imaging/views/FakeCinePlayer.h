/*
 * Stands in for a cine player by returning plain public fields from each getter, so a test changes
 * a field and then has the graph read it again through a refresh or a notice. Nothing is checked
 * or kept consistent between fields.
 */
#pragma once
// A cine player as the views read it, with the answers the test sets.
#include <cstdint>

#include "zivudid/component/imaging/views/HCineProgressGraph.h"

struct FakePlayer : HViewCinePlayer {
  // Frames count from 1: by default 100 of 137 places are filled and frame 50 is on show.
  int32_t capacity = 137, first = 1, last = 100, count = 100, regionStart = 11, regionEnd = 91, current = 50;
  bool adjustingStart = false, frames = true;
  int32_t kind = 0, timeMs = 1300, totalMs = 4000;
  int32_t GetCapacity() const override { return capacity; }
  int32_t GetFirstFrame() const override { return first; }
  int32_t GetLastFrame() const override { return last; }
  int32_t GetFrameCount() const override { return count; }
  int32_t GetRegionStart() const override { return regionStart; }
  int32_t GetRegionEnd() const override { return regionEnd; }
  int32_t GetCurrentFrame() const override { return current; }
  bool IsAdjustingStart() const override { return adjustingStart; }
  bool CountsInFrames() const override { return frames; }
  int32_t GetPartitionKind() const override { return kind; }
  int32_t GetCurrentTimeMs() const override { return timeMs; }
  int32_t GetTotalTimeMs() const override { return totalMs; }
};
