#pragma once
// The post-processing values an image keeps: the change lists that the
// front-end computation sends (B/colour: kinds 1, 2, 3, 4 and 9; M: kind 1)
// are applied to the image's copy and to the live values of its area, and
// the copy is stored with the image as a tagged group.
#include <cstdint>
#include <functional>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBeRecords.h"

class HElement;
class HFile;

// A tagged group id under parent, made whole by fill before it joins;
// false (and nothing added) when fill or the joining fails.
bool AddTaggedGroup(HElement* parent, int32_t id, const std::function<bool(HElement*)>& fill);
// Value tag of group into field, only when it has exactly size bytes (a
// value left in file is read from it).
bool ReadTaggedExact(void* field, int32_t size, int32_t tag, HElement* group, HFile* file);

using HPostParaChangeList = std::vector<HRealPostParaChangedInfo>;

class HPostParaSnapB {
 public:
  // Each change in list order: a value that differs from the area's live
  // one is written there (kind 9 always); a new compounding block (kind 3)
  // marks the area's scan-conversion tables for rebuilding. A change of an
  // unknown kind, or one holding fewer bytes than its kind's, is skipped.
  void ApplyChangesB(int32_t area, const HPostParaChangeList& list);
  // Every value into the area: compared as a change list would be (a new
  // compounding block marks the tables for rebuilding), or all written
  // (force), without rebuild marks.
  void ApplySnapshotB(int32_t area, bool force);
  // The values as group id under parent; false (and nothing added) when a
  // value or the group cannot be added.
  bool WriteSnapshotB(HElement* parent, int32_t id) const;
  // From group id under parent (values left in file are read from it):
  // true only when every value was there with exactly its size. What was
  // read before a failure is kept.
  bool ReadSnapshotB(HElement* parent, int32_t id, HFile* file = nullptr);

  const HBePostParams& Values() const { return m_values; }
  HBePostParams& Values() { return m_values; }

 private:
  HBePostParams m_values;
};

class HPostParaSnapM {
 public:
  void ApplyChangesM(int32_t area, const HPostParaChangeList& list);
  void ApplySnapshotM(int32_t area, bool force);
  bool WriteSnapshotM(HElement* parent, int32_t id) const;
  bool ReadSnapshotM(HElement* parent, int32_t id, HFile* file = nullptr);

  int16_t value1 = 0;
};

// The whole back-end records of an M strip (11 values), a spectrum (PW or
// CW, 27) and a colour M strip (16) as tagged groups, one value a field in
// the order their dump text has them, little-endian. A read takes a record
// only when every value is there with exactly its size; otherwise the
// record is left as it was. An applier copies a record into the live one
// of an image's serial number (false when there is none).
bool WriteBeRecordM(const HRealMImgBePara& record, HElement* parent, int32_t id);
bool ReadBeRecordM(HRealMImgBePara& record, HElement* parent, int32_t id, HFile* file = nullptr);
bool ApplyBeRecordM(int32_t sn, const HRealMImgBePara& record);
bool WriteBeRecordD(const HRealDImgBePara& record, HElement* parent, int32_t id);
bool ReadBeRecordD(HRealDImgBePara& record, HElement* parent, int32_t id, HFile* file = nullptr);
// cw chooses the CW registry, else PW.
bool ApplyBeRecordD(int32_t sn, bool cw, const HRealDImgBePara& record);
bool WriteBeRecordCm(const HRealCMImgBePara& record, HElement* parent, int32_t id);
bool ReadBeRecordCm(HRealCMImgBePara& record, HElement* parent, int32_t id, HFile* file = nullptr);
bool ApplyBeRecordCm(int32_t sn, const HRealCMImgBePara& record);
