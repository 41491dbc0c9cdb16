#pragma once
// What the main window does for the display on this host: display device 0
// with its main image layer and colour-keyed overlay layer, presented through
// a presenter, and the 10-ms timer hook that presents on every second tick
// (50 Hz). Start and stop on the main thread.
#include <cstdint>

class HPresenter;

// False when the display device cannot be made (start-up then stops).
bool StartDisplay(HPresenter* presenter, int32_t width = 1368, int32_t height = 768);
// Stops presenting, deletes the frame devices and closes the display devices.
void StopDisplay();
int32_t MainLayerHandle();
int32_t OverlayLayerHandle();
// The display timer's work: presents display device 0 when the tick just
// counted was odd (the value before the increment even).
void DisplayPresentTick();
// Presents device 0 now (tests, and the first frame).
void PresentNow();
// Logs that the firewall has nothing to authorise on this host.
void AuthorizeInFirewall(const char* executablePath);
