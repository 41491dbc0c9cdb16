#pragma once
// The comment menu: the texts of one comment library in two columns, under a
// title that drops down the exam's other libraries. Picking a text types it
// onto the image; picking a library in the title shows that one's menu.
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

class HCommentDef;
class HCommentLibDef;

// Functions of the menu's rows: a text (to the board as mail 3943 with the
// text) and a library of the title's list (mail 27919 with its index).
constexpr int32_t COMMENT_FUNC_INSERT_TEXT = 45103;
constexpr int32_t COMMENT_FUNC_PICK_LIBRARY = 45104;
constexpr int32_t COMMENT_MAIL_SHOW_LIBRARY = 27919;
constexpr int32_t COMMENT_MENU_MAX_ROWS = 30;

class HCommentMenuManager {
 public:
  virtual ~HCommentMenuManager() = default;
  // The menu of the current library among the exam mode's libraries that
  // hold texts; a title alone when it is not one of them.
  virtual std::unique_ptr<HCascadingMenuSpec> BuildCommentMenu(bool english, int32_t examMode,
                                                               const HCommentLibDef* current) = 0;
  virtual std::unique_ptr<HCascadingMenuSpec> BuildCommentLibraryMenu(const HCommentLibDef* library, bool english,
                                                                      int32_t examMode) = 0;
};

// The comment menu manager; the comment library's menus hang on it.
class HCommentMenu : public HObject, public HCommentMenuManager {
 public:
  explicit HCommentMenu(HObject* parent) : HObject(parent, HObject::AutoId{}) {}
  const char* GetClassName() const override { return "HCommentMenu"; }
  std::unique_ptr<HCascadingMenuSpec> BuildCommentMenu(bool english, int32_t examMode,
                                                       const HCommentLibDef* current) override;
  std::unique_ptr<HCascadingMenuSpec> BuildCommentLibraryMenu(const HCommentLibDef* library, bool english,
                                                              int32_t examMode) override;
};

class HCommentMenuItemSpec : public HMenuItemSpec {
 public:
  HCommentMenuItemSpec(const HCommentDef* def, bool english)
      : HMenuItemSpec(COMMENT_FUNC_INSERT_TEXT), m_def(def), m_english(english ? 1 : 0) {}
  HCommentMenuItemSpec* Clone() const override { return new HCommentMenuItemSpec(*this); }
  HMenuElement* CreateElement() const override;
  const HCommentDef* GetDef() const { return m_def; }
  // The row's text: the full form, or the short one where the full one
  // would take more than half the row (measured with the font given).
  static std::string RowText(const HCommentDef* def, bool english, const HFontDescriptor* font);

 private:
  HCommentMenuItemSpec(const HCommentMenuItemSpec&) = default;
  const HCommentDef* m_def;  // in the definition pool
  uint8_t m_english;
};

class HCommentMenuItem : public HMenuReleaseItem {
 public:
  HCommentMenuItem(int32_t functionId, const HCommentDef* def, bool english);
  const char* GetClassName() const override { return "HCommentMenuItem"; }
  // The text goes to the board through the UI input queue, as a key would.
  void Execute(int32_t arg) override;
};
