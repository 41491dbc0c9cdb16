// The test programs' precompiled header is built with this target's flags.
#include "TestPch.h"
