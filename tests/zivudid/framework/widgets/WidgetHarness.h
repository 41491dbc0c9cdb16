#pragma once
// A headless desktop for widget tests: the real mail loop (an application
// object with a screen, its system and topmost layers), the UI centre and
// the input managers (focus 12, knobs 11, pointer 13, touch 14), the default
// looks, the layout and colour tables and a bitmap font, and a display that
// frames can be read from. Input is given as mails to the input managers and
// runs through the loop; steps scripted for a modal dialog run each time the
// nested loop goes idle. An operation logger (object 42) records reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "graphics/src/Hfontdesc.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/simulator/HScreen.h"

class HUICenter;
struct KernelMsgQueue;

// Records the operator log's reports: {type, data}.
class ReportLog : public HObject {
 public:
  explicit ReportLog(HObject* parent) : HObject(parent, 42) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 0x408a) reports.push_back({r.param, r.data});
  }
  std::vector<uint16_t> Types() const {
    std::vector<uint16_t> t;
    for (const auto& r : reports) t.push_back(r.first);
    return t;
  }
  std::vector<std::pair<uint16_t, intptr_t>> reports;
};

// Child notifications a test parent receives, sent and posted.
struct Notice {
  int32_t code;
  uint16_t param;
  intptr_t data;
  bool posted;
  bool operator==(const Notice&) const = default;
};

class HMenuHotspot;

class WidgetHarness : public ::testing::Test {
 protected:
  WidgetHarness();
  ~WidgetHarness() override;

  // --- input, through the managers and the loop ---
  void MovePointer(int32_t x, int32_t y);
  void LeftDown();
  // A pointer mail at a screen point with a modifier, for a widget's handler.
  static HMessage PointerMail(int32_t mailId, int32_t x, int32_t y, int32_t modifier = 0) {
    return HMessage(nullptr, 0, mailId, static_cast<uint16_t>(modifier),
                    static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 |
                                          static_cast<uint16_t>(x)));
  }
  void LeftUp();
  void Click(int32_t x, int32_t y);
  // A press and release of a pointer button where the pointer is (mails
  // INPUT_MAIL_LEFT_BUTTON/UP, INPUT_MAIL_RIGHT_BUTTON/UP to the mouse manager).
  void PressButton(int32_t downMail, int32_t upMail);
  void DoubleClick(int32_t x, int32_t y);
  // Inside a scripted step of a dialog's loop, keys are only queued: that
  // loop delivers them through the dialog's key filter before the next step.
  void Key(int32_t code, int32_t modifiers = 0);
  void Type(const std::string& text);
  // Text committed by an input method (mail 0x401e) to the focus holder.
  void TypeComposed(const std::string& text);
  // Hands the window's input records (the input ring that the SDL window
  // fills) to the input managers as their mails; true when there was any.
  bool ForwardWindowInput();
  // Lets the loop run until nothing is queued and it goes idle; the repaint
  // tick is due on every pass.
  void Settle();
  // Idle mails 2 carrying `ticks` 10-ms ticks, as the loop publishes them.
  void Idle(int32_t ticks, int32_t times = 1);
  // The system menu's hot area made again in its place with a hiding delay
  // of the given ticks (the harness's layout has none).
  HMenuHotspot* ReplaceMenuHotspot(int32_t delay);
  // Steps for a nested (modal) loop: each runs when that loop goes idle.
  void Script(std::vector<std::function<void()>> steps);
  bool ScriptDone() const { return m_steps.empty(); }

  // --- frames ---
  // The screen repainted and presented; the rectangle cut out of the frame.
  std::vector<uint32_t> Capture(const HRect& rect);
  // Compares a rectangle of the frame with a committed PNG (written instead
  // when HALCYRA_UPDATE_GOLDEN is set).
  void ExpectGolden(const std::string& name, const HRect& rect);

  // The headless display goes; the screen and its cursor move to the
  // window's presenter. False when the window's display does not start.
  bool MoveToWindow(HPresenter* window);

  HMsgManager* App() const { return m_app; }
  HScreen* Screen() const { return m_screen; }
  HObject* SystemLayer() const { return m_screen->GetSystemLayer(); }
  HFontDescriptor* Font() { return &m_font; }
  ReportLog* Log() const { return m_log; }
  int16_t PointerXNow() const;
  int16_t PointerYNow() const;

  HManualCommonTimerImp m_clock;

 private:
  friend class HarnessScript;
  void RunScriptStep();
  bool InModalStep() const;

  HHeadlessPresenter m_presenter;
  alignas(HMessage) unsigned char m_queueBuffer[256 * sizeof(HMessage)];
  KernelMsgQueue* m_queue = nullptr;
  HMsgManager* m_app = nullptr;
  HScreen* m_screen = nullptr;
  HUICenter* m_center = nullptr;
  ReportLog* m_log = nullptr;
  HFontDescriptor m_font;
  std::deque<std::function<void()>> m_steps;
  std::deque<std::string> m_texts;  // composed texts stay alive until delivered
  HObject* m_script = nullptr;
  std::vector<int32_t> m_stepDepths;  // modal depth at which each running step began
};


#include "zivudid/framework/widgets/HStaticCtrls.h"

// A panel on the screen that records what its children tell it, sent and
// posted, and otherwise behaves as a panel.
class NoticeRecorder : public HPanelCtrl {
 public:
  NoticeRecorder(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h)
      : HPanelCtrl(parent, 0x6000, x, y, w, h) {
    CreateChildMailQueue(64);
  }
  void OnChildNotify(HChildMessage& r) override {
    notices.push_back({r.mailId, r.param, r.data, false});
    HPanelCtrl::OnChildNotify(r);
  }
  void OnChildMail(HChildMessage& r) override { notices.push_back({r.mailId, r.param, r.data, true}); }
  // The codes received, in order, leaving out the focus and state questions
  // the graph layer asks on its own.
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> c;
    for (const Notice& n : notices)
      if (n.code != 0 && n.code != 3 && n.code != 92 && n.code != 98 && n.code != 109 && n.code != 25) c.push_back(n.code);
    return c;
  }
  std::vector<Notice> notices;
};

// Function items first .. first + count - 1 in the catalogue, which the
// harness empties for each test: menus enable only the rows of functions
// the catalogue holds.
void AddFunctionItems(int32_t first, int32_t count, uint8_t flags = 0);

class HCascadingMenu;
class HCascadingMenuSpec;
// The menu the spec builds, on the layer at (x, y), laid out at the width,
// operated (active) and shown.
HCascadingMenu* ShowActiveMenu(HObject* layer, const HCascadingMenuSpec& spec, int32_t x, int32_t y, int32_t width);

// Runs a tool with an argument vector; true when it exited with 0.
bool RunTool(std::vector<std::string> args);
// Starts an Xvfb server and runs windowSide in a child process whose
// DISPLAY is that server (the child must end with _exit, as the X client
// libraries keep allocations the leak checker would report); answers the
// child's exit code, or -1 when no server started or the child was killed.
int RunUnderXvfb(const std::function<void()>& windowSide);
