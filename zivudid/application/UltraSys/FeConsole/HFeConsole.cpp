#include "zivudid/application/UltraSys/FeConsole/HFeConsole.h"

#include "zivudid/application/UltraSys/FeConsole/HFeNetCmdAgent.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"

HFeConsole::HFeConsole() : m_agent(std::make_unique<HFeNetCmdAgent>(nullptr)) { HFeNetServer::GetInstance().Start(); }

HFeConsole::~HFeConsole() {
  HFeNetServer::GetInstance().Close();
  HFeNetServer::GetInstance().ClearQueue();
  m_agent.reset();
}

bool HFeConsole::IsListening() const { return HFeNetServer::GetInstance().IsListening(); }
