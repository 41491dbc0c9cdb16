#pragma once
// The engineering console as the imaging root holds it: the command agent
// and the probe data tuning agent on the application thread and, when the
// settings name their addresses, the two links' listening threads. Ending
// it stops the links first, so no handover reaches an agent that is gone.
#include <memory>

class HFeNetCmdAgent;
class HPodAdjustAgent;

class HFeConsole {
 public:
  HFeConsole();
  ~HFeConsole();
  HFeConsole(const HFeConsole&) = delete;
  HFeConsole& operator=(const HFeConsole&) = delete;

  bool IsListening() const;

 private:
  std::unique_ptr<HFeNetCmdAgent> m_agent;
  std::unique_ptr<HPodAdjustAgent> m_podAgent;
};
