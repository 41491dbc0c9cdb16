#pragma once
// The application's side of sending a cine to DICOM storage: the saved
// file is opened for review, each of its frames is shown in turn and the
// screen area the cine was saved from is taken as it is drawn, then the
// review ends. Installed while the DICOM manager lives; application thread.
#include <string>

struct HDicomCineFrames;

bool ReplayCineForDicom(const std::string& path, HDicomCineFrames& cine);
// A cine just saved, from the frozen cine memory that still holds it, over
// the file's save area; no review. False when no frozen cine is there.
bool CaptureLiveCineForDicom(const std::string& path, HDicomCineFrames& cine);
void InstallDicomCineReplay();
void RemoveDicomCineReplay();
// Send To writes a saved cine as an AVI clip the same way: the review shows
// each frame and the cine export takes the save area. Installed beside the
// replay; the send's worker waits while the application thread writes.
void InstallSendToClipWriter();
void RemoveSendToClipWriter();
