#pragma once
// The measurement side's image list from the imaging proxy's image set (the
// description of the images on screen it answers and its notices carry).
#include <cstdint>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/ultrasys/src/algorithm/HAppImgSet.h"

// One record of the set as the measurement side's; false for a record the
// measurement side does not list (volume images, unknown kinds).
bool ConvertImageRecord(const HAppImgRec& from, HMeasImageInfo& to);
// The set's images in display order, at most the list's four.
void ConvertImageSet(const HAppImgSet& from, HMeasImageList& to);
// The set's images as the measurement views' areas, in display order, at
// most four: 2-D images are B areas with their scan shape, scale and colour
// mode, time lines M areas, PW and CW spectra areas with their velocity
// scale, the wide view an outside picture, volumes volume areas. An area is
// named by its image, so its view stays while the image does.
void DescribeImageAreas(const HAppImgSet& from, HMeasAreaList& to);

struct HRect;
// The result window's place from the layout for a screen-size index (0
// 800x600, 1 1024x768, 2 640x480); false, the rectangle as it was, for any
// other index.
bool ResultWindowRectOfScreen(int32_t screenSize, HRect& rect);
