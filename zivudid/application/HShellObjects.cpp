#include "zivudid/application/HShellObjects.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "src/kernel/HPowerIds.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {
constexpr int32_t kPowerSaveInput = POWER_SAVE_MAIL_INPUT;
constexpr int32_t kPowerSaveIdle = PANEL_MONITOR_MAIL_WATCH;
constexpr int32_t kPowerSaveAwake = PANEL_MONITOR_MAIL_STOP;
constexpr int32_t kConsoleNotice = 1995;
std::atomic<KernelMsgQueue*> g_replyQueue{nullptr};
}  // namespace

void HPanelMonitor::OnMail(HMessage& record) {
  switch (record.mailId) {
    case PANEL_MAIL_TARGET_RECORD:
      // The power-save controller may take the input (it wakes the unit);
      // otherwise everyone who listens hears of it before it is handled.
      record.result = SendMail(POWER_SAVE_CONTROLLER_ID, kPowerSaveInput, 0, 0);
      if (record.result == 0) record.result = PublishMail(PANEL_MAIL_INPUT_ANNOUNCE, 0, record.data);
      return;
    case kPowerSaveIdle:
      SendMail(PANEL_OBJECT_ID, PANEL_MAIL_SET_TARGET, 0, 0);
      return;
    case kPowerSaveAwake:
      SendMail(PANEL_OBJECT_ID, PANEL_MAIL_RELEASE_TARGET, 0, 0);
      return;
    default:
      HObject::OnMail(record);
  }
}

void SetDebugReplyQueue(KernelMsgQueue* queue) { g_replyQueue = queue; }

HDebugCmd::HDebugCmd(HObject* parent) : HObject(parent, DEBUG_CMD_ID) {
  SubscribeMail(kConsoleNotice, ANY_SENDER);
  SubscribeMail(DEBUG_MAIL_RULER_QUERY, ANY_SENDER);
}

HDebugCmd::~HDebugCmd() {
  UnsubscribeMail(kConsoleNotice, ANY_SENDER);
  UnsubscribeMail(DEBUG_MAIL_RULER_QUERY, ANY_SENDER);
}

void HDebugCmd::OnMail(HMessage& record) {
  if (record.mailId == kConsoleNotice) return;
  if (record.mailId != DEBUG_MAIL_RULER_QUERY) {
    HObject::OnMail(record);
    return;
  }
  auto* reply = new char[DEBUG_REPLY_BYTES]();
  static const char* const kQueries[] = {"Query C Ruler Param", "Query D Ruler Param"};
  if (record.param < 2) {
    HObject asker;
    const auto* text = reinterpret_cast<const char*>(
        asker.SendMail(IMAGING_SYSTEM_ID, DEBUG_MAIL_RULER_QUERY, 0, reinterpret_cast<intptr_t>(kQueries[record.param])));
    if (text) std::strncpy(reply, text, DEBUG_REPLY_BYTES - 1);
  }
  HMessage answer(nullptr, 0, DEBUG_MAIL_RULER_QUERY, static_cast<uint16_t>(DEBUG_REPLY_BYTES),
                  reinterpret_cast<intptr_t>(reply));
  KernelMsgQueue* queue = g_replyQueue.load();
  // Not delivered (no console, or its queue full): the text is ours to free.
  if (!queue || KernelSendMsg(queue, &answer, sizeof answer) != 0) delete[] reply;
}

HOtherMenuMng::HOtherMenuMng(HObject* parent)
    : HObject(parent, OTHER_MENU_MANAGER_ID), m_menu(std::make_unique<HMenuResApplicant>(this)) {}

HOtherMenuMng::~HOtherMenuMng() {
  if (m_menu->Query(0xFFFF) != 0) m_menu->Release(0xFFFF);
}

void HOtherMenuMng::BuildAndShow() {
  auto spec = std::make_unique<HCascadingMenuSpec>(nullptr, Layout("MUF_VisibleMenu_MaxNum"));
  // The title package heads every page; the imaging tree adds its commands.
  auto* title = new HMenuTitleSpec(Translate("Other"));
  SendMail(IMAGING_TREE_ROOT_ID, IMAGING_MAIL_COMPONENT_MENU, 25, reinterpret_cast<intptr_t>(title));
  spec->SetSubMenu(title);
  // The video recorder's row only when one is configured.
  const int32_t videoDevice = AskPeriPresetWord(this, PERI_CURRENT_RECORDER);
  if (videoDevice == 1 || videoDevice == 2) spec->AddElement(new HMenuCmdItemSpec(57365));
  for (int32_t function : {36877, 36881, 53330}) spec->AddElement(new HMenuCmdItemSpec(function));
  // How "Reprise" plays, and what: the demo folder or the user's own list.
  spec->AddElement(new HMenuCmdItemSpec(MEDIA_FUNC_DEMO_SETTINGS));
  // Stored pictures and files come in through the file manager, and a
  // frozen cine leaves through it as an AVI file.
  for (int32_t function :
       {HFileManager::kLoadBmp, HFileManager::kLoadJpg, HFileManager::kSaveAvi, HFileManager::kFileManager})
    spec->AddElement(new HMenuCmdItemSpec(function));
  // The jobs waiting in the printers' queues, to delete or restart one.
  spec->AddElement(new HMenuCmdItemSpec(PRINT_JOB_MANAGE_FUNC));
  // Nothing here reviews a loaded image or cine file yet, so only the
  // catalogue decides these two.
  const HFuncItemCatalog& catalog = GetFuncItemCatalog();
  for (int32_t function : {53428, 53429})
    if (catalog.IsItemMasked(function)) spec->AddElement(new HMenuCmdItemSpec(function));
  m_spec = std::move(spec);
  if (m_menu->Query(0xFFFF) == 2)
    m_menu->ShowMenu(m_spec.get(), 0);
  else
    m_menu->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), m_spec.get(), 0, 2);
}

void HOtherMenuMng::OnMail(HMessage& record) {
  switch (record.mailId) {
    case OTHER_MENU_MAIL_SHOWN:
      record.result = m_menu->Query(0xFFFF) == 2 ? 1 : 0;
      return;
    case OTHER_MENU_MAIL_SHOW:
      BuildAndShow();
      return;
    default:
      HObject::OnMail(record);
  }
}
