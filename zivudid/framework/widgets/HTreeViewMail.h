#pragma once
// Child mails a tree view posts to its parent about the user's doings. The
// node tree and the item tree speak the same codes, so one parent can serve
// either.
#include <cstdint>

enum HTreeViewMail : int32_t {
  TV_ACTIVATED = 35,
  TV_NODE_SELECTED = 65,
  TV_ROW_SELECTED = TV_NODE_SELECTED,
  TV_CLICK_ON_NOTHING = 66,
  TV_CLICK_BELOW_ROWS = TV_CLICK_ON_NOTHING,
  TV_NODE_EXPANDED = 67,  // param 1 expanded, 0 collapsed
  TV_ROW_EXPANDED = TV_NODE_EXPANDED,  // data: the row's record
};
