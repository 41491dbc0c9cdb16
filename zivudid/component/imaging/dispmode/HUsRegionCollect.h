#pragma once
// The ultrasound regions of the screen the current display mode shows, one
// per image area, from the images' query proxies: B (and colour) images or
// the contrast pair, the M strips, a strip for each active anatomical M
// line, the PW and CW spectra and the extra B image of the wide-view
// capture modes, each only while it has something to show.
#include <cstdint>

#include "zivudid/component/imaging/image/HUsRegion.h"

class HElement;
struct HDispModeInfo;

// Fills up to capacity records from the display-mode record; the number
// filled, -1 when the screen gives more regions than capacity (nothing is
// filled then).
int32_t CollectUsRegions(const HDispModeInfo& info, const char* examModeName, HUsRegion* regions, int32_t capacity);

// Collects from the display-mode context (object 3803) and the exam-mode
// name, and writes the list under the image-file tag. False when the screen
// gives more regions than a list holds or the write fails: no list is
// written as though the screen had none.
bool WriteUsRegions(HElement* parent);
