#pragma once
// The MMC transport over the host's SCSI pass-through (SG_IO on the
// optical drives /dev/sr0 ... /dev/sr7): the drives found are the targets of
// host adapter 0, in the order of their numbers.
#include <cstdint>

// Opens the drives there are and makes them the transport of the MMC layer;
// false (the transport unchanged) when none can be opened.
bool installSgIoTransport();
// Lets go of the drives and puts the default transport back.
void removeSgIoTransport();
