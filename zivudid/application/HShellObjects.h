#pragma once
// Three small objects of the shell: the panel input monitor (object 342),
// which lets the power-save controller see every panel input first while it
// idles; the debug query object (3665), which answers the engineering
// console's ruler-parameter queries; and the "Other" menu manager (1387).
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/component/imaging/dispmode/HRulerParamQuery.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"

struct KernelMsgQueue;
class HMenuResApplicant;
class HCascadingMenuSpec;

constexpr int32_t DEBUG_CMD_ID = 3665;
constexpr int32_t DEBUG_MAIL_RULER_QUERY = RULER_QUERY_MAIL;
constexpr uint32_t DEBUG_REPLY_BYTES = 4096;

class HPanelMonitor : public HObject {
 public:
  explicit HPanelMonitor(HObject* parent) : HObject(parent, PANEL_MONITOR_ID) {}
  void OnMail(HMessage& record) override;
};

// The console thread's reply queue (24-byte mail records); the console owns
// the reply texts it takes from it. None: replies are dropped.
void SetDebugReplyQueue(KernelMsgQueue* queue);

class HDebugCmd : public HObject {
 public:
  explicit HDebugCmd(HObject* parent);
  ~HDebugCmd() override;
  void OnMail(HMessage& record) override;
};

// The cascading "Other" menu: built on request (mail 597) from the units
// configured and the functions the catalogue offers, and handed to the
// system menu.
class HOtherMenuMng : public HObject {
 public:
  explicit HOtherMenuMng(HObject* parent);
  ~HOtherMenuMng() override;
  void OnMail(HMessage& record) override;
  const HCascadingMenuSpec* GetSpec() const { return m_spec.get(); }

 private:
  void BuildAndShow();

  std::unique_ptr<HMenuResApplicant> m_menu;
  std::unique_ptr<HCascadingMenuSpec> m_spec;
};
