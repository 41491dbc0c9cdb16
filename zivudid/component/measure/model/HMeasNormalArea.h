#pragma once
// The area under the standard normal density between 0 and z, as the growth
// percentiles read it: a table of z = 0.00 to 3.09 in hundredths, each entry
// rounded to four decimals.
#include <array>
#include <cstddef>

constexpr size_t kNormalAreaEntries = 310;

// Entry i: the area from 0 to i / 100, from the error function, rounded to
// four decimals with halves up; entry 74 stays the published 0.2703.
const std::array<double, kNormalAreaEntries>& NormalAreaTable();

// The area from 0 to z: the entry of z rounded to the nearest hundredth
// (halves up), 0.499 beyond 3.09. A negative z is taken by its magnitude,
// since the curve is symmetric; a z that is no number gives no number.
float NormalArea(float z);
