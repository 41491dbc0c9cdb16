#pragma once
// Whether a server answers at all: the host's ping sends four echo requests
// and every one must be answered. Blocks while it runs (about four seconds
// with replies, a little longer for a silent address).
#include <string>

// The address must be a host name or an IP address (letters, digits, dots,
// hyphens and colons, not starting with a hyphen); anything else is not
// pinged and answers false.
bool PingAddress(const std::string& address);
// Whether ping's summary tells that all four requests were answered.
bool AllFourAnswered(const std::string& pingOutput);
