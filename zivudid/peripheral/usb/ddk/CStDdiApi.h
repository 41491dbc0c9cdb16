#pragma once
// The command blocks the storage layer sends to a mass-storage probe: the
// standard READ(10), WRITE(10), READ CAPACITY(10) and INQUIRY, and the
// firmware's vendor reads (0xC0) and writes (0xC1). One object per request:
// built with its parameters, prepared and sent by the transport, then its
// response read through the accessors.
#include <memory>

#include "zivudid/peripheral/usb/ddk/CStBase.h"

class CStDdiApi : public CStBase {
 public:
  CStDdiApi(std::string name, uint8_t blockLength, uint32_t responseLength, uint32_t dataOutLength = 0);
  CStDdiApi(const CStDdiApi& other);
  CStDdiApi& operator=(const CStDdiApi& other);
  // Writes the command block into the command array.
  virtual void Prepare() = 0;
  // Keeps a copy of the bytes the device answered.
  virtual int32_t ProcessResponse(const CStByteArray& response);
  virtual bool IsWrite() const { return false; }

  CStByteArray& CommandArray() { return m_command; }
  uint8_t BlockLength() const { return m_blockLength; }
  uint32_t ResponseLength() const { return m_responseLength; }
  uint32_t DataOutLength() const { return m_dataOut; }
  const CStByteArray* Response() const { return m_response.get(); }
  int32_t CopyResponse(CStByteArray& into) const;
  void ReleaseArrays();

 protected:
  // The response's big-endian reads, ST_ERR_PAST_END when it is too short.
  int32_t ResponseRead16(uint16_t& out, size_t offset) const;
  int32_t ResponseRead32(uint32_t& out, size_t offset) const;
  int32_t ResponseRead64(uint64_t& out, size_t offset) const;
  int32_t ResponseByte(uint8_t& out, size_t offset) const;
  int32_t ResponseFlag(bool& out, size_t offset) const;
  // As many response bytes as fit, from index 0.
  int32_t ResponsePrefix(CStByteArray& out) const;
  void SetResponseLength(uint32_t n) { m_responseLength = n; }
  // Operation code and the bytes after it; the rest of the block stays 0.
  void Begin(uint8_t opcode, uint8_t second);

  CStByteArray m_command;
  std::unique_ptr<CStByteArray> m_response;
  uint8_t m_blockLength;
  uint32_t m_responseLength;
  uint32_t m_dataOut;
};

// A two-byte answer read as 16 bits at 0, or byte by byte.
class CStShortAnswer : public CStDdiApi {
 public:
  using CStDdiApi::CStDdiApi;
  int32_t Value(uint16_t& out) const { return ResponseRead16(out, 0); }
  int32_t Byte(size_t index, uint8_t& out) const { return ResponseByte(out, index); }
};

class CStGetProtocolVersion : public CStShortAnswer {
 public:
  CStGetProtocolVersion() : CStShortAnswer("CStGetProtocolVersion", 16, 2) {}
  void Prepare() override { Begin(0xC0, 0x00); }
};

class CStGetStatus : public CStShortAnswer {
 public:
  CStGetStatus() : CStShortAnswer("CStGetStatus", 16, 2) {}
  void Prepare() override { Begin(0xC0, 0x01); }
};

class CStGetChipMajorRevId : public CStShortAnswer {
 public:
  CStGetChipMajorRevId() : CStShortAnswer("CStGetChipMajorRevId", 16, 2) {}
  void Prepare() override { Begin(0xC0, 0x30); }
};

// A vendor write code that answers two bytes and sends nothing.
class CStFilterPing : public CStShortAnswer {
 public:
  CStFilterPing() : CStShortAnswer("CStFilterPing", 16, 2) {}
  void Prepare() override { Begin(0xC1, 0x31); }
};

class CStGetLogicalMediaInfo : public CStDdiApi {
 public:
  CStGetLogicalMediaInfo(uint8_t type, uint32_t size);
  void Prepare() override;
  uint8_t Type() const { return m_type; }
  int32_t Value16(uint16_t& out) const;  // types 0 and 7
  int32_t Flag(bool& out) const;         // types 0 and 9
  int32_t Value64(uint64_t& out) const;  // type 1
  int32_t Byte(uint8_t& out) const;      // type 6
  int32_t Bytes(CStByteArray& out) const;  // type 8

 private:
  uint8_t m_type;
};

class CStGetLogicalDriveInfo : public CStDdiApi {
 public:
  CStGetLogicalDriveInfo(uint8_t drive, uint8_t type, uint32_t size);
  void Prepare() override;
  uint8_t Type() const { return m_type; }
  int32_t Value32(uint32_t& out) const;    // types 0, 1, 3
  int32_t Value64(uint64_t& out) const;    // types 2, 4
  int32_t Byte(uint8_t& out) const;        // types 5, 6
  int32_t Flag(bool& out) const;           // type 9
  int32_t Value16(uint16_t& out) const;    // type 10
  int32_t Bytes(CStByteArray& out) const;  // type 11
  int32_t Text() const;                    // types 7, 8: only the type is checked

 private:
  uint8_t m_drive;
  uint8_t m_type;
};

class CStSetLogicalDriveInfo : public CStDdiApi {
 public:
  CStSetLogicalDriveInfo(uint8_t drive, uint8_t type)
      : CStDdiApi("CStSetLogicalDriveInfo", 16, 0), m_drive(drive), m_type(type) {}
  void Prepare() override;
  bool IsWrite() const override { return true; }

 private:
  uint8_t m_drive, m_type;
};

class CStGetLogicalTable : public CStDdiApi {
 public:
  static constexpr size_t kMaxEntries = 10;
  struct Entry {
    uint16_t drive = 0;
    uint32_t value = 0;
    uint8_t kind = 0;
    uint32_t size = 0;
  };
  explicit CStGetLogicalTable(uint8_t entries);
  void Prepare() override;
  int32_t ProcessResponse(const CStByteArray& response) override;
  uint16_t EntryCount() const { return m_count; }
  int32_t Kind(uint16_t drive, uint8_t& out) const;
  int32_t Value(uint16_t drive, uint32_t& out) const;
  int32_t Size(uint16_t drive, uint64_t& out) const;
  void CopyTable(uint16_t& count, Entry (&entries)[kMaxEntries]) const;

 private:
  const Entry* Find(uint16_t drive) const;
  uint8_t m_requested;
  uint16_t m_count = 0;
  Entry m_entries[kMaxEntries]{};
};

class CStAllocateLogicalMedia : public CStDdiApi {
 public:
  explicit CStAllocateLogicalMedia(uint16_t entryCount);
  void Prepare() override;
  bool IsWrite() const override { return true; }

 private:
  uint16_t m_entries;
};

class CStEraseLogicalMedia : public CStDdiApi {
 public:
  CStEraseLogicalMedia() : CStDdiApi("CStEraseLogicalMedia", 16, 0) {}
  void Prepare() override { Begin(0xC1, 0x07); }
  bool IsWrite() const override { return true; }
};

class CStEraseLogicalDrive : public CStDdiApi {
 public:
  explicit CStEraseLogicalDrive(uint8_t drive) : CStDdiApi("CStEraseLogicalDrive", 16, 0), m_drive(drive) {}
  void Prepare() override;
  bool IsWrite() const override { return true; }

 private:
  uint8_t m_drive;
};

class CStReadLogicalDriveSector : public CStDdiApi {
 public:
  CStReadLogicalDriveSector(uint8_t drive, uint32_t sectorSize, uint64_t first, uint32_t count);
  void Prepare() override;
  int32_t Data(CStByteArray& out) const { return ResponsePrefix(out); }

 private:
  uint8_t m_drive;
  uint64_t m_first;
  uint32_t m_count;
};

class CStWriteLogicalDriveSector : public CStDdiApi {
 public:
  CStWriteLogicalDriveSector(uint8_t drive, uint32_t sectorSize, uint64_t first, uint32_t count);
  void Prepare() override;
  bool IsWrite() const override { return true; }
  // Data after the 16-byte block; ST_ERR_DATA_TOO_LONG when it has no room.
  int32_t SetData(const CStByteArray& data);

 private:
  uint8_t m_drive;
  uint64_t m_first;
  uint32_t m_count;
};

class CStScsiInquiry : public CStDdiApi {
 public:
  static constexpr uint32_t kBytes = 0x60;
  CStScsiInquiry() : CStDdiApi("CStScsiInquiry", 6, kBytes) {}
  void Prepare() override;
  int32_t InquiryData(uint8_t (&out)[kBytes]) const;
};

class CStReadCapacity : public CStDdiApi {
 public:
  CStReadCapacity() : CStDdiApi("CStReadCapacity", 10, 8) {}
  void Prepare() override { Begin(0x25, 0); }
  int32_t Capacity(uint32_t& lastBlock, uint32_t& blockLength) const;
};

class CStRead : public CStDdiApi {
 public:
  CStRead(uint32_t first, uint16_t count, uint32_t sectorSize)
      : CStDdiApi("CStRead", 10, static_cast<uint32_t>(count) * sectorSize), m_first(first), m_count(count) {}
  void Prepare() override;
  int32_t Data(CStByteArray& out) const { return ResponsePrefix(out); }

 private:
  uint32_t m_first;
  uint16_t m_count;
};

class CStWrite : public CStDdiApi {
 public:
  CStWrite(uint32_t first, uint16_t count, uint32_t sectorSize)
      : CStDdiApi("CStWrite", 10, 0, static_cast<uint32_t>(count) * sectorSize), m_first(first), m_count(count) {}
  void Prepare() override;
  bool IsWrite() const override { return true; }
  // Data after the 10-byte block; ST_ERR_DATA_TOO_LONG when it has no room.
  int32_t SetData(const CStByteArray& data);

 private:
  uint32_t m_first;
  uint16_t m_count;
};
