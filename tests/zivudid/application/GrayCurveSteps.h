#pragma once
// What the whole-program cases do inside the gray curve dialog.
#include "zivudid/application/colormap/HGrayCurveGraphs.h"
#include "zivudid/application/colormap/HGrayTransDlg.h"

// Each point in turn as its handle reports a click on it, then its output
// typed as 0 into the Y edit.
inline void PullEveryPointToBlack(HGrayTransDlg& dialog) {
  for (int32_t i = 0; i < 9; ++i) {
    dialog.GetGraph()->OnGraspNotice(i, GRASP_GRABBED, 0);
    dialog.GetGraph()->OnGraspNotice(i, GRASP_RELEASED, 0);
    dialog.GetGraph()->SetSelectedY(0);
  }
}
