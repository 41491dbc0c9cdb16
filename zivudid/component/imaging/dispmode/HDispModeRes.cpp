/*
 * Builds and holds each picture slot, cine memory, partition and transmitter that the display
 * modes work with, and lends out pointers to them. Build makes them once; real pictures come later
 * through the Take functions, which give a picture a player before binding it to its slot. For a
 * side-by-side review, MakeCompareSet copies the partitions of one area twice and
 * MakeCompareImages makes pictures to show them; DropCompareSet undoes both and can write one side
 * back. The non-negative value of m_compareArea marks that such a set stands.
 */
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"

#include <string>
#include <vector>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/dispmode/HImgFuncMux.h"
#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {
// These ids are both the transmitters that get created and the only keys m_partners ever has.
constexpr int32_t kTransmitters[] = {3794, 3810, 3795, 3811, 3884, 3812, 3482, 3481};
}  // namespace

HDispModeRes::HDispModeRes(HObject* parent, int32_t id) : HObject(parent, id) { Build(); }

HDispModeRes::~HDispModeRes() {
  // Going with the program: the image layer may be gone before this.
  DropCompareImages(false);
  // With the pictures already gone, the announcing drop inside this call finds no slot and sends
  // no mail, so the order of these two calls matters.
  DropCompareSet(-1);
  HFeParaTransmitterManager::DeleteInstance();
}

void HDispModeRes::Build() {
  const HModeTraceSink* t = &m_trace;
  auto image = [t](const std::string& name, int32_t id, int32_t kind) {
    return std::make_unique<HModeImage>(t, name, id, kind);
  };
  // Ids run on from the first of each kind, so slot 2 of B is 3739 and slot 2 of AM is 3869.
  for (int32_t i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    m_b[static_cast<size_t>(i)] = image("B" + n, 3737 + i, HModeImage::kBC);
    m_am[static_cast<size_t>(i)] = image("AM" + n, 3867 + i, HModeImage::kAM);
  }
  for (int32_t i = 0; i < 4; ++i)
    m_ecg[static_cast<size_t>(i)] = image("ECG" + std::to_string(i), 3756 + i, HModeImage::kEcg);
  m_zoomNavi = image("ZN", 3743, HModeImage::kBC);
  m_m = image("M", 3741, HModeImage::kM);
  m_m2 = image("M2", 3742, HModeImage::kM);
  m_pw = image("PW", 3813, HModeImage::kPw);
  m_cw = image("CW", 3814, HModeImage::kCw);
  m_volumePreview = image("VolPreview", 3508, HModeImage::kVolumePreview);
  m_volumeRender = image("VolRender", 3472, HModeImage::kVolumeRender);
  m_wideView = image("WV", 3745, HModeImage::kWideView);
  m_bcCine = std::make_unique<HBCCineMemory>();
  m_ecgCine = std::make_unique<HECGCineMemory>();
  m_amCine = std::make_unique<HAMCineMemory>();
  m_mCine = std::make_unique<HMCineMemory>();
  m_pwCine = std::make_unique<HPwCinePartition>(3815, 0);
  m_cwCine = std::make_unique<HCwCinePartition>(3816, 0);
  m_4dCine = std::make_unique<H4DCinePartition>(3544, 0);
  // The list gives the cine index of each partition. The indices differ between the memories (0-3,
  // 4-7, 15-18, and 8 with 20), so an index alone tells which partition is meant.
  m_bMemory = std::make_unique<HModeCineMemory>(t, "Bpart", std::vector<int32_t>{0, 1, 2, 3}, 4);
  m_bMemory->BindMemory(m_bcCine.get());
  m_ecgMemory = std::make_unique<HModeCineMemory>(t, "ECGpart", std::vector<int32_t>{4, 5, 6, 7}, 4);
  m_ecgMemory->BindMemory(m_ecgCine.get());
  m_amMemory = std::make_unique<HModeCineMemory>(t, "AMpart", std::vector<int32_t>{15, 16, 17, 18}, 4);
  m_amMemory->BindMemory(m_amCine.get());
  m_mMemory = std::make_unique<HModeCineMemory>(t, "Mpart", std::vector<int32_t>{8, 20}, 2);
  m_mMemory->BindMemory(m_mCine.get());
  m_pwPart = std::make_unique<HModeCinePartition>(t, "PWpart", HCineIndex::kPw);
  m_pwPart->BindPartition(m_pwCine.get());
  m_pwPart->ResetToLive();
  m_cwPart = std::make_unique<HModeCinePartition>(t, "CWpart", HCineIndex::kCw);
  m_cwPart->BindPartition(m_cwCine.get());
  m_cwPart->ResetToLive();
  m_4dPart = std::make_unique<HModeCinePartition>(t, "4Dpart", HCineIndex::k4D);
  m_4dPart->BindPartition(m_4dCine.get());
  m_links = std::make_unique<HModeLinkTable>();
  m_linkedPlayer = std::make_unique<HModeLinkedPlayer>(t);
  // Every transmitter starts without a partner (0). The lines below give defaults to all but 3794
  // and 3810, which stay at 0 until SetTransmitterPartner names an image.
  for (int32_t id : kTransmitters) m_partners[id] = 0;
  m_partners[3795] = 3741;
  m_partners[3811] = 3813;
  m_partners[3884] = 3867;
  m_partners[3812] = 3814;
  m_partners[3482] = 3508;
  m_partners[3481] = 3472;
  m_playerCtrl = std::make_unique<HModeCinePlayerCtrl>(t);
  for (int32_t id : kTransmitters) new HBidirImgParaTransmitter(this, id);
  new HColorMsgTransmitter(this);
  new HImgFuncMux(this);
  HFeParaTransmitterManager::Instance();
}

// An index without a slot is ignored. The player is made only when the picture has none, so
// handing the same picture in again keeps its player. A null picture is passed on to the slot as
// it is.
void HDispModeRes::TakeBImage(int32_t i, HImg* image) {
  HModeImage* slot = GetBImg(i);
  if (!slot) return;
  if (image && !image->GetCinePlayer()) image->SetCinePlayerLink(new HBCCinePlayer(image));
  slot->BindImage(image);
}

void HDispModeRes::TakeEcgImage(int32_t i, HImg* image) {
  HModeImage* slot = GetEcgImg(i);
  if (!slot) return;
  // The player draws the ECG cine's records (source kind 1).
  if (image && !image->GetCinePlayer()) image->SetCinePlayerLink(new HPhysioPlayer(image, 1));
  slot->BindImage(image);
}

void HDispModeRes::TakeVolumeRenderImage(HImg* image) {
  if (image && !image->GetCinePlayer()) image->SetCinePlayerLink(new H4DCinePlayer(image));
  GetVolumeRenderImg()->BindImage(image);
}

// Serves several slots: the caller picks the one to fill, and a null slot does nothing.
void HDispModeRes::TakeTimeLineImage(HModeImage* slot, HImg* image) {
  if (!slot) return;
  if (image && !image->GetCinePlayer()) image->SetCinePlayerLink(new H1DCinePlayer(image));
  slot->BindImage(image);
}

namespace {
// A copy of the same kind as the partition, under the object id given.
std::unique_ptr<HCinePartition> CopyOf(const HCinePartition& main, int32_t objectId) {
  // The concrete type of the source decides the type of the copy, while the copy keeps the
  // source's index and differs in object id. A kind that is not in the chain gives null.
  std::unique_ptr<HCinePartition> copy;
  const int32_t index = main.GetIndex();
  if (dynamic_cast<const HBCCinePartition*>(&main))
    copy = std::make_unique<HBCCinePartition>(objectId, index);
  else if (dynamic_cast<const HAMCinePartition*>(&main))
    copy = std::make_unique<HAMCinePartition>(objectId, index);
  else if (dynamic_cast<const HECGCinePartition*>(&main))
    copy = std::make_unique<HECGCinePartition>(objectId, index);
  else if (dynamic_cast<const HPwCinePartition*>(&main))
    copy = std::make_unique<HPwCinePartition>(objectId, index);
  else if (dynamic_cast<const HMCinePartition*>(&main))
    copy = std::make_unique<HMCinePartition>(objectId, index);
  if (!copy) return nullptr;
  // The whole state goes over, the frame rate with it: a copy without it
  // would never play.
  copy->CopyAllFrom(main);
  // The ECG record is handed over separately after the state. The static_cast relies on the chain
  // above having made an ECG copy for an ECG source.
  const auto* ecg = dynamic_cast<const HECGCinePartition*>(&main);
  if (const HECGImgParaRec* record = ecg ? ecg->GetEcgRecord() : nullptr)
    static_cast<HECGCinePartition&>(*copy).KeepEcgRecord(*record);
  return copy;
}
}  // namespace

// An older set is dropped first, without writing any side back, so a false return leaves no set at
// all. Only the B partition is required; the other kinds join when they have something recorded.
bool HDispModeRes::MakeCompareSet(int32_t area) {
  DropCompareSet(-1);
  HModeCinePartition* b = m_bMemory->GetPartition(area);
  if (!b || !b->GetBound()) return false;
  // The traces recorded beside B: a kind with nothing to review is not
  // compared.
  const HModeCinePartition* mains[kCompareKinds] = {b, m_amMemory->GetPartition(area), m_ecgMemory->GetPartition(area),
                                                    m_pwPart.get(), m_mMemory->GetPartition(area)};
  // Names, sources and m_compare share the kind as their index, so a new kind has to take the same
  // position in each.
  static constexpr const char* kNames[kCompareKinds] = {"CmpB", "CmpAM", "CmpECG", "CmpPW", "CmpM"};
  for (int32_t kind = 0; kind < kCompareKinds; ++kind) {
    const HModeCinePartition* main = mains[kind];
    // B is copied even while live; any other kind is skipped then. A skipped kind keeps null
    // copies, which GetCompareCopy returns as null.
    if (!main || !main->GetBound() || (kind != kCompareB && main->IsLive())) continue;
    HCompareCopies& set = m_compare[static_cast<size_t>(kind)];
    set.main = main->GetBound();
    for (size_t side = 0; side < 2; ++side) {
      // Two ids per kind: kind 0 gets 3924 and 3925, kind 3 gets 3930 and 3931.
      set.cine[side] = CopyOf(*set.main, 3924 + 2 * kind + static_cast<int32_t>(side));
      set.parts[side] = std::make_unique<HModeCinePartition>(&m_trace, kNames[kind] + std::to_string(side),
                                                             main->GetIndex());
      set.parts[side]->BindPartition(set.cine[side].get());
    }
  }
  m_compareArea = area;
  MakeCompareImages(area);
  m_trace.Write("MakeCompareSet " + std::to_string(area));
  return true;
}

void HDispModeRes::MakeCompareImages(int32_t area) {
  // Clears the lowest bit to find the pair the area belongs to: areas 2 and 3 both give 2, so the
  // sides stand for areas 2 and 3.
  const int32_t first = area & ~1;
  for (int32_t side = 0; side < 2; ++side) {
    const auto s = static_cast<size_t>(side);
    const std::string n = std::to_string(side);
    m_compareB[s] = std::make_unique<HModeImage>(&m_trace, "CmpImgB" + n, 3914 + side, HModeImage::kBC);
    m_compareEcg[s] = std::make_unique<HModeImage>(&m_trace, "CmpImgECG" + n, 3918 + side, HModeImage::kEcg);
    // The slot exists in any case, but a picture is made only when the main slot holds a B picture
    // to take the image index from.
    if (const auto* main = dynamic_cast<const HBCImg*>(GetBImg(first + side)->GetImage())) {
      auto image = std::make_unique<HBCImg>(nullptr, 3914 + side, HBCImg::SharedArea{main->GetImgIndex()});
      image->SetCinePlayerLink(new HBCCinePlayer(image.get()));
      m_compareB[s]->BindImage(image.get());
      // Moving the unique_ptr leaves the picture at its address, so the pointer bound to the slot
      // stays valid. The member keeps it alive.
      m_compareBImages[s] = std::move(image);
    }
    if (dynamic_cast<const HECGImg*>(GetEcgImg(first + side)->GetImage())) {
      auto image = std::make_unique<HECGImg>(nullptr, first + side, 3918 + side);
      image->SetCinePlayerLink(new HPhysioPlayer(image.get(), 1));
      m_compareEcg[s]->BindImage(image.get());
      m_compareEcgImages[s] = std::move(image);
    }
  }
}

// Takes the copied partitions away from players and slots, so the copies can be destroyed. Empty
// slots are skipped, which lets both drop functions call it in turn.
void HDispModeRes::ReleaseCompareCopies() {
  for (auto* set : {&m_compareB, &m_compareEcg})
    for (auto& slot : *set)
      if (slot) {
        slot->GetCinePlayer().TakePartition(nullptr);
        slot->SetCineObject(nullptr);
      }
}

void HDispModeRes::DropCompareImages(bool announce) {
  // Nothing of the set is reviewed by the pictures any more.
  ReleaseCompareCopies();
  for (const size_t side : {size_t{1}, size_t{0}}) {
    for (auto* set : {&m_compareB, &m_compareEcg}) {
      std::unique_ptr<HModeImage>& slot = (*set)[side];
      if (!slot) continue;
      slot->SetActive(false);
      // Sent while the slot and its picture still exist, because the layer is told by object id to
      // drop the view before they go.
      if (announce) SendMail(CHANGE_IMAGE_LAYER_ID, IMAGE_LAYER_MAIL_DROP_VIEW, 0, slot->GetObjectId());
      m_trace.Write("DropCompareImage " + std::to_string(slot->GetObjectId()));
      slot.reset();
    }
    // The pictures go after their slots, which were bound to them by plain pointer.
    m_compareBImages[side].reset();
    m_compareEcgImages[side].reset();
  }
}

// The pointer is lent and ends with the set.
HModeCinePartition* HDispModeRes::GetCompareCopy(int32_t kind, int32_t side) const {
  if (kind < 0 || kind >= kCompareKinds || (side != 0 && side != 1)) return nullptr;
  return m_compare[static_cast<size_t>(kind)].parts[static_cast<size_t>(side)].get();
}

// Side 0 or 1 has its copies written back into the main partitions before everything goes; any
// other value, such as -1, discards both sides. Does nothing when no set stands.
void HDispModeRes::DropCompareSet(int32_t keptSide) {
  if (m_compareArea < 0) return;
  // The pictures let the copies go before these do.
  ReleaseCompareCopies();
  for (HCompareCopies& set : m_compare) {
    if (set.main && (keptSide == 0 || keptSide == 1) && set.cine[static_cast<size_t>(keptSide)])
      set.main->CopyFrom(*set.cine[static_cast<size_t>(keptSide)]);
    // The wrappers go before the partitions they are bound to.
    for (auto& p : set.parts) p.reset();
    for (auto& p : set.cine) p.reset();
    set.main = nullptr;
  }
  m_compareArea = -1;
  m_trace.Write("DropCompareSet " + std::to_string(keptSide));
  DropCompareImages(true);
}

int32_t HDispModeRes::GetTransmitterPartner(int32_t transmitter) const {
  auto it = m_partners.find(transmitter);
  return it == m_partners.end() ? 0 : it->second;
}

// An unknown transmitter is ignored rather than added.
void HDispModeRes::SetTransmitterPartner(int32_t transmitter, int32_t image) {
  auto it = m_partners.find(transmitter);
  if (it != m_partners.end()) it->second = image;
}

// The three single partitions belong to no memory, so they are cleared and set live one by one.
// Links and the linked player's range go too, as they refer to the content just cleared.
void HDispModeRes::ClearAllCine() {
  m_bMemory->Clear();
  m_ecgMemory->Clear();
  m_amMemory->Clear();
  m_mMemory->Clear();
  for (HModeCinePartition* p : {m_pwPart.get(), m_cwPart.get(), m_4dPart.get()}) {
    p->ClearState();
    p->ResetToLive();
  }
  m_links->Clear();
  m_linkedPlayer->ResetRange();
}

void HDispModeRes::ResetCinePlayerCtrl() { m_playerCtrl->Reset(); }

// Covers the B, AM, ECG, zoom, M and PW slots; the CW, volume, wide-view and compare slots are not
// touched here.
void HDispModeRes::ResetAllImages() {
  for (int32_t i = 0; i < 4; ++i) GetBImg(i)->ResetImage();
  for (int32_t i = 0; i < 4; ++i) GetAMImg(i)->ResetImage();
  for (int32_t i = 0; i < 4; ++i) GetEcgImg(i)->ResetImage();
  m_zoomNavi->ResetImage();
  m_m->ResetImage();
  m_m2->ResetImage();
  m_pw->ResetImage();
}
