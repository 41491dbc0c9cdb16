// The folder tree: nodes read their folder on first expansion, know their
// full path, are found and selected by path, and are read anew on refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "zivudid/framework/commontool/ui/HFileTreeView.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace {

// Builds a small disk before the tree: two folders under the drive, one of them with two
// subfolders and a text file. The helpers turn nodes into plain texts, so the tests can compare
// whole levels and paths at once.
class FileTreeTest : public PanelFixture {
 protected:
  FileTreeTest() {
    for (const char* f : {"D:\\Images\\Exam1\\a.bmp", "D:\\Images\\Exam2\\b.bmp", "D:\\Images\\notes.txt",
                          "D:\\Other\\c.bmp"})
      root.WriteFile(f, "x");
    tree = new HFileTreeView(Screen(), 0x7500, 10, 10, 300, 400);
  }
  ~FileTreeTest() override { delete tree; }

  static std::vector<std::string> ChildTexts(HTreeNode* node) {
    std::vector<std::string> out;
    // The siblings may form a ring, so the walk also ends on coming back to the first child and
    // not only on null.
    for (HObject* c = node->GetFirstChild(); c;) {
      out.push_back(AsTreeNode(c)->GetText());
      c = c->NextSibling();
      if (c == node->GetFirstChild()) break;
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string PathOf(HTreeNode* node) {
    char path[kTreePathSize];
    GetNodePath(node, path);
    return path;
  }
  std::string Selected() {
    char path[kTreePathSize];
    // GetSelectedPath returns 0 on success. The marker keeps "nothing selected" apart from any
    // real path.
    return tree->GetSelectedPath(path) == 0 ? path : "(none)";
  }

  HFileTreeView* tree;
};

TEST_F(FileTreeTest, TheRootListsItsSubFoldersAndNodesKnowTheirFullPath) {
  // The trailing backslash is dropped: the top node is named "D:", and full paths are built from
  // that text.
  ASSERT_EQ(tree->SetRootPath("D:\\"), 0);
  HTreeNode* top = tree->GetTreeView()->GetRootNode();
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(top->GetText(), "D:");
  EXPECT_TRUE(top->IsExpanded());
  EXPECT_EQ(ChildTexts(top), (std::vector<std::string>{"Images", "Other"}));  // folders only
  HTreeNode* images = FindChildByName("IMAGES", top);
  ASSERT_NE(images, nullptr);
  EXPECT_TRUE(NeedsPopulate(images));  // read only when first expanded
  // A folder that has not been read has no children yet, so a missing child says nothing about the
  // disk until NeedsPopulate turns false.
  EXPECT_EQ(images->GetFirstChild(), nullptr);
  EXPECT_EQ(PathOf(images), "D:\\Images");
  EXPECT_EQ(tree->SetRootPath(nullptr), -1);
}

TEST_F(FileTreeTest, APathIsFollowedDownWithoutCaseAndAMissingStepChangesNothing) {
  ASSERT_EQ(tree->SetRootPath("D:"), 0);
  EXPECT_EQ(Selected(), "(none)");
  // The rows run in order on one tree, and a failing row expects the selection of the row before
  // it. The selected path comes back in the spelling of the disk, so "d:\images\exam2\" yields
  // "D:\Images\Exam2".
  struct Case {
    const char* path;
    int32_t result;
    const char* selected;
  } cases[] = {
      {"D:\\Images\\Exam1", 0, "D:\\Images\\Exam1"},
      {"d:\\images\\exam2\\", 0, "D:\\Images\\Exam2"},
      {"D:\\Missing", -1, "D:\\Images\\Exam2"},
      {"D:\\Images\\notes.txt", -1, "D:\\Images\\Exam2"},  // files are not in a folder tree
      {"D:", 0, "D:"},
      {"D:\\Other", 0, "D:\\Other"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tree->SelectPath(c.path), c.result) << c.path;
    EXPECT_EQ(Selected(), c.selected) << c.path;
  }
  // Only one node is selected at a time, and the way down stays populated.
  HTreeNode* images = FindChildByName("Images", tree->GetTreeView()->GetRootNode());
  // Following a path reads each folder on the way, so this node is filled although the user never
  // expanded it.
  EXPECT_FALSE(NeedsPopulate(images));
  EXPECT_FALSE(FindChildByName("Exam1", images)->IsSelected());
  EXPECT_EQ(FindNodeByPath(tree->GetTreeView()->GetRootNode(), "d:\\IMAGES\\exam1"),
            FindChildByName("Exam1", images));
  EXPECT_EQ(FindNodeByPath(images, "D:\\Other"), nullptr);  // only below the start
}

TEST_F(FileTreeTest, AFolderNodeListsFilesAsLeavesAndIsReadAgainOnlyOnRefresh) {
  auto* top = new HFolderTreeNode("D:\\Images", "folder", true);
  HTreeView* view = tree->GetTreeView();
  // The node is handed to the view before it is expanded, and the test does not delete it.
  view->SetRootNode(top);
  top->SetExpanded(true);
  EXPECT_EQ(ChildTexts(top), (std::vector<std::string>{"Exam1", "Exam2", "notes.txt"}));
  HTreeNode* notes = FindChildByName("notes.txt", top);
  EXPECT_TRUE(notes->IsLeaf());
  EXPECT_EQ(notes->GetPictureName(), nullptr);
  EXPECT_FALSE(FindChildByName("Exam1", top)->IsLeaf());
  // Subfolders take over the picture name given to the top node, while the file above has none.
  EXPECT_STREQ(FindChildByName("Exam1", top)->GetPictureName(), "folder");

  root.WriteFile("D:\\Images\\later.txt", "x");
  top->SetExpanded(false);
  top->SetExpanded(true);  // populated already: the disk is not read again
  EXPECT_EQ(ChildTexts(top).size(), 3u);

  // A refresh must read the disk again and still leave the node as open or closed as it was, so
  // both states are tried. The file added above now appears as the fourth entry.
  struct Case {
    bool expanded;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    top->SetExpanded(c.expanded);
    RefreshFolderNode(top, "d:\\images");
    EXPECT_EQ(IsExpanded(top), c.expanded);
    EXPECT_EQ(ChildTexts(top), (std::vector<std::string>{"Exam1", "Exam2", "later.txt", "notes.txt"}));
  }
}

TEST_F(FileTreeTest, TheTreeViewsExpandRequestPopulatesTheNode) {
  ASSERT_EQ(tree->SetRootPath("D:"), 0);
  HTreeNode* images = FindChildByName("Images", tree->GetTreeView()->GetRootNode());
  HChildMessage other{};
  other.mailId = 67;
  other.param = 0;
  other.data = reinterpret_cast<intptr_t>(images);
  // Getting the same message back shows that the handler did not take it, and the node must still
  // be unread afterwards.
  EXPECT_EQ(tree->OnExpandRequest(&other), &other);  // a collapse is not ours
  EXPECT_TRUE(NeedsPopulate(images));
  // Here the request comes from the view itself, and the node is checked only after Settle.
  tree->GetTreeView()->SetSubtreeExpanded(images, true);  // expanded through the view
  Settle();
  EXPECT_FALSE(NeedsPopulate(images));
  EXPECT_EQ(ChildTexts(images), (std::vector<std::string>{"Exam1", "Exam2"}));
}

// The full path would have 2 + 1 + 200 + 1 + 100 = 304 characters. The cut takes the end, so the
// drive and the folder stay and 51 of the 100 letters of the leaf remain. The middle node's path
// has 203 characters and comes back whole.
TEST(FileTreePath, FullPathsAreCutTo255Characters) {
  HFolderTreeNode top("D:", "folder", true);
  auto* mid = new HFolderTreeNode(std::string(200, 'm').c_str(), "folder", true);
  auto* leaf = new HFolderTreeNode(std::string(100, 'f').c_str(), nullptr, false);
  mid->SetParent(&top);
  leaf->SetParent(mid);
  char path[kTreePathSize];
  GetNodePath(leaf, path);
  EXPECT_EQ(std::string(path).size(), 255u);
  EXPECT_EQ(std::string(path).substr(0, 4), "D:\\m");
  GetNodePath(mid, path);
  EXPECT_EQ(std::string(path), "D:\\" + std::string(200, 'm'));
}

}  // namespace
