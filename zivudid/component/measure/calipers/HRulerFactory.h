#pragma once
// The one place that makes rulers: a method code gives its ruler class, or
// none for codes without one (choices among methods, values typed in, and
// the families whose drawers are not here yet).
#include <cstdint>

#include "zivudid/component/measure/calipers/HRuler.h"

// The class of the ruler the code makes; null when it makes none.
const char* RulerClassForCode(int32_t code);
// A new ruler for the request's method, owned by the caller; null when the
// code makes none.
HRuler* CreateCaliperRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
