#pragma once
// What a table-shaped report preset server asks of the data it keeps: the
// report templates, and the custom report studies. The server hands every
// table set it read to its data object, which copies what it needs during
// the call, and asks it for new table sets to write, which pass to the
// server. The per-table operations are for data stored table by table (the
// templates); data kept as one table set keeps their defaults.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

struct HMessage;

class HReportPresetDataInterface {
 public:
  virtual ~HReportPresetDataInterface() = default;
  // After a whole block was read (not after a broken record).
  virtual void OnLoadFinished() = 0;
  // The edited data the sender's mail carries; it stays the sender's.
  virtual void SetPresetData(HMessage& mail) = 0;
  virtual std::unique_ptr<MetaTableSet> BuildItemTableSet(int32_t) { return nullptr; }
  // All the held data as one table set that LoadTableSet reads back.
  virtual std::unique_ptr<MetaTableSet> BuildTableSet() = 0;
  virtual std::unique_ptr<MetaTableSet> BuildTemplateTableSet() { return nullptr; }
  virtual int32_t GetTemplateCount() const { return 0; }
  virtual void LoadTable(const MetaTableSet&, size_t) {}
  // Adds what the set holds to the held data; the set stays the caller's.
  virtual void LoadTableSet(const MetaTableSet& set) = 0;
  virtual void Reset() = 0;
};

class HReportCustomStudyDataInterface : public HReportPresetDataInterface {
 public:
  // A copy of the held data into the object the mail carries.
  virtual void GetPresetData(HMessage& mail) = 0;
};
