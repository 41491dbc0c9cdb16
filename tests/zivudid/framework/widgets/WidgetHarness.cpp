/*
 * Runs a complete widget application inside a test: the constructor sets up timers, delegates,
 * font, display, message queue, screen and input managers, and the destructor takes them down.
 * Simulated input is posted as mail to the mouse or focus manager, and Settle then runs loop
 * passes until nothing is queued or waiting to be repainted. Scripted steps run from the loop's
 * idle mail, so a test can act while a dialog runs its own loop. Capture reads the settled frame
 * back from the presenter for comparison with golden images. The free functions at the end run
 * child processes and prepare menus and catalogue items.
 */
#include "WidgetHarness.h"

#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuHotspot.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TiedChild.h"
#include "support/XvfbServer.h"

#include <cstdlib>

#include "graphics/src/HFontConfig.h"
#include "graphics/src/HGridFontManager.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/KernelGlue.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLayoutDefaults.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HToolkitUIDelegates.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/HWidgetToolkit.h"

namespace {

// The overrides are empty because the harness constructor builds the screen and its managers
// itself.
class HarnessApp : public HMsgManager {
 public:
  HarnessApp() : HMsgManager(nullptr, 1) {}
  void Init() override {}
  void AfterMail5Broadcast() override {}
  void CreateScreen() override {}
};

}  // namespace

// Runs the next scripted step whenever the loop publishes an idle mail.
class HarnessScript : public HObject {
 public:
  HarnessScript(HObject* parent, WidgetHarness* harness) : HObject(parent, HObject::AutoId{}), m_harness(harness) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == LOOP_MAIL_IDLE) m_harness->RunScriptStep();
  }

 private:
  WidgetHarness* m_harness;
};

WidgetHarness::WidgetHarness() {
  // Ids, queues and the quit flag outlive a single fixture, so they are reset here as well as in
  // the destructor.
  ResetObjectIds();
  ResetInputQueues();
  HMsgManager::ResetQuitFlagForTests();
  // Timers read the harness clock, which Settle moves forward, so they do not depend on real time.
  InstallCommonTimer(&m_clock);
  InitTimers();
  InitInterrupts();
  HLayoutInfoFile::Instance().Clear();
  HLayoutInfoFile::Instance().Apply(&InstallLayoutDefaults);
  InstallColorRoles();
  // Every kind a class reports; the kinds no class uses stay unregistered.
  for (int32_t kind = 2; kind <= 116; ++kind) {
    const bool unused = kind == 24 || kind == 66 || kind == 67 || (kind >= 74 && kind <= 81) ||
                        (kind >= 92 && kind <= 95) || kind == 100 || kind == 106 || kind == 110 || kind == 111;
    // The registry is shared by the whole process. Registering a kind again in the next fixture
    // replaces the old delegate, which the registry then destroys.
    if (!unused) HUIManager::Instance().RegisterDelegate(kind, CreateToolkitUIDelegate(kind));
  }
  // The 7 x 14 bitmap font built into the grid font driver: frames do not
  // depend on an outline renderer.
  HGridFontManager& grid = HGridFontManager::Instance();
  grid.GetLibrary()[{"GRID_ENGLISH", "", 14, true, false, true}] = "";
  EXPECT_TRUE(grid.LoadFont(HFontConfig::NarrowDefault(), &m_font));
  // A font manager that is already installed is kept; the destructor likewise removes only the
  // grid one.
  if (!GetFontManager()) SetFontManager(&grid);
  HWidget::SetDefaultFont(&m_font);
  GetFuncItemCatalog().SetStaticTable(0, nullptr, nullptr);
  GetFuncItemCatalog().Reset();

  // A fatal ASSERT cannot be used in a constructor because it returns from the function, so a
  // failure is recorded and construction goes on.
  EXPECT_TRUE(StartDisplay(&m_presenter, kScreenWidth, kScreenHeight));
  // The queue works in a buffer that belongs to the harness, so it has to be deleted before the
  // harness is gone.
  m_queue = KernelCreateMsgQueue(m_queueBuffer, sizeof m_queueBuffer, sizeof(HMessage));
  SetAppMsgQueue(m_queue);
  m_app = new HarnessApp;
  InstallWidgetToolkit();
  m_screen = new HScreen(m_app, SCREEN_OBJECT_ID, 0, 0, kScreenWidth, kScreenHeight);
  m_app->SetScreen(m_screen);
  HFrameDevice* frame = RegisterMainFrameDevice();
  m_screen->SetCursor(new HCursor(frame, kScreenWidth, kScreenHeight));
  m_screen->AttachDevice(frame);
  m_screen->CreateLayers();
  m_center = new HUICenter(m_app, nullptr);
  new HFocusResManager(m_center);
  new HMultiEncResManager(m_center, 11);
  new HMouseResManager(m_screen, m_screen);
  new HTouchScreenResManager(m_screen, m_screen);
  m_log = new ReportLog(m_app);
  m_script = new HarnessScript(m_app, this);
  m_screen->ApplyPointerResources();
  m_screen->ApplyFocusResource();
  m_app->SetUiInputSource(m_center);
  m_app->SetModalEnable(1);
  m_screen->Redraw();
  // The test body starts with the first paint done and the queues drained.
  Settle();
}

WidgetHarness::~WidgetHarness() {
  m_app->SetUiInputSource(nullptr);
  // The application goes before the display and the queue, so destructors that run here still find
  // both.
  delete m_app;
  HSysLayer::SetBuilder(nullptr);
  StopDisplay();
  SetAppMsgQueue(nullptr);
  KernelDeleteMsgQueue(m_queue);
  StopAllTimers();
  InstallCommonTimer(nullptr);
  HWidget::SetDefaultFont(nullptr);
  if (GetFontManager() == &HGridFontManager::Instance()) SetFontManager(nullptr);
  GetFuncItemCatalog().SetStaticTable(0, nullptr, nullptr);
  GetFuncItemCatalog().Reset();
  // Mail left over from this test must not reach the next fixture.
  KernelMailQueue().Clear();
  ResetInputQueues();
  ResetObjectIds();
  HMsgManager::ResetQuitFlagForTests();
}

int16_t WidgetHarness::PointerXNow() const { return m_screen->GetCursor()->GetX(); }
int16_t WidgetHarness::PointerYNow() const { return m_screen->GetCursor()->GetY(); }

void WidgetHarness::MovePointer(int32_t x, int32_t y) {
  // The loop keeps only the first of a run of queued moves: the screen's
  // own re-evaluation move must be delivered before this one is queued.
  Settle();
  const int32_t dx = x - PointerXNow(), dy = y - PointerYNow();
  // The mail carries a relative distance with dy packed first. From (100, 50) to (130, 40) that is
  // dx 30 and dy -10.
  m_app->PostMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackData(dy, dx));
  Settle();
}

void WidgetHarness::LeftDown() {
  // The mail holds no coordinates: the press takes effect where the pointer is, so move it first.
  m_app->PostMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
  Settle();
}

void WidgetHarness::LeftUp() {
  m_app->PostMail(MOUSE_MANAGER_ID, GM_LBUTTON_UP, 0, 0);
  Settle();
}

void WidgetHarness::PressButton(int32_t downMail, int32_t upMail) {
  // Both mails are queued before the loop runs, whereas Click settles between press and release.
  m_app->PostMail(MOUSE_MANAGER_ID, downMail, 0, 0);
  m_app->PostMail(MOUSE_MANAGER_ID, upMail, 0, 0);
  Settle();
}

void WidgetHarness::Click(int32_t x, int32_t y) {
  MovePointer(x, y);
  LeftDown();
  LeftUp();
}

void WidgetHarness::DoubleClick(int32_t x, int32_t y) {
  Click(x, y);
  m_app->PostMail(MOUSE_MANAGER_ID, GM_LBUTTON_EXTRA, 0, 0);
  Settle();
}

// True only while a scripted step is on the stack and a dialog is open.
bool WidgetHarness::InModalStep() const { return !m_stepDepths.empty() && HBaseDialog::GetModalCount() > 0; }

void WidgetHarness::Key(int32_t code, int32_t modifiers) {
  // The key code fills the low byte and the modifiers the byte above: code 13 with modifiers 2
  // becomes 525. Higher modifier bits are cut off.
  m_app->PostMail(FOCUS_MANAGER_ID, INPUT_MAIL_KEY, static_cast<uint16_t>((modifiers << 8) | (code & 0xFF)), 0);
  // Inside a dialog's loop the keys are left to that loop, which offers each
  // to the dialog's key filter first; the next step sees their effect.
  if (!InModalStep()) Settle();
}

void WidgetHarness::Type(const std::string& text) {
  // This goes byte by byte, so a character of two bytes arrives as two separate keys.
  for (char c : text) Key(static_cast<uint8_t>(c));
}

void WidgetHarness::TypeComposed(const std::string& text) {
  // The mail carries only a pointer, so the copy in m_texts must stay in place until the mail has
  // been handled.
  m_texts.push_back(text);
  m_app->PostMail(FOCUS_MANAGER_ID, 0x401e, 0, reinterpret_cast<intptr_t>(m_texts.back().c_str()));
  if (!InModalStep()) Settle();
}

bool WidgetHarness::ForwardWindowInput() {
  // Keys without text come as virtual-key codes; the widgets take their own.
  static const std::pair<int32_t, int32_t> kVirtualKeys[] = {
      {0x08, KEY_BACKSPACE}, {0x09, KEY_TAB},  {0x0D, KEY_ENTER},    {0x21, KEY_PAGE_UP}, {0x22, KEY_PAGE_DOWN},
      {0x23, KEY_END},       {0x24, KEY_HOME}, {0x25, KEY_LEFT},     {0x26, KEY_UP},      {0x27, KEY_RIGHT},
      {0x28, KEY_DOWN},      {0x2D, KEY_INSERT}, {0x2E, KEY_DELETE}};
  bool any = false;
  HInputEvent e;
  while (PopInputEvent(e)) {
    any = true;
    switch (e.type) {
      case INPUT_POINTER_ABS: {
        MovePointer(e.code & 0xFFFF, (e.code >> 16) & 0xFFFF);
        break;
      }
      case INPUT_LEFT_DOWN:
      // The second press of a double click is passed on as an ordinary press.
      case INPUT_LEFT_DOUBLE:
        LeftDown();
        break;
      case INPUT_LEFT_UP:
        LeftUp();
        break;
      case INPUT_KEY: {
        int32_t code = e.code & 0xFF;
        // The same number can be a character or a virtual key: 0x25 is '%' as text and the left
        // arrow as a key. A higher bit, a modifier or a code below 32 marks it as a key, and a
        // code missing from the table is passed on unchanged.
        const bool textual = (e.code & ~0xFF) == 0 && e.modifiers == 0 && code >= 32;
        if (!textual)
          for (const auto& [vk, key] : kVirtualKeys)
            if (vk == code) code = key;
        Key(code, e.modifiers);
        break;
      }
      default:
        break;
    }
  }
  return any;
}

void WidgetHarness::Settle() {
  // Each pass takes one record; the loop goes idle once the queues are
  // empty and the screen has been repainted.
  for (int i = 0; i < 200; ++i) {
    m_clock.Advance(30000);
    // Busy is sampled before the pass and the queues are checked again after it. Only a pass that
    // both began and ended idle stops the loop, so work started by the idle mail is still carried
    // out. The limit of 200 passes ends a loop that never comes to rest.
    const bool busy = !KernelMailQueue().IsEmpty() || !m_screen->IsInvalidRegionEmpty();
    m_app->RunPass();
    if (!busy && KernelMailQueue().IsEmpty() && m_screen->IsInvalidRegionEmpty()) break;
  }
}

HMenuHotspot* WidgetHarness::ReplaceMenuHotspot(int32_t delay) {
  HObject asker;
  auto* system = dynamic_cast<HMenuHotspot*>(
      FindDynamicObject(static_cast<int32_t>(asker.SendMail(kMenuManagerId, MENU_MAIL_PIN_OWNER, 0, 0))));
  EXPECT_NE(system, nullptr);
  // The area has to be read before the old hotspot is deleted; the fixed rectangle stands in if
  // none was found.
  const HRect area = system ? system->GetRect() : HRect(0, 60, 160, 85);
  delete system;
  // The delay is stored first, so it is in place when the new hotspot's constructor runs.
  HLayoutInfoFile::Instance().SetValue("AutoMenuDelayTime", delay);
  const int32_t id = AllocateDynamicObjectId();
  auto* hotspot = new HMenuHotspot(SystemLayer(), id, area.left, area.top, area.right - area.left, area.bottom - area.top);
  RegisterDynamicObject(id, hotspot);
  return hotspot;
}

void WidgetHarness::Idle(int32_t ticks, int32_t times) {
  // Idle time is only announced, by publishing the mail directly; neither the clock nor the loop
  // moves.
  for (int32_t i = 0; i < times; ++i) m_app->PublishMail(LOOP_MAIL_IDLE_TICKS, 0, ticks);
}

void WidgetHarness::Script(std::vector<std::function<void()>> steps) {
  for (auto& s : steps) m_steps.push_back(std::move(s));
}

void WidgetHarness::RunScriptStep() {
  // A step's own input runs the loop too: the next step waits until this
  // one has returned, unless the step opened a dialog whose loop now idles.
  if (m_steps.empty()) return;
  // A step started with no dialog records depth 0. While its own input runs the loop the count is
  // still 0 and the next step is held back; once it opens a dialog the count is 1 and the next
  // step may run inside it.
  if (!m_stepDepths.empty() && HBaseDialog::GetModalCount() <= m_stepDepths.back()) return;
  m_stepDepths.push_back(HBaseDialog::GetModalCount());
  // The step leaves the queue before it is called, because the call can re-enter this method,
  // which must then find the following step at the front.
  auto step = std::move(m_steps.front());
  m_steps.pop_front();
  step();
  m_stepDepths.pop_back();
}

std::vector<uint32_t> WidgetHarness::Capture(const HRect& rect) {
  Settle();
  m_screen->Repaint();
  PresentNow();
  std::vector<uint32_t> frame, out;
  int32_t w = 0, h = 0;
  if (!m_presenter.CopyFrame(frame, w, h)) return out;
  // The rectangle is clipped at the right and bottom of the frame, so the result can be smaller
  // than asked; left and top must not be negative.
  for (int32_t y = rect.top; y < rect.bottom && y < h; ++y)
    for (int32_t x = rect.left; x < rect.right && x < w; ++x) out.push_back(frame[static_cast<size_t>(y) * w + x]);
  return out;
}

void WidgetHarness::ExpectGolden(const std::string& name, const HRect& rect) {
  const std::vector<uint32_t> pixels = Capture(rect);
  // Catches a failed capture or a rectangle that reaches beyond the frame before the pixels are
  // written or compared.
  ASSERT_EQ(pixels.size(), static_cast<size_t>(rect.Width()) * rect.Height());
  const std::string path = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/framework/widgets/golden/" + name;
  // An update run writes the image and then still reads it back and compares it.
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(WritePngFile(path, pixels.data(), rect.Width(), rect.Height(), rect.Width()));
  }
  std::vector<uint32_t> golden;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(path, golden, w, h)) << "missing " << path;
  ASSERT_EQ(w, rect.Width());
  ASSERT_EQ(h, rect.Height());
  EXPECT_TRUE(golden == pixels) << name << " differs from the frame";
}

bool WidgetHarness::MoveToWindow(HPresenter* window) {
  // The cursor and the screen let go of the frame device before the display behind it is stopped.
  // If the new display fails to start, the screen stays without a device.
  Screen()->GetCursor()->SetDevice(nullptr);
  Screen()->AttachDevice(nullptr);
  StopDisplay();
  if (!StartDisplay(window, kScreenWidth, kScreenHeight)) return false;
  Screen()->AttachDevice(RegisterMainFrameDevice());
  Screen()->Redraw();
  return true;
}

bool RunTool(std::vector<std::string> args) { return RunTied(args); }

int RunUnderXvfb(const std::function<void()>& windowSide) {
  XvfbServer server;
  if (server.Display().empty()) return -1;
  int status = -1;
  const pid_t child = ForkTied();
  // The display settings are changed in the child only. The window side is expected to end the
  // process with its own code; if it merely returns, the child reports 9, and _exit skips the exit
  // handlers copied from the parent.
  if (child == 0) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    windowSide();
    _exit(9);
  }
  if (child > 0) waitpid(child, &status, 0);
  // The result is -1 if the fork failed or the child was ended by a signal, since neither counts
  // as a normal exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HCascadingMenu* ShowActiveMenu(HObject* layer, const HCascadingMenuSpec& spec, int32_t x, int32_t y, int32_t width) {
  // The cast is unchecked, so the spec must really create an HCascadingMenu.
  auto* menu = static_cast<HCascadingMenu*>(spec.CreateElement());
  menu->SetParent(layer);
  menu->SetGeometry(x, y, width, -1);
  menu->SetActive(true);
  menu->Show();
  return menu;
}

void AddFunctionItems(int32_t first, int32_t count, uint8_t flags) {
  // The ids are consecutive: first 100 with count 3 adds 100, 101 and 102. A count of zero adds
  // nothing.
  for (int32_t id = first; id < first + count; ++id) {
    HFuncItem item;
    item.Set(id, 0, 0, 0, 0, 0, 0, 0, "function", flags, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
}
