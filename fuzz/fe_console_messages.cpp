// A message of the front-end command link as the command agent takes it:
// the input is the 8-byte header (identifier, declared length) and then the
// payload bytes. The agent accepts or refuses the header; an accepted
// message gets the payload (as much of it as the input holds, the rest
// zeros, as a cut connection would leave it) and goes to its proxy: file
// packets are written into the service folder, lines and scripts run
// through the test-script reader and its commands, options and probes are
// answered. Seeds: tools/fuzz_corpora/make_fe_console_messages.py.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "zivudid/application/UltraSys/FeConsole/HFeNetCmdAgent.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"
#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"
#include "zivudid/framework/commontool/ui/HShell.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

HFeNetCmdAgent& Agent() {
  static HFeNetCmdAgent* agent = [] {
    std::string folder = (std::filesystem::temp_directory_path() / ("fe-console-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder + "/D/SERVICE");
    HHostPath::SetRoot(folder);
    // Warnings and waits of the commands cost nothing here.
    SetScriptWarningSink([](const char*) {});
    SetScriptSleeper([](int32_t) {});
    // As a service engineer logged in: the commands run, not only the gate.
    SetServiceShellAllowed(true);
    return new HFeNetCmdAgent(nullptr);
  }();
  return *agent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HFeNetCmdAgent& agent = Agent();
  if (size < kFeNetHeaderBytes) return 0;
  HFeNetDataInfo message(0, nullptr, 0);
  std::memcpy(message.Header(), data, kFeNetHeaderBytes);
  if (agent.Handle(FE_NET_MAIL_HEADER, message) && message.AllocatePayload()) {
    std::memcpy(message.Payload(), data + kFeNetHeaderBytes,
                std::min<size_t>(message.PayloadSize(), size - kFeNetHeaderBytes));
    agent.Handle(FE_NET_MAIL_PAYLOAD, message);
  } else {
    agent.Handle(FE_NET_MAIL_FAILED, message);
  }
  HFeNetServer::GetInstance().ClearQueue();
  return 0;
}
