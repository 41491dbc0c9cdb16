#pragma once
// Report templates as preset tables: the template table "BI" (one row per
// template) and one item table "SI" per template (one row per report item,
// its tree in document order), and the proxy that turns a template list into
// those tables and back.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

constexpr uint8_t kTemplateTableType = 1;
constexpr uint8_t kItemTableType = 2;
constexpr uint8_t kCustomStudyTableType = 3;
// A table set holds 256 tables: the template table and 255 item tables.
constexpr size_t kMaxItemTables = kMetaMaxTables - 1;

// An empty template table, and an empty item table for the template at that
// index of the list (its type is 2 + index, in one byte).
std::unique_ptr<MetaTable> CreateTemplateTable();
std::unique_ptr<MetaTable> CreateItemTable(int32_t templateIndex);
// The custom report studies' one table "CS", in the item table's columns.
std::unique_ptr<MetaTable> CreateCustomStudyTable();

// One row per item below the parent (not the parent itself), in pre-order.
void WriteItemRows(MetaTable& table, const HReportItemDataDef* parent);
// The tree below the manager's root, then the items it holds without a
// known parent, which are kept and written back naming no parent.
void WriteItemTree(MetaTable& table, const HCompatibleItemManager& items);
// The item of one item row and, when the row names one, its parent's id;
// null (and the parent id untouched) for a row whose measurement id text
// the registry does not know.
HReportItemDataDef* ReadItemRow(const MetaRow& row, int32_t& parentId);

// One row of the older item table "Opi", whose rows name their template by
// key in the item's note; null for a row without an item id.
HReportItemDataDef* ReadItemRowOpi(const MetaRow& row, int32_t& parentId);

// The reading rule of an item table: a tree written in pre-order is rebuilt
// by attaching each row to the item placed just before it when that is its
// parent, and by its parent's id otherwise.
class HItemRowCursor {
 public:
  // False (the item still the caller's) when the manager takes it nowhere.
  bool Place(HCompatibleItemManager& items, HReportItemDataDef* item, int32_t parentId);
  void Restart() { m_last = nullptr; }

 private:
  HReportItemDataDef* m_last = nullptr;
};

// Every row of an item table added to the manager's tree; rows the registry
// refuses, without an id, or with an id the tree holds already are dropped.
void LoadItemRows(const MetaTable& table, HCompatibleItemManager& items);

class HReportTemplatePresetDataPersistenceProxy {
 public:
  virtual ~HReportTemplatePresetDataPersistenceProxy() = default;
  // The list the proxy reads into and writes from; it stays the caller's.
  void SetTemplateList(HReportTemplateList* list) { m_list = list; }

  // Puts kind, package and images per row of every template in range.
  virtual void NormalizeTemplates();
  virtual std::unique_ptr<MetaTableSet> BuildItemTableSet(int32_t templateIndex);
  virtual std::unique_ptr<MetaTableSet> BuildTableSet();
  virtual std::unique_ptr<MetaTableSet> BuildTemplateTableSet();
  virtual int32_t GetTemplateCount() const { return m_list ? static_cast<int32_t>(m_list->size()) : 0; }
  // Position 0: a template per row; position k: the items of template k - 1.
  virtual void LoadTable(const MetaTableSet& set, size_t index);
  virtual void LoadTableSet(const MetaTableSet& set);
  virtual void LoadTemplateRow(const MetaRow& row);
  virtual void LoadItemRow(const MetaRow& row, size_t templateIndex);

 protected:
  // Whether a template row's filter column keeps its mask (the older layout
  // keeps only whether it filters).
  virtual bool KeepsFilterMask() const { return true; }
  bool Insert(HReportItemDataDef* item, int32_t parentId, HReportTemplate* target);
  HReportTemplateList* List() const { return m_list; }

 private:
  // Where the last item went: a tree written in document order is rebuilt
  // by attaching each row to the innermost open group it names.
  struct Cursor {
    HReportTemplate* target = nullptr;
    HItemRowCursor rows;
  };
  std::unique_ptr<MetaTable> BuildItemTable(int32_t templateIndex) const;
  void FillTemplateTable(MetaTable& table) const;

  HReportTemplateList* m_list = nullptr;
  std::unique_ptr<Cursor> m_cursor;
};

// The older layout the common measurement presets still hold: one item table
// for all templates, its rows in the "Opi" form. It is read to hand the
// templates over and writes no template data.
class HKT30ReportTemplatePresetDataPersistenceProxy final : public HReportTemplatePresetDataPersistenceProxy {
 public:
  std::unique_ptr<MetaTableSet> BuildItemTableSet(int32_t templateIndex) override;
  std::unique_ptr<MetaTableSet> BuildTableSet() override;
  std::unique_ptr<MetaTableSet> BuildTemplateTableSet() override;
  int32_t GetTemplateCount() const override { return 0; }
  // Table 0 the templates, table 1 their items; no other.
  void LoadTable(const MetaTableSet& set, size_t index) override;
  // The template is the one whose key the item's note names.
  void LoadItemRow(const MetaRow& row, size_t templateIndex) override;

 protected:
  bool KeepsFilterMask() const override { return false; }
};

// A template file is a preset file of its own: one block of server id -1
// holding the template table and an item table per template, as the report
// presets keep them, so that a template travels with its items, switches
// and pictures per row. A file server has no parent and its file is the
// path itself.
class HReportTemplateFileServer : public HMetaDataPresetServer {
 public:
  HReportTemplateFileServer();
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override { return nullptr; }
  void ApplyRow(const MetaTable&, const MetaRow&, int32_t) override {}
  void PrepareTable(MetaTable&) override {}
  void SetDefaults() override {}
  void OnMail(HMessage&) override {}
  void SetPath(const std::string& path);

 protected:
  HReportTemplatePresetDataPersistenceProxy m_proxy;
};

// Reads a template file into the target list: the file's templates are
// appended as written, new and the list's owner's.
class HReportTemplateImportServer final : public HReportTemplateFileServer {
 public:
  explicit HReportTemplateImportServer(HReportTemplateList& target);
  bool ReadRecords(HIOBuffer& s) override;
  // It never writes the file it reads: no set to write.
  std::unique_ptr<MetaTableSet> CollectTableSet() override { return nullptr; }
};

// Writes the source list into a template file; what the file held is
// ignored.
class HReportTemplateExportServer final : public HReportTemplateFileServer {
 public:
  explicit HReportTemplateExportServer(const HReportTemplateList& source);
  bool ReadRecords(HIOBuffer&) override { return true; }
  // The template table, then the item table of every template.
  std::unique_ptr<MetaTableSet> CollectTableSet() override { return m_proxy.BuildTableSet(); }
};
