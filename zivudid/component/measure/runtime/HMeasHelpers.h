#pragma once
// Small stateless operations the measurement menus and the Zivudid rulers
// share.
#include <cstdint>

// Item entries on one measurement menu page.
constexpr int32_t MenuPageSize() { return 15; }
// The multi-encoder the drawing tools turn.
constexpr int32_t DrawerEncoderIdValue() { return 11; }

// The velocity an 8-bit spectrum sample stands for in a velocity range
// whose baseline sits at the range's middle: 128 is no velocity, each step
// away from it a 256th of the range, wrapping round the baseline as the
// sample's byte does. False (value untouched) for an empty range.
bool SampleToVelocity(float minimum, float maximum, uint8_t sample, float& value);
