#pragma once
// The application's side of sending a cine to DICOM storage: the saved
// file is opened for review, each of its frames is shown in turn and the
// screen area the cine was saved from is taken as it is drawn, then the
// review ends. Installed while the DICOM manager lives; application thread.
#include <string>

struct HDicomCineFrames;

bool ReplayCineForDicom(const std::string& path, HDicomCineFrames& cine);
void InstallDicomCineReplay();
void RemoveDicomCineReplay();
