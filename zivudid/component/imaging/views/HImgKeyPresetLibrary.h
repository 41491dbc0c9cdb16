#pragma once
// What the key presets may keep, checked against the imaging function
// catalogue: the touch functions of each context's page; menus and soft
// keys take any function the code table names. The factory layouts of the
// menus and soft keys are the catalogue's defaults.
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"

const HKeyPresetFunctionLibrary& ImgKeyPresetFunctionLibrary();
