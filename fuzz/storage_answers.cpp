// A mass-storage probe's firmware answering the storage layer's commands
// with the input: for each command in turn a status byte, a sense length
// and then, on a failing status, that many sense bytes, else the answer's
// bytes. The transport keeps what it may of the sense, the commands read
// their answers through their typed accessors. The seeds are the stand-in
// drive's own answers to the same commands (tools/fuzz_corpora).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"

namespace {

class AnsweringDrive : public CStScsi_Nt {
 public:
  AnsweringDrive(const uint8_t* data, size_t size) : CStScsi_Nt('E'), m_data(data), m_size(size) {}
  int32_t OpenVolume() override { return 0; }

 protected:
  int32_t IssuePassThrough(CStPassThrough& request) override {
    request.status = Next();
    request.senseLength = Next();
    if (request.status != 0) {
      Take(request.sense, std::min<size_t>(request.senseLength, sizeof request.sense));
    } else {
      Take(request.data.data(), request.data.size());
    }
    return 0;
  }

 private:
  uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
  void Take(uint8_t* out, size_t n) {
    const size_t k = std::min(n, m_size - m_at);
    if (k) std::memcpy(out, m_data + m_at, k);
    m_at += k;
  }
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnsweringDrive drive(data, size);
  CStScsiInquiry inquiry;
  if (drive.SendVendorCommand(inquiry) == 0) {
    uint8_t bytes[CStScsiInquiry::kBytes];
    inquiry.InquiryData(bytes);
  }
  CStReadCapacity capacity;
  uint32_t last = 0, length = 0;
  if (drive.SendVendorCommand(capacity) == 0) capacity.Capacity(last, length);
  CStGetStatus status;
  uint16_t word = 0;
  if (drive.SendVendorCommand(status) == 0) status.Value(word);
  CStGetLogicalMediaInfo media(1, 0);
  uint64_t value = 0;
  if (drive.SendVendorCommand(media) == 0) media.Value64(value);
  CStGetLogicalDriveInfo info(1, 11, 64);
  CStByteArray bytes(16);
  if (drive.SendVendorCommand(info) == 0) info.Bytes(bytes);
  CStGetLogicalTable table(3);
  uint32_t entry = 0;
  if (drive.SendVendorCommand(table) == 0) table.Value(1, entry);
  CStRead read(0, 1, 512);
  CStByteArray sector(512);
  if (drive.SendVendorCommand(read) == 0) read.Data(sector);
  (void)drive.SenseText();
  return 0;
}
