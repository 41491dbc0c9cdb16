#pragma once
// The scanner's device and site texts and switches that every DICOM send
// carries, kept as one process-wide copy under one lock: whoever builds a
// send refreshes it from the application's current values and then takes
// its own copy, so that a send never mixes two sets even while another
// refreshes.
#include <cstddef>
#include <functional>

#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"

namespace HDicomSettingsSnapshot {
// A text keeps at most this many characters (its store holds 256 bytes).
constexpr size_t kTextLimit = 253;
// Where a refresh reads the application's values. Without one: the
// hospital name of the locale presets, the hardware address of the
// installation presets, the station name and location of the network
// presets, the interface language and the settings' six switches.
using Source = std::function<void(HDicomDeviceInfo& values)>;
void SetSource(Source source);
// On the application thread (the default source asks the presets).
void RefreshSettingsSnapshot();
// The snapshot into the caller's record: the texts, the report kinds (the
// record's own list replaced), the switches and the numbers.
void GetSettingsSnapshot(HDicomDeviceInfo& info);
// Back to the values of an empty record (the patient application's end).
void ReleaseSettingsSnapshot();
}  // namespace HDicomSettingsSnapshot
