
#include "zivudid/framework/widgets/HHelpBarResManager.h"

#include <cstring>
#include <memory>
#include <string>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr const char* kStatusTexts[] = {"Saving Image. . .",         "Saving Cine Image. . .", "Freezed Cine Saving...",
                                        "Cine Save Succeed!",        "No Cine data to be saved!", "Buffer Error!",
                                        "Loading DVD Disk. . .",
                                        // A cine replayed for a DICOM send holds the screen meanwhile.
                                        "Preparing DCM File... ",
                                        // The ECG module's plug notices, for five seconds.
                                        "ECG Module is plugged-in", "ECG Module is removed or it is broken down"};


// Requests are told apart by the object that sent them; the record keeps
// that object's address as its identity and nothing reaches through it.
HResourceApplicant* IdentityOf(HObject* sender) { return reinterpret_cast<HResourceApplicant*>(sender); }

bool IsStatusText(const char* text) {
  for (const char* s : kStatusTexts)
    if (std::strcmp(text, Translate(s)) == 0) return true;
  return std::strstr(text, Translate("Sending to")) != nullptr;
}

}  // namespace

void HHelpBarManagerAlarmee::OnInterrupt() {
  HObject sender;
  HObject* from = target ? target : &sender;
  from->SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
}

HHelpBarResManager::HHelpBarResManager(HObject* parent)
    : HResManager(parent, HELP_BAR_MANAGER_ID), m_alarmee(new HHelpBarManagerAlarmee) {
  HObject* layer = GetSystemLayer() ? GetSystemLayer() : parent;
  m_bar = new HHelpBar(layer, HELP_BAR_ID, Layout("MUF_HELPBAR_POSI_X"), Layout("MUF_HELPBAR_POSI_Y"),
                       Layout("MUF_HELPBAR_WIDTH"), Layout("MUF_HELPBAR_HEIGHT"));
  m_bar->Hide();
  m_bar->SetShownFlag(false);
  m_bar->SetTextAlign(0, 1);
  m_bar->EnableToolTip(false);
  SubscribeMail(2, ANY_SENDER);
  SubscribeMail(HELP_BAR_MAIL_TRANSIENT, ANY_SENDER);
}

HHelpBarResManager::~HHelpBarResManager() {
  UnsubscribeMail(2, ANY_SENDER);
  UnsubscribeMail(HELP_BAR_MAIL_TRANSIENT, ANY_SENDER);
  delete m_alarmee;
}

void HHelpBarResManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case RES_MAIL_APPLY: {
      HelpBarResUserInfo request;
      request.applicant = IdentityOf(record.sender);
      request.tag = 0;
      if (record.param != 0) {
        const char* text = reinterpret_cast<const char*>(record.data);
        // A prompt (param 2) is shown whatever it says: what the next key
        // press does while a step waits for it.
        if (text && (record.param == kPromptParam || IsStatusText(text))) request.SetOwnedText(text);
        request.ownsText = 1;  // shows its text, or nothing when it has none
      } else {
        request.text = reinterpret_cast<char*>(record.data);  // borrowed, never shown
      }
      record.result = Apply(request);
      return;
    }
    case RES_MAIL_RELEASE: {
      m_transientShown = false;
      HelpBarResUserInfo request;
      request.applicant = IdentityOf(record.sender);
      request.tag = RES_TAG_ANY;
      if (AnyMatch(request)) {
        Release(request);
        PublishOwner();
      }
      return;
    }
    case HELP_BAR_MAIL_DELAYED_RELEASE:
      m_alarmee->target = reinterpret_cast<HObject*>(record.data);
      m_alarmee->Start(static_cast<uint32_t>(record.param) * 1000000u, false);
      return;
    case HELP_BAR_MAIL_TRANSIENT:
      m_ticks = 0;
      m_transientShown = true;
      m_bar->SetText(reinterpret_cast<const char*>(record.data));
      m_bar->Show();
      return;
    case LOOP_MAIL_IDLE_TICKS:
      if (m_transientShown && m_ticks > 500) {
        m_bar->SetText("");
        m_transientShown = false;
      }
      ++m_ticks;
      return;
    default:
      HResManager::OnMail(record);
  }
}

void HHelpBarResManager::ShowRequest(const ResUserInfo& request) {
  auto* r = dynamic_cast<const HelpBarResUserInfo*>(&request);
  if (!r || !r->ownsText) return;
  const std::string text = r->text ? r->text : "";
  m_bar->SetText(text.c_str());
  m_bar->SetToolTipText(text.c_str());
  // Shown by Show() alone: a bar already marked shown is only redrawn,
  // never given its place on the screen, and stays unpainted.
  if (!text.empty()) {
    m_bar->Show();
  } else {
    m_bar->Hide();
    m_bar->SetShownFlag(false);
  }
}

void HHelpBarResManager::ClearBar() {
  m_bar->SetToolTipText("");
  m_bar->SetText("");
  m_bar->Hide();
  m_bar->SetShownFlag(false);
}

intptr_t HHelpBarResManager::Apply(const ResUserInfo& request) {
  const intptr_t granted = HResManager::Apply(request);
  if (granted == 1)
    if (ResUserInfo* holder = GetHolder()) ShowRequest(*holder);
  return granted;
}

void HHelpBarResManager::NotifyLost(const ResUserInfo&, const ResUserInfo&) { ClearBar(); }

void HHelpBarResManager::NotifyGained(const ResUserInfo&, const ResUserInfo& current) { ShowRequest(current); }

void HHelpBarResManager::PublishOwner() {
  if (!HasOwner()) ClearBar();
  HResManager::PublishOwner();
}

intptr_t ShowHelpBarText(HObject* sender, const char* text) {
  return sender->SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(text));
}

intptr_t ShowHelpBarPrompt(HObject* sender, const char* text) {
  return sender->SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, HHelpBarResManager::kPromptParam,
                          reinterpret_cast<intptr_t>(text));
}

void ClearHelpBarText(HObject* sender) { sender->SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0); }
