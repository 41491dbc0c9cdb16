/*
 * Lets the user start a new obstetric table or formula for one measurement item in one of four
 * ways: empty table, new formula, import from a file, or copy of an existing author's entry. The
 * constructor builds the controls and InitContents then fills them. A change in the radio group
 * sets m_mode through OnOptionChanged, and OnOK picks the maker by that mode. Except for the
 * import, which passes the data and item to the file reader, the makers give their result the id
 * kObNewAuthorId and hand it to m_data.
 */
#include "zivudid/application/preset/application/meas/HAddNewObFormulaDlg.h"

#include <cstring>
#include <vector>

#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/application/meas/HObFormulaFile.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
// The radio buttons from top to bottom: their ids, the text each takes from
// the data's table and the width it is built with.
struct RadioRow {
  int32_t id;
  int32_t width;
};
// The order matters: the row's index plus one is the group position, the key in m_options and the
// key of the button's text.
constexpr RadioRow kRadios[4] = {{HAddNewObFormulaDlg::kEmptyTableRadio, 521},
                                 {HAddNewObFormulaDlg::kAddFormulaRadio, 511},
                                 {HAddNewObFormulaDlg::kImportRadio, 521},
                                 {HAddNewObFormulaDlg::kCopyRadio, 541}};

// Takes the size from the array itself and cuts a longer name, leaving room for the final zero:
// "ABCDEFGHIJ" in a char[8] becomes "ABCDEFG".
template <size_t N>
void CopyName(char (&out)[N], const std::string& name) {
  std::memset(out, 0, N);
  std::strncpy(out, name.c_str(), N - 1);
}
}  // namespace

HAddNewObFormulaDlg::HAddNewObFormulaDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t itemId,
                                         HOBPresetDataInterface* data)
    : HBaseDialog(parent, id, x, y, kWidth, kHeight, GetDialogFactory(0)), m_itemId(itemId), m_data(data) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  auto label = [&](int32_t cid, int32_t lx, int32_t w, const char* caption) {
    HLabel* l = f->CreateLabel(this, cid, lx, 40, w, 23);
    l->SetText(caption);
    l->Show();
    return l;
  };
  label(kItemLabel, 20, 140, Translate("Meas Item"));
  m_itemName = label(kItemName, 160, 151, "");
  label(kAuthorLabel, 320, 136, Translate("Author Name"));
  m_author = f->CreateEditText(this, kAuthorEdit, 470, 40, 151, 23);
  m_author->SetMaxLength(kAuthorChars);
  m_author->SetFocusIndex(1);
  m_author->Show();

  m_group = f->CreateGroupBox(this, kGroup, 20, 80, 640, 121);
  m_group->SetFocusIndex(2);
  m_group->ShowTitle(false);
  m_group->SetBorder(0, 0);
  m_group->Show();
  for (int32_t i = 0; i < 4; ++i) {
    // The buttons sit 30 apart inside the group, at 0, 30, 60 and 90; the last ends at 110, within
    // the group's height of 121.
    m_radios[i] = f->CreateRadioButton(m_group, kRadios[i].id, 0, 30 * i, kRadios[i].width, 20);
    m_radios[i]->SetFocusIndex(3 + i);
    m_radios[i]->Show();
    m_options[i + 1] = i + 1;
  }
  m_group->RebuildList();

  m_list = f->CreateListView(this, kSourceList, 20, 205, 640, 216);
  m_list->SetFocusIndex(7);
  // One column without a title over the whole list.
  static const int16_t width = static_cast<int16_t>(640 - 4);
  const char* titles[] = {""};
  m_list->SetHeaderTitles(1, &width, titles);
  m_list->Show();

  m_ok = f->CreateButton(this, kOk, 360, 440, 130, 45);
  m_ok->SetText(Translate("OK"));
  m_ok->SetFocusIndex(8);
  m_ok->Show();
  HButton* cancel = f->CreateButton(this, kCancel, 510, 440, 130, 45);
  cancel->SetText(Translate("Cancel"));
  cancel->SetFocusIndex(9);
  cancel->Show();

  // Comes last because it writes to the label, edit field, radio buttons and list made above.
  InitContents();
}

void HAddNewObFormulaDlg::InitContents() {
  // The category's own texts; the GA table's where the data has none.
  auto text = [&](int32_t key, const char* built) {
    // Both a missing data object and a missing text lead to the built-in wording, and only that
    // wording is translated here. Key 0 is the title, 1 to 4 are the radio buttons and 5 is the
    // kind.
    const char* t = m_data ? m_data->GetDialogText(key) : nullptr;
    return t ? t : Translate(built);
  };
  SetTitle(text(0, "Add New OB GA Table"));
  const char* built[4] = {"Create Empty Table", "Add an OB GA Formula", "Import an OB GA Table or Formula",
                          "Copy a Existed Calculate Formula"};
  for (int32_t i = 0; i < 4; ++i) m_radios[i]->SetText(text(i + 1, built[i]));
  m_kindText = text(5, "OB GA Table");
  const char* itemName = HObMeasStudyDef().GetItemNameByOldId(m_itemId);
  m_itemName->SetText(itemName ? itemName : "");
  FillSourceList();
  SetInitialFocus(m_author);
  // Positions count from 1, so this picks the empty table.
  m_group->SetCheckedIndex(1);
}

HAddNewObFormulaDlg::~HAddNewObFormulaDlg() = default;

HRadioButton* HAddNewObFormulaDlg::GetRadio(int32_t position) const {
  return position >= 1 && position <= 4 ? m_radios[position - 1] : nullptr;
}

void HAddNewObFormulaDlg::FillSourceList() {
  std::vector<HObAuthorDesc> authors;
  if (m_data) m_data->FillAuthorList(authors, m_itemId);
  m_list->DeleteAllItems();
  // Copying needs a source, so its button is enabled only when the item has authors. Without
  // m_data the list stays empty and the button is disabled too.
  m_radios[3]->SetEnabled(!authors.empty());
  for (const HObAuthorDesc& a : authors) {
    const char* texts[] = {a.name.c_str()};
    auto* row = new HListItem(1, texts);
    row->SetOwner(m_list);
    // CopyExisting reads this id back from the selected row to find the source.
    row->SetUserData(a.id);
    m_list->InsertItem(row, -1);
  }
  // Selects a row at once, so that a copy has a source even if the user never touches the list.
  if (!authors.empty()) m_list->SetCurSel(0, true);
  m_list->NotifyContentChanged();
  m_list->Refresh(0);
}

// A null text becomes an empty string, since a std::string must not be built from a null pointer.
std::string HAddNewObFormulaDlg::AuthorText() const {
  const char* t = m_author ? m_author->GetText() : nullptr;
  return t ? t : "";
}

// An unknown position leaves the mode and the author field as they were.
void HAddNewObFormulaDlg::OnOptionChanged(int32_t position) {
  const auto it = m_options.find(position);
  if (it == m_options.end()) return;
  m_mode = it->second;
  m_author->SetEnabled(true);
  // An import takes its name from the file.
  if (m_mode == kImport) {
    // The typed name is lost here: choosing another way later enables the field again but does not
    // bring the text back.
    m_author->SetText("");
    m_author->SetEnabled(false);
  }
}

void HAddNewObFormulaDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_GROUP_CHANGED && r.senderId == kGroup) {
    OnOptionChanged(static_cast<int16_t>(r.param));
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kCancel) {
    OnCancel();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kOk) {
    OnOK();
    return;
  }
  if (r.mailId == 12) return;
  HBaseDialog::OnChildMail(r);
}

void HAddNewObFormulaDlg::OnOK() {
  // Read before the switch because the makers take the name from m_authorName, not from the edit
  // field.
  m_authorName = AuthorText();
  bool made = false;
  switch (m_mode) {
    case kEmptyTable:
      made = CreateEmptyTable();
      break;
    case kAddFormula:
      made = AddFormula();
      break;
    case kImport:
      made = ImportFromFile();
      break;
    case kCopy:
      made = CopyExisting();
      break;
    default:
      break;
  }
  // The first two ways always close; a failed import or copy stays open.
  if (made || m_mode == kEmptyTable || m_mode == kAddFormula) HBaseDialog::OnOK();
}

bool HAddNewObFormulaDlg::CreateEmptyTable() {
  if (!m_data) return false;
  // The table is created in the shared custom table list, and m_data gets the pointer to that same
  // object before it is told of the addition.
  HCustomObTable* table = GetCustomObTableList().Create(m_itemId, kObNewAuthorId, m_authorName.c_str());
  m_data->AddCustomTable(table);
  m_data->NotifyTableAdded(table);
  return true;
}

bool HAddNewObFormulaDlg::AddFormula() {
  if (!m_data) return false;
  auto* f = new HCustomObFormulaInfo;
  f->isNew = 1;
  f->itemId = m_itemId;
  f->formulaId = kObNewAuthorId;
  CopyName(f->name, m_authorName);
  m_data->AddCustomFormula(f);
  return true;
}

bool HAddNewObFormulaDlg::ImportFromFile() {
  if (!m_data) return false;
  HPresetPathDialogs pickers;
  const std::string path = pickers.ChooseFileOfType(true, "Load Data", "OBI");
  // No file chosen counts as a failure, so OnOK leaves the dialog open for another try.
  if (path.empty()) return false;
  return ImportObExchangeFileAt(path.c_str(), *m_data, m_itemId);
}

// Tries the selected id first as a custom formula, then as a table from the GA calculator, and
// last as a custom table. Returning false keeps the dialog open.
bool HAddNewObFormulaDlg::CopyExisting() {
  const int32_t row = m_list ? m_list->GetFirstSelectedIndex() : -1;
  if (!m_data || row < 0) {
    ShowWarningBox(Translate("Please select a formula."));
    return false;
  }
  const auto id = static_cast<int32_t>(m_list->GetItemData(row));
  if (const HCustomObFormulaInfo* source = m_data->IsCustomFormula(id) ? m_data->FindCustomFormula(m_itemId, id) : nullptr) {
    auto* f = new HCustomObFormulaInfo(*source);
    f->formulaId = kObNewAuthorId;
    f->isNew = 1;
    f->imported = 1;
    CopyName(f->name, m_authorName);
    m_data->AddFormula(f);
    // Announces the copy only if a lookup under the new id finds this very object; otherwise the
    // method still reports success, but without the notice.
    if (m_data->FindCustomFormula(m_itemId, kObNewAuthorId) == f) m_data->NotifyFormulaAdded(f);
    return true;
  }
  // A built-in table of the author, as the GA calculator holds it.
  const int32_t kind = m_data->GetKindCode();
  HObTableQuery query;
  query.itemId = m_itemId;
  query.tableId = id;
  query.kind = kind;
  // The query is a local passed by address, and its table field is read right after the call, so
  // the receiver must fill it before SendMail returns.
  SendMail(kGACalculatorId, GA_MAIL_COPY_TABLE, 0, reinterpret_cast<intptr_t>(&query));
  const HCustomObTable* source = m_data->FindCustomTable(m_itemId, id);
  // A custom table serves as a source only if it holds the half that matches the kind: GA data for
  // OB_KIND_GA, FG data for any other kind.
  const bool sourceHolds = source && (kind == OB_KIND_GA ? source->HasGA() : source->HasFG());
  if (!query.table && !(IsObAuthorId(id) && sourceHolds)) {
    // Nothing was made for a source that is none.
    if (!IsObAuthorId(id)) ShowWarningBox(Translate("Invalid Source Table"));
    return false;
  }
  // Created only once a source is certain, so a refused copy leaves no empty table in the list.
  HCustomObTable* table = GetCustomObTableList().Create(m_itemId, kObNewAuthorId, m_authorName.c_str());
  if (query.table) {
    // The calculator's table is preferred when both sources exist. Its header gets the new id
    // before the contents are copied over.
    query.table->header.tableId = kObNewAuthorId;
    CopyObTableInto(*query.table, *table);
  } else {
    *table = *source;
    // The assignment above replaced everything in the new table, including its id and name, so
    // they are set again here. Only the header of the copied kind gets the new id.
    table->tableId = kObNewAuthorId;
    table->isNew = 1;
    (kind == OB_KIND_GA ? table->gaHeader : table->fgHeader).tableId = kObNewAuthorId;
    CopyName(table->name, m_authorName);
  }
  m_data->AddCustomTable(table);
  m_data->NotifyTableAdded(table);
  return true;
}
