#pragma once
// The block of one result group inside the result window: a title column at
// its left and one row per shown result item, stacked from the top; a row
// shows the item's label with its qualifiers on the left and its value
// text on the right. Application thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/results/HDockWidget.h"

// The text colours of the result windows, process-wide.
uint32_t ResultNormalTextColour();
uint32_t ResultActiveTextColour();
void SetResultTextColours(uint32_t normal, uint32_t active);

constexpr int32_t kResultTitleHeight = 15;
constexpr int32_t kResultRowHeight = 21;
constexpr int32_t kResultPanelFrame = 2;
constexpr int32_t kResultTitleColumn = 18;
// An OB value has its value row and four more: EFW_SD, GA, SD and EDD.
constexpr int32_t kObRowCount = 5;

// A weight as the user chose to read weights: 0 grams ("2827g"), 1 pounds
// and ounces ("6 lbs 4 oz"), 2 both ("2827g (6 lbs 4 oz)"); any other
// choice gives no text.
std::string FormatWeightText(float value, int32_t unit, int32_t mode);
// The same in the choice the measurement presets hold.
std::string FormatWeightText(float value, int32_t unit);

// The number a value text holds, its trailing "*" mark left out (a mark in
// the first place is not looked for); 0 when no number starts the text.
float ParseMarkedNumber(const char* text);

class HImage;
class HPicture;

class HResultRow : public HDockWidget {
 public:
  HResultRow(HObject* parent, int32_t id, int32_t x, int32_t y, const char* key);
  const char* GetClassName() const override { return "HResultRow"; }
  int32_t GetKind() const override { return 75; }
  void SetBackColor(uint32_t colour) override;
  void Relayout() override;
  int32_t GetContentWidth() override;
  int32_t GetContentHeight() override { return GetHeight(); }
  void SetActiveColorTree() override;
  void SetNormalColorTree() override;

  const std::string& GetKey() const { return m_key; }
  // Texts change only when they differ, letter case aside, so that repeated
  // updates do not repaint.
  void SetLabelText(const char* text);
  void SetValueText(const char* text);
  const char* GetLabelText() const;
  const char* GetValueText() const;
  HColorChangableWidget* GetLabelWidget() const { return m_label; }
  HColorChangableWidget* GetValueWidget() const { return m_value; }
  // The width of the label's (the value's) text in its font, kept for the
  // layout; 0 without a text.
  int32_t MeasureLabel();
  int32_t MeasureValue();

 private:
  HColorChangableWidget* m_label;
  HColorChangableWidget* m_value;
  std::string m_key;
  int16_t m_labelWidth = 0;
  int16_t m_valueWidth = 0;
};

class HResultGroupPanel : public HDockWidget {
 public:
  using Rows = std::array<HResultRow*, kObRowCount>;

  HResultGroupPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t key);
  const char* GetClassName() const override { return "HResultGroupPanel"; }
  int32_t GetKind() const override { return 76; }
  void Relayout() override;
  int32_t GetContentWidth() override;
  int32_t GetContentHeight() override;
  void SetActiveColorTree() override;
  void SetNormalColorTree() override;

  // Rows follow the group's items: new ones for new shown items, updated
  // texts for known ones, and rows whose key no item has any more go.
  void SyncRows(const std::vector<HMeasResultItem>& items);
  // A stable sort by the order of item ids; ids not in the order follow,
  // highest first.
  virtual void SortRows(const std::vector<int32_t>& order);
  void UpdateGroup(const HMeasResultGroup& group);
  // Kind 0 shows the group's number, kind 1 its text, kind 2 nothing.
  void SetTitle(int32_t kind, int32_t number, const std::string* text);
  void SetTitleText(const char* text);
  // The group's picture as its title, in the picture's own size; the rows
  // start right of it. A text title takes its place again. Not owned.
  void SetTitlePicture(const HImage* picture);
  // The width the title takes at the panel's left.
  int32_t TitleWidth() const;

  int32_t GetKey() const { return m_key; }
  int32_t GetTitleNumber() const { return m_titleNumber; }
  void SetTitleNumber(int32_t n) { m_titleNumber = n; }
  bool NeedsUpdate() const { return m_needsUpdate; }
  void SetNeedsUpdate(bool on) { m_needsUpdate = on; }
  bool IsActive() const { return m_active; }
  void SetActive(bool on) { m_active = on; }
  bool RowsTransparent() const { return m_rowsTransparent; }
  std::vector<HResultRow*> DockedRows() const;

  // The value text of an item (the value row's for an OB value, whose other
  // rows it fills), the mark applied.
  std::string ValueText(const HMeasResultItem& item, Rows& rows);
  static std::string LabelText(const HMeasResultItem& item);
  // The qualifier texts of a label, each with its trailing space.
  struct LabelParts {
    std::string side, distance, angle, wall, fetus;
  };
  static LabelParts QualifierParts(const HMeasResultItem& item);

 protected:
  virtual void CreateRows(Rows& rows, const HMeasResultItem& item);
  virtual void UpdateRow(Rows& rows, const HMeasResultItem& item);
  // The first row's label: the item's name with its qualifiers.
  virtual void SetRowLabel(Rows& rows, const HMeasResultItem& item);
  // item: the row's item, when there is one.
  virtual std::string FormatValue(float value, int32_t unit, const HMeasResultItem* item);
  virtual HResultRow* NewRow(const char* key) { return new HResultRow(this, -1, 0, 0, key); }

 private:
  void FillObRows(const HMeasResultItem& item, Rows& rows, std::string& text);
  HColorChangableWidget* m_title;
  HPicture* m_titlePicture = nullptr;  // a child, made with the first picture
  int32_t m_key;
  int32_t m_titleNumber = -1;
  bool m_needsUpdate = false;
  bool m_active = false;
  bool m_rowsTransparent = true;
};

// The height an item takes in its panel: a row, or an OB value's shown rows.
int32_t ResultItemHeight(const HMeasResultItem& item);
