#pragma once
// A stand-in for a mass-storage probe's removable drive: an image file of
// sectors on the host, and simulated firmware that answers the command
// blocks the storage layer sends (inquiry, capacity, READ(10)/WRITE(10)
// and the vendor status words). While it lives, its letter and a physical
// disk number in the storage layer's volume table lead to it.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/peripheral/usb/ddk/CStScsi.h"

class HSimStorageDrive {
 public:
  // An image of `sectors` 512-byte sectors at imagePath (created, sparse);
  // sector 1 identifies the probe with probeId.
  HSimStorageDrive(std::string imagePath, char letter, int32_t diskNumber, uint32_t sectors, int8_t probeId);
  ~HSimStorageDrive();
  HSimStorageDrive(const HSimStorageDrive&) = delete;
  HSimStorageDrive& operator=(const HSimStorageDrive&) = delete;

  bool Ready() const { return m_fd >= 0; }
  const std::string& ImagePath() const { return m_path; }
  uint32_t Sectors() const { return m_sectors; }
  void SetStatusWord(uint16_t status) { m_status = status; }
  // Answers one command block as the probe's firmware does.
  void Answer(CStPassThrough& request);
  // The operation codes answered so far, in order.
  std::vector<uint8_t> Operations() const;

 private:
  void Fail(CStPassThrough& request, uint8_t key, uint8_t code);
  std::string m_path;
  char m_letter;
  int32_t m_disk;
  uint32_t m_sectors;
  int m_fd = -1;
  uint16_t m_status = 0;
  mutable std::mutex m_lock;
  std::vector<uint8_t> m_operations;
};
