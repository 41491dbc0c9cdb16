#pragma once
// The image side's way into the scan-conversion inputs of the image areas.
// Each setter stores its value only when it differs from the area's current
// one and then marks the area changed, so that the coefficient control's
// next update of the area rebuilds exactly what the change needs. Runs on
// the application thread.
#include <cstdint>

class HDscParamFacade {
 public:
  static HDscParamFacade* GetInstance();

  void SetBGeometry(int32_t area, int16_t kind);
  void SetCGeometry(int32_t area, int16_t kind);
  // Both the B and the colour radius.
  void SetRadius(int32_t area, float value);
  // Steered start radius, apex distance and a spare value.
  void SetRadii(int32_t area, const float values[3]);
  // Steered and unsteered line pitch and a spare value.
  void SetLinePitch(int32_t area, const float values[3]);
  // Whole spans; the areas keep half of each.
  void SetBHalfSpan(int32_t area, float span);
  void SetCHalfSpan(int32_t area, float span);
  void SetBWidth(int32_t area, float value);
  void SetCWidth(int32_t area, float value);
  void SetBLineCount(int32_t area, int16_t count);
  void SetCLineCount(int32_t area, int16_t count);
  void SetCSampleCount(int32_t area, int16_t count);
  void SetBSampleSpacing(int32_t area, float value);
  void SetCSampleSpacing(int32_t area, float value);
  void SetBStartDepth(int32_t area, float value);
  void SetCStartDepth(int32_t area, float value);
  void SetFaceOffset(int32_t area, float value);
  void SetPixelSize(int32_t area, float value);
  void SetStartCircleShift(int32_t area, float value);
  // The display scale (millimetres per pixel): what tells the coefficient
  // control that a depth step needs new tables.
  void SetScale(int32_t area, float value);
  // The B samples each line of the area holds.
  void SetBSampleCount(int32_t area, int32_t count);

 private:
  HDscParamFacade() = default;
};
