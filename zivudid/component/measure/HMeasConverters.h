#pragma once
// The process-wide value-to-text converters of the measurement side: the
// menus, tool buttons, result rows and report rows that show a qualifier or
// an on/off value all take their texts from these one instances, so that a
// word reads the same wherever it is shown.
#include <cstdint>
#include <string>

#include "zivudid/framework/arch/HParamToStr.h"

// A distance position: 1 "Far", 2 "Mid", 3 "Prox"; other values nothing.
class HLocToStr : public HStrArrayToStr {
 public:
  HLocToStr();
};
// A side: 1 "Left", 2 "Right"; other values nothing.
class HSideToStr : public HStrArrayToStr {
 public:
  HSideToStr();
};
// A vessel wall: 1 "Near", 2 "Far#2" (the far wall); other values nothing.
class HWallToStr : public HStrArrayToStr {
 public:
  HWallToStr();
};
// The seek-screen button shows no value text at all.
class HSeekScreenToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

struct HMeasConverters {
  HStrToStr text;
  HStrToStr secondText;  // for a second group of menus
  HBoolToStr onOff{"On", "Off"};
  HLocToStr location;
  HSeekScreenToStr seekScreen;
  HSideToStr side;
  HWallToStr wall;
};
// Made at first use, before any measurement object asks for them, and kept
// for the program's run.
const HMeasConverters& MeasConverters();

// What the converter shows for the value, as a string (empty for nothing).
std::string ConvertedText(const HParamToStr& converter, intptr_t value);
