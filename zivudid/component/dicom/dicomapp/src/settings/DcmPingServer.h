#pragma once
// Whether a DICOM server's address answers ICMP echo requests: the host's
// ping sends four and every one must be answered. Blocks while it runs.
#include <string>

// The address must be a dotted IPv4 address; anything else is not pinged.
bool DcmPingServer(const std::string& address);
// Whether ping's summary tells that all four requests were answered.
bool AllFourAnswered(const std::string& pingOutput);
