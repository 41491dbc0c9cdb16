#pragma once
// The image objects of the time-line strips: the M trace (object 3741) and
// the PW spectrum (object 3813). Each keeps its parameter record and hands
// the strip's window and visibility to the engine's time-line record of its
// kind, where the time-line thread reads them on every step. Records the
// engine has not made yet are left alone: the window is kept and reaches the
// engine when the record exists at the next showing.
#include <cstdint>

#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgParaRecordM.h"

// The engine's record of a strip kind: which one is in use (-1: none), and
// its rectangle (right and bottom outside) and show flag.
struct HTimeLineRecord {
  int32_t (*current)();
  void (*setRect)(int32_t sn, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void (*setShow)(int32_t sn, bool show);
};

class HTimeLineImg : public HImg {
 public:
  HTimeLineImg(HObject* parent, int32_t id, const HTimeLineRecord& record) : HImg(parent, id), m_record(record) {}
  void ClearDisplay() override {}
  void ApplyChildParameters() override {}
  void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ApplyActive(bool active) override;
  // The strip's scale that the layouts give (two thirds beside a B image).
  void SetDisplayScale(float scale) { m_displayScale = scale; }
  float GetDisplayScale() const { return m_displayScale; }

 protected:
  // A value (or a batch of them) the record keeps is stored and published,
  // so that what draws from the record learns of it.
  template <class Record>
  void StoreParaValue(Record& record, const HImgParaValue* value);

 private:
  const HTimeLineRecord& m_record;
  float m_displayScale = 1.0f;
};

class HMImg : public HTimeLineImg {
 public:
  static constexpr int32_t kObjectId = 3741;
  explicit HMImg(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HMImg"; }
  int32_t GetImgType() const override { return 1; }
  void ResetImage() override;
  void SetParaValue(HImgParaValue* value) override;
  const HMImgParaRec& GetParaRec() const { return m_paraRec; }

 private:
  HMImgParaRec m_paraRec;
};

class HPwImg : public HTimeLineImg {
 public:
  static constexpr int32_t kObjectId = 3813;
  explicit HPwImg(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HPwImg"; }
  int32_t GetImgType() const override { return 2; }
  void ResetImage() override;
  void SetParaValue(HImgParaValue* value) override;
  const HPwImgParaRec& GetParaRec() const { return m_paraRec; }
  // Simultaneous real-time PW and B: the record's synchronisation byte.
  bool IsBSynced() const { return m_paraRec.bcSync != 0; }
  void SetBSynced(bool on) { m_paraRec.bcSync = on ? 1 : 0; }

 private:
  HPwImgParaRec m_paraRec;
};
