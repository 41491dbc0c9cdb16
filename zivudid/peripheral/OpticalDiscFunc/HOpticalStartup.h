#pragma once
// The start-up step of the optical-disc functions: the platform table, the
// drive behind the MMC transport (the simulated writer when the setting
// "SimDiscImage" names its medium image, with "SimDiscProfile" the profile
// of a blank disc; else a writer of the host found through SCSI
// pass-through), the disc status service and the ISO packet size.
#include <string>

void StartOpticalPeripherals();
// The writer's medium and the drive letter given back at the program's end:
// the drive table lasts as long as the process, and a program started
// after this one finds E: as its own configuration makes it.
void StopOpticalPeripherals();
// Puts the simulated writer behind the recorder letter with the medium of a
// host image (tests and start-up); false when the image cannot be used.
bool UseSimulatedDisc(char letter, const std::string& hostImage, const std::string& blankProfile);
