#pragma once
// Declarative menu trees. A subsystem describes its menu once as specs;
// the menu widgets keep a pointer to their spec and build the rows of the
// page they show from it, so a page change throws widgets away, never the
// description.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HWidgetSpecs.h"

class HMenuElement;

class HMenuElemSpec : public HAbstractMenuElemSpec {
 public:
  explicit HMenuElemSpec(const char* title = nullptr) { SetTitle(title); }
  virtual int32_t GetRowCount() const { return 1; }
  // A new element with no parent and id -1; its container adds it.
  virtual HMenuElement* CreateElement() const = 0;
  int32_t GetId() const { return m_id; }
  void SetId(int32_t id) { m_id = id; }
  virtual const HMenuElemSpec* FindSpecById(int32_t id) const { return id == m_id ? this : nullptr; }
  virtual bool IsPackage() const { return false; }
  virtual bool ContainsFunction(int32_t functionId) { return false; }
  void SetTitle(const char* title) {
    m_hasTitle = title != nullptr;
    m_title = title ? title : "";
  }
  const char* GetTitle() const { return m_hasTitle ? m_title.c_str() : nullptr; }
  int32_t GetSignColumn() const { return m_signColumn; }
  void SetSignColumn(int32_t on) { m_signColumn = on; }

 protected:
  // Copies start with id 0 and no sign column until a package adopts them.
  HMenuElemSpec(const HMenuElemSpec& other) : HAbstractMenuElemSpec(other), m_title(other.m_title), m_hasTitle(other.m_hasTitle) {}

 private:
  int32_t m_id = 0;
  int32_t m_signColumn = 0;
  std::string m_title;
  bool m_hasTitle = false;
};

class HMenuElemPackageSpec : public HMenuElemSpec {
 public:
  HMenuElemPackageSpec(const char* title, int32_t rows);
  ~HMenuElemPackageSpec() override;
  HMenuElemPackageSpec& operator=(const HMenuElemPackageSpec&) = delete;
  const HMenuElemSpec* FindSpecById(int32_t id) const override;
  bool IsPackage() const override { return true; }
  virtual HMenuElemSpec* AdoptChild(HMenuElemSpec* child);
  // The package owns the child from now on.
  void AddElement(HMenuElemSpec* child) { m_children.push_back(AdoptChild(child)); }
  void InsertElement(HMenuElemSpec* child, int32_t index);
  int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }
  HMenuElemSpec* GetChild(int32_t index) const;
  void SetRows(int32_t rows);
  int32_t GetRows() const { return m_rows; }
  void SetColumns(int32_t columns) { m_columns = columns < 1 ? 1 : columns; }
  int32_t GetColumns() const { return m_columns; }
  // The child index per level that leads to the row of a function; -1 at
  // the level where nothing holds it.
  int32_t FindFunctionPath(std::map<int32_t, int32_t>& path, int32_t functionId, int32_t level = 0) const;

 protected:
  HMenuElemPackageSpec(const HMenuElemPackageSpec& other);

 private:
  int16_t m_rows = 0;
  int16_t m_columns = 1;
  std::vector<HMenuElemSpec*> m_children;  // owned
};

class HCascadingMenuSpec : public HMenuElemPackageSpec {
 public:
  HCascadingMenuSpec(const char* title, int32_t rows) : HMenuElemPackageSpec(title, rows) {}
  ~HCascadingMenuSpec() override { delete m_header; }
  HCascadingMenuSpec* Clone() const override { return new HCascadingMenuSpec(*this); }
  HMenuElement* CreateElement() const override;
  // The old header goes; the new one (may be none) is owned from now on.
  void SetSubMenu(HMenuElemSpec* header) {
    delete m_header;
    m_header = header;
  }
  const HMenuElemSpec* GetHeaderSpec() const { return m_header; }
  int32_t GetPositionKey() const { return m_positionKey; }
  void SetPositionKey(int32_t key) { m_positionKey = key; }

 protected:
  HCascadingMenuSpec(const HCascadingMenuSpec& other)
      : HMenuElemPackageSpec(other),
        m_header(other.m_header ? static_cast<HMenuElemSpec*>(other.m_header->Clone()) : nullptr),
        m_positionKey(other.m_positionKey) {}

 private:
  HMenuElemSpec* m_header = nullptr;  // owned
  int32_t m_positionKey = -1;
};

class HMenuItemSpec : public HMenuElemSpec {
 public:
  explicit HMenuItemSpec(int32_t functionId) : m_functionId(functionId) {}
  int32_t GetFunctionId() const { return m_functionId; }
  bool ContainsFunction(int32_t functionId) override { return functionId == m_functionId; }

 private:
  int32_t m_functionId;
};

// A command row whose caption is given rather than looked up.
class HMenuCustomCmdItemSpec : public HMenuItemSpec {
 public:
  HMenuCustomCmdItemSpec(int32_t functionId, const char* caption)
      : HMenuItemSpec(functionId), m_caption(caption ? caption : "") {}
  HMenuCustomCmdItemSpec* Clone() const override { return new HMenuCustomCmdItemSpec(*this); }
  HMenuElement* CreateElement() const override;

 private:
  HMenuCustomCmdItemSpec(const HMenuCustomCmdItemSpec&) = default;
  std::string m_caption;
};

class HMenuStaticItemSpec : public HMenuItemSpec {
 public:
  explicit HMenuStaticItemSpec(const char* text) : HMenuItemSpec(-10) { SetTitle(text); }
  HMenuStaticItemSpec* Clone() const override { return new HMenuStaticItemSpec(*this); }
  HMenuElement* CreateElement() const override;

 private:
  HMenuStaticItemSpec(const HMenuStaticItemSpec&) = default;
};

class HMenuSeparatorSpec : public HMenuElemSpec {
 public:
  HMenuSeparatorSpec() = default;
  HMenuSeparatorSpec* Clone() const override { return new HMenuSeparatorSpec(*this); }
  HMenuElement* CreateElement() const override;

 private:
  HMenuSeparatorSpec(const HMenuSeparatorSpec&) = default;
};
