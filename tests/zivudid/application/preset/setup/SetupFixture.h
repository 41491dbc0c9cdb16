#pragma once
// The Setup screen on the headless desktop: a real preset tree on a
// temporary drive root, the mode manager that grants the Setup mode, the
// menu's function items, and boxes answered by a script.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetServerMng.h"
#include "zivudid/application/preset/HPresetTreeDlg.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"

// Records every box and answers confirmations as told.
class ScriptedBoxes : public HCommonDlgPresenter {
 public:
  struct Box {
    Kind kind;
    std::string caption, text;
  };
  intptr_t ShowBox(Kind kind, const char*, const char* caption, const MUFBoxInfo& info) override {
    boxes.push_back({kind, caption ? caption : "", info.GetText() ? info.GetText() : ""});
    return answer;
  }
  std::vector<Box> boxes;
  intptr_t answer = DLG_RESULT_OK;
};

// Stands in for a receiver that only counts the mails it gets.
class MailRecorder : public HObject {
 public:
  MailRecorder(HObject* parent, int32_t id) : HObject(parent, id) {}
  void OnMail(HMessage& r) override { mails.push_back(r.mailId); }
  std::vector<int32_t> mails;
};

// The loop publishes its idle mail (which runs the scripted steps) only
// until it counts as long idle, and the test clock does not move inside a
// dialog's loop: a mail of its own on each long idle makes the loop count
// afresh, so steps of a dialog opened after a long quiet spell still run.
class IdleNudge : public HObject {
 public:
  explicit IdleNudge(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == LOOP_MAIL_LONG_IDLE) PostMail(GetObjectId(), kWake, 0, 0);
  }
  static constexpr int32_t kWake = 0x7ff0;
};

class SetupFixture : public WidgetHarness {
 protected:
  SetupFixture() {
    HEnvironmentConfig::Instance().Reset();
    HPodProbeDirectory::GetInstance().SetProbeData({});
    auto backend = std::make_unique<HDryRunNetworkBackend>();
    network = backend.get();
    HNetAdapterMng::SetBackend(std::move(backend));
    ResetSetupPages();
    GetFuncItemCatalog().AddItems(MenuFunctionItems());
    new HModeResManager(App());
    new IdleNudge(App());
    auto* dialogs = dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID));
    if (!dialogs) dialogs = new HCommonDlgManager(App());
    dialogs->SetPresenter(&boxes);
    presets = new HPresetServerMng(App(), PRESET_MANAGER_ID, 0);
    InstallSetupTree();
  }
  ~SetupFixture() override {
    delete presets;
    if (auto* dialogs = dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID)))
      dialogs->SetPresenter(nullptr);
    SetSetupTreeRunner(nullptr);
    ResetSetupPages();
    HNetAdapterMng::ResetInstance();
  }

  static HPresetTreeDlg* SetupScreen() { return dynamic_cast<HPresetTreeDlg*>(FindObjectById(SETUP_TREE_DIALOG_ID)); }
  // The tree's rows below "Setup", in order.
  static std::vector<std::string> Entries(HPresetTreeDlg* dialog) {
    std::vector<std::string> texts;
    HTreeView* view = dialog->GetTreeView();
    for (HTreeNode* n = view->NextVisibleNode(dialog->GetRoot()); n; n = view->NextVisibleNode(n))
      texts.push_back(n->GetText());
    return texts;
  }
  // Clicks the row of an entry (row 0 is "Setup").
  void ClickEntry(const std::string& text) {
    HPresetTreeDlg* dialog = SetupScreen();
    ASSERT_NE(dialog, nullptr);
    HTreeView* view = dialog->GetTreeView();
    int32_t row = 0;
    for (HTreeNode* n = dialog->GetRoot(); n; n = view->NextVisibleNode(n), ++row)
      if (text == n->GetText()) break;
    const int32_t h = view->GetRowHeight();
    Click(view->GetX() + 60, view->GetY() + view->GetBorderWidth() + row * h + h / 2);
  }
  // A descendant of an object by its id, searched depth first.
  static HGraphObject* Descendant(HObject* object, int32_t id) {
    for (HObject* c = object->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling()) {
      if (c->GetObjectId() == id) return dynamic_cast<HGraphObject*>(c);
      if (HGraphObject* found = Descendant(c, id)) return found;
    }
    return nullptr;
  }
  // The newest dialog of a class on the screen.
  template <class T>
  static T* ShownDialog(HObject* under) {
    T* found = nullptr;
    for (HObject* c = under->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling()) {
      if (auto* d = dynamic_cast<T*>(c)) found = d;
      else if (T* inner = ShownDialog<T>(c)) found = inner;
    }
    return found;
  }
  template <class T>
  T* ShownDialog() { return ShownDialog<T>(Screen()); }
  // A scripted step that waits for the dialog's own loop: the loop of the
  // input that opens the dialog goes idle before the dialog is there.
  template <class T>
  void WhenShown(std::function<void(T*)> act) {
    Script({[this, act] {
      if (T* d = ShownDialog<T>(); d && d->IsRunning()) act(d);
      else WhenShown<T>(act);
    }});
  }
  void ClickCentre(HGraphObject* widget) {
    Click(widget->GetX() + widget->GetWidth() / 2, widget->GetY() + widget->GetHeight() / 2);
  }
  intptr_t Mail(int32_t id, int32_t mail, uint16_t param, intptr_t data) { return sender.SendMail(id, mail, param, data); }
  // A blank CD-R in the recorder as drive E: (its image D:\disc.img), the
  // exports to it staged under D:\Stage\.
  bool InsertRecorderDisc() {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nPresetDataBackupDir=D:\\Stage\\\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    if (!UseSimulatedDisc('E', root.Host("D:\\disc.img"), "CD-R")) return false;
    HBurnMng::Instance()->SetRecorderDrive('E');
    HDiscStatusMng::GetInstance().SetPollPause(0);
    return true;
  }

  TempRoot root;
  HObject sender;
  ScriptedBoxes boxes;
  HDryRunNetworkBackend* network = nullptr;
  HPresetServerMng* presets = nullptr;
};
