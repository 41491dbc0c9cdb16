#pragma once
// An image's grey maps and its tint (the B picture's, the anatomical M
// strip's). The grey-map block holds the eighteen maps of the image (each
// a curve with its remap selector and reject level) and which one is
// shown; the pseudo colour on top of it may tint the grey levels with one
// of the colour-map store's tint maps. Both are children of the image:
// they report their values to it (child notification 4024 to store, apply
// and publish; 4059 to store only), and the image draws its palette from
// its display record.
// Application thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

// The mails that edit the shown map of an image's grey maps (the curve
// dialog's and the keys'), with the ids their changes go out under.
// storeRow: the row of the program's gray-map store the shown map is
// stored in (0 the 2-D maps, 1 the spectra's).
struct HGrayCurveMails {
  int32_t curveMail, curveTarget;
  int32_t rejectMail, rejectTarget;
  int32_t remapMail, remapTarget;
  int32_t storeRow = 0;
};
inline constexpr HGrayCurveMails kBGrayCurveMails{IMG_MAIL_GRAY_CURVE,     IMG_CHANGE_GRAY_CURVE,
                                                  IMG_MAIL_GRAY_REJECTION, IMG_CHANGE_GRAY_REJECTION,
                                                  IMG_MAIL_GRAY_GAMMA,     IMG_CHANGE_GRAY_GAMMA};
inline constexpr HGrayCurveMails kAMGrayCurveMails{AM_MAIL_GRAY_CURVE,     AM_CHANGE_GRAY_CURVE,
                                                   AM_MAIL_GRAY_REJECTION, AM_CHANGE_GRAY_REJECTION,
                                                   AM_MAIL_GRAY_GAMMA,     AM_CHANGE_GRAY_GAMMA};
inline constexpr HGrayCurveMails kMGrayCurveMails{M_MAIL_GRAY_CURVE,     M_CHANGE_GRAY_CURVE,
                                                  M_MAIL_GRAY_REJECTION, M_CHANGE_GRAY_REJECTION,
                                                  M_MAIL_GRAY_GAMMA,     M_CHANGE_GRAY_GAMMA};

inline constexpr HGrayCurveMails kPwGrayCurveMails{25156, 2393, 25158, 2395, 25157, 2394, 1};
inline constexpr HGrayCurveMails kTvdGrayCurveMails{25166, 2419, 25164, 2420, 25165, 2418, 1};
inline constexpr HGrayCurveMails kCwGrayCurveMails{25202, 2433, 25204, 2435, 25203, 2434, 1};

// What the store operation of a curve mail carries: the map number (1 up)
// the shown map is stored under and its nine control levels (0 to 255,
// ascending).
struct HGrayMapSaveRecord {
  static constexpr int32_t kLevels = 9;
  int32_t number = 0;
  int32_t levels[kLevels] = {};
};
// The program's gray-map store: the store operation writes the curve with
// its levels, remap and reject under the number of the row (false when
// nothing was stored); load gives the map the store keeps for an exam
// mode's column (1 to 18) of the row, filling the entry, and answers the
// store's number of it (0, the entry left alone, when it keeps none). The
// program installs it; with none installed nothing is stored and the images
// keep their built-in maps.
struct HGrayMapFiles {
  bool (*save)(int32_t row, const HGrayMapSaveRecord& record, const uint8_t* curve, int32_t remap, int32_t reject);
  int32_t (*load)(int32_t row, int32_t examKey, int32_t column, HGrayMapEntry& entry);
};
void SetGrayMapFiles(const HGrayMapFiles* files);
// The map number the image preset names under the key (asked as the
// image's kind), within 1 to 18; the straight map's where it names none.
int32_t PresetGrayMapNumber(HObject& asker, int32_t key, int32_t kind);
// The map the program's store keeps for an exam mode's column of the row,
// its remap and reject within the ranges the keys step through (a file may
// hold anything), and the store's number of it; 0, the entry left alone,
// when it keeps none or no store is installed.
int32_t LoadStoredGrayMap(int32_t row, int32_t examKey, int32_t column, HGrayMapEntry& entry);
// Every map of a set afresh: the one the store keeps for the exam mode's
// column of the row, the built-in curve of its number (neither remapped
// nor rejected) where it keeps none. The selection stays.
void LoadGrayMapEntries(HGrayMapValue& set, int32_t row, int32_t examKey);
// Whether two sets show the same map: the same number and, where that is
// one of the eighteen, the same curve, remap and reject.
bool SameShownGrayMap(const HGrayMapValue& a, const HGrayMapValue& b);
// The store took a map under its number: the maps of the set whose column
// the store names by it, taken afresh from it; true when the selected one
// changed.
bool TakeStoredGrayMaps(HGrayMapValue& set, int32_t row, int32_t examKey, int32_t storeNumber);
// The shown map of a set takes a curve dialog's edit (a null curve keeps
// its curve); nothing when the set shows none.
void TakeGrayMapEdit(HGrayMapValue& set, const uint8_t* curve, int32_t remap, int32_t reject);
// Echo levels start..end (0 to 255) of a picture shown in colour
// (0x00RRGGBB) over its gray map; colour 0: none.
struct HGrayLevelBand {
  uint32_t colour = 0;
  int32_t start = 0, end = 255;
  // The palette with the band laid over it.
  void Apply(std::array<uint32_t, 256>& palette) const;
};
const HGrayMapFiles* GetGrayMapFiles();

// Which image a grey-map block and its tint serve: their child ids, the
// mails they take and the ids they report their values under.
struct HPostProcMode {
  // The image's kind in the preset's high byte.
  int32_t presetKind;
  int32_t blockId, numberMail, numberTarget, setTarget;
  int32_t tintId, indexMail, indexTarget, switchMail, switchTarget;
  // The edits of the shown map the block takes itself (the spectra's);
  // none where the image edits its record and hands the set the edit.
  const HGrayCurveMails* edits = nullptr;
  // The preset key of the other default map number, which the block takes
  // when its owner asks for it (0: the map-number mail's own).
  int32_t alternativeDefaultKey = 0;
  constexpr bool TakesMail(int32_t mailId) const {
    return mailId == numberMail ||
           (edits && (mailId == edits->curveMail || mailId == edits->rejectMail || mailId == edits->remapMail));
  }
};
// One descriptor per image kind with grey maps.
struct HBPostProcMode : HPostProcMode {
  constexpr HBPostProcMode() : HPostProcMode{0, 16402, 24986, 2259, 2257, 16403, 24975, 2244, 25028, 2302, nullptr, 25085} {}
};
inline constexpr HBPostProcMode kBPostProcMode{};
struct HAMPostProcMode : HPostProcMode {
  constexpr HAMPostProcMode() : HPostProcMode{9, 16483, 25119, 2351, 2355, 16484, 25118, 2350, 25117, 2349} {}
};
inline constexpr HAMPostProcMode kAMPostProcMode{};
// The M trace's grey maps are its own block (HMGrayMap): its tint has none
// (block id 0).
struct HMPostProcMode : HPostProcMode {
  constexpr HMPostProcMode() : HPostProcMode{1, 0, 0, 0, 0, 16422, 24976, 2245, 25029, 2303} {}
};
inline constexpr HMPostProcMode kMPostProcMode{};
// The spectra's grey maps, owned by their colour maps: PW, PW in its
// tissue mode, CW.
struct HPwPostProcMode : HPostProcMode {
  constexpr HPwPostProcMode()
      : HPostProcMode{2, 3902, 25155, 2392, 2396, 16490, 24994, 2269, 25030, 2304, &kPwGrayCurveMails} {}
};
inline constexpr HPwPostProcMode kPwPostProcMode{};
struct HTVDPostProcMode : HPostProcMode {
  constexpr HTVDPostProcMode()
      : HPostProcMode{2, 3904, 25161, 2417, 2421, 16491, 25162, 2423, 25163, 2422, &kTvdGrayCurveMails} {}
};
inline constexpr HTVDPostProcMode kTVDPostProcMode{};
struct HCwPostProcMode : HPostProcMode {
  constexpr HCwPostProcMode()
      : HPostProcMode{3, 3909, 25201, 2432, 2436, 16440, 24994, 2269, 25030, 2304, &kCwGrayCurveMails} {}
};
inline constexpr HCwPostProcMode kCwPostProcMode{};
// The panorama's grey maps and tint, the wide-view image's: the maps' block
// below the tint.
inline constexpr HPostProcMode kWVPostProcMode{7, 16482, 25013, 2293, 2257, 16480, 25032, 2306, 25031, 2307};

// What a stored image's display record holds of its maps: the tint and
// the grey map shown, with that map's edits.
struct HStoredPostMaps {
  int32_t index;
  bool on;
  int32_t grayNumber;
  const uint8_t* grayCurve;
  int32_t grayRemap, grayReject;
};

class HPostProcess : public HObject {
 public:
  // The B picture's block.
  static constexpr int32_t kLocalId = kBPostProcMode.blockId;
  static constexpr int32_t kNumberMail = kBPostProcMode.numberMail, kNumberTarget = kBPostProcMode.numberTarget;
  // The whole set, which the display record takes.
  static constexpr int32_t kSetTarget = kBPostProcMode.setTarget;
  static constexpr int32_t kMaps = HGrayMapValue::kColumns;

  HPostProcess(HObject* parent, const HPostProcMode& mode);
  ~HPostProcess() override;
  const char* GetClassName() const override { return "HPostProcess"; }
  bool Takes(int32_t mailId) const { return m_mode.TakesMail(mailId); }
  // The integer ops of the map-number mail step (round) or set the map;
  // a block that takes the edits of its shown map edits it as the images
  // edit theirs (EditShownMap).
  void OnMail(HMessage& record) override;
  // The eighteen maps afresh and the preset's map current, stored silently.
  void ResetToDefault();
  // Such a fresh set, leaving the one in use as it is: each map the one the
  // program's store keeps for the exam mode's column, the built-in curve of
  // its number where the store keeps none.
  HGrayMapValue LoadGrayMapSet();
  // The store took a map under its number: every map of the set the store
  // keeps under that number is taken afresh from it, so that choosing it
  // shows what was stored; announced, when asked, if the shown one changed
  // (the picture and the keys follow).
  void TakeStoredMap(int32_t storeNumber, bool announce = false);
  // The same for every block whose maps the row keeps, so that a map stored
  // from one picture (the volume sections, say) is what another shows; the
  // storing block's shown map stays as it is.
  static void TakeStoredMapEverywhere(int32_t row, int32_t storeNumber, const HPostProcess* storing);
  // The row of the program's store the maps are kept in.
  int32_t StoreRow() const { return m_mode.edits ? m_mode.edits->storeRow : 0; }
  // A whole set in use from now, announced: the picture and the keys follow.
  void TakeSet(const HGrayMapValue& set);
  // Which preset key names the default map number: the mode's other one
  // when on (where the mode has one).
  void SetAlternativeDefault(bool on) { m_alternativeDefault = on; }
  // The curve dialog edited the shown map: the set keeps the edit, so that
  // the map comes back edited when it is chosen again.
  void TakeEdit(const uint8_t* curve, int32_t remap, int32_t reject);
  // A stored image's shown map: the number and that map's curve, remap and
  // reject as the image showed them. A number outside the maps (a record
  // saved before there was one) keeps the map in use. The set is announced
  // either way, so that the record and the keys name the map shown.
  void TakeShown(int32_t number, const uint8_t* curve, int32_t remap, int32_t reject);
  // One edit of the shown map: op 4 copies a curve of 256 bytes, op 12
  // makes it straight, op 51 stores it (data: a save record; result 1 when
  // stored; the shown map stays as it is, the maps of every block that the
  // store now keeps under that number are taken from it); the reject level
  // (0 to 5) and the remap selector (0 to 3) take the integer ops, stepping
  // round, and answer their queries and limits. Changed is the id of what
  // changed (0: nothing).
  static void EditShownMap(const HGrayCurveMails& mails, HMessage& mail, uint8_t* curve, int32_t& remap,
                           int32_t& reject, HImgParaValue& changed, HPostProcess* block);
  const HGrayMapValue& GetSet() const { return m_set; }
  int32_t GetNumber() const { return m_set.selection; }
  // A whole set in use from now, silently.
  void PutBackSet(const HGrayMapValue& set) { m_set = set; }
  // A set put aside while another is in use (a review's records, a swap),
  // with the count of maps stored until then: a map stored while it waits
  // reaches it when it is taken back, as it reached the set in use.
  struct Aside {
    HGrayMapValue set;
    size_t storesBefore = 0;
  };
  Aside PutAside() const;
  // The set put aside with the maps the store took since, of the exam in
  // use now.
  HGrayMapValue TakeBack(const Aside& aside);
  // A set kept before a review, given back once the live record has named
  // its shown map again: the record holds that map alone, the other
  // seventeen keep their live edits only through this. Silently, unless a
  // map stored during the review changed the shown one: then announced, so
  // that the picture and the keys show what is stored.
  void PutBackSet(const Aside& aside);

 private:
  void Report(int32_t note);
  const HPostProcMode& m_mode;
  HGrayMapValue m_set;
  bool m_alternativeDefault = false;
};

// The tint over an image's grey maps, with the block of those maps below
// it when the image has no block of its own.
class HPostPseudoColor : public HObject {
 public:
  HPostPseudoColor(HObject* image, const HPostProcMode& mode);
  const char* GetClassName() const override { return "HPostPseudoColor"; }
  // Its own two mails and those of its grey-map block.
  bool Takes(int32_t mailId) const;
  // Switched on at index 0 the first tint is chosen; an index of 0 switches
  // the tint off and any other switches it on.
  void OnMail(HMessage& record) override;
  // The preset's tint (none: off) and the grey maps' defaults, stored
  // silently.
  void ResetToDefault();
  // A stored image's tint and grey map, taken as they come and announced,
  // so that the image draws the palette it was stored with and the keys
  // step on from there (a grey map the record does not name stays).
  void TakeStored(const HStoredPostMaps& stored);
  // The 256 colours of the tint chosen; false when off or there is none.
  bool TintTable(uint32_t* out256);
  // What each echo level shows: the grey map's curve read through its
  // remap and reject, then through the tint while the display record has
  // it on.
  std::array<uint32_t, 256> DisplayPalette(const uint8_t* curve, int32_t remap, int32_t reject, bool tintOn);
  // Null for a tint over its image's own block.
  HPostProcess* GetGrayMaps() const { return m_grayMaps; }
  int32_t GetIndex() const { return m_index; }
  bool IsOn() const { return m_on != 0; }

 private:
  int32_t MaximumIndex();
  void Report(int32_t note);
  const HPostProcMode& m_mode;
  HPostProcess* m_grayMaps;
  int32_t m_index = 0;
  uint8_t m_on = 0;
};

class HBPseudoColor : public HPostPseudoColor {
 public:
  static constexpr int32_t kLocalId = kBPostProcMode.tintId;
  static constexpr int32_t kIndexMail = kBPostProcMode.indexMail, kIndexTarget = kBPostProcMode.indexTarget;
  static constexpr int32_t kSwitchMail = kBPostProcMode.switchMail, kSwitchTarget = kBPostProcMode.switchTarget;
  // B's frequency default: where it is 3, 4 or 5 the grey maps take their
  // other default map number.
  static constexpr int32_t kFrequencyMail = HBProbeFrq::kOrdinaryIndexMail;
  explicit HBPseudoColor(HObject* image) : HPostPseudoColor(image, kBPostProcMode) {}
  const char* GetClassName() const override { return "HBPseudoColor"; }
  // Whether the image preset's B frequency default asks for the grey maps'
  // other default number (asked by the asker); the volume sections, whose
  // grey maps are B's, go by it too.
  static bool PresetTakesOtherGrayMaps(HObject& asker);
  // As the other tints, the grey maps at the default number B's frequency
  // default chooses; a set kept by a swap is forgotten.
  void ResetToDefault();
  // The grey maps in use and a kept set change places (the flag's low 16
  // bits: whether the set taken now counts as the other default's). The
  // first swap keeps the set in use and takes a fresh one, at the default
  // number the flag names; each later one takes the kept set back and keeps
  // the one it leaves, edits and all. The set taken is announced.
  void SwapGrayMapSet(int32_t flag);

 private:
  std::unique_ptr<HPostProcess::Aside> m_savedSet;
  bool m_firstSwap = true;
};

// The M trace's tint.
class HMPseudoColor : public HPostPseudoColor {
 public:
  static constexpr int32_t kLocalId = kMPostProcMode.tintId;
  static constexpr int32_t kIndexMail = kMPostProcMode.indexMail, kIndexTarget = kMPostProcMode.indexTarget;
  static constexpr int32_t kSwitchMail = kMPostProcMode.switchMail, kSwitchTarget = kMPostProcMode.switchTarget;
  explicit HMPseudoColor(HObject* image) : HPostPseudoColor(image, kMPostProcMode) {}
  const char* GetClassName() const override { return "HMPseudoColor"; }
};

// The panorama's tint and grey maps. As the strip's, the parameter gives
// the engine nothing: the wide-view image draws the panorama's levels
// through the display map its values make.
class HWVPseudoColor : public HPostPseudoColor {
 public:
  static constexpr int32_t kLocalId = kWVPostProcMode.tintId;
  static constexpr int32_t kIndexMail = kWVPostProcMode.indexMail, kIndexTarget = kWVPostProcMode.indexTarget;
  static constexpr int32_t kSwitchMail = kWVPostProcMode.switchMail, kSwitchTarget = kWVPostProcMode.switchTarget;
  static constexpr int32_t kNumberMail = kWVPostProcMode.numberMail, kNumberTarget = kWVPostProcMode.numberTarget;
  explicit HWVPseudoColor(HObject* image) : HPostPseudoColor(image, kWVPostProcMode) {}
  const char* GetClassName() const override { return "HWVPseudoColor"; }
};

// The anatomical M strip's tint and grey maps. The parameter itself gives
// the engine nothing: the image draws the strip's display map from the
// values it reports.
class HAMPseudoColor : public HPostPseudoColor {
 public:
  static constexpr int32_t kLocalId = kAMPostProcMode.tintId;
  static constexpr int32_t kIndexMail = kAMPostProcMode.indexMail, kIndexTarget = kAMPostProcMode.indexTarget;
  static constexpr int32_t kSwitchMail = kAMPostProcMode.switchMail, kSwitchTarget = kAMPostProcMode.switchTarget;
  explicit HAMPseudoColor(HObject* image) : HPostPseudoColor(image, kAMPostProcMode) {}
  const char* GetClassName() const override { return "HAMPseudoColor"; }
};
