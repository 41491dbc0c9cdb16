/*
 * Lets the user browse body marks by library and maintain the custom ones. A shared browser dialog
 * shows a page per library; a page's cells report clicks to it, the page mails the choice to the
 * dialog, and the dialog keeps it as library id and index and enables its buttons by it. The view
 * dialog answers which mark to copy as a template, or that a blank one is wanted. The editor built
 * on the same base adds, edits, deletes, exports and loads marks in the shared pools, and rebuilds
 * its pages after a change because cells and indices no longer fit.
 */
#include "zivudid/application/preset/HBodyMarkLibDlgs.h"

#include <algorithm>

#include "zivudid/application/preset/HBodyMarkDrawingDlg.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HBodyMarkDataExport.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

constexpr int32_t kDialogWidth = 1024, kDialogHeight = 768;
constexpr int32_t kButtonY = 700, kButtonWidth = 130, kButtonHeight = 45;
// Must equal what HBodyMarkDrawingDlg::Run answers after OK. An installed drawing has to answer it
// too, or the editor takes the drawing as cancelled and keeps its old pages.
constexpr intptr_t kDrawingDone = 16385;

// Returns a reference to a static made on first use, so SetDrawing can assign through it. An empty
// function tests as false, which selects the built-in dialog.
HBodyMarkCustomEditingDlg::Drawing& DrawingHook() {
  static HBodyMarkCustomEditingDlg::Drawing drawing;
  return drawing;
}

// The drawing dialog, unless another drawing was installed.
intptr_t DrawMark(int32_t customLibrary, HBodyMarkDef* def, bool add) {
  if (DrawingHook()) return DrawingHook()(customLibrary, def, add);
  return HBodyMarkDrawingDlg::Run(customLibrary, def, add);
}

HBodyMarkFileChooser& ChooserHook() {
  static HBodyMarkFileChooser chooser;
  return chooser;
}

// An empty answer means that no file was chosen; both callers then stop without a message.
std::string ChooseFile(bool load, const char* title) {
  if (ChooserHook()) return ChooserHook()(load, title);
  HPresetPathDialogs typed;
  return typed.ChooseFile(load, title);
}

// The common body-mark store, which answers with its own address.
HDataServerBase* CommonStore() {
  // Exists just to send the mail. The address comes back as the mail's integer answer, and the
  // callers check it for null.
  HObject asker;
  return reinterpret_cast<HDataServerBase*>(asker.SendMail(BODYMARK_COMMON_PRESET_ID, MAIL_PRESET_SERVER_ADDRESS, 0, 0));
}

}  // namespace

void SetBodyMarkFileChooser(HBodyMarkFileChooser chooser) { ChooserHook() = std::move(chooser); }

// ------------------------------------------------------------------- cells

HBodyMarkLibPage::HBodyMarkCtrl::HBodyMarkCtrl(HBodyMarkLibPage* page, HObject* parent, int32_t id, int32_t x,
                                               int32_t y, HBodyMarkDef* def)
    : HWidget(parent, id, x, y, def->PictureWidth(), def->PictureHeight()), m_page(page) {
  // def must not be null: the initialiser has already taken the cell's size from it. CreateContent
  // skips empty entries for this reason.
  const HPointList& p = def->GetPicture();
  m_picture = new HSinglePtn(this, -1, 0, 0, GetWidth(), GetHeight());
  // The cell takes the pointer, not its picture.
  m_picture->SetMouseTransparent(true);
  AppendPicturePoints(m_picture, p, GetX(), GetY());
  m_picture->SetColor(0xFFFFFF);
}

// Changes the flag and the look but sends no mail, so a page can deselect its other cells without
// starting a chain of messages.
void HBodyMarkLibPage::HBodyMarkCtrl::SetSelected(bool on) {
  m_selected = on;
  SetBorder(on ? 3 : 0, on ? 1 : 0);
  if (m_picture) m_picture->SetColor(on ? 0xFFFF00 : 0xFFFFFF);
}

void HBodyMarkLibPage::HBodyMarkCtrl::OnMouseEnter(HMessage& mail) {
  HWidget::OnMouseEnter(mail);
  SetBorder(3, 1);
}

void HBodyMarkLibPage::HBodyMarkCtrl::OnMouseLeave() {
  HWidget::OnMouseLeave();
  // The hover border looks like that of a selected cell, so it may go just when the cell is not
  // selected.
  if (!m_selected) SetBorder(0, 0);
}

void HBodyMarkLibPage::HBodyMarkCtrl::OnLButtonDown(HMessage& mail) {
  // Toggled before the page is told, because OnCellClicked reads the new state. A second click on
  // a selected cell thus clears the selection.
  SetSelected(!m_selected);
  HWidget::OnLButtonDown(mail);
  m_page->OnCellClicked(this);
}

// ------------------------------------------------------------------- pages

HBodyMarkLibPage::HBodyMarkLibPage(HBodyMarkBrowserDlg* dialog, int32_t id, HBodyMarkLibDef* library)
    : HAbstractPage(id), m_dialog(dialog), m_library(library) {}

// Column is i % kPerRow and row i / kPerRow, each picture centred in its cell: with nine a row,
// entry 10 lands in column 1 of row 1, both counted from 0.
void HBodyMarkLibPage::CellPlace(int32_t i, int32_t width, int32_t height, int32_t& x, int32_t& y) {
  x = i % kPerRow * kCellWidth + (kCellWidth - width) / 2;
  y = i / kPerRow * kCellHeight + (kCellHeight - height) / 2;
}

void HScrollableCtrlBox::SetScrollOffsets(int32_t x, int32_t y) {
  // Children are moved by the difference to the current offset, so it must be read before the new
  // one is stored. Scrolling down from 0 to 40 moves the cells up by 40.
  const int32_t dx = x - GetHOffset(), dy = y - GetVOffset();
  if (!dx && !dy) return;
  for (HGraphObject* c : GraphChildren()) c->MoveBy(-dx, -dy);
  SetHOffsetField(x);
  SetVOffsetField(y);
  Invalidate();
}

void HScrollableCtrlBox::OnLButtonDown(HMessage& mail) {
  HScrollable::OnLButtonDown(mail);
  if (m_onBackground) m_onBackground();
}

void HBodyMarkLibPage::CreateContent() {
  m_cells.clear();
  m_box = nullptr;
  if (!m_library) return;
  // A scroll view inset on every side, and in it the box of cells, rows of
  // nine: more rows than fit scroll.
  const int32_t w = GetWidth() - 2 * kInset, h = GetHeight() - 2 * kInset;
  auto* frame = new HScrollView(this, -1, kInset, kInset, w, h, GetDialogFactory(0));
  frame->SetHScrollBarMode(0);
  frame->SetVScrollBarMode(2);
  m_box = new HScrollableCtrlBox(frame->GetViewPort(), -1, 0, 0, w, h, [this] { ClearSelection(); });
  // Room is reserved for each entry, empty ones included, since cells are placed by library index.
  m_box->SetContentHeight(BoxHeight(m_library->RefCount()));
  for (int32_t i = 0; i < m_library->RefCount(); ++i) {
    HBodyMarkDef* def = m_library->GetDef(i);
    // An empty entry leaves a gap instead of closing up. Cell id minus kFirstCellId must stay the
    // library index, as OnCellClicked sends that as the selection.
    if (!def) continue;
    int32_t x = 0, y = 0;
    CellPlace(i, def->PictureWidth(), def->PictureHeight(), x, y);
    m_cells.push_back(new HBodyMarkCtrl(this, m_box, kFirstCellId + i, x, y, def));
  }
  frame->GetViewPort()->SetView(m_box);
  frame->Relayout();
  frame->Show();
}

void HBodyMarkLibPage::OnCellClicked(HBodyMarkCtrl* cell) {
  // One selection a page.
  for (HBodyMarkCtrl* c : m_cells)
    if (c != cell && c->IsSelected()) c->SetSelected(false);
  if (cell->IsSelected())
    Tell(BODYMARK_LIB_MAIL_SELECTED, static_cast<uint16_t>(cell->GetObjectId() - kFirstCellId),
         m_library ? m_library->Id() : -1);
  else
    Tell(BODYMARK_LIB_MAIL_CLEARED, 0, 0);
}

// The dialog drops its selection with the page, so its buttons cannot act on a mark that is no
// longer in view.
void HBodyMarkLibPage::OnPageLeaving() { Tell(BODYMARK_LIB_MAIL_LEFT, 0, 0); }

void HBodyMarkLibPage::OnLButtonDown(HMessage&) { ClearSelection(); }

// The mail goes out even if nothing was selected; the dialog then just resets once more.
void HBodyMarkLibPage::ClearSelection() {
  for (HBodyMarkCtrl* c : m_cells)
    if (c->IsSelected()) c->SetSelected(false);
  Tell(BODYMARK_LIB_MAIL_CLEARED, 0, 0);
}

// Posts straight to the dialog, since the page's own parent is not the dialog. The page signs as
// sender.
void HBodyMarkLibPage::Tell(int32_t mail, uint16_t param, intptr_t data) {
  HChildMessage record{GetObjectId(), mail, param, data, 0};
  m_dialog->PostChildMail(record);
}

// ----------------------------------------------------------------- browser

HBodyMarkBrowserDlg::HBodyMarkBrowserDlg()
    : HBaseDialog(nullptr, 0, (1368 - kDialogWidth) / 2, 0, kDialogWidth, kDialogHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  SetTitle(Translate("Body Mark Preset"));
  // The footer's height is taken off first, so the pages are centred in the space above it.
  const int32_t footer = HLayoutInfoFile::Instance().GetValue("MUF_FOOTER_HEIGHT");
  // Centred on the screen, whatever the dialog's own place.
  m_pages = GetDialogFactory(0)->CreatePageCtrl(this, kPagesId, kTabX - GetX(), (768 - footer - kTabHeight) / 2,
                                                kTabWidth, kTabHeight);
  m_pages->Show();
}

HButton* HBodyMarkBrowserDlg::Button(int32_t id) const {
  auto it = m_buttons.find(id);
  return it == m_buttons.end() ? nullptr : it->second;
}

void HBodyMarkBrowserDlg::MakeButtons(const std::vector<ButtonSpec>& buttons) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (const ButtonSpec& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, kButtonY, kButtonWidth, kButtonHeight);
    button->SetText(Translate(b.caption));
    button->Show();
    m_buttons[b.id] = button;
  }
}

void HBodyMarkBrowserDlg::AddLibraryPage(HBodyMarkLibDef* library) {
  if (!library) return;
  // Ids follow the page count before adding, so they start again at kFirstPageId once all pages
  // have been removed.
  auto* page = new HBodyMarkLibPage(this, m_pages->GetPageCount() + HBodyMarkLibPage::kFirstPageId, library);
  m_pages->AddPage(library->GetName().c_str(), page);
}

// -1 stands for no selection. The buttons are not touched; callers run UpdateButtons afterwards.
void HBodyMarkBrowserDlg::ResetSelection() {
  m_selectedLibrary = -1;
  m_selectedIndex = -1;
}

void HBodyMarkBrowserDlg::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case BODYMARK_LIB_MAIL_SELECTED:
      m_selectedLibrary = static_cast<int32_t>(record.data);
      m_selectedIndex = static_cast<int16_t>(record.param);
      UpdateButtons();
      return;
    case BODYMARK_LIB_MAIL_CLEARED:
    case BODYMARK_LIB_MAIL_LEFT:
      ResetSelection();
      UpdateButtons();
      return;
    default: break;
  }
  // Cancel is made like the other buttons but left to HBaseDialog; any other known button goes to
  // the derived dialog's OnButton.
  if (record.mailId == WN_CLICK && record.senderId != DIALOG_CANCEL_ID && m_buttons.count(record.senderId)) {
    OnButton(record.senderId);
    return;
  }
  HBaseDialog::OnChildMail(record);
}

// -------------------------------------------------------------- library view

HBodyMarkLibViewDlg::HBodyMarkLibViewDlg(int32_t examMode) {
  MakeButtons({{"Copy", 476, kCopy}, {"New#01", 628, kNew}, {"Cancel", 780, DIALOG_CANCEL_ID}});
  // The exam mode's libraries, its own composed one left out.
  HBodyMarkLibList list = HBodyMarkLibList::ForExam(examMode, false);
  for (int32_t i = 0; i < list.Count(); ++i)
    if (HBodyMarkLibDef* lib = list.At(i); lib && lib->GetKind() != 2) AddLibraryPage(lib);
  // Has to follow MakeButtons, which registers the button. Nothing is selected yet, so Copy starts
  // disabled.
  UpdateButtons();
}

void HBodyMarkLibViewDlg::UpdateButtons() {
  if (HButton* copy = Button(kCopy)) copy->SetEnabled(SelectedIndex() >= 0);
}

// The button's id doubles as the dialog's answer. After kCopy the caller reads the selected
// library and index from the dialog object, which therefore must outlive DoModal.
void HBodyMarkLibViewDlg::OnButton(int32_t id) {
  if (id == kCopy && SelectedLibrary() >= 0 && SelectedIndex() >= 0) EndDialog(kCopy);
  if (id == kNew) EndDialog(kNew);
}

// ------------------------------------------------------------ custom editor

namespace {
HBodyMarkCustomEditingDlg* g_openEditor = nullptr;
}  // namespace

HBodyMarkCustomEditingDlg* HBodyMarkCustomEditingDlg::Open() { return g_openEditor; }

HBodyMarkCustomEditingDlg::~HBodyMarkCustomEditingDlg() {
  if (g_openEditor == this) g_openEditor = nullptr;
}

HBodyMarkCustomEditingDlg::HBodyMarkCustomEditingDlg(int32_t examMode) : m_examMode(examMode) {
  g_openEditor = this;
  MakeButtons({{"Export", 20, kExport},
               {"Add", 172, kAdd},
               {"Edit", 324, kEdit},
               {"Delete", 476, kDelete},
               {"Load", 628, kLoad},
               {"Return", 780, DIALOG_CANCEL_ID}});
  SetInitialFocus(Button(kExport));
  RebuildCustomPages();
  UpdateButtons();
}

void HBodyMarkCustomEditingDlg::SetDrawing(Drawing drawing) { DrawingHook() = std::move(drawing); }

void HBodyMarkCustomEditingDlg::Run(int32_t examMode) {
  HBodyMarkCustomEditingDlg dialog(examMode);
  dialog.DoModal();
}

void HBodyMarkCustomEditingDlg::UpdateButtons() {
  for (int32_t id : {kEdit, kDelete})
    if (HButton* b = Button(id)) b->SetEnabled(SelectedIndex() >= 0);
}

// Pages are always taken from entry 0, as the list shrinks with each removal. Libraries of kind 1
// are the custom ones; with several, m_customLibrary ends as the last, with none as -1. The old
// selection is dropped, as its index may now mean another mark.
void HBodyMarkCustomEditingDlg::RebuildCustomPages() {
  if (HAbstractPage* current = Pages()->GetCurrentPage()) Pages()->RemovePage(current);
  while (Pages()->GetPageCount() > 0) Pages()->RemovePage(Pages()->GetEntry(0)->GetPage());
  HBodyMarkLibPool& pool = HBodyMarkLibPool::Instance();
  m_customLibrary = -1;
  for (int32_t i = 0; i < pool.Count(); ++i)
    if (pool.At(i)->GetKind() == 1) {
      AddLibraryPage(pool.At(i));
      m_customLibrary = pool.At(i)->Id();
    }
  ResetSelection();
}

// Checks the selection against the library as it stands now, so a stale index gives null and Edit
// or Delete does nothing.
HBodyMarkDef* HBodyMarkCustomEditingDlg::SelectedCustomDef() const {
  HBodyMarkLibDef* custom = HBodyMarkLibPool::Instance().Find(m_customLibrary);
  if (!custom || SelectedLibrary() != m_customLibrary || SelectedIndex() < 0 || SelectedIndex() >= custom->RefCount())
    return nullptr;
  return custom->GetDef(SelectedIndex());
}

void HBodyMarkCustomEditingDlg::OnButton(int32_t id) {
  switch (id) {
    case kExport: ExportBodyMarkData(); return;
    case kAdd: Add(); return;
    case kEdit: Edit(); return;
    case kDelete: Delete(); return;
    case kLoad: LoadBodyMarkData(); return;
    default: return;
  }
}

// Asks for a template first, then opens the drawing. Copy gives the selected mark, New leaves
// templ null for a blank canvas, and any other answer stops. The inner block destroys the view
// before the drawing opens; templ stays valid because it does not belong to the view.
void HBodyMarkCustomEditingDlg::Add() {
  HBodyMarkDef* templ = nullptr;
  {
    HBodyMarkLibViewDlg view(m_examMode);
    const intptr_t result = view.DoModal();
    if (result == HBodyMarkLibViewDlg::kCopy) {
      if (HBodyMarkLibDef* lib = HBodyMarkLibPool::Instance().Find(view.SelectedLibrary()))
        if (view.SelectedIndex() < lib->RefCount()) templ = lib->GetDef(view.SelectedIndex());
      if (!templ) return;
    } else if (result != HBodyMarkLibViewDlg::kNew) {
      return;
    }
  }
  if (DrawMark(m_customLibrary, templ, true) == kDrawingDone) {
    // The drawing dialog has already asked for the save, so just the pages are renewed.
    RebuildCustomPages();
    UpdateButtons();
  }
}

void HBodyMarkCustomEditingDlg::Edit() {
  HBodyMarkDef* def = SelectedCustomDef();
  if (!def) return;
  if (DrawMark(m_customLibrary, def, false) == kDrawingDone) {
    RebuildCustomPages();
    UpdateButtons();
  }
}

void HBodyMarkCustomEditingDlg::Delete() {
  HBodyMarkDef* def = SelectedCustomDef();
  if (!def) return;
  // SelectedCustomDef found def through m_customLibrary, so the Find below cannot come back empty.
  HBodyMarkLibPool& pool = HBodyMarkLibPool::Instance();
  // Out of the custom library, out of every exam mode's library that shows
  // it, then out of the pool.
  pool.Find(m_customLibrary)->RemoveDef(def);
  for (int32_t i = 0; i < pool.Count(); ++i)
    if (pool.At(i)->GetKind() == 2 && pool.At(i)->Contains(def)) pool.At(i)->RemoveDef(def);
  // Last, because the pool holds the mark itself: the loop above still compares and removes by
  // this pointer.
  HBodyMarkDefPool::Instance().Remove(def);
  SaveAndRebuild();
}

void HBodyMarkCustomEditingDlg::SaveAndRebuild() {
  SendMail(BODYMARK_COMMON_PRESET_ID, MAIL_PRESET_SAVE, 0, 0);
  RebuildCustomPages();
  UpdateButtons();
}

void HBodyMarkCustomEditingDlg::ExportBodyMarkData() {
  const std::string path = ChooseFile(false, "Export Data");
  if (path.empty()) return;
  HDataServerBase* store = CommonStore();
  // The text shown if a step fails without giving its own.
  std::string error = "Saving Failed";
  if (!IsPresetDiscPath(path)) {
    if (!store || !HBodyMarkDataExport::ExportToFile(*store, path.c_str(), error))
      ShowErrorBoxUi(Translate(error.c_str()));
    return;
  }
  // A disc is written by its burn job: the export is staged in the backup
  // folder first and stays there for the job to read.
  const std::string folder = PresetStagingFolder();
  const std::string staging = HBodyMarkDataExport::DiscTemporaryPath(folder.c_str());
  HFsObj fs;
  // An old staging file must be gone before the new export; if it cannot be deleted, nothing is
  // written. The empty folder is tested first, so no file is looked up or deleted then.
  if (folder.empty() || (fs.IsFileExist(staging.c_str()) && !fs.DeleteFile(staging.c_str()))) {
    ShowErrorBoxUi(Translate(error.c_str()));
    return;
  }
  if (!store || !HBodyMarkDataExport::ExportToFile(*store, staging.c_str(), error)) {
    ShowErrorBoxUi(Translate(error.c_str()));
    return;
  }
  int32_t job = 0;
  const int32_t answer = HBurnMng::Instance()->StartDiscBurn({{staging, path}}, &job, 1);
  if (answer == BURN_ACCEPTED) return;
  ShowErrorBoxUi(Translate(HFileErrInfo::GetErrorText(answer)));
  // No job was accepted, so nobody will read the staged file. An accepted job returns above and
  // leaves it in place.
  fs.DeleteFile(staging.c_str());
}

void HBodyMarkCustomEditingDlg::LoadBodyMarkData() {
  const std::string path = ChooseFile(true, "Load Data");
  if (path.empty()) return;
  HDataServerBase* store = CommonStore();
  if (!store) return;
  std::string error;
  // A failed import shows its error and returns before the save, so neither the store is told to
  // save nor the pages are rebuilt.
  if (!HBodyMarkDataExport::ImportFromFile(*store, path.c_str(), error)) {
    ShowErrorBoxUi(Translate(error.c_str()));
    return;
  }
  SaveAndRebuild();
}
