#pragma once
// The cardiac border and the intima-media border libraries the measurement
// tools reach through the 2-D post-processor: the records the tools hand
// over, the entry points each library has, and its process-wide binding to
// the search the environment configuration selects by name under the
// library's key (the records come from the measurement side). Only the
// search built into the program can be selected: no library file is ever
// loaded.
#include <cstdint>
#include <string>

#include "zivudid/component/measure/presets/HBorderRecords.h"

// The entry points; every one after the first takes the instance first.
using HAnalysisGetInstance = intptr_t (*)();
using HAnalysisDestroyInstance = void (*)(intptr_t);
// picture (width x height bytes), description (height, width, 1, 180, 80,
// 180, 2), the parameter block (8 floats), 0, a second block (8 floats).
using HCardiacInitialParam = int32_t (*)(intptr_t, const uint8_t*, const int32_t*, const float*, int32_t,
                                         const float*);
// Pointers to the area-relative triples, the extra point, the count.
using HCardiacPointsCall = int32_t (*)(intptr_t, int32_t**, int32_t*, int32_t);
// picture, block (height, width, the three region values), upper list and
// count, lower list and count, result block.
using HImtDetect = int32_t (*)(intptr_t, const uint8_t*, const int32_t*, int16_t*, int32_t, int16_t*, int32_t,
                               int32_t*);
using HImtSpline = int32_t (*)(intptr_t, int16_t*, int32_t, int16_t*, int32_t, int32_t*);

class HAnalysisLibrary {
 public:
  enum Kind { kBorder, kImt };
  static constexpr int32_t kMaxEntries = 6;
  // Entry slots after the two instance calls.
  enum Border { kInitialParam = 2, kSearchApex, kBorderDetection, kSplineInterpolation };
  enum Imt { kAutoDetection = 2, kImtSpline };

  // The process's binding of each library.
  static HAnalysisLibrary& Border();
  static HAnalysisLibrary& Imt();

  explicit HAnalysisLibrary(Kind kind);
  ~HAnalysisLibrary();
  HAnalysisLibrary(const HAnalysisLibrary&) = delete;
  HAnalysisLibrary& operator=(const HAnalysisLibrary&) = delete;

  // 0 when the search, every entry point and the instance are there; 1
  // when the configured name selects no search; 2 when an entry point or
  // the instance is missing (the binding is let go again). A complete
  // binding stays as it is.
  int32_t Load();
  // The same, for a name (as the key gives it).
  int32_t Bind(const std::string& name);
  // Destroys the instance and lets the binding go.
  bool Unload();
  bool Complete() const;
  intptr_t Instance() const { return m_instance; }
  void* Entry(int32_t slot) const { return slot >= 0 && slot < kMaxEntries ? m_entries[slot] : nullptr; }
  // The configuration key and the number of entry points.
  const char* Key() const;
  int32_t EntryCount() const;

 private:
  Kind m_kind;
  bool m_bound = false;
  void* m_entries[kMaxEntries] = {};
  intptr_t m_instance = 0;
  bool m_hasInstance = false;
};
