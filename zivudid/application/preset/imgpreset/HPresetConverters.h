#pragma once
// The value-to-text converters of the image preset pages: each turns one
// value of an imaging parameter's list into the text of a list entry. Texts
// are new[] and freed by the caller with delete[].
#include <cstdint>

#include "zivudid/component/imaging/views/HFuncCatalogConverters.h"
#include "zivudid/framework/arch/HParamToStr.h"

// "%.1f"; values above 100000 or below 0 show as 0.0. The preset pages'
// float lists and the volume sub-preset dialog's each have their own.
class HExamParamFloatToStr : public HFloatToStr {};
class HVolumeFloatToStr : public HFloatToStr {};

// Tenths as "%.1f" (25 gives 2.5); values above 100000 or below 0 count as 0.
class USampGateSizeToStr : public HFloatToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// 0 gives the translated "Off", other values as decimal.
class HZeroOffIntToStr : public HIntToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// 0 the translated "Off", 1 "On", other values as decimal.
class HBFrameCompToStr : public HIntToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The name of a colour map by its number, for the probe context the page
// sets before it fills its map list. Kinds 0 colour, 1 power, 2 TVI, 3 TEI;
// the colour maps' "V1", "V3" ... "V9" are shown as "V0" ... "V5".
class HColorSpectrumToStr : public HIntToStr {
 public:
  explicit HColorSpectrumToStr(int32_t kind) : m_kind(kind) {}
  char* Convert(intptr_t value) const override;
  void SetContext(int32_t context) { m_context = context; }
  // The spectrum type the catalogue files a kind's maps under.
  static int32_t FamilyOf(int32_t kind);

 private:
  int32_t m_kind;
  int32_t m_context = 0;
};

// The shared converters of the preset pages and of the volume sub-preset
// dialog, there from program start. The colour-map ones are not const: the
// page that fills a map list first sets their probe context.
extern const HExamParamFloatToStr gPresetFloatToStr;
extern const HIntToStr gPresetIntToStr;
extern const HZeroOffIntToStr gPresetZeroOffToStr;
extern const HApowerPercentToStr gPresetApowerToStr;
extern const HPrioryPercentToStr gPresetPriorityToStr;
extern const HStrArrayToStr gPresetDisplayFormatToStr;  // "L/R", "V 1:1", "V 1:2"
extern HColorSpectrumToStr gColorMapToStrC;
extern HColorSpectrumToStr gColorMapToStrPower;
extern HColorSpectrumToStr gColorMapToStrTvi;
extern HColorSpectrumToStr gColorMapToStrTei;
extern const HVolumeFloatToStr gVolumeFloatToStr;
extern const HIntToStr gVolumeIntToStr;
extern const HZeroOffIntToStr gVolumeZeroOffToStr;
// The colour-map converter of a kind (0 colour, 1 power, 2 TVI, 3 TEI).
HColorSpectrumToStr& ColorMapToStrOfKind(int32_t kind);

// Converters a page makes for its own lists.
const HParamToStr& PresetVolumeToStr();     // v per cent
const HParamToStr& PresetFocusScaleToStr(); // 10 x v per cent
const HParamToStr& PresetLineDensityToStr();   // "L", "M#01", "H", "UH" from 0
const HParamToStr& PresetFlowStateToStr();     // "L", "M#01", "H" from 1
const HParamToStr& PresetTraceDirectionToStr();
const HParamToStr& PresetColourBaseLineToStr();  // "None", "Above", "Below", "All"

// A front-end steer angle in radians as whole degrees, rounded half away
// from zero (0.5236 gives 30).
int32_t SteerAngleDegrees(double radians);
