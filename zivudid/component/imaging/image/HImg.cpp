
/*
 * Keeps an image's active, current, live and shown state, and answers the mails and child notes
 * that read or change it. Freeze and Unfreeze move the cine partition, the player and the live
 * flag together, with the flag last. The setters for those four states tell others only of a real
 * change: they leave a record with HChangeCollector, or run the kind's hook, and going live or
 * standing still is published as a mail too. Saving to a preset runs through one question shared
 * by all images, then fetches, fills and stores a record block.
 */
#include "zivudid/component/imaging/image/HImg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pal/HMonotonicClock.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/periapp/usbprobe/HWUsbProbe.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

enum : int32_t {
  MAIL_STORE_BLOCK = BODYMARK_MAIL_STORE_BLOCK,
  MAIL_LOAD_BLOCK = BODYMARK_MAIL_LOAD_BLOCK,
  MAIL_IMG_TYPE = 25016,
  MAIL_CINE_PLAYER = IMG_MAIL_CINE_PLAYER,
  NOTE_IMG_INDEX = 4004,
  NOTE_IMG_TYPE = 4010,
  NOTE_BACKEND_CHANGED = 4025,
  // The preset-save exchange (wireless terminal, exam configuration, preset
  // manager).
  MAIL_GET_PRESET = IMG_PRESET_MAIL_FETCH,
  MAIL_STORE_PRESET = IMG_PRESET_MAIL_STORE,
};

constexpr int64_t kQuestionWindowMs = 1500;

// One user request reaches every image at once: the first asks, the others
// follow the answer given inside the window. A refusal holds for them too,
// or the images after the first would save what the user declined.
struct PresetQuestion {
  int64_t askedAt = 0;
  bool asked = false;
  bool confirmed = false;
};
PresetQuestion g_question;

}  // namespace

HImg::HImg(HObject* parent, int32_t id) : HObject(parent, id) {
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->AddListener(id, HImgIds::kNameMail);
  SubscribeMail(HImgIds::kSavePresetMail, ANY_SENDER);
}

HImg::~HImg() {
  // The chief is looked up again and tested, as in the constructor, because it may not exist at
  // either end of the image's life.
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) {
    chief->RemoveListener(GetObjectId(), HImgIds::kNameMail);
  }
  UnsubscribeMail(HImgIds::kSavePresetMail, ANY_SENDER);
}

void HImg::RecordChange(int32_t mailId, int32_t param, intptr_t data) const {
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), mailId, param, data));
}

void HImg::OnMail(HMessage& record) {
  switch (record.mailId) {
    case IMG_MAIL_GET_VALUE:
      GetParaValue(reinterpret_cast<HImgParaValue*>(record.data));
      return;
    case HImgIds::kSavePresetMail:
      SaveParaToPreset();
      return;
    case HImgIds::kNameMail:
      MakeName();
      return;
    case MAIL_STORE_BLOCK:
      StoreCineBlock(record.param, reinterpret_cast<const void*>(record.data));
      return;
    case MAIL_LOAD_BLOCK:
      LoadCineBlock(record.param, reinterpret_cast<void*>(record.data));
      return;
    case MAIL_IMG_TYPE:
      record.result = GetImgType();
      return;
    case IMG_MAIL_QUERY: {
      auto* query = reinterpret_cast<HImgParaQuery*>(record.data);
      if (!query) return;
      QueryPara(query);
      // The answer goes back both in the query structure and as the mail's own result.
      record.result = query->result;
      return;
    }
    case HolderMail::kZivudidDirect:
      SetParaValue(reinterpret_cast<HImgParaValue*>(record.data));
      return;
    case MAIL_CINE_PLAYER:
      record.result = reinterpret_cast<intptr_t>(m_cinePlayer);
      return;
    case HImgIds::kNameQuery:
      record.result = reinterpret_cast<intptr_t>(m_name);
      return;
    case HImgIds::kNameGiven:
      if (record.data) TakeName(reinterpret_cast<const char*>(record.data));
      return;
    default:
      HObject::OnMail(record);
  }
}

void HImg::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case NOTE_IMG_INDEX:
      record.result = m_imgIndex;
      return;
    case NOTE_IMG_TYPE:
      record.result = GetImgType();
      return;
    case HImgIds::kNoteMayApply:
      // The base lets each value through. A kind that must hold some back has to answer this note
      // itself before it passes the others on.
      record.result = 1;
      return;
    case HImgIds::kNoteDispValue:
      SetDispParaValue(reinterpret_cast<HImgParaValue*>(record.data));
      return;
    case NOTE_BACKEND_CHANGED:
      PublishMail(HImgIds::kBackendChanged, record.param, record.data);
      RecordChange(HImgIds::kBackendChanged, record.param, record.data);
      return;
    case HImgIds::kNoteActive:
      record.result = m_active == 1 ? 1 : 0;
      return;
    case HImgIds::kNoteStoreDispValue:
      StoreDispParaValue(reinterpret_cast<HImgParaValue*>(record.data));
      return;
    case HImgIds::kNoteLive:
      record.result = m_live;
      return;
    default:
      HObject::OnChildNotify(record);
  }
}

void HImg::ResetImage() {
  // Goes first, while the player is still linked to its cine, so that an active image stops its
  // player before the partition is taken away. The flags below are cleared directly, so no live or
  // current change is told and the kept probe stays as it was.
  SetActive(false);
  m_current = 0;
  m_live = 0;
  m_frozen = 0;
  m_cinePartition = nullptr;
  if (m_cinePlayer) m_cinePlayer->SetPartition(nullptr, 0, IsActive());
}

void HImg::SetImageRect(int16_t x, int16_t y, int16_t width, int16_t height) {
  m_rectX = x;
  m_rectY = y;
  m_rectWidth = width;
  m_rectHeight = height;
  // The rectangle is stored before the hook runs, so the kind can already read the new values
  // through the getters.
  ApplyImageRect(x, y, width, height);
}

void HImg::SetCinePartition(HImgCinePartition* partition) {
  m_cinePartition = partition;
  if (!m_cinePlayer) return;
  // The player gets the partition only when the image stands and the cine has something to review.
  // In the other cases it is unbound, so it cannot play a cine that is still being filled.
  if (!IsLive() && partition && !partition->IsLive()) {
    m_cinePlayer->SetPartition(partition, m_cineIndex, IsActive());
  } else {
    m_cinePlayer->SetPartition(nullptr, 0, IsActive());
  }
}

void HImg::SetActive(bool active) {
  const uint8_t byte = active ? 1 : 0;
  if (byte == m_active) return;
  // Set before the hook, so IsActive already gives the new state inside ApplyActive. A repeated
  // call returns above and reaches neither the hook nor the player.
  m_active = byte;
  ApplyActive(active);
  if (!m_cinePlayer) return;
  if (!active) m_cinePlayer->Stop();
  m_cinePlayer->SetActive(active);
}

void HImg::SetCurrent(bool current) {
  const uint8_t byte = current ? 1 : 0;
  if (byte == m_current) return;
  m_current = byte;
  RecordChange(HImgIds::kCurrentChanged, 0, byte);
}

void HImg::SetShown(bool shown) {
  const uint8_t byte = shown ? 1 : 0;
  if (byte == m_shown) return;
  m_shown = byte;
  RecordChange(HImgIds::kShownChanged, 0, byte);
}

int32_t HImg::GetProbe() {
  return IsLive() ? static_cast<int32_t>(SendMail(CURRENT_PROBE_PARAM_ID, PROBE_MAIL_CURRENT, ParaOp::kQuery, 0)) : m_probe;
}

void HImg::SetLive(bool live) {
  const uint8_t byte = live ? 1 : 0;
  // Cleared ahead of the equality test, so that setting an image live ends its frozen stand even
  // if it was live already.
  if (live) m_frozen = 0;
  if (byte == m_live) return;
  // Must come before m_live changes: GetProbe asks for the probe in use only while the image is
  // live, and afterwards would just return the old m_probe.
  if (!live) m_probe = GetProbe();
  m_live = byte;
  PublishMail(HImgIds::kLiveChanged, 4, byte);
  RecordChange(HImgIds::kLiveChanged, 4, byte);
}

void HImg::Freeze() {
  if (!IsLive()) return;
  if (m_cinePartition) m_cinePartition->Freeze();
  // The partition is handed over directly because the image still counts as live here, and
  // SetCinePartition would unbind the player. By the time SetLive tells of the change, the cine is
  // frozen and the player holds it.
  if (m_cinePlayer) m_cinePlayer->SetPartition(m_cinePartition, m_cineIndex, IsActive());
  SetLive(false);
}

void HImg::StandFrozen() {
  if (!IsLive()) m_frozen = 1;
}

void HImg::Unfreeze() {
  if (IsLive()) return;
  m_frozen = 0;
  // The old picture goes and the player lets go of the cine before kLiveChanged is sent, so
  // whoever hears it finds the image ready to acquire.
  ClearDisplay();
  if (m_cinePartition) m_cinePartition->BeginCapture();
  if (m_cinePlayer) m_cinePlayer->SetPartition(nullptr, 0, IsActive());
  SetLive(true);
}

bool HImg::IsCineEmpty() const {
  // A live image never counts as empty, even without a partition.
  if (IsLive()) return false;
  return !m_cinePartition || m_cinePartition->IsLive();
}

void HImg::StoreCineBlock(int32_t index, const void* block) {
  if (m_cinePartition && block) m_cinePartition->StoreReviewBlock(index, block);
}

void HImg::LoadCineBlock(int32_t index, void* out) const {
  if (!out) return;
  if (m_cinePartition) {
    m_cinePartition->LoadReviewBlock(index, out);
    return;
  }
  // Without a partition the caller gets a block with frame -1 at its head and zeros behind it. The
  // buffer must hold kCineBlockBytes, not just the shorter review block.
  const int32_t none = -1;
  std::memset(out, 0, HImgIds::kCineBlockBytes);
  std::memcpy(out, &none, sizeof none);
}

void HImg::PublishParaValue(const HImgParaValue* value) {
  if (!value) return;
  const uint32_t high = static_cast<uint32_t>(value->subCode) & 0xFF;
  PublishMailPackParam(value->paraId, high, HImgIds::kSendValue, value->value);
  // The record packs both parts into one number: subCode 2 gives 2 * 256 + 65 = 577. The mail
  // above takes only the low byte of subCode, while here all of it is shifted.
  RecordChange(value->paraId, static_cast<int32_t>((static_cast<uint32_t>(value->subCode) << 8) | HImgIds::kSendValue),
               value->value);
}

void HImg::BroadcastUpdate() {
  // Its views hear of it in a batch of changes: outside one the record
  // would wait for the next batch, which starts by forgetting it (a picture
  // that starts scanning beside a standing one kept its view unbuilt).
  HChiefChangeScope batch;
  PublishMail(HImgIds::kUpdate, 0, 0);
  RecordChange(HImgIds::kUpdate, 0, 0);
}

void HImg::NotifyCinePlayer(int32_t flag) {
  // Only a cine under review brings its bar; the bar goes whatever the cine
  // has become meanwhile (a B picture held beside a spectrum is live again
  // by the time its review ends).
  if (flag && (!m_cinePartition || m_cinePartition->IsLive())) return;
  m_cineReviewed = flag ? 1 : 0;
  RecordChange(HImgIds::kCinePlayer, flag, reinterpret_cast<intptr_t>(m_cinePlayer));
}

void HImg::TakeName(const char* name) {
  // The name field keeps its terminator whatever the text's length.
  const size_t n = std::min(std::strlen(name), sizeof m_name - 1);
  std::memcpy(m_name, name, n);
  m_name[n] = '\0';
}

void HImg::MakeName() {
  char prefix[16];
  // An image of type 4 at index 2 gets the prefix "4-2-", which keeps apart the names of images
  // saved together.
  std::snprintf(prefix, sizeof prefix, "%d-%d-", GetImgType(), m_imgIndex);
  MakeUniqueName(m_name, prefix);
}

// Forgets the answer, so the next save asks again even inside the time window.
void HImg::ResetPresetQuestion() { g_question = PresetQuestion{}; }

void HImg::SaveParaToPreset() {
  const int64_t now = HOperationSystem::GetMonotonicClock().NowMs();
  // The limit itself is outside: 1499 ms after the stamp the old answer still holds, at 1500 ms
  // the user is asked again.
  const bool withinWindow = g_question.asked && now - g_question.askedAt < kQuestionWindowMs;
  if (!withinWindow) {
    g_question.confirmed = ShowConfirmBoxUi(Translate("Save the current parameter into preset data?"),
                                            Translate("Confirm"), Translate("OK"), Translate("Cancel"));
    g_question.asked = true;
  }
  g_question.askedAt = now;
  if (!g_question.confirmed) return;

  static const uint8_t zero = 0;
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 85, reinterpret_cast<intptr_t>(&zero));
  const uint32_t exam = static_cast<uint32_t>(SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  // The low word is the exam mode and the high word the probe: 0x0003000A means mode 10 on probe
  // 3.
  const uint16_t low = static_cast<uint16_t>(exam & 0xFFFF);
  const uint16_t high = static_cast<uint16_t>(exam >> 16);
  // The manager hands over a byte block (new[]) made for this request: the
  // record of the exam mode (low word) for the probe (high word).
  auto* preset = reinterpret_cast<uint8_t*>(SendMail(EXAM_MODE_MANAGER_ID, MAIL_GET_PRESET, low, static_cast<intptr_t>(high)));
  if (!preset) return;
  // Mode and probe take the first four bytes. FillPresetRecord runs after this, so an override
  // that writes there would replace them.
  std::memcpy(preset, &low, sizeof low);
  std::memcpy(preset + sizeof low, &high, sizeof high);
  FillPresetRecord(preset);
  SendMail(EXAM_MODE_MANAGER_ID, MAIL_STORE_PRESET, low, reinterpret_cast<intptr_t>(preset));
  // The block is freed here once the store mail returns, so a receiver must not keep its address.
  delete[] preset;
}
