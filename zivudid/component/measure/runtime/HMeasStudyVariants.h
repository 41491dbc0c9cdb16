#pragma once
// The studies a menu row can open below another: one that steps through its
// items and gives the menu back by itself once each has been measured, one
// that also keeps what its items measured so that a combined item is
// computed from it, and the stand-in through which a Zivudid trace operation
// offers its linked items. Which one a definition gets is CreateRunTimeStudy's
// choice. Application thread only.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"

class HMeasDefManagerEx;
class HStudyDataStrategy;

// The run-time study for a definition, made below the context (null when
// the definition is missing or opens no study): a study of order 3 whose
// sub-operations all exist and none is a study combines them; any other of
// order 3 steps through them; any other study is a plain one; a Zivudid
// trace operation with a sub-menu gets its stand-in.
HMeasStudy* CreateRunTimeStudy(HMeasControlBaseElement* context, int32_t defId, HMeasDefManagerEx& defs,
                               int32_t studyKind);

class HMeasNextSubStudy : public HMeasStudy {
 public:
  HMeasNextSubStudy(HMeasControlBaseElement* parent, int32_t studyDefId, int32_t studyKind);
  // Every enabled entry's item has been measured since the study was entered.
  bool AllItemsMeasured() const;
  void LeaveSubStudy() override;
  const std::set<int32_t>& FinishedItems() const { return m_finished; }

 protected:
  // Its first entry starts by itself.
  void BuildItemList() override;
  // The next enabled entry not yet measured starts; after the last the
  // study hands the menu back (mail 26443 to the manager).
  bool OnControllerFinished(int32_t itemId, const std::vector<HMeasControllerResult>& results) override;

 private:
  std::set<int32_t> m_finished;
};

class HMeasIntegrateStudy : public HMeasNextSubStudy {
 public:
  // What an input item measured, oldest first, each with the combined
  // items that were computed from it.
  struct MeasData {
    struct Entry {
      HMeasResultRecord record;
      std::vector<int32_t> usedBy;
    };
    int32_t itemId = -1;
    std::vector<Entry> records;
  };
  using MeasDataList = std::vector<MeasData>;

  HMeasIntegrateStudy(HMeasControlBaseElement* parent, int32_t studyDefId, int32_t studyKind);
  ~HMeasIntegrateStudy() override;

  // The strategy readers of this study's values use; the study's own.
  HDataStrategy* GetDataStrategy() const;
  // A recalculation request (3430) while a controller measures: the
  // controller reads it with this study's strategy in it, so that what it
  // fetches for the item is what the study chose; the request then carries
  // the database's strategy again, and the item is computed from it.
  intptr_t OnMeasMail(HMessage& mail) override;
  // Records with a value join their item's data.
  void AddResults(const std::vector<HMeasResultRecord>& records);
  // As AddResults for one record; one of the last repetition (-2) goes into
  // the exam's database too, without asking for recalculation.
  void AcceptResult(const HMeasResultRecord& record);
  // A record chosen for a combined item is of the record's item.
  bool HasResultFor(const HMeasResultRecord& record) const;
  void ClearResults();
  // Chooses, for each input of the item's formula, the record to compute it
  // from: the newest one unless a combined item used an earlier one, which
  // is taken again, or this item used one, after which only a newer unused
  // one is taken. True when every input has one (they are then marked as
  // used by the item). An absent 110221 is read from the exam's database.
  bool PrepareResults(int32_t itemId);
  // The newest chosen record of the request's item (rows.front()) whose
  // qualifier is the request's and, when asked, whose repetition is its
  // too: one row per value. Without one the request stays in rows.
  bool CollectResults(std::vector<HMeasRowData>& rows, bool matchIndex, bool matchScanMode = false) const;
  const MeasDataList& Data() const { return m_data; }
  const std::vector<HMeasResultRecord>& Integrated() const { return m_integrated; }

 protected:
  // What the finished measurement's controller measured is kept.
  bool OnControllerFinished(int32_t itemId, const std::vector<HMeasControllerResult>& results) override;

 private:
  void Keep(const HMeasResultRecord& record);
  std::unique_ptr<HStudyDataStrategy> m_strategy;
  MeasDataList m_data;
  std::vector<HMeasResultRecord> m_integrated;
};

class HPWTraceFakeMeasStudy : public HMeasStudy {
 public:
  HPWTraceFakeMeasStudy(HMeasControlBaseElement* parent, int32_t opDefId, int32_t studyKind);
  // The items the pool links to the operation, in their order.
  std::vector<int32_t> CollectItemIds() const;

 protected:
  // One plain entry per linked item.
  void BuildItemList() override;
};
