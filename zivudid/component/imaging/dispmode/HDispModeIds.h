#pragma once
// Object and mail ids the display modes reach outside themselves.
#include <cstdint>

namespace DispModeIds {
constexpr int32_t kImagingRoot = 3761, kIsFrozen = 24973, kIsUnfreezing = 25087, kRestartInMode = 25259;
constexpr int32_t kHolderManager = 3783, kHolderEnable = 25255, kHolderResend = 25027;
constexpr int32_t kPostTransmitter = 3734, kPostEnable = 24572, kPostFlush = 24571;
// The parameter transmitters that reach the current image of a kind.
constexpr int32_t kBTransmitter = 3794, kAMTransmitter = 3884, kEcgTransmitter = 3810;
constexpr uint16_t kSetOp = 4, kQueryOp = 9, kDefaultQueryOp = 24;
}  // namespace DispModeIds
