#pragma once
// Whether a DICOM server's address answers ICMP echo requests: the host's
// ping sends four and every one must be answered. Blocks while it runs.
#include <string>

#include "zivudid/peripheral/Print/localprint/HPingAddress.h"

// The address must be a dotted IPv4 address; anything else is not pinged.
bool DcmPingServer(const std::string& address);
