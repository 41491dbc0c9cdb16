#pragma once
// Object and mail ids the display modes reach outside themselves.
#include <cstdint>



namespace DispModeIds {
constexpr int32_t kIsUnfreezing = 25087, kRestartInMode = 25259;
// The parameter transmitters that reach the current image of a kind.
constexpr int32_t kAMTransmitter = 3884, kEcgTransmitter = 3810;
constexpr uint16_t kSetOp = 4, kQueryOp = 9, kDefaultQueryOp = 24;
}  // namespace DispModeIds
