/*
 * Builds and serves the store of probe data. The first GetInstance call creates the store, whose
 * constructor picks the data folder and scans it once, registering each probe whose pattern-0
 * package loads completely. Later loads look up folder name, patterns and mode states in that
 * registry, turn them into a package path and pass it to ReadBlocks, which fills the caller's
 * blocks and lists the failures. The current probe's set sits in a slot of its own, and the free
 * functions at the end work on these two slots.
 */
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HProgramEnd.h"
#include "zivudid/application/UltraSys/probedata/HPodPackage.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// The store and the current probe's data are released by the program's end
// sequence: the store's destructor drops the package index cache.
HProgramSlot<HPodFileSys>& StoreSlot() {
  // A function-local static is built on first call, so the slot does not depend on the order in
  // which other files' globals are initialised.
  static HProgramSlot<HPodFileSys> store;
  return store;
}

HProgramSlot<HProbePodSet>& CurrentSet() {
  static HProgramSlot<HProbePodSet> set;
  return set;
}

// Only gives scratch records an id to be built with. The real id is read from the loaded data, see
// ScanRoot.
constexpr uint16_t kScratchProbeId = 147;
constexpr uint32_t kPunctureRecordBytes = 505;

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Takes the text after the last dot, cut to three characters, so "A.pod" and "A.podx" both give
// "pod". A name without a dot gives an empty string.
std::string Extension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (!dot) return std::string();
  std::string ext(dot + 1);
  return ext.size() > 3 ? ext.substr(0, 3) : ext;
}

uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// The value indexes the four configuration keys in the constructor, so 3 selects POD03_PATH. A
// value outside 0 to 3 would read no key and take the default folder.
int32_t GetSystemVariant() { return 3; }

HPodFileSys* HPodFileSys::GetInstance() {
  HProgramSlot<HPodFileSys>& slot = StoreSlot();
  if (!slot) slot.reset(new HPodFileSys());
  return slot.get();
}

// Unlike GetInstance, this never creates a store and so never starts a scan; callers must cope
// with there being none.
HPodFileSys* HPodFileSys::Existing() { return StoreSlot().get(); }

HPodFileSys::HPodFileSys() {
  static const char* const kKeys[4] = {"POD_PATH", "POD01_PATH", "POD02_PATH", "POD03_PATH"};
  const int32_t variant = GetSystemVariant();
  const char* value = variant >= 0 && variant < 4 ? HEnvironmentConfig::Instance().GetValue(kKeys[variant]) : nullptr;
  // An unset and an empty setting both fall back to the default. File names are appended to the
  // root directly, so a configured folder must end with its separator, as the default does.
  SetPodRoot(value && *value ? value : kDefaultPodRoot);
  ScanRoot();
}

HPodFileSys::~HPodFileSys() { ReleasePodIndexCache(); }

HProbeBasicInfo* HPodFileSys::FindProbe(uint16_t probeId) const {
  auto it = m_probes.find(probeId);
  return it == m_probes.end() ? nullptr : it->second.get();
}

// --------------------------------------------------------------- the scan

bool HPodFileSys::ListPodRootEntries(std::vector<std::string>& names, const std::string& folder) {
  HFileFind find;
  HFindRecord r;
  // On false the caller's list is left as it was; it is cleared only once the folder has yielded
  // an entry.
  if (!find.FindFirst((folder + "*.*").c_str(), r)) return false;
  names.clear();
  do {
    std::string name;
    if (r.attribute & 0x10) {
      if (std::strcmp(r.name, ".") != 0 && std::strcmp(r.name, "..") != 0) name = r.name;
    } else if (LowerAscii(Extension(r.name)) == "pod") {
      // The name ends at the first dot although the extension starts at the last: "A.B.pod" is
      // listed as "A". A folder "A" beside a file "A.pod" gives one entry, because exact
      // duplicates are dropped below.
      name = std::string(r.name).substr(0, std::strcspn(r.name, "."));
    }
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  } while (find.FindNext(r));
  find.Close();
  return true;
}

bool HPodFileSys::ListPatterns(std::vector<int32_t>& numbers, const std::string& folder) {
  HFileFind find;
  HFindRecord r;
  if (!find.FindFirst((folder + "*.*").c_str(), r)) return false;
  numbers.clear();
  do {
    if (!(r.attribute & 0x10) || std::strcmp(r.name, ".") == 0 || std::strcmp(r.name, "..") == 0) continue;
    std::string lower = LowerAscii(r.name);
    if (lower.compare(0, 7, "pattern") != 0) continue;
    // The prefix test guarantees at least seven characters, so substr cannot throw. "Pattern12"
    // gives 12 and "pattern2_old" gives 2, since sscanf stops at the first non-digit; a bare
    // "pattern" gives -1.
    std::string rest = lower.substr(7, 249);
    int32_t n = -1;
    if (std::sscanf(rest.c_str(), "%d", &n) != 1) n = -1;
    if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
  } while (find.FindNext(r));
  find.Close();
  // ScanRoot relies on the ascending order: it expects 0 in front. A folder without a number (-1)
  // sorts before 0 and so makes the whole probe be skipped.
  std::sort(numbers.begin(), numbers.end());
  return true;
}

// Removes the shared folder from the list so that it is not scanned as a probe, and stores one
// fixed spelling of it for LoadProbeSet. It returns straight after the erase, which invalidates
// the iterator.
void HPodFileSys::TakeGlobalEntry(std::vector<std::string>& names) {
  for (auto it = names.begin(); it != names.end(); ++it)
    if (strcasecmp(it->c_str(), "Global") == 0) {
      names.erase(it);
      m_globalName = "Global";
      return;
    }
}

void HPodFileSys::ScanRoot() {
  m_probes.clear();
  m_unreadable.clear();
  std::vector<std::string> names;
  if (!ListPodRootEntries(names, GetPodRoot())) return;
  HProbeBasicInfo scratch(kScratchProbeId);
  const std::vector<HPod*> blocks = scratch.Blocks();
  TakeGlobalEntry(names);
  const int32_t modeCount = m_modes.GetModeCount(1);
  for (const std::string& p : names) {
    std::vector<int32_t> patterns;
    if (!ListPatterns(patterns, GetPodRoot() + p + "\\") || patterns.empty() || patterns.front() != 0) continue;
    Results results;
    // The probe's kind is not known before its data is read. Kind 0 serves here because mode 0 is
    // "Normal" in every row of the folder table, giving for example "P1\pattern0\Normal".
    const std::string package = p + "\\" + m_modes.GetPathOfKind(0, 0, 0);
    ReadBlocks(results, package, p, blocks);
    if (!results.empty()) {
      // A probe whose data is damaged must not pass for one that has none.
      m_unreadable.push_back(p);
      HLogFormat(HLogLevel::Error, "Probe data: the package %s%s of probe %s could not be read; the probe has no data\n",
                 GetPodRoot().c_str(), package.c_str(), p.c_str());
      continue;
    }
    // The id comes from the data, low byte first: bytes 0x93 and 0x00 at 32 and 33 give 147. The
    // scratch blocks are reused for each folder, which is sound only because a folder with any
    // failed block was left above.
    const auto probeId = static_cast<uint16_t>(scratch.m_GenInfo.Data()[32] | scratch.m_GenInfo.Data()[33] << 8);
    const std::string name = ReadTextField(scratch.m_GenInfo, 0, 12, false);
    // The name stored in the data must match the folder name apart from case, otherwise the folder
    // is not registered.
    if (strcasecmp(name.c_str(), p.c_str()) != 0) continue;
    m_registry.SetProbeName(probeId, p);
    m_registry.AddPattern(probeId, 0, modeCount);
    m_registry.SetModeState(probeId, 0, 0, true);
    // The first folder that brings an id supplies its record; a later folder with the same id does
    // not replace it.
    if (!m_probes.count(probeId)) {
      auto record = std::make_unique<HProbeBasicInfo>(probeId);
      for (const auto& [id, block] : record->m_blocks)
        if (HPod* source = scratch.m_blocks[id]) block->SetData(source->Data(), source->GetSize());
      m_probes.emplace(probeId, std::move(record));
    }
    const int32_t kind = HPodModeTable::GetProbeKind(probeId);
    // Starts at 1 because pattern 0 has just been loaded. The first pattern that fails ends the
    // search: with 0, 1, 2 and 3 on disk and 2 damaged, only 0 and 1 are registered.
    for (size_t i = 1; i < patterns.size(); ++i) {
      if (patterns[i] < 0) continue;
      if (!TryPattern(p, kind, patterns[i], 0)) break;
      m_registry.AddPattern(probeId, patterns[i], modeCount);
      m_registry.SetModeState(probeId, patterns[i], 0, true);
    }
  }
}

// ---------------------------------------------------------------- loading

void HPodFileSys::ReadBlocks(Results& results, const std::string& packageName, const std::string& prefix,
                             const std::vector<HPod*>& blocks) const {
  // Afterwards a block that is absent from the results has its data; each failed one is listed
  // once, and one failure does not stop the others.
  results.clear();
  std::vector<std::string> sections;
  sections.reserve(blocks.size());
  for (HPod* b : blocks) sections.push_back(prefix + HPodNameTable::GetInstance().IdToName(b->GetId()) + ".bin");
  // The pointers are gathered in a second pass, once the list of strings is complete, and stay
  // valid because that list is not changed again.
  std::vector<const char*> names;
  for (const std::string& s : sections) names.push_back(s.c_str());
  HPODPackageReader reader(packageName.c_str());
  // Open also succeeds when there is no package file, since the sections may be loose files. A
  // false therefore means the package as a whole is unusable, and every block is reported.
  if (!reader.Open(names.data(), static_cast<int32_t>(names.size()))) {
    for (HPod* b : blocks) results.emplace_back(LOAD_FAILED, b);
    return;
  }
  std::vector<uint8_t> data;
  for (size_t i = 0; i < blocks.size(); ++i) {
    HPod* block = blocks[i];
    std::unique_ptr<HPODReader> section = reader.OpenSection(sections[i].c_str());
    if (!section) {
      results.emplace_back(LOAD_NO_SECTION, block);
      continue;
    }
    uint8_t header[kPodSectionHeaderBytes];
    if (section->Read(header, kPodSectionHeaderBytes) != static_cast<int32_t>(kPodSectionHeaderBytes)) {
      results.emplace_back(LOAD_FAILED, block);
      continue;
    }
    // Without the magic bytes the header just read is replaced by one carrying the block's own id
    // and size. The file is not rewound, so the data is still taken from behind those header
    // bytes.
    if (!section->IsPodHeader(header)) BuildPodBlockHeader(header, block->GetId(), block->GetSize());
    const uint32_t n = GetLE32(header + 4);
    const int64_t available = section->GetLength();
    // A length beyond the section's own bytes or beyond any block this
    // system knows is refused before a byte of it is allocated.
    const bool fits = n <= kPodMaxSectionBytes && (available < 0 || n <= available - kPodSectionHeaderBytes);
    // A fixed-size block accepts exactly its own size; only a variable-size block takes its length
    // from the section.
    if (!fits || (!block->IsVariableSize() && n != block->GetSize())) {
      results.emplace_back(LOAD_FAILED, block);
      continue;
    }
    data.resize(n);
    // A length of zero skips the read but still reaches SetData, so the block itself decides
    // whether empty data is acceptable.
    if ((n && section->Read(data.data(), static_cast<int32_t>(n)) != static_cast<int32_t>(n)) ||
        !block->SetData(data.data(), n))
      results.emplace_back(LOAD_FAILED, block);
  }
  reader.Close();
}

// Loads the whole basic block set into a throwaway record and succeeds only if nothing failed. The
// registry is not touched; callers record the outcome themselves.
bool HPodFileSys::TryPattern(const std::string& folderName, int32_t kind, int32_t pattern, int32_t modeIndex) const {
  HProbeBasicInfo scratch(kScratchProbeId);
  Results results;
  ReadBlocks(results, folderName + "\\" + m_modes.GetPathOfKind(kind, pattern, modeIndex), folderName,
             scratch.Blocks());
  return results.empty();
}

void HPodFileSys::LoadProbeSet(Results& results, std::string& packageName, HProbePodSet& set, int32_t pattern,
                               int32_t modeIndex) {
  results.clear();
  const int32_t probeId = set.m_probeId;
  const std::string name = m_registry.GetProbeName(probeId);
  std::vector<int32_t> patterns;
  m_registry.GetPatternNumbers(probeId, patterns);
  int32_t p = pattern;
  // A pattern the probe does not have is replaced by its first registered one: asked for 5 with 0
  // and 1 registered, pattern 0 is loaded.
  if (!patterns.empty() && std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
    p = patterns.front();
  Results dropped;
  // The shared library blocks are loaded before the state check, so they are filled even when the
  // probe turns out to be unknown. Their failures are not reported to the caller.
  ReadBlocks(dropped, m_globalName, m_globalName, set.m_library.m_list);
  const int32_t state = m_registry.GetModeState(probeId, p, modeIndex < 0 ? 0 : modeIndex);
  // Nothing of the probe is loaded here, yet the results are empty. The package name, left
  // untouched, is what tells this apart from a full success.
  if (state < 0) return;
  // A mode already known to fail goes straight to mode 0. Otherwise it is tried, the outcome is
  // remembered, and a failure falls back to mode 0. For probe 216 with mode 1, a broken
  // "pattern0\4D" is marked as failing and "pattern0\Normal" is loaded instead.
  int32_t u = state == HPodInfo::kFails ? 0 : modeIndex;
  const int32_t kind = HPodModeTable::GetProbeKind(probeId);
  const bool ok = TryPattern(name, kind, p, u);
  m_registry.SetModeState(probeId, p, u, ok);
  if (!ok) u = 0;
  packageName = name + "\\" + m_modes.GetPath(probeId, p, u);
  ReadBlocks(results, packageName, name, set.AllBlocks());
}

// Loads exactly the pattern and mode asked for: no trial, no fallback and no change to the
// registry, unlike LoadProbeSet.
void HPodFileSys::LoadProbeBlocks(Results& results, int32_t probeId, const std::vector<HPod*>& blocks,
                                  int32_t pattern, int32_t modeIndex) const {
  const std::string name = m_registry.GetProbeName(probeId);
  ReadBlocks(results, name + "\\" + m_modes.GetPath(probeId, pattern, modeIndex), name, blocks);
}

// ---------------------------------------------------------- current set

HProbePodSet* GetCurProbePodSet() { return CurrentSet().get(); }

std::string SelectProbePodSet(int32_t probeId, int32_t pattern, int32_t modeIndex) {
  // The old set is destroyed before the new one is built, so the two never exist together.
  // Pointers obtained earlier from GetCurProbePodSet are invalid from here on.
  CurrentSet().reset();
  CurrentSet().reset(new HProbePodSet(static_cast<uint16_t>(probeId)));
  return ReloadProbePodSet(probeId, *CurrentSet(), pattern, modeIndex);
}

std::string ReloadProbePodSet(int32_t probeId, HProbePodSet& set, int32_t pattern, int32_t modeIndex) {
  HPodFileSys* store = HPodFileSys::GetInstance();
  HPodFileSys::Results results;
  std::string name;
  // LoadProbeSet takes the probe id from the set, so it must be stored before the call. The list
  // of failed blocks is dropped; callers see only the package name.
  set.SetProbeId(static_cast<uint16_t>(probeId));
  store->LoadProbeSet(results, name, set, pattern, modeIndex);
  return name;
}

bool ReadPunctureData(uint8_t* destination, int32_t count, int32_t probeId) {
  if (!destination || count <= 0) return false;
  HCPuncture block;
  HPodFileSys::Results results;
  // Always reads pattern 0, mode 0, into a local block. Nothing is written to the destination
  // unless the load succeeds, and a count of 2 copies at most 1010 bytes.
  HPodFileSys::GetInstance()->LoadProbeBlocks(results, probeId, {&block}, 0, 0);
  if (!results.empty()) return false;
  // At most the records the block holds, whatever the caller asked for.
  const uint32_t bytes = std::min<uint32_t>(static_cast<uint32_t>(count) * kPunctureRecordBytes, block.GetSize());
  std::memcpy(destination, block.Data(), bytes);
  return true;
}

void ListPodProbeIds(std::vector<uint16_t>& ids) {
  ids.clear();
  // The first use of the store runs the folder scan here. The map is ordered by id, which gives
  // the ascending list.
  for (const auto& [id, record] : HPodFileSys::GetInstance()->Probes()) ids.push_back(id);
}

void ReleasePodStore() {
  // All pointers to the set, the store and its records become invalid. A later GetInstance call
  // builds a new store and scans again.
  CurrentSet().reset();
  StoreSlot().reset();
}
