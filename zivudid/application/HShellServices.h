#pragma once
// What the shell's start-up makes of its process-wide services: the serial
// port tables with the 4D board's port application and the peripheral
// handshake, the colour and gray maps, the application's small preset stores
// and the deliver device panel. Made once the machine's parts are up, taken
// down before they go.
class HObject;

void CreateShellServices(HObject* app, HObject* screen);
void ReleaseShellServices();
