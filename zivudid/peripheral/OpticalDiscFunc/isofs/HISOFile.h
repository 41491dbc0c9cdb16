#pragma once
// The read-only medium back end of ISO 9660 discs (with or without Joliet
// names): one volume mounted process-wide, directories found through its
// path table, directory listings with wildcards, file reads through the
// sector cache. Every write is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HMediumFile.h"

// What a session's volume descriptors say (the volume record).
struct HIsoVolume {
  char drive = 0;
  uint16_t session = 0;
  std::vector<uint8_t> pathTable;
  uint32_t pathTableSize = 0;
  uint8_t jolietLevel = 0;
  uint32_t rootExtent = 0xFFFFFFFFu;
  uint32_t volumeSize = 0;
  std::string volumeId;
  int32_t error = 60;
  bool Joliet() const { return jolietLevel == 0x40 || jolietLevel == 0x43 || jolietLevel == 0x45; }
};

// Reads the volume record that starts a track (1 = first) of the disc in the
// drive; the drive's tracks must be loaded in the sector cache. False with
// volume.error set (35 drive, 53 empty disc, 56 not ISO 9660, 52 no path
// table, 31 no memory).
bool ReadIsoVolume(char drive, uint16_t track, HIsoVolume& volume);
// The track of the disc's newest volume: the last track of its last
// complete session; 0 without one.
uint16_t NewestVolumeTrack(char drive);
// The first block of a file of the volume by its full path ("E:\DIR\F.TXT").
bool IsoFileExtent(const HIsoVolume& volume, const std::string& path, uint32_t& extent);
// Reads a volume straight from a disc image in memory (the fuzz target and
// the tests of hostile discs go through the same parsing).
bool ParseIsoVolumeImage(const uint8_t* image, size_t size, HIsoVolume& volume);

class HISOFile : public HMediumFile {
 public:
  HISOFile() = default;
  ~HISOFile() override;

  bool Mount(const char* path) override;    // open volume
  bool Unmount(const char* path) override;  // close volume
  bool GetAvailableSpace(const char* path, uint32_t& kilobytes) override;
  bool GetTotalSpace(const char* path, uint32_t& kilobytes) override;
  bool MakeDir(const char*) override { return Refuse(); }
  bool RemoveDir(const char*) override { return Refuse(); }
  bool FindFirst(const char* pattern, HFindRecord& record) override;
  bool FindNext(HFindRecord& record) override;
  bool FindClose() override;
  bool Open(const char* path, uint32_t mode) override;
  bool Close() override;
  bool Rename(const char*, const char*) override { return Refuse(); }
  bool DeleteFile(const char*) override { return Refuse(); }
  bool Remove(const char*) override { return Refuse(); }
  int64_t GetSize() override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void*, int32_t) override {
    m_error = FILE_ERR_UNSUPPORTED;
    return 0;
  }
  int64_t Seek(int64_t offset, int32_t whence) override;
  int64_t SeekToBegin() override;
  int64_t SeekToEnd() override;
  bool SetLength(int64_t) override { return Refuse(); }
  bool Flush() override { return Refuse(); }
  bool SetAttributes(const char*, int32_t) override {
    m_error = FILE_ERR_GENERAL;
    return false;
  }
  bool GetAttributes(const char* path, int32_t& bits) override;
  bool CheckName(const char* name) override;
  bool IsFileExist(const char* path) override;
  bool IsDirectory(const char* path) override;

  // Drops the mounted volume and every cached block (no lock).
  static void ReleaseAll();
  // The mounted volume's identifier; empty when none is mounted.
  static std::string MountedVolumeId();

 private:
  bool Refuse() {
    m_error = FILE_ERR_UNSUPPORTED;
    return false;
  }
  bool Scan(const std::string& name, HFindRecord* out, bool filesOnly, uint32_t* extent, uint32_t* size);

  std::string m_search;
  int64_t m_searchFirst = -1;
  int64_t m_searchSector = -1;
  int64_t m_searchLength = -1;
  int32_t m_searchCount = 0;
  int64_t m_searchOffset = 0;
  int64_t m_fileExtent = -1;
  int64_t m_fileSize = -1;
  int64_t m_position = -1;
};

HMediumFile* CreateIsoMediumFile();
