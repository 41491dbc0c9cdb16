#pragma once
// What a front-end parameter channel hands an image (one value, a holder's
// pending list or its whole record) as the image's parameter values.
#include <vector>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/imaging/image/HImg.h"

std::vector<HImgParaValue> FeParaValues(const HFeParaRecord& record);
// The channel's values handed to the image as one batch, which the views
// take as one change set even when no change batch is open.
void SetFeParaValues(HImg& image, const HFeParaRecord& record);

// The depth in centimetres of a depth level, from the depth parameter's
// table; current when the level lies outside the table or no depth
// parameter answers.
float DepthOfLevel(HObject& asker, int32_t level, float current);
// The depths (cm) of the first four focal zones of a focus mask, shallowest
// first, read from the focus parameter's position table (as float bits, the
// way the image record keeps them); zeros for the rest.
void FocusZoneDepths(HObject& asker, int32_t mask, int32_t out[4]);
