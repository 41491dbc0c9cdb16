// The libraries' precompiled header is built with this target's flags.
#include "LibPch.h"
