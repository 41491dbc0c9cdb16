#pragma once
// A combo box of the drives mounted now, such as USB(E:), which follows
// drives arriving and leaving and a disc taken out or put in, and tells its
// parent. The hard disk that holds the patient data is not listed by kind:
// a screen that offers it puts its own entry first.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HComboBox.h"

class HPatientDrvComboBox : public HComboBox {
 public:
  // To the parent: the entries were filled again after a drive came or
  // went (param 1: the earlier choice is gone; data: the chosen drive's
  // letter, 0x100 added on arrival); the chosen drive's medium changed
  // (the medium event's param and data).
  static constexpr int32_t kDrivesChangedNotify = 2660, kMediumNotify = 2658;

  HPatientDrvComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t visibleRows, HCtrlAbstractFactory* factory = nullptr);
  ~HPatientDrvComboBox() override;
  const char* GetClassName() const override { return "HPatientDrvComboBox"; }
  void OnMail(HMessage& record) override;

  // Fills again without those drives and chooses the first entry.
  void SetExcludedDrives(const char* letters, int32_t count);
  // An entry listed before the drives on every fill.
  void SetLeadingEntry(const std::string& text, char letter);
  // The chosen entry's value and ":" (E:); empty without entries; left as
  // it was when nothing listed is chosen.
  void GetSelectedDrive(std::string& out) const;
  // The first entry whose value starts with the text's first letter; the
  // first entry when none does or the text is empty.
  void SelectDrive(const std::string& text);
  void AddEntry(const std::string& text, const std::string& value);
  // The letter of an entry, 0 for none.
  char LetterAt(int16_t at) const;
  void FillEntries();

 protected:
  // A drive came (arrival) or went: the same entry stays chosen when it is
  // still listed.
  virtual void RefreshDrives(bool arrival);

 private:
  std::vector<char> m_excluded;
  std::vector<std::pair<std::string, char>> m_leading;
  std::map<std::string, std::string> m_values;
};

// At least one drive is mounted.
bool HasMountedDrives();
