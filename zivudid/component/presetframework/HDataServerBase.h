#pragma once
// The preset data-server tree: every preset store is an HDataServerBase in
// the object tree; a server that owns a .PSD file writes its block and the
// blocks of its file-less descendants into it.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/presetframework/HIOBuffer.h"

constexpr int32_t kDataServerKind = 500;
constexpr uint32_t kPresetChecksumTag = 0x8FFFFFFEu;
constexpr uint32_t kPresetKeyTag = 0x4000;
constexpr uint32_t kPresetVersionTag = 0x4001;
constexpr uint32_t kPresetGroupLength = 0xFFFFFFFFu;
constexpr int32_t kPresetKeyBytes = 20;
constexpr int32_t kPsdHeaderBytes = 48;

// Mails and child notifications of the data servers.
enum HPresetMail : int32_t {
  MAIL_PRESET_SAVE = 0x5B01,
  MAIL_PRESET_RELOAD = 0x5B02,
  MAIL_PRESET_HAS_FACTORY = 0x5B03,
  MAIL_PRESET_RESTORE_BLOCK = 0x5B04,
};
enum HPresetNotify : int32_t {
  NOTIFY_PRESET_SAVE = 4016,
  NOTIFY_PRESET_RELOAD = 4017,
  NOTIFY_PRESET_RELOAD_BLOCK = 4018,
  NOTIFY_PRESET_READ_ENABLE = 4019,
  NOTIFY_PRESET_VERSION = 4020,
  NOTIFY_PRESET_DATA_FOLDER = 4021,
  NOTIFY_PRESET_FILE_PATH = 4022,
  NOTIFY_PRESET_META_TABLES = 4023,
  NOTIFY_PRESET_META_ADD = 4024,
  NOTIFY_PRESET_FACTORY_FOLDER = 4025,
  // Answered by an exam mode's node with its exam mode (0 outside one).
  NOTIFY_PRESET_EXAM_MODE = 4033,
};

// Capacity of the path buffers handed along the folder notifications.
constexpr size_t kPresetPathBuffer = 512;

// The application's hook that writes and checks the 48-byte file header.
class HPresetFramworkInterface {
 public:
  virtual ~HPresetFramworkInterface() = default;
  virtual bool CheckHeader(HIOBuffer& stream) = 0;
  virtual bool WriteHeader(HIOBuffer& stream) = 0;
};

// The 48-byte header that starts every preset file and the body-mark
// export file: the data offset (big-endian, 48), a type of up to 3
// characters, the product word "T7" and a version of up to 19 characters,
// each NUL-padded.
class PsdHeader {
 public:
  static constexpr size_t kSize = 48;
  PsdHeader();
  void SetType(const char* text);
  void SetVersion(const char* text);
  const uint8_t* Bytes() const { return m_bytes; }
  // Zeroes a header buffer before a header is read into it.
  static void Clear(uint8_t* buffer);

 private:
  uint8_t m_bytes[kSize];
};
static_assert(sizeof(PsdHeader) == PsdHeader::kSize, "the header is written as its 48 bytes");

// The standard header: data offset 48 (big-endian), "PSD", "T7", "1L".
class HPsdHeader : public HPresetFramworkInterface {
 public:
  bool CheckHeader(HIOBuffer& stream) override;
  bool WriteHeader(HIOBuffer& stream) override;
};

class HPresetFramworkInterfaceHolder {
 public:
  void Set(HPresetFramworkInterface* hook);  // takes ownership
  HPresetFramworkInterface* Get() const { return m_hook; }
  void Destroy();

 private:
  HPresetFramworkInterface* m_hook = nullptr;
};
HPresetFramworkInterfaceHolder& GetPresetFramworkInterfaceHolder();

// Where the framework's user messages go ("No Factory Data!" ...); the UI
// installs its error box, else they are dropped.
using HPresetMessageSink = void (*)(const char* text);
void SetPresetMessageSink(HPresetMessageSink sink);
// Shows a message (translated) through the installed sink.
void ShowPresetMessage(const char* text);

// Alias tables of stored file, folder and key names.
const char* PresetFileAlias(const char* name);
const char* PresetFolderAlias(const char* name);
const char* PresetKeyAlias(const char* name);

// Stream helpers; every word little-endian.
bool ReadPresetRecordHeader(HIOBuffer& s, uint32_t& tag, uint32_t& length);
bool ReadPresetBytes(HIOBuffer& s, uint32_t length, void* buffer);
bool WritePresetRecordHeader(HIOBuffer& s, uint32_t tag, uint32_t value);
bool WritePresetRecord(HIOBuffer& s, uint32_t tag, uint32_t length, const void* data);
bool WritePresetKeyRecord(HIOBuffer& s, const char* key);
bool WritePresetVersionRecord(HIOBuffer& s, int32_t version);
bool WritePresetGroupStart(HIOBuffer& s, uint32_t tag);
bool WritePresetEndRecord(HIOBuffer& s, uint32_t tag);
bool SkipPresetRecord(HIOBuffer& s, uint32_t length);
uint32_t PresetChecksum(const uint8_t* bytes, size_t count);
bool VerifyPresetChecksum(HIOBuffer& s, uint32_t tag, uint32_t length);
inline bool NotFlag(int32_t v) { return !v; }
inline bool IsMinusOne(int32_t v) { return v == -1; }

class HDataServerBase : public HObject {
 public:
  HDataServerBase(HObject* parent, int32_t objectId, int32_t serverId);
  ~HDataServerBase() override;

  int32_t GetObjectKind() const override { return kDataServerKind; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  virtual bool ReadData(HIOBuffer& stream);
  virtual bool WriteData(HIOBuffer& stream);
  virtual bool Save();
  virtual bool ReadRecords(HIOBuffer& stream);
  virtual bool ReadRecord(HIOBuffer& stream, uint32_t tag, uint32_t length);
  virtual bool WriteOwnRecords(HIOBuffer& stream) = 0;
  virtual bool WriteRecords(HIOBuffer& stream);
  // The after-read hook, run once a block's records are in. A store that
  // checks or completes what it read overrides OnRecordsRead; the default
  // hands over to OnBlockRead, the name most stores give the same hook.
  virtual void OnRecordsRead() { OnBlockRead(); }
  virtual void OnBlockRead() {}
  virtual void SetDefaults() = 0;
  virtual bool LoadFile();
  virtual void GetDataFolder(HChildMessage& record);
  virtual void GetFactoryFolder(HChildMessage& record);
  virtual void GetFilePath(HChildMessage& record);

  void SetFileName(const char* name);
  void SetFolderName(const char* name);
  void SetKeyName(const char* name);
  void SetVersion(int32_t version) { m_version = version; }
  void SetListed(bool on) { m_listed = on; }
  void SetRootFolder(bool on) { m_root = on; }
  void SetReportErrors(bool on) { m_reportErrors = on; }
  void SetReadEnabledRecursive(int32_t value);
  const char* GetFileName() const { return m_fileName.c_str(); }
  const char* GetFolderName() const { return m_folder.c_str(); }
  const char* GetKeyName() const { return m_keyName.c_str(); }
  int32_t GetVersion() const { return m_version; }
  int32_t GetServerId() const { return m_serverId; }
  int32_t IsReadEnabled() const { return m_readEnabled; }
  int32_t IsRootFolder() const { return m_root; }
  int32_t IsSingleBlock() const { return m_singleBlock; }
  int32_t NeedsConversion() const { return m_needsConversion; }
  bool OwnsFile() const { return m_ownsFile != 0; }
  bool IsChecksumValid() const { return m_checksumValid; }

  bool Load();
  bool LoadDataFile();
  bool LoadFactoryCopy();
  bool Reload();
  intptr_t ReloadOwnBlock();
  bool SaveToFile();
  bool HasFactoryFile();
  bool GetDataFilePath(char* buffer, size_t size = kPresetPathBuffer);
  bool GetFactoryFilePath(char* buffer, size_t size = kPresetPathBuffer);
  void CollectFilePaths(std::vector<std::string>& paths);
  void CollectAllFilePaths(std::vector<std::string>& paths);
  bool CompareKeyName(HIOBuffer& stream, uint32_t length);

 protected:
  bool ReadFromPath(const char* path, bool showErrors);
  void BuildPath(int32_t code, char* buffer, size_t size);
  intptr_t RestoreBlockFromFactory();

  std::string m_fileName;
  std::string m_folder;
  std::string m_keyName;
  int32_t m_version = 1;
  int32_t m_serverId;
  int32_t m_needsConversion = 0;
  int32_t m_root = 0;
  int32_t m_ownsFile = 0;
  int32_t m_readEnabled = 1;
  int32_t m_singleBlock = 0;
  int32_t m_blockId = 0;
  int32_t m_readAll = 0;
  int32_t m_loadedFromFactory = 0;
  bool m_listed = false;
  bool m_checksumValid = false;
  bool m_reportErrors = true;
  // The file layer's error of the last read that could not get at the file's
  // bytes (it is there but unreadable); none for a missing file.
  int32_t m_readError = FILE_ERR_NONE;
};

// Whether an object of the tree is a data server.
inline HDataServerBase* AsDataServer(HObject* o) {
  return (o && o->GetObjectKind() == kDataServerKind) ? static_cast<HDataServerBase*>(o) : nullptr;
}
