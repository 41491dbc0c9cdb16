#include "zivudid/component/presetframework/HDataServerBase.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileText.h"

namespace {

std::atomic<HPresetMessageSink> g_sink{nullptr};

void ShowMessage(const char* text) {
  if (HPresetMessageSink s = g_sink.load()) s(FileTranslate(text));
}

struct Alias {
  const char* name;
  const char* alias;
};

const Alias kFileAliases[] = {
    {"BodyMark.PSD", "0.PSD"},          {"Comment.PSD", "1.PSD"},       {"ImgPreset.PSD", "2.PSD"},
    {"ExamPODMap.PSD", "3.PSD"},        {"ImgKPMPreset.PSD", "4.PSD"},  {"Local.PSD", "5.PSD"},
    {"MeasPreset.PSD", "6.PSD"},        {"Dicom_Preset.PSD", "7.PSD"},  {"Dicom_Preset_Local.PSD", "8.PSD"},
    {"NetAdapterInfo.PSD", "9.PSD"},    {"NetworkStoragePreset.PSD", "10.PSD"},
    {"PeriPreset.PSD", "11.PSD"},       {"Admin.PSD", "12.PSD"},        {"General.PSD", "13.PSD"},
    {"Law.PSD", "14.PSD"},              {"MeasOption.PSD", "15.PSD"},   {"ObFormula.PSD", "16.PSD"},
    {"ObGAFGTable.PSD", "17.PSD"},      {"Other.PSD", "18.PSD"},        {"PanelConfig.PSD", "19.PSD"},
    {"Puncture.PSD", "20.PSD"},         {"ResultWndPos.PSD", "21.PSD"}, {"System.PSD", "22.PSD"},
    {"AppTemp.PSD", "23.PSD"},          {"EOD.PSD", "24.PSD"},          {"MeasCustomPreset.PSD", "25.PSD"},
    {"MeasReportPreset.PSD", "26.PSD"}, {"ExamModeConfigLib.PSD", "27.PSD"},
};

const Alias kFolderAliases[] = {
    {"AppTemp\\", "Preset0_"},  {"BodyMark\\", "Preset1_"},     {"Comment\\", "Preset2_"}, {"ImgPara\\", "Preset3_"},
    {"CommonData\\", "Data"},   {"Exam0\\", "X00"},             {"Exam1\\", "X01"},        {"Exam2\\", "X02"},
    {"Exam4\\", "X03"},         {"Exam6\\", "X04"},             {"Exam11\\", "X05"},       {"Exam23\\", "X06"},
    {"Exam24\\", "X07"},        {"ExamMode\\", "EM"},           {"EOD\\", "Preset4_"},     {"ImgKPMPreset\\", "Preset5_"},
    {"Local\\", "Preset6_"},    {"Measurement\\", "Preset7_"},  {"Peripheral\\", "Preset8_"},
    {"System\\", "Preset10_"},
};

const Alias kKeyAliases[] = {
    {"ADMIN_PRESET", "0A"}, {"AppTempPreset", "0B"}, {"BodyMark Exam Preset", "0C"}, {"CommentPreset", "0D"},
    {"DICOM_PRESET_DATA", "0E"}, {"DICOM_PRESET_LOCAL_DATA", "0F"}, {"NetADAPTERINFO", "0G"},
    {"EXAMIMGPARA_DATA", "0H"}, {"EXAM_COMMON_DATA", "0I"}, {"EXAMMODE_CONFIG_DATA", "0J"},
    {"RptTemplateExamMap", "0K"}, {"EXAM_DATA", "0L"}, {"EXAM_MNG_DATA", "0M"}, {"EOD_COMMON_DATA", "0N"},
    {"EOD_DATA", "0O"}, {"GENERAL_DATA", "0P"}, {"IMGKEYPLUSMENU_DATA", "0Q"}, {"LAW_DATA", "0R"},
    {"LOCALE_DATA", "0S"}, {"MEAS_POOL_DATA", "0T"}, {"Meas ID2GUID Map PresetData", "0U"},
    {"Meas Custom PresetData", "0V"}, {"MEAS_STUDY_DATA", "0W"}, {"MeasPreset", "0X"}, {"MeasExportModeData", "0Y"},
    {"MeasCustomPreset", "0Z"}, {"MeasReportPreset", "1A"}, {"META_DESC", "1B"}, {"META_TABLE_DESC", "1C"},
    {"META_COLUMN_DESC", "1D"}, {"META_TABLE_DATA", "1E"}, {"META_ROW_DATA", "1F"}, {"META_DATA", "1G"},
    {"NETWORK_STORAGE_PRESET_DATA", "1G"}, {"OB_GA_FG_TABLE_SVR", "1H"}, {"OTHER_DATA", "1I"},
    {"PANEL_CFG_DATA", "1J"}, {"PERI_AND_NET_PRESET_DATA", "1K"}, {"PRESET DATA", "1L"}, {"PERI_PRESET_DATA", "1M"},
    {"PUNCTURE_PRESET", "1N"}, {"PW Parameter", "1O"}, {"Report Custom Study PresetData", "1P"},
    {"Report Template PresetData", "1Q"}, {"Measure Option", "1R"}, {"OB_FORMULA_DATA", "1S"},
    {"MeasRstWndPos", "1T"}, {"SYSTEM_DATA", "1U"}, {"ALL_DATA_PRESET", "1V"}, {"SYS_DATA_PRESET", "1W"},
    {"TOUCHMENU_DATA_PRESET", "1X"}, {"PERI_DATA_PRESET", "1Y"}, {"IMAGE_PACK_PRESET", "1Z"},
    {"DICOM_DATA_PRESET", "2A"},
};

template <size_t N>
const char* Lookup(const Alias (&table)[N], const char* name) {
  if (!name) return "";
  for (const Alias& a : table)
    if (std::strcmp(a.name, name) == 0) return a.alias;
  return name;
}

void AppendText(char* buffer, size_t size, const std::string& text) {
  size_t have = strnlen(buffer, size);
  if (have >= size) return;
  size_t n = std::min(text.size(), size - 1 - have);
  std::memcpy(buffer + have, text.data(), n);
  buffer[have + n] = '\0';
}

// A write stream in memory that grows as needed: a block is built whole
// before its checksum is known.
class HGrowBuffer : public HIOBuffer {
 public:
  HGrowBuffer() : HIOBuffer(IOB_WRITE) {}
  bool Open() override { return true; }
  void Close() override {}
  int32_t Remaining() override { return -1; }
  int64_t Tell() override { return static_cast<int64_t>(m_size); }
  bool Seek(int64_t, int32_t) override {
    m_state = IOB_WRONG_DIRECTION;
    return false;
  }
  bool AtEnd() override { return false; }
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    if (!buffer || count <= 0) return 0;
    // Blocks are written a few bytes at a time: one copy each, into room
    // that doubles.
    const size_t n = static_cast<size_t>(count);
    if (m_bytes.size() - m_size < n) m_bytes.resize(std::max(m_bytes.size() * 2, m_size + n + 4096));
    std::memcpy(m_bytes.data() + m_size, buffer, n);
    m_size += n;
    return count;
  }
  const uint8_t* Data() const { return m_bytes.data(); }
  size_t Size() const { return m_size; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_size = 0;
};

constexpr int32_t kMaxSkipDepth = 64;

bool SkipNested(HIOBuffer& s, uint32_t length, int32_t depth) {
  if (length != kPresetGroupLength) {
    if (static_cast<int64_t>(length) > s.Remaining()) return false;
    return length == 0 || s.Seek(length, 1);
  }
  if (depth > kMaxSkipDepth) return false;
  for (;;) {
    uint32_t tag, len;
    if (!ReadPresetRecordHeader(s, tag, len)) return false;
    if (len == 0) return true;
    if (!SkipNested(s, len, depth + 1)) return false;
  }
}

}  // namespace

void ShowPresetMessage(const char* text) { ShowMessage(text); }

void SetPresetMessageSink(HPresetMessageSink sink) { g_sink = sink; }

const char* PresetFileAlias(const char* name) { return Lookup(kFileAliases, name); }
const char* PresetFolderAlias(const char* name) { return Lookup(kFolderAliases, name); }
const char* PresetKeyAlias(const char* name) { return Lookup(kKeyAliases, name); }

// ---------------------------------------------------------------- header hook

PsdHeader::PsdHeader() {
  Clear(m_bytes);
  PutBE32(m_bytes, static_cast<uint32_t>(kSize));
  std::memcpy(m_bytes + 8, "T7", 2);
}

void PsdHeader::SetType(const char* text) {
  std::memset(m_bytes + 4, 0, 4);
  if (text) std::memcpy(m_bytes + 4, text, strnlen(text, 3));
}

void PsdHeader::SetVersion(const char* text) {
  std::memset(m_bytes + 28, 0, 20);
  if (text) std::memcpy(m_bytes + 28, text, strnlen(text, 19));
}

void PsdHeader::Clear(uint8_t* buffer) { std::memset(buffer, 0, kSize); }

bool HPsdHeader::WriteHeader(HIOBuffer& s) {
  PsdHeader h;
  h.SetType("PSD");
  h.SetVersion("1L");
  return s.Write(h.Bytes(), kPsdHeaderBytes) == kPsdHeaderBytes;
}

bool HPsdHeader::CheckHeader(HIOBuffer& s) {
  uint8_t h[kPsdHeaderBytes];
  if (!s.Seek(0, 0) || s.Read(h, kPsdHeaderBytes) != kPsdHeaderBytes) return false;
  if (std::memcmp(h + 4, "PSD", 4) != 0 || std::strncmp(reinterpret_cast<char*>(h + 8), "T7", 3) != 0 ||
      std::strncmp(reinterpret_cast<char*>(h + 28), "1L", 3) != 0)
    return false;
  uint32_t offset = GetBE32(h);
  return offset >= kPsdHeaderBytes && s.Seek(offset, 0);
}

void HPresetFramworkInterfaceHolder::Set(HPresetFramworkInterface* hook) {
  if (hook != m_hook) delete m_hook;
  m_hook = hook;
}

void HPresetFramworkInterfaceHolder::Destroy() {
  delete m_hook;
  m_hook = nullptr;
}

HPresetFramworkInterfaceHolder& GetPresetFramworkInterfaceHolder() {
  static HPresetFramworkInterfaceHolder holder;
  return holder;
}

// ---------------------------------------------------------------- stream helpers

bool ReadPresetRecordHeader(HIOBuffer& s, uint32_t& tag, uint32_t& length) {
  uint8_t b[8];
  if (s.Read(b, 8) != 8) return false;
  tag = GetLE32(b);
  length = GetLE32(b + 4);
  return true;
}

bool ReadPresetBytes(HIOBuffer& s, uint32_t length, void* buffer) {
  if (length > static_cast<uint32_t>(INT32_MAX)) return false;
  return s.Read(buffer, static_cast<int32_t>(length)) == static_cast<int32_t>(length);
}

bool WritePresetRecordHeader(HIOBuffer& s, uint32_t tag, uint32_t value) {
  uint8_t b[8];
  PutLE32(b, tag);
  PutLE32(b + 4, value);
  return s.Write(b, 8) == 8;
}

bool WritePresetRecord(HIOBuffer& s, uint32_t tag, uint32_t length, const void* data) {
  if (!WritePresetRecordHeader(s, tag, length)) return false;
  return length == 0 || s.Write(data, static_cast<int32_t>(length)) == static_cast<int32_t>(length);
}

bool WritePresetKeyRecord(HIOBuffer& s, const char* key) {
  char k[kPresetKeyBytes] = {};
  if (key) std::strncpy(k, key, kPresetKeyBytes - 1);
  return WritePresetRecord(s, kPresetKeyTag, kPresetKeyBytes, k);
}

bool WritePresetVersionRecord(HIOBuffer& s, int32_t version) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(version));
  return WritePresetRecord(s, kPresetVersionTag, 4, b);
}

bool WritePresetGroupStart(HIOBuffer& s, uint32_t tag) { return WritePresetRecordHeader(s, tag, kPresetGroupLength); }
bool WritePresetEndRecord(HIOBuffer& s, uint32_t tag) { return WritePresetRecordHeader(s, tag, 0); }
bool SkipPresetRecord(HIOBuffer& s, uint32_t length) { return SkipNested(s, length, 0); }

uint32_t PresetChecksum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
  return sum;
}

bool VerifyPresetChecksum(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != kPresetChecksumTag || length != 4) return false;
  uint8_t b[4];
  if (s.Read(b, 4) != 4) return false;
  uint32_t stored = GetLE32(b);
  int64_t start = s.Tell();
  int32_t rest = s.Remaining();
  if (rest < 0) return false;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(rest));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t got = rest ? s.Read(bytes.data(), rest) : 0;
  uint32_t sum = PresetChecksum(bytes.data(), static_cast<size_t>(std::max(got, 0)));
  if (!s.Seek(start, 0)) return false;
  return sum == stored;
}

// ---------------------------------------------------------------- server

HDataServerBase::HDataServerBase(HObject* parent, int32_t objectId, int32_t serverId)
    : HObject(parent, objectId), m_serverId(serverId) {}

HDataServerBase::~HDataServerBase() = default;

void HDataServerBase::SetFileName(const char* name) {
  m_fileName = PresetFileAlias(name);
  if (m_fileName.size() > 255) m_fileName.resize(255);
  m_ownsFile = m_fileName.empty() ? 0 : 1;
}

void HDataServerBase::SetFolderName(const char* name) {
  m_folder = PresetFolderAlias(name);
  if (m_folder.size() > 255) m_folder.resize(255);
}

void HDataServerBase::SetKeyName(const char* name) {
  m_keyName = PresetKeyAlias(name);
  if (m_keyName.size() > kPresetKeyBytes - 1) m_keyName.resize(kPresetKeyBytes - 1);
}

void HDataServerBase::SetReadEnabledRecursive(int32_t value) {
  m_readEnabled = value;
  ForEachChild2(
      [](HObject* child, intptr_t v) {
        if (HDataServerBase* s = AsDataServer(child)) s->SetReadEnabledRecursive(static_cast<int32_t>(v));
      },
      value);
}

void HDataServerBase::BuildPath(int32_t code, char* buffer, size_t size) {
  buffer[0] = '\0';
  if (m_root) {
    AppendText(buffer, size, m_folder);
  } else {
    NotifyParentData(code, reinterpret_cast<intptr_t>(buffer));
    AppendText(buffer, size, m_folder);
  }
}

bool HDataServerBase::GetDataFilePath(char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  char path[kPresetPathBuffer] = {};
  BuildPath(NOTIFY_PRESET_DATA_FOLDER, path, sizeof path);
  AppendText(path, sizeof path, m_fileName);
  buffer[0] = '\0';
  AppendText(buffer, size, path);
  return buffer[0] != '\0';
}

bool HDataServerBase::GetFactoryFilePath(char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  char path[kPresetPathBuffer] = {};
  BuildPath(NOTIFY_PRESET_FACTORY_FOLDER, path, sizeof path);
  AppendText(path, sizeof path, m_fileName);
  buffer[0] = '\0';
  AppendText(buffer, size, path);
  return buffer[0] != '\0';
}

void HDataServerBase::GetDataFolder(HChildMessage& record) {
  BuildPath(NOTIFY_PRESET_DATA_FOLDER, reinterpret_cast<char*>(record.data), kPresetPathBuffer);
}

void HDataServerBase::GetFactoryFolder(HChildMessage& record) {
  BuildPath(NOTIFY_PRESET_FACTORY_FOLDER, reinterpret_cast<char*>(record.data), kPresetPathBuffer);
}

void HDataServerBase::GetFilePath(HChildMessage& record) {
  char* buffer = reinterpret_cast<char*>(record.data);
  buffer[0] = '\0';
  if (m_root) {
    AppendText(buffer, kPresetPathBuffer, m_folder);
    return;
  }
  NotifyParentData(NOTIFY_PRESET_FILE_PATH, record.data);
  AppendText(buffer, kPresetPathBuffer, m_folder);
  if (m_ownsFile) AppendText(buffer, kPresetPathBuffer, m_fileName);
}

bool HDataServerBase::HasFactoryFile() {
  char path[kPresetPathBuffer];
  if (!GetFactoryFilePath(path, sizeof path)) return false;
  HFsObj fs;
  return fs.IsFileExist(path);
}

bool HDataServerBase::CompareKeyName(HIOBuffer& s, uint32_t length) {
  char key[kPresetKeyBytes] = {};
  uint32_t take = std::min<uint32_t>(length, kPresetKeyBytes);
  if (!ReadPresetBytes(s, take, key)) return false;
  if (length > take && !SkipPresetRecord(s, length - take)) return false;
  key[kPresetKeyBytes - 1] = '\0';
  (void)(m_keyName == key);  // the outcome does not decide anything
  return true;
}

bool HDataServerBase::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag == kPresetKeyTag) return CompareKeyName(s, length);
  if (tag == kPresetVersionTag && length == 4) {
    uint8_t b[4];
    if (!ReadPresetBytes(s, 4, b)) return false;
    int32_t stored = static_cast<int32_t>(GetLE32(b));
    if (stored != m_version) {
      m_needsConversion = 1;
      NotifyParentData(NOTIFY_PRESET_VERSION, stored);
    }
    return true;
  }
  // The block of a file-less child server goes to that child.
  if (length == kPresetGroupLength) {
    struct Find {
      int32_t id;
      HDataServerBase* found;
    } find{static_cast<int32_t>(tag), nullptr};
    ForEachChild2(
        [](HObject* child, intptr_t user) {
          auto* f = reinterpret_cast<Find*>(user);
          HDataServerBase* server = AsDataServer(child);
          if (!f->found && server && !server->OwnsFile() && server->GetServerId() == f->id) f->found = server;
        },
        reinterpret_cast<intptr_t>(&find));
    if (find.found) return find.found->ReadData(s);
  }
  return SkipPresetRecord(s, length);
}

bool HDataServerBase::ReadRecords(HIOBuffer& s) {
  uint32_t tag, length;
  if (!m_readEnabled) {
    for (;;) {
      if (!ReadPresetRecordHeader(s, tag, length)) return false;
      if (length == 0) return true;
      if (!SkipPresetRecord(s, length)) return false;
    }
  }
  for (;;) {
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (length == 0) break;
    bool take = !m_singleBlock || static_cast<int32_t>(tag) == m_blockId || m_readAll;
    if (!(take ? ReadRecord(s, tag, length) : SkipPresetRecord(s, length))) return false;
  }
  OnRecordsRead();
  return true;
}

bool HDataServerBase::ReadData(HIOBuffer& s) { return ReadRecords(s); }

bool HDataServerBase::WriteRecords(HIOBuffer& s) {
  if (!WriteOwnRecords(s)) return false;
  struct Walk {
    HIOBuffer* stream;
    bool ok;
  } walk{&s, true};
  ForEachChild2(
      [](HObject* child, intptr_t user) {
        auto* w = reinterpret_cast<Walk*>(user);
        HDataServerBase* server = AsDataServer(child);
        if (w->ok && server && !server->OwnsFile()) w->ok = server->WriteData(*w->stream);
      },
      reinterpret_cast<intptr_t>(&walk));
  return walk.ok;
}

bool HDataServerBase::WriteData(HIOBuffer& s) {
  uint32_t id = static_cast<uint32_t>(m_serverId);
  return WritePresetGroupStart(s, id) && WritePresetKeyRecord(s, m_keyName.c_str()) &&
         WritePresetVersionRecord(s, m_version) && WriteRecords(s) && WritePresetEndRecord(s, id);
}

bool HDataServerBase::ReadFromPath(const char* path, bool showErrors) {
  HFileBuffer stream(path, IOB_READ);
  m_readError = FILE_ERR_NONE;
  // A file that is missing is healed; one that is there but cannot be read
  // (permissions, a read error) is an error that nothing may write over.
  auto noteReadError = [&] {
    int32_t e = stream.GetLastFileError();
    if (e != FILE_ERR_NONE && e != FILE_ERR_NOT_FOUND) m_readError = e;
  };
  if (!stream.Open()) {
    noteReadError();
    if (showErrors) ShowMessage("Load Preset Data Failed!");
    return false;
  }
  if (HPresetFramworkInterface* hook = GetPresetFramworkInterfaceHolder().Get()) {
    if (!hook->CheckHeader(stream)) {
      stream.Close();
      return false;
    }
  }
  uint32_t tag = 0, length = 0;
  m_checksumValid = ReadPresetRecordHeader(stream, tag, length) && VerifyPresetChecksum(stream, tag, length);
  if (!m_checksumValid) {
    noteReadError();
    stream.Close();
    return false;
  }
  if (!ReadPresetRecordHeader(stream, tag, length) || static_cast<int32_t>(tag) != m_serverId) {
    stream.Close();
    return false;
  }
  bool ok = ReadData(stream);
  stream.Close();
  return ok;
}

bool HDataServerBase::LoadDataFile() {
  char path[kPresetPathBuffer];
  return GetDataFilePath(path, sizeof path) && ReadFromPath(path, false);
}

bool HDataServerBase::LoadFactoryCopy() {
  m_loadedFromFactory = 1;
  char path[kPresetPathBuffer];
  return GetFactoryFilePath(path, sizeof path) && ReadFromPath(path, false);
}

bool HDataServerBase::LoadFile() {
  char path[kPresetPathBuffer];
  if (!GetFactoryFilePath(path, sizeof path) || !HasFactoryFile()) {
    if (m_reportErrors) ShowMessage("No Factory Data!");
    return false;
  }
  return ReadFromPath(path, m_reportErrors);
}

bool HDataServerBase::Load() {
  bool loaded = LoadDataFile();
  if (loaded && !m_needsConversion && !m_loadedFromFactory) return true;
  if (!loaded && m_readError != FILE_ERR_NONE) return false;
  // A missing or damaged primary file is healed from the factory copy (or the
  // built-in values); a file of another version is rewritten in this one.
  if (!loaded) LoadFactoryCopy();
  bool saved = SaveToFile();
  m_loadedFromFactory = 0;
  return saved;
}

bool HDataServerBase::Reload() {
  if (m_ownsFile) return LoadDataFile() || LoadFactoryCopy();
  return NotifyParentData(NOTIFY_PRESET_RELOAD, 0) != 0;
}

intptr_t HDataServerBase::ReloadOwnBlock() {
  m_readEnabled = 1;
  m_singleBlock = 1;
  intptr_t result = m_ownsFile ? (LoadFile() ? 1 : 0) : NotifyParentData(NOTIFY_PRESET_RELOAD_BLOCK, m_serverId);
  m_singleBlock = 0;
  return result;
}

bool HDataServerBase::Save() {
  if (m_ownsFile) return SaveToFile();
  NotifyParentData(NOTIFY_PRESET_SAVE, 0);
  return true;
}

bool HDataServerBase::SaveToFile() {
  char path[kPresetPathBuffer];
  if (!GetDataFilePath(path, sizeof path)) return false;
  HFsObj fs;
  if (!fs.MakeParentFolders(path)) return false;
  // The block is built first; the file is written beside the old one and only
  // then put in its place, so a failed save leaves the old file as it was.
  HGrowBuffer block;
  if (!WriteData(block)) return false;
  std::string temp = std::string(path) + ".tmp";
  {
    HFileBuffer out(temp.c_str(), IOB_WRITE);
    if (!out.Open()) return false;
    bool ok = true;
    if (HPresetFramworkInterface* hook = GetPresetFramworkInterfaceHolder().Get()) ok = hook->WriteHeader(out);
    uint8_t sum[4];
    PutLE32(sum, PresetChecksum(block.Data(), block.Size()));
    ok = ok && WritePresetRecord(out, kPresetChecksumTag, 4, sum);
    ok = ok && (block.Size() == 0 ||
                out.Write(block.Data(), static_cast<int32_t>(block.Size())) == static_cast<int32_t>(block.Size()));
    out.Close();
    if (!ok || !out.IsOk()) {
      fs.DeleteFile(temp.c_str());
      return false;
    }
  }
  if (!fs.ReplaceFile(temp.c_str(), path)) {
    fs.DeleteFile(temp.c_str());
    return false;
  }
  return true;
}

intptr_t HDataServerBase::RestoreBlockFromFactory() {
  m_readAll = 1;
  NotifyParentData(NOTIFY_PRESET_READ_ENABLE, 0);
  SetReadEnabledRecursive(1);
  intptr_t result = ReloadOwnBlock();
  NotifyParentData(NOTIFY_PRESET_READ_ENABLE, 1);
  m_readAll = 0;
  return result;
}

void HDataServerBase::CollectFilePaths(std::vector<std::string>& paths) {
  if (m_ownsFile && m_listed) {
    char path[kPresetPathBuffer];
    if (GetDataFilePath(path, sizeof path)) paths.emplace_back(path);
    return;
  }
  ForEachChild2(
      [](HObject* child, intptr_t user) {
        if (HDataServerBase* s = AsDataServer(child)) s->CollectFilePaths(*reinterpret_cast<std::vector<std::string>*>(user));
      },
      reinterpret_cast<intptr_t>(&paths));
}

void HDataServerBase::CollectAllFilePaths(std::vector<std::string>& paths) {
  if (m_ownsFile) {
    char path[kPresetPathBuffer];
    if (GetDataFilePath(path, sizeof path)) paths.emplace_back(path);
    return;
  }
  ForEachChild2(
      [](HObject* child, intptr_t user) {
        if (HDataServerBase* s = AsDataServer(child))
          s->CollectAllFilePaths(*reinterpret_cast<std::vector<std::string>*>(user));
      },
      reinterpret_cast<intptr_t>(&paths));
}

void HDataServerBase::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MAIL_PRESET_SAVE: record.result = Save() ? 1 : 0; break;
    case MAIL_PRESET_RELOAD: record.result = Reload() ? 1 : 0; break;
    case MAIL_PRESET_HAS_FACTORY: record.result = HasFactoryFile() ? 1 : 0; break;
    case MAIL_PRESET_RESTORE_BLOCK: record.result = RestoreBlockFromFactory(); break;
    default: break;
  }
}

void HDataServerBase::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case NOTIFY_PRESET_SAVE: Save(); break;
    case NOTIFY_PRESET_RELOAD: record.result = Reload() ? 1 : 0; break;
    case NOTIFY_PRESET_RELOAD_BLOCK:
      m_blockId = static_cast<int32_t>(record.data);
      record.result = ReloadOwnBlock();
      break;
    case NOTIFY_PRESET_VERSION:
      m_needsConversion = 1;
      if (!m_root) NotifyParentData(NOTIFY_PRESET_VERSION, record.data);
      break;
    case NOTIFY_PRESET_DATA_FOLDER: GetDataFolder(record); break;
    case NOTIFY_PRESET_FILE_PATH: GetFilePath(record); break;
    case NOTIFY_PRESET_FACTORY_FOLDER: GetFactoryFolder(record); break;
    default: HObject::OnChildNotify(record); break;
  }
}
