#pragma once
// Keeps the power-save controller out of its idle handling for as long as
// the object lives: a full-screen dialog holds one as a member, so that
// standby and the screen saver's idle count do not run while it is open.
class HPowerSaveHold {
 public:
  HPowerSaveHold();
  ~HPowerSaveHold();
  HPowerSaveHold(const HPowerSaveHold&) = delete;
  HPowerSaveHold& operator=(const HPowerSaveHold&) = delete;
};
