#pragma once
// The IMT report's template, built anew from the exam's IMT measurements
// each time it is shown or exported: the page settings and texts of the
// stored "IMTReportTemplate", and an item per side, vessel and angle of view
// that carries the averaged maximum and mean thickness and the mean's
// standard deviation.
#include <memory>
#include <string>
#include <vector>

class HDBInterface;
class HReportItemDataDef;
class HReportTemplate;
struct HIMTReportMeasItem;
struct HIMTWorksheetMeasItem;
template <class T>
struct HStudyItem;

class HIMTTemplateCreator {
 public:
  // The data source is the exam's (not owned); the stored template's
  // settings are taken at once.
  explicit HIMTTemplateCreator(HDBInterface* source);
  virtual ~HIMTTemplateCreator();
  HIMTTemplateCreator(const HIMTTemplateCreator&) = delete;
  HIMTTemplateCreator& operator=(const HIMTTemplateCreator&) = delete;

  // The template filled; the caller owns it. Once per creator.
  virtual std::unique_ptr<HReportTemplate> CreateTemplate() = 0;

  // "Left" or "Right", a space and the vessel's name, translated; empty
  // when the vessel is not known.
  static std::string MakeStudyLabel(int32_t side, const std::string& vesselName);

 protected:
  HDBInterface* m_source;
  std::unique_ptr<HReportTemplate> m_template;
};

class HIMTReportTemplateCreator final : public HIMTTemplateCreator {
 public:
  using HIMTTemplateCreator::HIMTTemplateCreator;
  std::unique_ptr<HReportTemplate> CreateTemplate() override;

 private:
  void AddReportItem(const HStudyItem<HIMTReportMeasItem>& row);
};

// The IMT worksheet's template: the values of every single measurement, per
// side, vessel, angle and wall, arranged by the worksheet's kind.
class HIMTWorkSheetTemplateCreator : public HIMTTemplateCreator {
 public:
  using HIMTTemplateCreator::HIMTTemplateCreator;
  std::unique_ptr<HReportTemplate> CreateTemplate() override;
  // The label of a statistic by its item's key ("Max IMT", "Min IMT",
  // "Mean IMT", "ROI Length", "SD"), translated, with "(mm)" after it;
  // a key of none keeps `out` and gets "(mm)".
  static void MakeStatisticLabel(const std::string& itemKey, std::string& out);
  // The child goes to the parent when both are there.
  static void AddChildItem(HReportItemDataDef* parent, HReportItemDataDef* child);

 protected:
  virtual void BuildItems(std::vector<HStudyItem<HIMTWorksheetMeasItem>>& rows) = 0;
};

// The horizontal IMT worksheet: a row per single measurement (per side,
// vessel, angle, wall and repetition), each a group of its Min, Max, Mean,
// ROI length and SD values. A place's rows have the ids 11, 12 and 13 by
// repetition; a repetition measured by none of its items has no row.
class HIMTWorkSheetHorTemplateCreator final : public HIMTWorkSheetTemplateCreator {
 public:
  using HIMTWorkSheetTemplateCreator::HIMTWorkSheetTemplateCreator;
  std::unique_ptr<HReportTemplate> CreateTemplate() override;
  // A row's id is the value cell of its repetition (11, 12, 13), which the
  // worksheet's cells name.
  static constexpr int32_t kFirstRowCell = 11;

 protected:
  void BuildItems(std::vector<HStudyItem<HIMTWorksheetMeasItem>>& rows) override;

 private:
  // Each record becomes one record per repetition whose items hold two
  // values: that repetition's value and the row id.
  static void SplitByMeasurement(std::vector<HStudyItem<HIMTWorksheetMeasItem>>& rows);
  void AddRowGroup(const HStudyItem<HIMTWorksheetMeasItem>& row);
  static HReportItemDataDef* MakeStatisticItem(const HStudyItem<HIMTWorksheetMeasItem>& row, const char* word, int32_t rowId);
};
