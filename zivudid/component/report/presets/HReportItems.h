#pragma once
// The item tree of a report preset: the root, groups (studies, folders,
// measurements with sub results) and the results they show, and the manager
// that owns a tree and finds its groups by id.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Item types: 1 and 8 are groups.
constexpr int32_t REPORT_ITEM_GROUP = 1;
constexpr int32_t REPORT_ITEM_MEASURE = 2;
constexpr int32_t REPORT_ITEM_CALC = 4;
constexpr int32_t REPORT_ITEM_MEAS_GROUP = 8;
// Property keys and their values.
constexpr int32_t REPORT_PROP_SIDE = 2;      // 1 left, 2 right
constexpr int32_t REPORT_PROP_POSITION = 3;  // 1 far, 2 mid, 3 prox
constexpr int32_t REPORT_PROP_FURTHER = 4;

struct HReportItemPropertyPairDataDef {
  int32_t key = 0;
  int32_t value = 0;
};

class HReportItemDataDef {
 public:
  virtual ~HReportItemDataDef() = default;
  virtual int32_t GetId() const = 0;
  virtual void SetId(int32_t id) = 0;
  virtual int32_t GetMeasId() const = 0;
  virtual const char* GetName() const = 0;
  virtual const char* GetAlias() const = 0;
  virtual void SetName(const char* name) = 0;
  virtual int32_t GetType() const = 0;
  virtual void AddProperty(int32_t key, int32_t value) = 0;
  virtual int32_t GetProperty(int32_t key) const = 0;
  virtual bool HasProperty(int32_t key) const = 0;
  virtual void InsertChild(HReportItemDataDef* child, int32_t position) { AddChild(child); }
  virtual void AddChild(HReportItemDataDef* child) = 0;
  virtual void RemoveChild(const HReportItemDataDef* item) = 0;
  virtual bool IsGroup() const = 0;
  virtual HReportItemDataDef* FindItem(int32_t id) const = 0;
  virtual void CopyFrom(const HReportItemDataDef* item) = 0;
  virtual void CopyProperties(const HReportItemDataDef* item) = 0;
  virtual bool IsRapItem() const = 0;
  virtual bool IsOperation() const { return false; }
  virtual int32_t GetChildCount() const = 0;
  virtual bool IsHidden() const { return false; }
  virtual void SetHidden(bool) {}
  // Whether what the item stands for is offered by the definitions held
  // now; kept apart from the template's own hidden flag.
  virtual bool IsEnabled() const { return true; }
  virtual void SetEnabled(bool) {}
  virtual void SetNote(const char*) {}
  virtual std::string GetNote() const { return {}; }
  virtual bool CanAddChild(const HReportItemDataDef*) const { return true; }

  // The direct child at a position; none outside the list.
  virtual HReportItemDataDef* GetChild(int32_t position) const = 0;
  virtual const std::vector<HReportItemPropertyPairDataDef>& Properties() const = 0;

  // The report pages' names of two slots: the measurement item or
  // operation definition the item stands for, and whether it holds
  // children (the root, folders and study groups).
  int32_t GetMeasDefId() const { return GetMeasId(); }
  bool IsContainer() const { return IsGroup(); }
};

class HReportItemCompatibleDataDef final : public HReportItemDataDef {
 public:
  // Tells the measurement pool's id generator of the id, so that ids made
  // for new items later lie above it.
  HReportItemCompatibleDataDef(int32_t id, const char* name, const char* alias, int32_t type, int32_t measId);
  explicit HReportItemCompatibleDataDef(const HReportItemDataDef& item);
  HReportItemCompatibleDataDef& operator=(const HReportItemCompatibleDataDef& item);
  HReportItemCompatibleDataDef(const HReportItemCompatibleDataDef&) = delete;
  ~HReportItemCompatibleDataDef() override;

  int32_t GetId() const override { return m_id; }
  void SetId(int32_t id) override { m_id = id; }
  int32_t GetMeasId() const override { return m_measId; }
  const char* GetName() const override { return m_name.c_str(); }
  const char* GetAlias() const override { return m_alias.c_str(); }
  void SetName(const char* name) override { m_name = name ? name : ""; }
  int32_t GetType() const override { return m_type; }
  void AddProperty(int32_t key, int32_t value) override;
  int32_t GetProperty(int32_t key) const override;
  bool HasProperty(int32_t key) const override;
  void InsertChild(HReportItemDataDef* child, int32_t position) override;
  void AddChild(HReportItemDataDef* child) override;
  void RemoveChild(const HReportItemDataDef* item) override;
  bool IsGroup() const override { return m_type == REPORT_ITEM_GROUP || m_type == REPORT_ITEM_MEAS_GROUP; }
  HReportItemDataDef* FindItem(int32_t id) const override;
  void CopyFrom(const HReportItemDataDef* item) override;
  void CopyProperties(const HReportItemDataDef* item) override;
  bool IsRapItem() const override;
  bool IsOperation() const override;
  int32_t GetChildCount() const override { return static_cast<int32_t>(m_children.size()); }
  bool IsHidden() const override { return m_hidden; }
  void SetHidden(bool hidden) override { m_hidden = hidden; }
  bool IsEnabled() const override { return m_enabled; }
  void SetEnabled(bool enabled) override { m_enabled = enabled; }
  void SetNote(const char* note) override { m_note = note ? note : ""; }
  std::string GetNote() const override { return m_note; }
  bool CanAddChild(const HReportItemDataDef* item) const override { return !HasConflictingChild(item); }
  HReportItemDataDef* GetChild(int32_t position) const override;
  const std::vector<HReportItemPropertyPairDataDef>& Properties() const override { return m_properties; }

  void ClearChildren();
  void CopyChildren(const HReportItemDataDef* item);
  bool HasConflictingChild(const HReportItemDataDef* item) const;
  // Takes the first direct child that is this very item out of the list
  // without deleting it; false when it is not a child.
  bool DetachChild(const HReportItemDataDef* child);

 private:
  int32_t m_id;
  int32_t m_measId;
  int32_t m_type;
  std::string m_name;
  std::string m_alias;
  bool m_hidden = false;
  bool m_enabled = true;
  std::string m_note;
  std::vector<HReportItemPropertyPairDataDef> m_properties;
  std::vector<HReportItemDataDef*> m_children;
};

class HReportItemManager {
 public:
  virtual ~HReportItemManager() = default;
  virtual bool InsertItem(HReportItemDataDef* item, int32_t parentId, int32_t position) = 0;
  virtual HReportItemDataDef* AttachChild(HReportItemDataDef* parent, HReportItemDataDef* child) = 0;
  virtual HReportItemDataDef* AddItem(HReportItemDataDef* item, int32_t parentId) = 0;
  virtual bool RemoveItem(const HReportItemDataDef* item, int32_t parentId) = 0;
  virtual HReportItemDataDef* GetRoot() const = 0;
  virtual HReportItemDataDef* FindItem(int32_t id) const = 0;
  virtual void Clear() = 0;
  virtual bool CopyFrom(const HReportItemManager* source) = 0;
};

class HCompatibleItemManager final : public HReportItemManager {
 public:
  HCompatibleItemManager();
  HCompatibleItemManager(const HCompatibleItemManager&) = delete;
  HCompatibleItemManager& operator=(const HCompatibleItemManager&) = delete;
  ~HCompatibleItemManager() override;

  bool InsertItem(HReportItemDataDef* item, int32_t parentId, int32_t position) override;
  HReportItemDataDef* AttachChild(HReportItemDataDef* parent, HReportItemDataDef* child) override;
  HReportItemDataDef* AddItem(HReportItemDataDef* item, int32_t parentId) override;
  // Takes the item out of its parent and the index, with every id of its
  // subtree, and deletes it; the root stays. Always false.
  bool RemoveItem(const HReportItemDataDef* item, int32_t parentId) override;
  HReportItemDataDef* GetRoot() const override;
  HReportItemDataDef* FindItem(int32_t id) const override;
  void Clear() override;
  bool CopyFrom(const HReportItemManager* source) override;
  // Items registered without a known parent, other than the root.
  std::vector<HReportItemDataDef*> Orphans() const;

 private:
  void Index(HReportItemDataDef* item);
  void IndexGroups(HReportItemDataDef* item);
  void UnindexSubtree(const HReportItemDataDef* item);
  HReportItemDataDef* ParentOf(const HReportItemDataDef* item) const;
  void DeleteAll();

  std::map<int32_t, HReportItemDataDef*> m_index;
  // Orphans are owned by the manager (the index alone would lose them).
  std::vector<std::unique_ptr<HReportItemDataDef>> m_orphans;
};

// A new item as the presets make them.
HReportItemDataDef* CreateReportItem(int32_t id, const char* name, const char* alias, int32_t type, int32_t measId);
inline bool HasNoMeasurement(const HReportItemDataDef& item) { return item.GetMeasId() < 1; }
// A deep copy keeping every id.
HReportItemDataDef* CloneItem(const HReportItemDataDef* item);
