#pragma once
// The frame every register-table computation starts with: inside a batch it
// queues itself; while the list runs it leaves the work to a later entry of
// its own. Only for the calculator's own sources.
#define FE_FRAME(Name) \
  if (Deferred(&HFeParamCalc::Name, #Name)) return
