/*
 * The check of the text comes first, so ping gets dotted IPv4 only.
 */
#include "zivudid/component/dicom/dicomapp/src/settings/DcmPingServer.h"

#include "zivudid/application/preset/HNetAdapter.h"

bool DcmPingServer(const std::string& address) { return IsDottedIPv4(address) && PingAddress(address); }
