#pragma once
// The live imaging situation as the key presets see it: the context and
// state the imaging screen is in, and the probe type that serves a context,
// gathered by asking the preset manager, the scan-mode parameter, the image
// menu, the installation and the images themselves at the moment of asking.
#include <cstdint>

#include "zivudid/application/preset/keypresets/HKeyPresetContexts.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"

class HObject;

// What the installation offers the key presets; the CW board as the
// front-end facade answers for it.
HKeyPresetHardware QueryKeyPresetHardware(HObject& asker);
// The context and state of the imaging situation, with a context the
// hardware cannot serve replaced by B, live.
HKeyPresetContext QueryCurrentContext(HObject& asker);
// The probe type bit (1 linear, 2 convex, 4 phased) of the probe serving the
// context; 0 when it cannot be told.
int32_t QueryProbeType(HObject& asker, int32_t context);
// The probe type bit of a probe shape (0 linear, 1 convex, 2 phased).
int32_t ProbeTypeOfShape(int32_t shape);
// Mail 1127 to the layout store runs the soft-key and menu preset dialog,
// started from the imaging situation at that moment.
void InstallSoftKeyMenuPresetDialog();
