#pragma once
// The image preset store of one exam mode: one image preset record per probe
// ("ImgPara\ImgPreset.PSD" in the exam mode's folder). The preset screens
// fetch and store whole records by mail; the imaging parameters ask it, through
// the image preset proxy, for their start values under the current probe.
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "zivudid/component/imaging/presets/HImgPresetRecord.h"
#include "zivudid/component/presetframework/HDataServerBase.h"

enum HImgPresetMail : int32_t {
  // param exam mode, data probe: a new byte block (new uint8_t[3404]) that
  // the caller frees with delete[].
  IMG_PRESET_MAIL_FETCH = 31139,
  // param exam mode, data a 3404-byte block: stored and saved; 1 when saved.
  IMG_PRESET_MAIL_STORE = 31140,
  // data a 3404-byte block: the running parameters' values written into it
  // (the fields of parameters that are not there keep theirs); the result is
  // the block, none without one.
  IMG_PRESET_MAIL_CAPTURE = 31138,
  // After the factory file was read into a set of its own (23300, param exam
  // mode, data probe: a new block of that probe's factory record, or none),
  // data 1 keeps that set, data 0 drops it; the stored set answers again.
  IMG_PRESET_MAIL_END_FACTORY = 31142,
  // param exam mode, data probe: the store takes the probe's live settings.
  IMG_PRESET_MAIL_TAKE_LIVE = 31143,
  // The image preset panel is asked for (the Setup tree's "Image Preset"
  // entry, through the exam-mode manager and the proxy): the store of the
  // current exam mode asks its exam-mode node to open it
  // (IMG_PRESET_NOTIFY_OPEN_PANEL).
  IMG_PRESET_MAIL_OPEN_PANEL = 31141,
  // The exam-mode library now configures the exam mode as its entry says
  // (param exam mode, data the entry): the probes it names that have no
  // entry take spare ones, and the file is saved when any did.
  IMG_PRESET_MAIL_EXAM_ENTRY_CHANGED = 24066,
};
constexpr uint32_t kImgPresetRecordTag = 0x803301;
// The store's notification to its exam-mode node: open the image preset
// panel.
constexpr int32_t IMG_PRESET_NOTIFY_OPEN_PANEL = 2720;

// What the store asks of the application, which installs them before the
// preset tree is built: the probe id under which a probe's presets are kept
// (its probe id map; until then every id stands for itself), the probe in
// use (until then none, 0), the probes the probe data knows and those the
// exam-mode library configures for an exam mode, and those an exam-mode
// entry of the library names (until then none).
struct HImgPresetHooks {
  int16_t (*mapProbe)(int32_t probe) = nullptr;
  int32_t (*currentProbe)() = nullptr;
  void (*knownProbes)(std::vector<int32_t>& ids) = nullptr;
  void (*configuredProbes)(int16_t examMode, std::vector<int16_t>& ids) = nullptr;
  void (*entryProbes)(intptr_t entry, std::vector<int16_t>& ids) = nullptr;
  // The probe link's type (until then 0, no link): a wireless probe (2) or
  // a mass-storage USB probe (3) keeps its own image presets.
  int32_t (*linkType)() = nullptr;
};
void SetImgPresetHooks(const HImgPresetHooks& hooks);
int16_t MapImgPresetProbe(int32_t probe);

class HExamImgPresetServer : public HDataServerBase {
 public:
  HExamImgPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  // The probes the exam mode is configured for take spare entries.
  void OnBlockRead() override;
  void SetDefaults() override { ResetData(); }

  // The set a fresh exam mode holds: an entry per probe the probe data
  // knows, then spare entries (probe -1) up to 32; without known probes the
  // fallback probe 147 alone. Every entry holds the reset values.
  void ResetData();
  // The record every entry starts from: the maps' reset values, the
  // contrast B arrays and the five user volume presets.
  static const ImgPresetRecord& ResetValues();
  // Whether the entry holds a preset that was stored (by a page, a capture
  // or in the file read), rather than the reset values alone.
  bool IsStored(const ImgPresetRecord& entry) const;

  // The entry of a (mapped) probe, or none; a spare entry is no probe's.
  const ImgPresetRecord* Find(int16_t probe) const;
  // Keeps the record under its probe (its entry, else the first spare);
  // its block A becomes that of every entry, as block A belongs to the exam
  // mode. False when the set has no room for the probe.
  bool Put(const ImgPresetRecord& record);
  // Every entry, spare entries included.
  size_t GetRecordCount() const { return m_records.size(); }
  size_t GetSpareCount() const;

 private:
  // The running value of every parameter that is there, into the record
  // (only into block B with probeValuesOnly).
  void Capture(ImgPresetRecord& record, bool probeValuesOnly = false);
  // The grey maps and tints of the images that show them now, B's map under
  // the harmonic or the ordinary word.
  void CaptureImageMaps(ImgPresetRecord& record, bool probeValuesOnly);
  // Each colour kind's map, inversion and base line as the B picture holds
  // them.
  void CaptureColourSelections(ImgPresetRecord& record, bool probeValuesOnly);
  // The spectrum's gain, base line, dynamic range and volume as the PW
  // image runs with them.
  void CaptureSpectrum(ImgPresetRecord& record, bool probeValuesOnly);
  // The PW gate's length in hundredths of a cm, while PW runs.
  void CaptureGate(ImgPresetRecord& record);
  // The 3D view's texture group in force, as the grey property set of its
  // texture mode in the user volume preset of the package in force.
  void CaptureVolumeProperties(ImgPresetRecord& record);
  // The contrast picture's processing sets as they run, and in contrast
  // imaging the set in force and its values as they are now, each through
  // take (word, value, 32-bit).
  void CaptureContrastSets(bool contrast, const std::function<void(int32_t, int32_t, bool)>& take);
  bool RoleHasImage(int32_t role);
  bool InContrastImaging();
  // Whether ordinary imaging runs (or, from contrast imaging, goes back to)
  // harmonic imaging.
  bool OrdinaryHarmonicOn();
  // A new block of the record for (exam mode, probe) that the caller frees.
  intptr_t NewBlock(int16_t probe);
  intptr_t ReadFactorySet(int16_t probe);
  void EndFactorySet(bool keep);
  int16_t ExamMode();
  // A fetched record: the stored one, or a new one for the probe that
  // carries the exam mode's block A and the running probe values.
  ImgPresetRecord Fetch(int16_t probe);
  // The linked probe's own preset of the exam mode, made from the block the
  // wireless probe terminal reads from it: a new record (no ids, zero)
  // when it reads none.
  ImgPresetRecord FetchFromProbe();
  // A start value of an imaging parameter from the current probe's record;
  // kind is the colour kind of the blood-flow mails.
  bool AnswerStartValue(int32_t mailId, int32_t kind, intptr_t& value);
  // The current probe's entry when it holds a stored preset.
  const ImgPresetRecord* StoredEntry() const;

  // The record set of the preset file, its fields under their tags.
  bool ReadRecordSet(HIOBuffer& s);
  // Replaces the entry of its probe, or the first spare; without either the
  // record is dropped.
  void PlaceRecord(const ImgPresetRecord& record);
  // Gives each listed probe without an entry the first spare entry, with
  // the reset probe values; whether any was taken.
  bool MergeProbes(const std::vector<int16_t>& probes);
  static ImgPresetRecord* EntryFor(std::vector<ImgPresetRecord>& set, int16_t probe);

  std::vector<ImgPresetRecord> m_records;
  // The probes whose entries hold a stored preset. A file of this system
  // carries a whole record for each.
  std::set<int16_t> m_storedProbes;
  std::set<int16_t> m_readProbes;
  bool m_wholeRecordsRead = false;
  // The stored set while a factory set answers in its place.
  std::vector<ImgPresetRecord> m_stored;
  std::set<int16_t> m_storedProbesAside;
  bool m_factoryActive = false;
  // The blood-flow rows last answered, per colour kind: the answer points here.
  std::array<std::array<int16_t, 6>, 4> m_flowRows{};
  // The colour scale's slowest and fastest last answered: the answers point here.
  float m_scaleLimits[2] = {};
  // The PW gate's stored length in cm, answered by address.
  float m_gateSize = 0.0f;
  // The contrast processing sets last answered, eight rows of six values:
  // the answer points here.
  std::array<int32_t, 48> m_contrastIpRows{};
};
