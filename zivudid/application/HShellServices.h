#pragma once
// What the shell's start-up makes of its process-wide services: the serial
// port tables with the 4D board's port application and the peripheral
// handshake and the deliver device panel, made once the machine's parts (and
// with them the preset tree and its stores) are up; the colour and gray
// maps, started as soon as the configuration is read. All are taken down
// before the machine's parts go.
class HMeasSerialOutput;
class HObject;

void CreateShellServices(HObject* screen);
// The gray maps the configuration names, read afresh and handed to the
// images: started as soon as the configuration is read, before the images
// take their first maps from it.
void StartGrayMapStore();
// The colour maps (the tints and the colour flow maps) the configuration
// names, likewise: an image's first reset keeps the map its preset chose
// only when the maps are there to choose from.
void StartColourMapStore();
void ReleaseShellServices();
// The measurement's serial output on the multi-function board's line; the
// caller owns it.
HMeasSerialOutput* NewMultiFunSerialOutput();
