#pragma once
// The streams every reader and writer of the data layer works on: a file or a
// block of memory. Positions and counts are 64-bit.
#include <cstdint>
#include <string>
#include <vector>

class DcmStatus;
class IDcmFile;

class DcmIOBuffer {
 public:
  enum Orientation : int32_t { FORWARD = 0, BACKWARD = 1 };

  DcmIOBuffer(bool readMode, uint64_t length);
  virtual ~DcmIOBuffer();
  DcmIOBuffer(const DcmIOBuffer&) = delete;
  DcmIOBuffer& operator=(const DcmIOBuffer&) = delete;

  // Bytes that can still be read (read mode) or written (write mode; a file
  // reports unlimited room as UINT64_MAX). False with 0 when unusable.
  virtual bool GetAvailable(uint64_t& count) = 0;
  virtual uint64_t Tell() = 0;
  virtual bool Seek(uint64_t count, int32_t orientation, bool relative) = 0;
  virtual bool SeekToEnd() = 0;
  virtual bool IsEnd() = 0;
  virtual uint64_t Read(void* buffer, uint64_t count) = 0;
  virtual uint64_t Write(const void* buffer, uint64_t count) = 0;
  // Read without a copy: the next bytes where they lie (at most count, in
  // got) and the position moved past them; null when the stream cannot.
  virtual const uint8_t* ReadInPlace(uint64_t /*count*/, uint64_t& got) {
    got = 0;
    return nullptr;
  }
  // Writes out what a write stream still holds; false (and the write-failed
  // status) when that fails.
  virtual bool Flush() { return true; }

  bool IsReadMode() const { return m_read; }
  uint64_t GetLength() const { return m_length; }
  const DcmStatus& GetStatus() const { return *m_status; }

 protected:
  bool m_read;
  uint64_t m_length;
  const DcmStatus* m_status;
};

class DcmFileBuffer : public DcmIOBuffer {
 public:
  // path: a drive-letter path; nothing is opened yet.
  DcmFileBuffer(const char* path, bool readMode);
  ~DcmFileBuffer() override;

  bool Open();
  // Write mode only: creates the file, failing when the name is taken, so
  // that two writers never end up in one file.
  bool OpenNew();
  // Writes out what is still held and closes; false when the held bytes
  // could not be written (a write stream is complete only after this).
  bool Close();
  // Write mode: writes out what is held and puts the file's bytes on disk;
  // false when either failed.
  bool Sync();
  bool IsOpen() const { return m_handle != nullptr; }
  // The platform file's code of its last failure; 0 when none failed.
  int32_t GetFileError() const;

  bool GetAvailable(uint64_t& count) override;
  uint64_t Tell() override;
  bool Seek(uint64_t count, int32_t orientation, bool relative) override;
  bool SeekToEnd() override;
  bool IsEnd() override;
  uint64_t Read(void* buffer, uint64_t count) override;
  uint64_t Write(const void* buffer, uint64_t count) override;
  bool Flush() override;

 private:
  bool OpenWith(const char* mode);
  bool SeekFile(uint64_t position);
  uint64_t ReadFile(uint8_t* buffer, uint64_t count);
  // Hands bytes to the platform file; false (and the status) on failure.
  bool WriteFile(const uint8_t* data, uint64_t count);

  IDcmFile* m_file = nullptr;
  void* m_handle = nullptr;
  std::string m_path;
  uint64_t m_pos = 0;      // logical position
  uint64_t m_filePos = 0;  // where the platform file stands
  // Read-ahead, so that header-sized reads do not each reach the file; and
  // write-behind, so that a data set's element headers and short values
  // (several per element) do not each become a write of the file.
  std::vector<uint8_t> m_cache;
  uint64_t m_cacheStart = 0;
  uint64_t m_cacheLength = 0;
};

class DcmMemBuffer : public DcmIOBuffer {
 public:
  // Owns a new block of capacity bytes.
  DcmMemBuffer(bool readMode, uint64_t capacity);
  // Wraps the caller's bytes without owning them.
  DcmMemBuffer(bool readMode, void* data, uint64_t length);
  ~DcmMemBuffer() override;

  bool GetAvailable(uint64_t& count) override;
  uint64_t Tell() override { return m_position; }
  bool Seek(uint64_t count, int32_t orientation, bool relative) override;
  bool SeekToEnd() override { return false; }
  bool IsEnd() override;
  uint64_t Read(void* buffer, uint64_t count) override;
  uint64_t Write(const void* buffer, uint64_t count) override;
  const uint8_t* ReadInPlace(uint64_t count, uint64_t& got) override;

  const uint8_t* GetData() const { return m_data; }
  // Bytes valid (read) or written so far (write).
  uint64_t GetEnd() const { return m_end; }
  // Empties a write stream so the next fragment starts at the beginning.
  void Reset() { m_position = 0; m_end = m_read ? m_end : 0; }

 private:
  uint64_t m_end = 0;
  uint64_t m_position = 0;
  uint8_t* m_data = nullptr;
  bool m_ownsData = false;
};
