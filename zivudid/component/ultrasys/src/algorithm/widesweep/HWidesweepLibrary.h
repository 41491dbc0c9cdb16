#pragma once
// The panorama's stitching library: its entry points, and the process's
// binding to the stitching the environment configuration selects by name
// under "RealWidesweep" (read again at each sweep's start). Only the stitching built into the program can be
// selected: no library file is ever loaded. A name that selects none leaves
// every entry point null, and the wide view then stitches nothing.
//
// The built-in stitching finds how far the tissue moved between each
// frame and the one before it that fitted (the probe sliding either way),
// puts the frame that far on in the growing panorama, later frames over
// earlier ones, and leaves out a frame that fits no move clearly.
#include <cstdint>
#include <string>

namespace AuxImaging {

constexpr const char* kBuiltInWidesweepName = "halsweep";

// How far the tissue of next lies along that of prev: the shift s in
// -maxShift..maxShift for which next's column x best shows prev's column
// x + s (positive: the probe slid towards +x).
// Both are w x h regions. Each is summed down a few bands of rows into
// column profiles, each column less the mean of those about it (what is
// left slides with the tissue; a fan's own brightness across does not),
// which are compared over their overlap within the
// columns the scan fills in both (a fan's black beside it does not slide)
// by their mean absolute difference; of equally good shifts the one
// nearest hint wins. sure (when
// given) tells whether the best fits clearly better than shifts do at
// large (under half their median difference): a slide too fast for the
// regions to overlap, or a picture without features, fits no shift so.
// fraction (when given) is where between the best shift's neighbours the
// best fit lies, -0.5..0.5 (0 for an exact match or at the limit): a slide
// of 16.5 columns a frame is not 16 or 17 every time.
int32_t RegisterSweepShift(const uint8_t* prev, const uint8_t* next, int32_t w, int32_t h, int32_t maxShift,
                           int32_t hint, bool* sure = nullptr, double* fraction = nullptr);

// The entry points; every one after the first takes the instance first.
using HSweepGetInstance = intptr_t (*)();
using HSweepDestroyInstance = void (*)(intptr_t);
// ROI width and height, the reference picture's ROI (may be null), 0, 0,
// the start parameter, the picture's width and height, the scale.
using HSweepInitial = int32_t (*)(intptr_t, int32_t, int32_t, const uint8_t*, int32_t, int32_t, float, int32_t,
                                  int32_t, float);
// The next frame's index (advanced past the frames taken), that frame's
// ROI pixels, the frames available. Answers 1 when the frame was stitched,
// 0 when it was left out.
using HSweepStitch = int32_t (*)(intptr_t, int32_t*, const uint8_t*, int32_t);
// Out width, height, the newest frame's column, and the columns the
// panorama grew by on its left since the sweep began (a sweep towards -x);
// answers the panorama's pixels (null before a frame).
using HSweepGetData = const uint8_t* (*)(intptr_t, int32_t*, int32_t*, int32_t*, int32_t*);
// Out x, y and value arrays and their count of ruler index 0..2.
using HSweepGetScale = int32_t (*)(intptr_t, const int16_t**, const int16_t**, const int32_t**, int32_t*, int32_t);
// The newest frame's left, top, right and bottom in the panorama, and the
// sweep's state (in: 1; out: 0 held still, 1 following, 2 a frame left out).
using HSweepGetRealInfo = int32_t (*)(intptr_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);

class HWidesweepLibrary {
 public:
  enum Entry { kGetInstance, kDestroyInstance, kInitial, kWidesweep, kGetData, kGetScale, kGetRealInfo, kEntries };
  // The panorama's most columns.
  static constexpr int32_t kMaxPanoramaWidth = 16384;

  static constexpr const char* kKey = "RealWidesweep";
  // The process's binding (made unbound on first use).
  static HWidesweepLibrary& Instance();

  explicit HWidesweepLibrary(const std::string& name);
  ~HWidesweepLibrary();
  HWidesweepLibrary(const HWidesweepLibrary&) = delete;
  HWidesweepLibrary& operator=(const HWidesweepLibrary&) = delete;

  // Binds to the stitching a name selects (a name selecting none leaves
  // every entry null); the instance is made again.
  void Bind(const std::string& name);
  // Binds by the name the configuration holds now under kKey, unless that
  // is the name bound already; whether a stitching is bound.
  bool Load();
  bool Bound() const { return m_entries[kGetInstance] != nullptr; }
  // Makes the instance when there is none; false when none can be made.
  bool EnsureInstance();
  // Destroys the instance; the binding stays.
  void DestroyInstance();
  intptr_t GetHandle() const { return m_instance; }
  template <typename F>
  F Get(Entry e) const {
    return reinterpret_cast<F>(m_entries[e]);
  }

 private:
  void* m_entries[kEntries] = {};
  intptr_t m_instance = 0;
  std::string m_name;
};

}  // namespace AuxImaging
