#pragma once
// Declarative menu trees. A subsystem describes its menu once as specs;
// the menu widgets keep a pointer to their spec and build the rows of the
// page they show from it, so a page change throws widgets away, never the
// description.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "src/kernel/HResourceSpecs.h"

class HMenuElement;
class HParamToStr;
struct HMenuIconSpec;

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

// A row that opens its children as a sub-menu beside itself; the row works
// on its own copy of this spec.
class HMenuPopupItemSpec : public HCascadingMenuSpec {
 public:
  explicit HMenuPopupItemSpec(const char* title);
  HMenuPopupItemSpec* Clone() const override { return new HMenuPopupItemSpec(*this); }
  HMenuElement* CreateElement() const override;
  HMenuElemSpec* AdoptChild(HMenuElemSpec* child) override;
  int32_t GetSubMenuSignColumn() const { return m_subMenuSignColumn; }
  void SetSubMenuSignColumn(int32_t on) { m_subMenuSignColumn = on; }

 protected:
  HMenuPopupItemSpec(const HMenuPopupItemSpec& other);

 private:
  int32_t m_subMenuSignColumn = 0;
};

// A title row with a drop-down arrow that opens its children at once.
class HMenuSelectableTitleSpec : public HMenuPopupItemSpec {
 public:
  explicit HMenuSelectableTitleSpec(const char* title) : HMenuPopupItemSpec(title) {}
  HMenuSelectableTitleSpec* Clone() const override { return new HMenuSelectableTitleSpec(*this); }
  HMenuElement* CreateElement() const override;

 protected:
  HMenuSelectableTitleSpec(const HMenuSelectableTitleSpec&) = default;
};

// The root package of a menu tree: its title, then every row on one page.
class HMenuTitleSpec : public HMenuElemPackageSpec {
 public:
  explicit HMenuTitleSpec(const char* title);
  HMenuTitleSpec* Clone() const override { return new HMenuTitleSpec(*this); }
  // The title and the closing separator, and the rows of functions the
  // catalogue does not mask.
  int32_t GetRowCount() const override;
  HMenuElement* CreateElement() const override;

 protected:
  HMenuTitleSpec(const HMenuTitleSpec&) = default;
};

class HMenuItemSpec : public HMenuElemSpec {
 public:
  explicit HMenuItemSpec(int32_t functionId) : m_functionId(functionId) {}
  int32_t GetFunctionId() const { return m_functionId; }
  bool ContainsFunction(int32_t functionId) override { return functionId == m_functionId; }

 private:
  int32_t m_functionId;
};

// A command row captioned with its function item's name.
class HMenuCmdItemSpec : public HMenuItemSpec {
 public:
  // The icon, when given, is the caller's and must outlive the spec.
  explicit HMenuCmdItemSpec(int32_t functionId, const HMenuIconSpec* icon = nullptr)
      : HMenuItemSpec(functionId), m_icon(icon) {}
  HMenuCmdItemSpec* Clone() const override { return new HMenuCmdItemSpec(*this); }
  HMenuElement* CreateElement() const override;
  const HMenuIconSpec* GetIconSpec() const { return m_icon; }

 protected:
  HMenuCmdItemSpec(const HMenuCmdItemSpec&) = default;

 private:
  const HMenuIconSpec* m_icon;  // not owned
};

// A command row whose function is chosen from a list; the group function
// is both its function and its id, and copies keep the id so that a choice
// can be found again in every copy.
class HMenuCmdSelectableItemSpec : public HMenuCmdItemSpec {
 public:
  // Ids and names are copied when there are any; names may be none.
  HMenuCmdSelectableItemSpec(const int32_t* functionIds, int32_t count, const char* caption, int32_t groupId,
                             const char* const* names, int32_t listStyle);
  HMenuCmdSelectableItemSpec* Clone() const override;
  HMenuElement* CreateElement() const override;
  // True when the function is one of the list; it becomes the choice.
  bool ContainsFunction(int32_t functionId) override;
  void SetSelection(int32_t index) { m_selection = index; }
  int32_t GetSelection() const { return m_selection; }
  const std::vector<int32_t>& GetFunctionIds() const { return m_ids; }
  // One name per function for the drop-down rows; empty: the functions' own.
  const std::vector<std::string>& GetNames() const { return m_names; }
  int32_t GetListStyle() const { return m_listStyle; }

 private:
  HMenuCmdSelectableItemSpec(const HMenuCmdSelectableItemSpec&) = default;
  std::vector<int32_t> m_ids;
  std::vector<std::string> m_names;
  std::string m_caption;
  int32_t m_selection = 0;
  int32_t m_listStyle;
};

// A command row whose caption is given rather than looked up.
class HMenuCustomCmdItemSpec : public HMenuCmdItemSpec {
 public:
  HMenuCustomCmdItemSpec(int32_t functionId, const char* caption)
      : HMenuCmdItemSpec(functionId), m_caption(caption ? caption : "") {}
  HMenuCustomCmdItemSpec* Clone() const override { return new HMenuCustomCmdItemSpec(*this); }
  HMenuElement* CreateElement() const override;

 private:
  HMenuCustomCmdItemSpec(const HMenuCustomCmdItemSpec&) = default;
  std::string m_caption;
};

// A row that shows and steps a parameter. The converter is the caller's and
// must outlive the spec and its copies.
class HMenuParamItemSpec : public HMenuItemSpec {
 public:
  HMenuParamItemSpec(int32_t functionId, const HParamToStr* converter, int32_t paramObjectId, int32_t textAsCaption)
      : HMenuItemSpec(functionId), m_converter(converter), m_paramObjectId(paramObjectId), m_textAsCaption(textAsCaption) {}
  HMenuParamItemSpec* Clone() const override { return new HMenuParamItemSpec(*this); }
  HMenuElement* CreateElement() const override;
  const HParamToStr* GetConverter() const { return m_converter; }
  int32_t GetParamObjectId() const { return m_paramObjectId; }
  bool TextAsCaption() const { return m_textAsCaption != 0; }

 protected:
  HMenuParamItemSpec(const HMenuParamItemSpec&) = default;

 private:
  const HParamToStr* m_converter;  // not owned
  int32_t m_paramObjectId;
  int32_t m_textAsCaption;
};

// The three parameter rows of their own kind build from the same fields.
template <class Row, int kTag>
class HMenuParamRowSpec : public HMenuParamItemSpec {
 public:
  using HMenuParamItemSpec::HMenuParamItemSpec;
  HMenuParamRowSpec* Clone() const override { return new HMenuParamRowSpec(*this); }
  HMenuElement* CreateElement() const override;
};

class HOnOffMenuItem;
class HMenuLargeScaleParamItem;
class HMenuSelectableParamItem;
using HOnOffMenuItemSpec = HMenuParamRowSpec<HOnOffMenuItem, 0>;
using HMenuLargeScaleParamItemSpec = HMenuParamRowSpec<HMenuLargeScaleParamItem, 1>;
using HMenuSelectableParamItemSpec = HMenuParamRowSpec<HMenuSelectableParamItem, 2>;
template <>
HMenuElement* HOnOffMenuItemSpec::CreateElement() const;
template <>
HMenuElement* HMenuLargeScaleParamItemSpec::CreateElement() const;
template <>
HMenuElement* HMenuSelectableParamItemSpec::CreateElement() const;

// A row that sets its function to a fixed value. The text is the caller's
// and must outlive the spec and its copies.
class HMenuShareFuncItemSpec : public HMenuItemSpec {
 public:
  HMenuShareFuncItemSpec(int32_t functionId, const char* text, int32_t value)
      : HMenuItemSpec(functionId), m_text(text), m_value(value) {}
  HMenuShareFuncItemSpec* Clone() const override { return new HMenuShareFuncItemSpec(*this); }
  HMenuElement* CreateElement() const override;
  const char* GetText() const { return m_text; }
  int32_t GetValue() const { return m_value; }

 private:
  HMenuShareFuncItemSpec(const HMenuShareFuncItemSpec&) = default;
  const char* m_text;  // not owned
  int32_t m_value;
};

// A row of one cell per value of a parameter.
class HSingleSelectedMenuSpec : public HMenuItemSpec {
 public:
  // The values are copied when there are any and a converter to show them.
  HSingleSelectedMenuSpec(int32_t functionId, const HParamToStr* converter, const int32_t* values, int32_t count);
  HSingleSelectedMenuSpec* Clone() const override { return new HSingleSelectedMenuSpec(*this); }
  HMenuElement* CreateElement() const override;

 private:
  HSingleSelectedMenuSpec(const HSingleSelectedMenuSpec&) = default;
  const HParamToStr* m_converter;  // not owned
  std::vector<int32_t> m_values;
  int32_t m_count;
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
