#pragma once
// The block cache between the ISO reader and the drives: a few slots of 32
// blocks filled by read-ahead within the track that holds the wanted block,
// and per drive the table of its readable tracks.
#include <cstdint>
#include <mutex>
#include <vector>

class HISOCacheMng {
 public:
  static constexpr int32_t kSlotBlocks = 32;
  static HISOCacheMng& GetInstance();

  bool LoadTracks(char drive);
  // The block's 2048 bytes, valid until the next call of the cache.
  bool ReadSector(char drive, uint32_t block, const uint8_t** sector);
  // -1 forgets every drive and frees the slots.
  void Release(int drive);
  // Counters of reads sent to the drive (benchmarks and tests).
  int64_t DriveReads() const { return m_driveReads; }
  // Sets where the slots' use counter stands (tests run it up to its end).
  void SeedUseCounter(int32_t value);

 private:
  struct Slot {
    int drv = -1;
    int64_t start = -1;
    uint8_t* data = nullptr;
    int32_t stamp = 0;
    uint32_t valid = 0;
  };
  struct Range {
    uint32_t first, end;
  };
  struct Tracks {
    char drive;
    std::vector<Range> ranges;
  };
  bool ReadInto(char drive, uint32_t block, uint32_t count, uint8_t* out);
  void Stamp(Slot& s);

  std::recursive_mutex m_lock;
  std::vector<Slot> m_cache;
  std::vector<uint8_t> m_data;
  int32_t m_counter = 0;
  std::vector<Tracks> m_tracks;
  int64_t m_driveReads = 0;
};
