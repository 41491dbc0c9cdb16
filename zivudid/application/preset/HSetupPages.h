#pragma once
// The page area of the Setup screen. Every Setup page belongs to the
// component that owns its settings: that component creates the page inside
// the Setup tree dialog at (200, 0) when the page's function item reaches it,
// and the tree closes it again. The openers are kept here, one per function
// id, so that a component adds its page by registering one; an opener that
// nobody has registered yet shows an empty page under the entry's title.
#include <cstdint>
#include <string>
#include <vector>

class HObject;
class HWidget;

// The page shown in the page area, or none; its opener stores it, the tree deletes it.
extern HWidget* CurrentSetupPage;
// The object id of the page last opened; kept when the page closes.
extern int32_t CurrentSetupPageId;

// Function ids of the Setup tree's entries and of the backup page.
enum HSetupFunctionId : int32_t {
  SETUP_FUNC_SYSTEM = 36871,
  SETUP_FUNC_ENTER = 36881,
  SETUP_FUNC_EXAM = 45097,
  SETUP_FUNC_IMAGE = 45096,
  SETUP_FUNC_LOCAL_TCPIP = 57438,
  SETUP_FUNC_DICOM_LOCAL = 36886,
  SETUP_FUNC_DICOM_SERVER = 36887,
  SETUP_FUNC_DICOM_SERVICE = 36888,
  SETUP_FUNC_NETWORK_STORAGE = 36921,
  SETUP_FUNC_BATCH_UPDATE = 49245,
  // Opens the help manual's browser over Setup rather than a page.
  SETUP_FUNC_HELP_MANUAL = 0x903A,
  SETUP_FUNC_EXIT = 36916,
  SETUP_FUNC_MANAGE_SETTINGS = 45110,
};

// The tree's own entries below "Setup", in order.
struct HSetupTreeEntry {
  const char* text;
  int32_t functionId;
  int32_t pageId;
  bool needsNetworkAdapter;  // shown only on a machine with an adapter
};
const std::vector<HSetupTreeEntry>& SetupTreeEntries();

constexpr int32_t kSetupPageX = 200;
constexpr int32_t kSetupPageY = 0;

// Makes the page as a child of the dialog at (x, y) with the object id.
using HSetupPageFactory = HWidget* (*)(HObject* dialog, int32_t pageId, int32_t x, int32_t y);

struct HSetupPageSpec {
  int32_t functionId = 0;
  int32_t pageId = 0;
  // A text adds an entry of its own to the tree, before "Exit"; the tree's
  // fixed entries leave it empty.
  std::string text;
  HSetupPageFactory factory = nullptr;
};

// Adds or replaces the opener of a function id and makes the function item
// reach it. Call at start-up, before Setup is entered.
void RegisterSetupPage(const HSetupPageSpec& spec);
// The registered entries that add their own tree rows, in registration order.
std::vector<HSetupPageSpec> ExtraSetupEntries();
// Forgets the registered openers (tests).
void ResetSetupPages();

// The function items of the tree's entries, addressed to the preset
// manager; "Manage Settings" opens the backup and restore page.
void RegisterSetupFunctionItems();

// The ground of a Setup pane: the page look the System Preset pane's pages
// show, behind the pane's widgets, for a page (a panel, which shows its
// parent's background) that has no page control of its own. Make it the
// page's first child, so that the widgets made after it draw over it.
HWidget* AddSetupPageGround(HWidget* page);

// Opens the page of a function id in the Setup tree dialog (object 944):
// creates it, stores it as the current page, shows it. Nothing without the dialog.
void OpenSetupPage(int32_t functionId);
// Places an already made page as the current one and shows it.
void ShowSetupPage(HWidget* page, int32_t pageId);
// Closes the current page: offers to save unsaved changes, then deletes it.
void CloseSetupPage();
