#pragma once
// What Python makes of a closed outline given by its points in order: the
// pixels skimage's polygon fill counts inside it, and the sum of its sides
// (numpy's hypot), truncated to whole pixels. The outline closes from the
// last point back to the first.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/RunProgram.h"

struct PolygonReference {
  bool ok = false;
  int pixels = 0;
  int perimeter = 0;
  std::string out;
};

template <typename Point>
PolygonReference PythonPolygon(const std::vector<Point>& points) {
  std::string xs = "[", ys = "[";
  for (const Point& p : points) {
    xs += std::to_string(p.x) + ",";
    ys += std::to_string(p.y) + ",";
  }
  const std::string program =
      "import math,numpy;from skimage.draw import polygon;x=numpy.array(" + xs + "]);y=numpy.array(" + ys +
      "]);rr,cc=polygon(y,x);p=sum(float(numpy.hypot(x[i]-x[i-1],y[i]-y[i-1])) for i in range(len(x)));"
      "print(len(rr), math.trunc(p))";
  const ProgramResult py = RunProgram({"/usr/bin/python3", "-c", program});
  PolygonReference r;
  r.out = py.out;
  r.ok = py.status == 0 && std::sscanf(py.out.c_str(), "%d %d", &r.pixels, &r.perimeter) == 2;
  return r;
}
