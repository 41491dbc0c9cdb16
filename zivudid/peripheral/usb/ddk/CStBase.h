#pragma once
// The base types of the USB storage layer: a named object with two error
// fields, fixed-size arrays, the big-endian byte array that carries every
// command block and response, version records and the layer's result codes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

// Result codes: 0 is success, a few operations return 1 for success.
constexpr int32_t ST_FAILED = -1;
constexpr int32_t ST_ERR_INDEX = -2;
constexpr int32_t ST_ERR_PAST_END = -3;
constexpr int32_t ST_ERR_MEDIA_INFO_TYPE = -8;
constexpr int32_t ST_ERR_DRIVE_INFO_TYPE = -9;
constexpr int32_t ST_ERR_DATA_TOO_LONG = -10;
constexpr int32_t ST_ERR_NO_PHYSICAL_DISK = -22;
constexpr int32_t ST_ERR_SCSI_STATUS = -23;
constexpr int32_t ST_ERR_OPEN_VOLUME = -24;
constexpr int32_t ST_ERR_IO_CONTROL = -25;
constexpr int32_t ST_ERR_NOT_IN_TABLE = -30;
constexpr int32_t ST_ERR_LOCK = -31;
constexpr int32_t ST_ERR_UNLOCK = -32;
constexpr int32_t ST_ERR_GEOMETRY = -33;
constexpr int32_t ST_ERR_CHS = -34;
constexpr int32_t ST_ERR_READ = -36;
constexpr int32_t ST_ERR_WRITE = -37;
constexpr int32_t ST_ERR_FAT_TYPE = -39;
constexpr int32_t ST_ERR_DISMOUNT = -40;

class CStBase {
 public:
  explicit CStBase(std::string name) : m_name(std::move(name)) {}
  CStBase(const CStBase& other) : m_name(other.m_name) { CopyErrors(other); }
  CStBase& operator=(const CStBase& other) {
    if (this != &other) {
      m_name = other.m_name;
      CopyErrors(other);
    }
    return *this;
  }
  virtual ~CStBase() = default;
  virtual int32_t GetLastError() const { return m_lastError; }
  virtual int32_t GetSystemError() const { return m_systemError; }
  const std::string& ObjectName() const { return m_name; }
  void SetLastError(int32_t e) { m_lastError = e; }
  void SetSystemError(int32_t e) { m_systemError = e; }
  void ClearErrors() { m_lastError = 0, m_systemError = 0; }

 private:
  void CopyErrors(const CStBase& other) {
    m_lastError = other.GetLastError();
    m_systemError = other.GetSystemError();
  }
  std::string m_name;
  int32_t m_lastError = 0;
  int32_t m_systemError = 0;
};

template <typename T>
class CStArray : public CStBase {
 public:
  explicit CStArray(size_t count = 0, std::string name = "CStArray") : CStBase(std::move(name)) {
    SetLastError(Allocate(count) ? 0 : ST_FAILED);
  }
  CStArray(const CStArray& other) : CStBase(other), m_items(other.m_items) {}
  CStArray& operator=(const CStArray& other) {
    if (this == &other) return *this;
    Release();
    if (Resize(other.Count()) == 0) {
      for (size_t i = 0; i < other.Count(); ++i) m_items[i] = other.m_items[i];
    }
    return *this;
  }
  virtual size_t Count() const { return m_items.size(); }
  virtual int32_t Get(size_t index, T& out) const {
    if (index >= m_items.size()) return ST_ERR_INDEX;
    out = m_items[index];
    return 0;
  }
  virtual T* Address(size_t index) { return index < m_items.size() ? &m_items[index] : nullptr; }
  virtual int32_t Set(size_t index, const T& value) {
    if (index >= m_items.size()) return ST_ERR_INDEX;
    m_items[index] = value;
    return 0;
  }
  virtual void Clear() { Fill(T{}); }
  virtual void Fill(const T& value) {
    for (T& item : m_items) item = value;
  }
  virtual CStArray Reversed() const {
    CStArray r(*this);
    for (size_t i = 0; i < m_items.size(); ++i) r.m_items[i] = m_items[m_items.size() - 1 - i];
    return r;
  }
  virtual int32_t Resize(size_t n) {
    if (!Allocate(n)) {
      SetLastError(ST_FAILED);
      return ST_FAILED;
    }
    SetLastError(0);
    return 0;
  }
  virtual void Release() { std::vector<T>().swap(m_items); }
  T* Data() { return m_items.data(); }
  const T* Data() const { return m_items.data(); }

 protected:
  std::vector<T> m_items;

 private:
  bool Allocate(size_t n) {
    try {
      std::vector<T>(n).swap(m_items);
      return true;
    } catch (const std::bad_alloc&) {
      m_items.clear();
      return false;
    }
  }
};

// Typed access is big-endian, most significant byte first; every access
// that would pass the end fails with ST_ERR_PAST_END and changes nothing.
class CStByteArray : public CStArray<uint8_t> {
 public:
  explicit CStByteArray(size_t count = 0) : CStArray<uint8_t>(count, "CStByteArray") {}
  CStByteArray(const uint8_t* bytes, size_t count);
  int32_t ReadFlag(bool& out, size_t offset) const;
  int32_t Read16(uint16_t& out, size_t offset) const;
  int32_t Read32(uint32_t& out, size_t offset) const;
  int32_t Read64(uint64_t& out, size_t offset) const;
  int32_t ReadBytes(uint8_t* destination, size_t length, size_t offset) const;
  int32_t WriteFlag(bool value, size_t offset);
  int32_t Write16(uint16_t value, size_t offset);
  int32_t Write32(uint32_t value, size_t offset);
  int32_t Write64(uint32_t low, uint32_t high, size_t offset);
  int32_t WriteBytes(const uint8_t* source, size_t length, size_t offset);
  int32_t Remove(size_t start, size_t length);
  bool operator==(const CStByteArray& other) const { return m_items == other.m_items; }
  bool operator!=(const CStByteArray& other) const { return !(*this == other); }
  // "0x%x, " for each byte but the last, "0x%x" for the last.
  std::u16string HexText() const;
  std::string HexTextAscii() const;

 private:
  bool Fits(size_t offset, size_t length) const { return offset <= m_items.size() && length <= m_items.size() - offset; }
  uint64_t ReadUnsigned(size_t offset, size_t length) const;
  void WriteUnsigned(uint64_t value, size_t offset, size_t length);
};

// Owns the byte arrays it was built with.
class CStArrayOfByteArrays : public CStArray<CStByteArray*> {
 public:
  CStArrayOfByteArrays(size_t count, size_t size);
  ~CStArrayOfByteArrays() override;
  CStArrayOfByteArrays(const CStArrayOfByteArrays&) = delete;
  CStArrayOfByteArrays& operator=(const CStArrayOfByteArrays&) = delete;
};

class CStVersionInfo : public CStBase {
 public:
  CStVersionInfo(uint16_t major = 0, uint16_t minor = 0, uint16_t revision = 0)
      : CStBase("CStVersionInfo"), m_major(major), m_minor(minor), m_revision(revision) {}
  void Set(uint16_t major, uint16_t minor, uint16_t revision) { m_major = major, m_minor = minor, m_revision = revision; }
  uint16_t Major() const { return m_major; }
  uint16_t Minor() const { return m_minor; }
  uint16_t Revision() const { return m_revision; }
  bool operator==(const CStVersionInfo& o) const {
    return m_major == o.m_major && m_minor == o.m_minor && m_revision == o.m_revision;
  }
  // "%03d.%03d.%03d"
  std::string Text() const;

 private:
  uint16_t m_major, m_minor, m_revision;
};

class CStVersionInfoPtrArray : public CStArray<CStVersionInfo*> {
 public:
  explicit CStVersionInfoPtrArray(size_t count);
  ~CStVersionInfoPtrArray() override;
  CStVersionInfoPtrArray(const CStVersionInfoPtrArray&) = delete;
  CStVersionInfoPtrArray& operator=(const CStVersionInfoPtrArray&) = delete;
};

// A status record taken from any object of the layer.
class CStError {
 public:
  void SetFrom(const CStBase& object, uint8_t driveIndex = 0xFF, std::u16string message = {});
  void SetErrors(int32_t lastError, int32_t systemError) { m_lastError = lastError, m_systemError = systemError; }
  const std::string& ObjectName() const { return m_name; }
  int32_t LastError() const { return m_lastError; }
  int32_t SystemError() const { return m_systemError; }
  uint8_t DriveIndex() const { return m_drive; }
  const std::u16string& Message() const { return m_message; }

 private:
  std::string m_name;
  int32_t m_lastError = 0;
  int32_t m_systemError = 0;
  uint8_t m_drive = 0xFF;
  std::u16string m_message;
};

class CStGlobals : public CStBase {
 public:
  CStGlobals() : CStBase("CStGlobals") {}
  static void ZeroBlock(void* block, size_t length);
  static uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }
  static std::string SpacesToUnderscores(std::string text);
  // 4.0-4.10: 0; 4.90 and later 4.x: 1; other 4.x: 6; 5.0: 2; 5.x: 3; else 6.
  static int32_t ClassifySystem(uint32_t major, uint32_t minor);
  // The layer's console lines (progress, failures) go here; standard output
  // unless a sink is installed (tests read them).
  static void Print(const std::string& line);
  static void SetPrintSink(std::function<void(const std::string&)> sink);
};

// Copies one file, telling the callback (context, total and done bytes as
// low and high halves) how far it is; a non-zero callback result cancels.
// The destination appears whole or not at all. Returns non-zero on success.
using StCopyProgress = int32_t (*)(void* context, uint32_t totalLow, uint32_t totalHigh, uint32_t doneLow,
                                   uint32_t doneHigh);
constexpr uint32_t ST_COPY_FAIL_IF_EXISTS = 1;
int32_t CopyFileWithProgress(const char* source, const char* destination, StCopyProgress progress, void* context,
                             const int32_t* cancel, uint32_t flags, int32_t* systemError);
