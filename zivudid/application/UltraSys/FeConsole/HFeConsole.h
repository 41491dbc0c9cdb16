#pragma once
// The engineering console as the imaging root holds it: the command agent
// on the application thread and, when the settings name an address, the
// command link's listening thread. Ending it stops the link first, so no
// handover reaches an agent that is gone.
#include <memory>

class HFeNetCmdAgent;

class HFeConsole {
 public:
  HFeConsole();
  ~HFeConsole();
  HFeConsole(const HFeConsole&) = delete;
  HFeConsole& operator=(const HFeConsole&) = delete;

  bool IsListening() const;

 private:
  std::unique_ptr<HFeNetCmdAgent> m_agent;
};
