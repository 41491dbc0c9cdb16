#pragma once
// The anatomical M sampling lines as the views read them: up to three lines
// drawn anywhere on the B image, each sampled into one strip of the
// anatomical M image, and how the strips stack in that image.
#include <cstdint>

#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"

struct HAMLineEntry {
  int32_t state = 0;  // 0 no line, 1 the selected line, other an unselected one
  bool shown = false;
  float length = 0;
  // The line's model points, (x, y) pairs: the two ends, then the handle.
  const double* points = nullptr;
};

struct HAMViewLineSet {
  bool linesOn = false;
  bool linesSuppressed = false;
  int32_t currentLine = 0;
  HAMLineEntry lines[3];
};

// The view's form of a stored set of lines; the points are copied into
// `points` (each line's pairs), which the entries then point at.
void FillViewLineSet(const AnatomicMMarkInfo& info, double (&points)[3][6], HAMViewLineSet& set);

// A line with a strip of its own: it exists and is shown.
inline bool IsActiveAMLine(const HAMLineEntry& line) { return line.state != 0 && line.shown; }

// The strips of the active lines, top to bottom in line order.
HAMStrips AMStrips(const HAMViewLineSet& set, float zoom, int32_t imageHeight);

// The anatomical M image's face for its area and for the lines over the B image.
class HAMImgQuery : public HViewImgQuery {
 public:
  virtual const HAMViewLineSet* GetLineSet() const { return nullptr; }
  virtual float GetZoom() const { return 1; }
  // The time marks over the strips.
  virtual bool GetTimeMark() const { return false; }
};

inline const HAMImgQuery* AMQueryOf(const HViewImgQuery* face) { return dynamic_cast<const HAMImgQuery*>(face); }
