#include "zivudid/peripheral/Print/localprint/HPingAddress.h"

#include <algorithm>
#include <cstdio>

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

bool PingAddress(const std::string& address) {
  // Checked before it reaches the argument vector, so that no text of the
  // user's can become an option of ping.
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':';
  };
  if (address.empty() || address.size() > 255 || address[0] == '-' ||
      !std::all_of(address.begin(), address.end(), allowed))
    return false;
  // Numeric output, four requests, one second for each reply.
  const HHostProgramResult r = RunHostProgram({"ping", "-n", "-c", "4", "-W", "1", "--", address});
  return r.status == 0 && AllFourAnswered(r.output);
}
