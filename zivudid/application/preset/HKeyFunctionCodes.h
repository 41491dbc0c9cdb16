#pragma once
// Key, soft-key and menu presets store small stable codes instead of the
// program's function-item ids; this fixed table converts between the two.
#include <cstdint>

extern const int32_t KeyFunctionCodeCount;
// The function-item id of the first row with the code; 0 when none.
int32_t FindKeyFunctionId(int32_t code);
// The code of the first row with the function-item id; 0 when none.
int32_t FindKeyPresetCode(int32_t functionId);
