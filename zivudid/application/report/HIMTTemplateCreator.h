#pragma once
// The IMT report's template, built anew from the exam's IMT measurements
// each time it is shown or exported: the page settings and texts of the
// stored "IMTReportTemplate", and an item per side, vessel and angle of view
// that carries the averaged maximum and mean thickness and the mean's
// standard deviation.
#include <memory>
#include <string>

class HDBInterface;
class HReportTemplate;
struct HIMTSummaryRow;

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
  void AddReportItem(const HIMTSummaryRow& row);
};
