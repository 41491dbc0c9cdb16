#pragma once
// Time that moves only when the benchmark moves it (sleeps return at once).
#include "pal/HStepClock.h"

using StepClock = HOperationSystem::HStepClock;
