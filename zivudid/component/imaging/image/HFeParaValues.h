#pragma once
// What a front-end parameter channel hands an image (one value, a holder's
// pending list or its whole record) as the image's parameter values.
#include <vector>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/imaging/image/HImg.h"

std::vector<HImgParaValue> FeParaValues(const HFeParaRecord& record);

// The depth in centimetres of a depth level, from the depth parameter's
// table; current when the level lies outside the table or no depth
// parameter answers.
float DepthOfLevel(HObject& asker, int32_t level, float current);
