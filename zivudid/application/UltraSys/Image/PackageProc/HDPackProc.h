#pragma once
// Zivudid packages: PW records (16 bytes each, gaps filled while B and
// colour lines are fired) and CW records (8 bytes each, widened to the PW
// layout), handed to the pre-processing algorithm of their kind after the
// time-line thread has been asked to run.
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HGapFill.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"

class HTImgPreprocAlgm;

class HDPackProc : public HPackProc {
 public:
  static constexpr int32_t kRecordBytes = 16;
  // Records each of the PW processor's arrays holds.
  static constexpr int32_t kMaxRecords = 21070;

  explicit HDPackProc(std::unique_ptr<HTImgPreprocAlgm> algorithm);
  ~HDPackProc() override;
  void Reset() override;
  // The payload of payloadBytes bytes. False when the package was refused
  // (it then counts as lost).
  virtual bool ProcessPackage(const uint8_t* payload, int32_t payloadBytes, uint32_t number);
  virtual bool ProcessRecords(const uint8_t* payload, int32_t payloadBytes, uint32_t number) = 0;
  virtual int32_t OnCommand(uint32_t command, int32_t kind, intptr_t value);
  static int32_t ChooseGapLength(int32_t a, int32_t b, int32_t first, int32_t next, float scale);
  HTImgPreprocAlgm* Algorithm() const { return m_algorithm.get(); }

 protected:
  std::unique_ptr<HTImgPreprocAlgm> m_algorithm;
};

class HPwPackProc : public HDPackProc {
 public:
  HPwPackProc();
  void Reset() override;
  bool ProcessRecords(const uint8_t* payload, int32_t payloadBytes, uint32_t number) override;
  int32_t Pending() const { return m_pendingCount; }

 private:
  // Untouched zero pages until records are written: the start does not
  // fill them for a PW mode that may never be entered.
  HZeroedBytes m_output, m_block, m_pending;
  int32_t m_pendingCount = 0;
  HGapFill m_gapFill;
};

class HCwPackProc : public HDPackProc {
 public:
  HCwPackProc();
  bool ProcessRecords(const uint8_t* payload, int32_t payloadBytes, uint32_t number) override;
};
