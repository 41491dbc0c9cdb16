#include "zivudid/component/dicom/dicomapp/src/settings/DcmPingServer.h"

#include <cstdio>

#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/peripheral/Print/localprint/HHostProgram.h"

bool AllFourAnswered(const std::string& pingOutput) {
  // "4 packets transmitted, 4 received, 0% packet loss, time 3004ms"
  for (size_t at = pingOutput.find("packets transmitted"); at != std::string::npos;
       at = pingOutput.find("packets transmitted", at + 1)) {
    size_t start = pingOutput.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    int sent = 0, received = 0;
    if (std::sscanf(pingOutput.c_str() + start, "%d packets transmitted, %d received", &sent, &received) == 2)
      return sent == 4 && received == 4;
  }
  return false;
}

bool DcmPingServer(const std::string& address) {
  // Checked before it reaches the command line, so that no text of the
  // user's can become an option of ping.
  if (!IsDottedIPv4(address)) return false;
  const HHostProgramResult r = RunHostProgram({"ping", "-c", "4", "-W", "2", "--", address});
  return r.status == 0 && AllFourAnswered(r.output);
}
