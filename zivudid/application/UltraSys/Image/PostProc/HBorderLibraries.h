#pragma once
// The cardiac border and the intima-media border libraries the measurement
// tools reach through the 2-D post-processor: the records the tools hand
// over, the entry points each library has, and its process-wide binding,
// loaded by the plain file name the environment configuration gives under
// the library's key, from the program's own folder only.
#include <cstdint>
#include <string>

// A cardiac point list: count points of (x, y, third value) and one extra
// point; the first three points decide the image area.
struct HCardiacPointList {
  int32_t* points = nullptr;
  int32_t count = 0;
  int32_t extra[2] = {};
};

// The three points the cardiac border starts from.
struct HCardiacInitial {
  int32_t points[3][3] = {};
};

// A wall of the intima-media border: count points of int16 (x, y, flag in
// the low byte of the third value).
struct HImtWall {
  int16_t* points = nullptr;
  int32_t count = 0;
};

constexpr int32_t IMT_RESULT_VALUES = 8;

// Both walls, the region (three values) and the block the library fills:
// the mean, greatest and least distance between the walls in pixels, the
// points found on each wall.
struct HImtRecord {
  HImtWall upper, lower;
  int32_t region[3] = {};
  int32_t result[IMT_RESULT_VALUES] = {};
};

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

  // 0 when the library, every entry point and the instance are there; 1
  // when the module cannot be loaded; 2 when an entry point or the
  // instance is missing (the module is let go again). A complete library
  // stays as it is; an incomplete one is let go first (2 when that fails).
  int32_t Load();
  // The same, from a path (the installation's file the key names).
  int32_t LoadPath(const std::string& path);
  // Destroys the instance and lets the module go; false when it cannot.
  bool Unload();
  bool Complete() const;
  intptr_t Instance() const { return m_instance; }
  void* Entry(int32_t slot) const { return slot >= 0 && slot < kMaxEntries ? m_entries[slot] : nullptr; }
  // The configuration key and the entry point names.
  const char* Key() const;
  int32_t EntryCount() const;
  const char* EntryName(int32_t slot) const;

 private:
  Kind m_kind;
  void* m_handle = nullptr;
  void* m_entries[kMaxEntries] = {};
  intptr_t m_instance = 0;
  bool m_hasInstance = false;
};
