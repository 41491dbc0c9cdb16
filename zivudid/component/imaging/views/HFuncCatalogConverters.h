#pragma once
// The value-to-text converters of the imaging screen's menus, soft keys and
// touch keys, and the shared converter objects the function catalogue points
// its items at. The objects live from first use to process exit and are
// shared: none holds state that changes after construction.
#include <cstdint>
#include <string>

#include "zivudid/framework/arch/HParamToStr.h"

// value / 1000 rounded half away from zero.
class H3DRotagingRangeToString : public HParamToStr {
 public:
  bool IsIntValue() const override { return false; }
  char* Convert(intptr_t value) const override;
};

// An entry of the rotation speed table with the angle sign; indices outside
// the table take its nearest end.
class HAngleSpeedToString : public HParamToStr {
 public:
  bool IsIntValue() const override { return false; }
  char* Convert(intptr_t value) const override;
};

// The cine speed factors " X 0" to " X 3"; indices outside take the nearest.
class HCineSpeedToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The four layouts of M, PW or CW beside B; another value shows nothing.
class HMDBLayoutToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// A position level of twenty steps as a percentage ("25 %").
class HPosLevelToPerStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// Always the empty text: keys that show only their caption.
class HPseudoParamToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// A sample-gate size in centimetres (the value points to a float) as
// millimetres with one decimal ("2.5mm").
class HSampleGateSizeMToCmFloatStr : public HParamToStr {
 public:
  bool IsIntValue() const override { return false; }
  char* Convert(intptr_t value) const override;
};

// The value in decimal followed directly by a unit text (kept by address).
class HIntUnitToStr : public HParamToStr {
 public:
  explicit HIntUnitToStr(const char* unit) : m_unit(unit) {}
  char* Convert(intptr_t value) const override;

 private:
  const char* m_unit;
};

// value * scale + offset followed by "%": the acoustic power (6, 10), the
// colour priority and focus scale (10, 0) and the Zivudid volume (1, 0).
class HScaledPercentToStr : public HParamToStr {
 public:
  HScaledPercentToStr(int32_t scale, int32_t offset) : m_scale(scale), m_offset(offset) {}
  char* Convert(intptr_t value) const override;

 private:
  int32_t m_scale;
  int32_t m_offset;
};

// The acoustic power step as its per cent: 0 is 10%, 15 is 100%.
class HApowerPercentToStr : public HScaledPercentToStr {
 public:
  HApowerPercentToStr() : HScaledPercentToStr(6, 10) {}
};
// A colour focus position step in tens of per cent.
class HCMFocusPosScaleToStr : public HScaledPercentToStr {
 public:
  HCMFocusPosScaleToStr() : HScaledPercentToStr(10, 0) {}
};
// A colour priority step in tens of per cent.
class HPrioryPercentToStr : public HScaledPercentToStr {
 public:
  HPrioryPercentToStr() : HScaledPercentToStr(10, 0) {}
};
// A Zivudid audio volume, already in per cent.
class HDoplerVolumeToStr : public HScaledPercentToStr {
 public:
  HDoplerVolumeToStr() : HScaledPercentToStr(1, 0) {}
};

// The translated "Off" for 0, "On" for 1 when the value has an on text,
// else the value in decimal.
class HOffOrIntToStr : public HParamToStr {
 public:
  explicit HOffOrIntToStr(const char* oneText) : m_oneText(oneText) {}
  char* Convert(intptr_t value) const override;

 private:
  const char* m_oneText;
};

// A steer as its angle in whole degrees. A B steering level (-5..5) goes
// through the current probe's B row, a colour code through its colour
// row; a value that is an angle already (the spectrum's steer publishes
// its angle) shows as it stands, whatever its size. Empty on a probe that
// does not steer its lines (a phased array).
class HBSteerToStr : public HIntToStr {
 public:
  enum Kind { kBLevel, kColourLevel, kAngle };
  explicit HBSteerToStr(Kind kind) : m_kind(kind) {}
  char* Convert(intptr_t value) const override;

 private:
  Kind m_kind;
};

// A base-line step as its place from the middle of the base line's range,
// "%d" of v - |upper - lower| / 2, so that the middle reads 0. The range is
// fixed (the preset pages list 0 to 16), or asked of the mode's base line:
// mode 2 the colour one, 4 the CW one, 5 the PW one (the tissue Zivudid
// one while PW runs in its tissue mode); empty for another mode.
class HBaseLineIdxToStr : public HIntToStr {
 public:
  explicit HBaseLineIdxToStr(int32_t mode) : m_mode(mode) {}
  HBaseLineIdxToStr(int32_t lower, int32_t upper) : m_lower(lower), m_upper(upper) {}
  char* Convert(intptr_t value) const override;

 private:
  static constexpr int32_t kFixedRange = 0;
  int32_t m_mode = kFixedRange;
  int32_t m_lower = 0, m_upper = 0;
};

// Keys that show their caption alone.
class HBTeqAjustIdxToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};
class HStrNull : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The name of the colour map in force, as the colour transmitter answers it
// (at most 9 characters); the value is not read.
class HColorSpectrumSelToStr : public HIntToStr {
 public:
  static constexpr int32_t kColourTransmitter = 3906, kMapNameMail = 25213;
  char* Convert(intptr_t value) const override;
};

// A tint map choice: the translated "Off" for none, else its number.
class HPseudoColorSpectrumSelToStr : public HIntToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The biopsy kit entry of a value as the B image names it ("Off",
// "CB-3 Multi/C"), at most 19 characters; nothing for a value it does not
// hold.
class HPuncLineNumToStr : public HStrToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The volume render's region of interest: being adjusted or accepted.
class HVolumeRenderAdjutingVoiToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The B focus zones' mask as the position of its first zone, counted
// from 1 over the 16 positions ("0" for no zone, 17 for a mask of none of
// them).
class HFocusPosiToStr : public HIntToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// A scale level read the other way up: max + min - value of the mode's
// scale (2 colour, 4 CW, 5 PW), so that the fastest level reads highest;
// empty for another mode.
class HScaleIntToStr : public HParamToStr {
 public:
  explicit HScaleIntToStr(int32_t mode) : m_mode(mode) {}
  char* Convert(intptr_t value) const override;

 private:
  int32_t m_mode;
};

// The tissue equalisation's brightness step 0..4 as -2..2.
class HBTeqBrightnessIdxToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// A text handed by address, copied; nothing for none.
class HStringToStr : public HParamToStr {
 public:
  bool IsIntValue() const override { return false; }
  char* Convert(intptr_t value) const override;
  static char* CopyText(const char* text);
};

// The fonts' up and down arrows, whatever the value: keys that step both
// ways.
class HUpDownArrowToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The zoom factor of a zoom step as "%.2f" (at most 4 characters); 1.00
// while the B image is not zoomed.
class HZoomScaleToStr : public HIntToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The one-character angle unit sign of the system's fonts.
constexpr char kAngleUnitSign[] = "\x0C";

// The catalogue's converter objects.
enum HCatalogText : int8_t {
  kNoText = -1,
  kIntText,
  kIntText2,
  kOnOffText,
  kRightLeftText,
  kRightLeftText2,
  kDownUpText,
  kFlipAxisText,
  kRotationWayText,
  kScanShapeText,
  kViewDirectionText,
  kLevelText1,
  kLevelText4,
  kLevelText4b,
  kWidthLevelText,
  kRenderModeText,
  kCutRangeText,
  kTraceAreaText,
  kVolumeViewText,
  kAllCurrentText,
  kEraseShapeText,
  kVolumeModeText,
  kVolumeFormatText,
  kVolumeQualityText,
  kAngleText,
  kMillimetreText,
  kFreqText0,
  kFreqText1,
  kFreqText2,
  kFreqText4,
  kFreqText5,
  kScaleText2,
  kScaleText4,
  kScaleText5,
  kScaleText2Abs,
  kBaselineText2,
  kBaselineText4,
  kBaselineText5,
  kPercentText,
  kAcousticPowerText,
  kPriorityText,
  kAudioVolumeText,
  kZeroOffText,
  kFrameCompText,
  kTeqAdjustText,
  kColorFocusScaleText,
  kFocusPositionText,
  kUpDownArrowText,
  kZoomScaleText,
  kSteerText,
  kColourSteerText,
  kPwSteerText,
  kColorMapText,
  kPseudoColorText,
  kPunctureLineText,
  kNullText,
  kEmptyText,
  kCineSpeedText,
  kMBLayoutText,
  kPositionLevelText,
  kGateSizeText,
  kRotationRangeText,
  kAngleSpeedText,
  kVoiAdjustText,
  kVolumePackageText,
  kTissueText,
  kEcgTriggerText,
  kMillisecondText,
  kCatalogTextCount
};

// The shared object of a name; none for kNoText.
const HParamToStr* CatalogText(HCatalogText which);

// The frequency an image scans with, as its soft key shows it: type 0 the B
// image's B frequency, 1 the M image's, 2 the colour frequency (of the M
// image in the M display modes, else of the B image), 4 the CW and 5 the PW
// image's. B and M texts read "5.0 MD", harmonic ones "TH 5.0 MD", unless
// the project shows the figures as they are. Empty without the image.
class HFreqIndxToStr : public HParamToStr {
 public:
  explicit HFreqIndxToStr(int32_t type) : m_type(type) {}
  char* Convert(intptr_t value) const override;
  // The B or M text as shown: "H4.0" -> "TH 4.0 MD", "5.0" -> "5.0 MD",
  // one holding "MD" or with figures shown as they are unchanged.
  static std::string FormatBText(const std::string& text, bool figures);

 private:
  int32_t m_type;
};

// The velocity scale an image shows, "%.1f cm/s": mode 2 colour (of the M
// image in the M display modes, else of the B image; the first end, or with
// absolute the larger of the two ends; 0 while colour is off), 4 CW and 5
// PW (the larger end).
class HScaleIdxToStr : public HParamToStr {
 public:
  HScaleIdxToStr(int32_t mode, bool absolute) : m_mode(mode), m_absolute(absolute) {}
  char* Convert(intptr_t value) const override;
  // A colour value above 100 whose fraction passes 0.95 shows its whole
  // part and .9; values above 100000 or below 0 show 0.
  static std::string FormatVelocity(float value, bool colour);

 private:
  int32_t m_mode;
  bool m_absolute;
};
