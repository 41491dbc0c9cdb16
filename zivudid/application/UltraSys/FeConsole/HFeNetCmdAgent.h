#pragma once
// The application thread's side of the front-end command link: the agent
// takes each message the listening thread hands over, finds the proxy that
// claims its identifier (common, probe data, console, in that order) and
// lets it act; progress texts go to the help bar and are cleared after 300
// idle mails.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"

class HFeNetDataInfo;

constexpr int32_t FE_NET_AGENT_ID = 3732;

class HFeNetEventProxy {
 public:
  virtual ~HFeNetEventProxy() = default;
  virtual void OnHeader() {}
  virtual void OnFailure() {}
  // True ends the server's receive phase.
  virtual bool OnData(HFeNetDataInfo& message) = 0;
  virtual const char* GetMessage() { return nullptr; }
  bool Claims(uint32_t identifier) const;

 protected:
  uint32_t m_ids[6] = {};
};

// Connection probe, connection options, a file for the scanner.
class HCommonEventProxy : public HFeNetEventProxy {
 public:
  HCommonEventProxy();
  bool OnData(HFeNetDataInfo& message) override;
};

// Probe data packages.
class HPODEventProxy : public HFeNetEventProxy {
 public:
  HPODEventProxy();
  void OnHeader() override;
  void OnFailure() override;
  bool OnData(HFeNetDataInfo& message) override;
  const char* GetMessage() override { return m_text; }

 private:
  const char* m_text = nullptr;
};

// Console lines and test scripts.
class HConSoleEventProxy : public HFeNetEventProxy {
 public:
  HConSoleEventProxy();
  bool OnData(HFeNetDataInfo& message) override;
};

class HFeNetCmdAgent : public HObject {
 public:
  HFeNetCmdAgent(HObject* parent, int32_t id = FE_NET_AGENT_ID);
  ~HFeNetCmdAgent() override;
  const char* GetClassName() const override { return "HFeNetCmdAgent"; }
  void OnMail(HMessage& record) override;

  // One handed-over message, as the mails of the listening thread run it;
  // answers what the listening thread is told (tests call it directly).
  uint8_t Handle(int32_t mailId, HFeNetDataInfo& message);
  bool IsShowingText() const { return m_showingText; }

 private:
  HFeNetEventProxy* FindProxy(uint32_t identifier);
  void ShowText(const char* text);
  void OnIdle();

  int32_t m_idleCount = 0;
  bool m_showingText = false;
  std::unique_ptr<HFeNetEventProxy> m_proxies[3];
};
