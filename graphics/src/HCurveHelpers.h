#pragma once
// Curve helpers of the painter and the rounded-rectangle generator: the
// pixel outline of a quarter circle or ellipse, samples on a quarter ellipse,
// splatting of sub-pixel points into anti-aliased pixels, and 1-D Bezier
// evaluation. Arrays returned through out pointers are allocated with new[]
// and freed by the caller with delete[].
#include <cstdint>

struct HCurvePoint {
  int16_t x;
  int16_t y;
  bool operator<(const HCurvePoint& o) const { return y != o.y ? y < o.y : x < o.x; }
  bool operator==(const HCurvePoint& o) const = default;
};

int32_t GetQuadrantPoints(int32_t a, int32_t b, HCurvePoint** out);
int32_t BuildQuarterSineTable(int32_t a, int32_t b, double** xs, double** ys);
int32_t SplatPoints(const double* xs, const double* ys, int32_t count, HCurvePoint** points, uint8_t** coverage,
                    bool antiAlias);
int32_t SplatPoints(const float* xs, const float* ys, int32_t count, HCurvePoint** points, uint8_t** coverage,
                    bool antiAlias);
// At most 10 control values (degree 9).
float EvaluateBezier(int32_t n, const float* control, float t);
int32_t SampleBezier(int32_t n, int32_t steps, const float* control, float* out);
