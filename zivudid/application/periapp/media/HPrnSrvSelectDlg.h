#pragma once
// The small dialog that asks for the type and the name of a new print
// service, or for the new name of an existing one. "OK" keeps the dialog
// open with the reason while the name is empty or another service's.
#include <cstdint>
#include <string>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HComboBox;
class HEditBox;
class HPrintServiceEditor;

class HPrnSrvSelectDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 388;
  enum ControlId : int32_t { kTypeBox = 32901, kNameBox = 32902, kOkButton = 32903 };
  // own: the entry given a new name; -1 to add a service.
  HPrnSrvSelectDlg(HObject* parent, const HPrintServiceEditor& editor, int32_t own);
  const char* GetClassName() const override { return "HPrnSrvSelectDlg"; }
  void OnChildMail(HChildMessage& record) override;

  HEditBox* GetNameBox() const { return m_nameBox; }
  HComboBox* GetTypeBox() const { return m_typeBox; }
  // 1 digital, 2 analog once "OK" took a new service; -1 before.
  int32_t ChosenType() const { return m_type; }
  const std::string& Name() const { return m_name; }
  // "OK": true when the name was taken and the dialog ends.
  bool TakeName();

 private:
  const HPrintServiceEditor& m_editor;
  int32_t m_own;
  int32_t m_type = -1;
  std::string m_name;
  HComboBox* m_typeBox = nullptr;
  HEditBox* m_nameBox = nullptr;
};
