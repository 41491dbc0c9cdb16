#include "zivudid/application/UltraSys/FeConsole/HFeConsole.h"

#include "zivudid/application/UltraSys/FeConsole/HFeNetCmdAgent.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"
#include "zivudid/application/UltraSys/FeConsole/HPodAdjust.h"

HFeConsole::HFeConsole()
    : m_agent(std::make_unique<HFeNetCmdAgent>(nullptr)), m_podAgent(std::make_unique<HPodAdjustAgent>(nullptr)) {
  HFeNetServer::GetInstance().Start();
  HPidNetServer::GetInstance().Start();
}

HFeConsole::~HFeConsole() {
  HFeNetServer::GetInstance().Close();
  HFeNetServer::GetInstance().ClearQueue();
  HPidNetServer::GetInstance().Stop();
  m_podAgent.reset();
  m_agent.reset();
}

bool HFeConsole::IsListening() const { return HFeNetServer::GetInstance().IsListening(); }
