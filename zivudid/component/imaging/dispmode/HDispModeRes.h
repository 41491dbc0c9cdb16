#pragma once
// The display-mode resource (object 3802): every image of the imaging
// screen and what keeps their history (cine memories and partitions, the
// link table, the players and the cine control), created once with the
// context. Modes never create or delete these; they pick them by area.
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/cine/HCineMemory.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"

class HDispModeRes : public HObject {
 public:
  static constexpr int32_t kObjectId = 3802;
  HDispModeRes(HObject* parent, int32_t id);
  ~HDispModeRes() override;
  const char* GetClassName() const override { return "HDispModeRes"; }

  HModeImage* GetBImg(int32_t i) const { return Pick(m_b, i); }
  // B slot i shows the image; one without a player gets a B player of its
  // own (null unbinds the slot).
  void TakeBImage(int32_t i, HImg* image);
  // The M and PW slots show these images (null unbinds the slot); one
  // without a player gets a time-line player of its own. M index 1 is the
  // second M/B pair's trace.
  void TakeMImage(HImg* image, int32_t index = 0) { TakeTimeLineImage(GetMImg(index), image); }
  void TakePwImage(HImg* image) { TakeTimeLineImage(m_pw.get(), image); }
  void TakeCwImage(HImg* image) { TakeTimeLineImage(m_cw.get(), image); }
  // The rendered volume with the player of its 4D cine.
  void TakeVolumeRenderImage(HImg* image);
  // Anatomical M slot i shows the image (null unbinds the slot).
  void TakeAMImage(int32_t i, HImg* image) {
    if (HModeImage* slot = GetAMImg(i)) TakeTimeLineImage(slot, image);
  }
  HModeImage* GetAMImg(int32_t i) const { return Pick(m_am, i); }
  HModeImage* GetEcgImg(int32_t i) const { return Pick(m_ecg, i); }
  // ECG slot i shows the trace image; one without a player gets a physio
  // player of its own, which draws the trace under review (null unbinds).
  void TakeEcgImage(int32_t i, HImg* image);
  // Two M images (3741, 3742), one per M/B pair; other indexes answer none,
  // never an image of another kind.
  HModeImage* GetMImg(int32_t i) const { return i == 0 ? m_m.get() : i == 1 ? m_m2.get() : nullptr; }
  HModeImage* GetZoomNaviImg() const { return m_zoomNavi.get(); }
  HModeImage* GetPwImg() const { return m_pw.get(); }
  HModeImage* GetCwImg() const { return m_cw.get(); }
  HModeImage* GetVolumePreviewImg() const { return m_volumePreview.get(); }
  HModeImage* GetVolumeRenderImg() const { return m_volumeRender.get(); }
  HModeImage* GetWVImg() const { return m_wideView.get(); }

  HModeCineMemory* GetBCCineMemory() const { return m_bMemory.get(); }
  // The B/colour partitions themselves (objects 3746-3749), which review
  // and saving reach too.
  HBCCineMemory& GetBCCineStore() const { return *m_bcCine; }
  HMCineMemory& GetMCineStore() const { return *m_mCine; }
  HAMCineMemory& GetAMCineStore() const { return *m_amCine; }
  HECGCineMemory& GetEcgCineStore() const { return *m_ecgCine; }
  HCinePartition& GetPwCineStore() const { return *m_pwCine; }
  HCinePartition& GetCwCineStore() const { return *m_cwCine; }
  HCinePartition& Get4DCineStore() const { return *m_4dCine; }
  HModeCineMemory* GetEcgCineMemory() const { return m_ecgMemory.get(); }
  HModeCineMemory* GetAMCineMemory() const { return m_amMemory.get(); }
  HModeCineMemory* GetMCineMemory() const { return m_mMemory.get(); }
  HModeCinePartition* GetPwCinePartition() const { return m_pwPart.get(); }
  HModeCinePartition* GetCwCinePartition() const { return m_cwPart.get(); }
  HModeCinePartition* Get4DCinePartition() const { return m_4dPart.get(); }
  HModeLinkTable* GetCineLinkTable() const { return m_links.get(); }
  HModeLinkedPlayer* GetLinkedCinePlayer() const { return m_linkedPlayer.get(); }
  HModeCinePlayerCtrl* GetCinePlayerCtrl() const { return m_playerCtrl.get(); }

  // The cine compare set: two copies of each partition of area `area` as
  // it stands (B, objects 3924 and 3925; anatomical M, ECG, PW and M beside
  // it, 3926-3933, for those that hold frames), each side reviewing its own.
  // A new set replaces the old; without a B partition of that area nothing
  // is made.
  enum CompareKind : int32_t { kCompareB = 0, kCompareAM = 1, kCompareEcg = 2, kComparePw = 3, kCompareM = 4 };
  static constexpr int32_t kCompareKinds = 5;
  bool MakeCompareSet(int32_t area);
  // The side's copy of a kind (null: no set, or none of that kind).
  HModeCinePartition* GetCompareCopy(int32_t kind, int32_t side) const;
  HModeCinePartition* GetCompareBPart(int32_t side) const { return GetCompareCopy(kCompareB, side); }
  // The set's own pictures: per side a B image (3914 + side) and an ECG
  // image (3918 + side), drawn by image index in the engine areas of the
  // pair of pictures the compared area stands in (side i where picture
  // (area & ~1) + i is), whose own images leave those areas to them while
  // the set stands. An image is made only beside a main image of its kind;
  // the slots stand without one. Null without a set.
  // The traces beside B (anatomical M, PW, M) get no pictures of their own:
  // the engine draws one strip of each kind (one M strip per M/B pair), and
  // a second image of a kind writes that strip's maps (or, for anatomical
  // M, the lines it samples) as it is made or takes records. The main trace
  // pictures review the controlled side's copy instead.
  HModeImage* GetCompareBImg(int32_t side) const { return PickSide(m_compareB, side); }
  HModeImage* GetCompareEcgImg(int32_t side) const { return PickSide(m_compareEcg, side); }
  // Each partition the set copied takes the side's review back (its frame,
  // its range and marks), then the set goes: the partitions first, then the
  // pictures of side 1 and side 0, each announced to the image layer (which
  // drops its views of it) before it is deleted.
  void DropCompareSet(int32_t keptSide);

  // The partner image of a parameter transmitter (0: none).
  int32_t GetTransmitterPartner(int32_t transmitter) const;
  void SetTransmitterPartner(int32_t transmitter, int32_t image);

  // Every partition back to nothing to review, no link, no range.
  void ClearAllCine();
  void ResetCinePlayerCtrl();
  // B, AM and ECG 0-3, zoom navigation, both M and PW (not CW, volume, wide
  // view).
  void ResetAllImages();

  // Where the calls on images and cine are reported.
  void SetTrace(HModeTrace sink) { m_trace.SetSink(std::move(sink)); }
  const HModeTraceSink* Trace() const { return &m_trace; }

 private:
  static void TakeTimeLineImage(HModeImage* slot, HImg* image);
  template <size_t N>
  static HModeImage* Pick(const std::array<std::unique_ptr<HModeImage>, N>& set, int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(N) ? set[static_cast<size_t>(i)].get() : nullptr;
  }
  void Build();
  static HModeImage* PickSide(const std::array<std::unique_ptr<HModeImage>, 2>& set, int32_t side) {
    return side == 0 || side == 1 ? set[static_cast<size_t>(side)].get() : nullptr;
  }
  void MakeCompareImages(int32_t area);
  void DropCompareImages(bool announce);
  // The set's pictures hold none of its copies.
  void ReleaseCompareCopies();

  HModeTraceSink m_trace;
  std::array<std::unique_ptr<HModeImage>, 4> m_b, m_am, m_ecg;
  std::unique_ptr<HModeImage> m_zoomNavi, m_m, m_m2, m_pw, m_cw, m_volumePreview, m_volumeRender, m_wideView;
  // The cine itself, which the mode slots above stand for.
  std::unique_ptr<HBCCineMemory> m_bcCine;
  std::unique_ptr<HECGCineMemory> m_ecgCine;
  std::unique_ptr<HAMCineMemory> m_amCine;
  std::unique_ptr<HMCineMemory> m_mCine;
  std::unique_ptr<HCinePartition> m_pwCine, m_cwCine, m_4dCine;
  std::unique_ptr<HModeCineMemory> m_bMemory, m_ecgMemory, m_amMemory, m_mMemory;
  std::unique_ptr<HModeCinePartition> m_pwPart, m_cwPart, m_4dPart;
  // One kind of the compare set: the partition it copies and a copy per side.
  struct HCompareCopies {
    HCinePartition* main = nullptr;
    std::array<std::unique_ptr<HCinePartition>, 2> cine;
    std::array<std::unique_ptr<HModeCinePartition>, 2> parts;
  };
  std::array<HCompareCopies, kCompareKinds> m_compare;
  int32_t m_compareArea = -1;
  // The set's pictures: the slots the modes use and the images they show.
  std::array<std::unique_ptr<HModeImage>, 2> m_compareB, m_compareEcg;
  std::array<std::unique_ptr<HImg>, 2> m_compareBImages, m_compareEcgImages;
  std::unique_ptr<HModeLinkTable> m_links;
  std::unique_ptr<HModeLinkedPlayer> m_linkedPlayer;
  std::unique_ptr<HModeCinePlayerCtrl> m_playerCtrl;
  std::map<int32_t, int32_t> m_partners;
};
