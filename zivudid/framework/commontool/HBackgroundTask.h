#pragma once
// Whether a background task (a copy, an export, a disc being written) is
// running: whoever runs one sets it, the power switch asks before powering
// off. Any thread.
void SetBackgroundTaskRunning(bool running);
bool IsBackgroundTaskRunning();
