// The trees the application builds for the framework: their shape under
// creation, moves and deletion, and where a node's pixel data goes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"

using namespace DcmFrmDataStruct;

namespace {

class AppDataTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    m_framework = DcmFrameworkManager::GetInstance();
    m_framework->SetProcessMode(1);
    m_framework->Init();
    ASSERT_TRUE(m_framework->IsInitialized());
    m = m_framework->GetAppDataManager();
    ASSERT_NE(m, nullptr);
  }
  void TearDown() override {
    if (m_framework->IsInitialized()) m_framework->Uninit();
  }
  // The ids of node's children, first to last, following the ring once.
  std::vector<DcmID> Children(const DcmID& id) {
    std::vector<DcmID> out;
    DcmAppTreeNode* n = m->FindNode(id);
    if (!n || !n->FirstChild()) return out;
    DcmAppTreeNode* c = n->FirstChild();
    do {
      out.push_back(c->record->GetID());
      c = c->nextSibling;
    } while (c != n->FirstChild() && out.size() < 100);
    return out;
  }
  TempRoot m_root;
  DcmFrameworkManager* m_framework = nullptr;
  DcmAppDataManager* m = nullptr;
};

TEST_F(AppDataTreeTest, NodesMoveWithTheirSubtreesAndTheRingStaysClosed) {
  const DcmID rootA = m->CreateNode(0, DcmID()), rootB = m->CreateNode(0, DcmID());
  EXPECT_EQ(m->GetTreeCount(), 2u);
  DcmID stranger = DcmID::New();
  EXPECT_TRUE(m->CreateNode(1, stranger).IsEmpty());
  const DcmID p = m->CreateNode(1, rootA), s1 = m->CreateNode(2, p), s2 = m->CreateNode(2, p), s3 = m->CreateNode(2, p);
  EXPECT_EQ(Children(p), (std::vector<DcmID>{s1, s2, s3}));
  const DcmID img = m->CreateNode(4, rootB);

  // A root moved under another tree takes its nodes with it.
  EXPECT_TRUE(m->AttachNode(s1, rootB));
  EXPECT_EQ(m->GetTreeCount(), 1u);
  EXPECT_EQ(m->FindNode(img)->parent->parent, m->FindNode(s1));
  // Never below itself.
  EXPECT_FALSE(m->AttachNode(img, rootB));
  EXPECT_FALSE(m->AttachNode(p, rootA));
  EXPECT_FALSE(m->AttachNode(DcmID(), p));
  EXPECT_FALSE(m->AttachNode(p, stranger));
  // An inner node moves to the end of its new parent's children.
  EXPECT_TRUE(m->AttachNode(rootA, s2));
  EXPECT_EQ(Children(p), (std::vector<DcmID>{s1, s3}));
  EXPECT_EQ(Children(rootA), (std::vector<DcmID>{p, s2}));
  // Deleting the last child makes the previous one last.
  EXPECT_TRUE(m->DeleteNode(s3));
  EXPECT_EQ(Children(p), (std::vector<DcmID>{s1}));
  EXPECT_EQ(m->FindNode(p)->lastChild, m->FindNode(s1));
  EXPECT_TRUE(m->DeleteNode(s1));
  EXPECT_TRUE(Children(p).empty());
  EXPECT_FALSE(m->IsNodeExist(img));
  // Only roots detach.
  EXPECT_EQ(m->DetachTree(p), nullptr);
  DcmAppTree* tree = m->DetachTree(rootA);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(m->GetTreeCount(), 0u);
  EXPECT_FALSE(m->IsNodeExist(p));
  DeleteAppTree(tree);
}

TEST_F(AppDataTreeTest, DataStaysInItsNodeAndPixelsGoToOneFilePerNode) {
  const DcmID root = m->CreateNode(0, DcmID()), image = m->CreateNode(4, root);
  auto* name = new CharPtrDataImpl(0x00100010, "REX");
  EXPECT_FALSE(m->AddData(root, name));  // a root holds no data
  EXPECT_TRUE(m->AddData(image, name));
  auto* again = new CharPtrDataImpl(0x00100010, "MAX");
  EXPECT_FALSE(m->AddData(image, again));
  delete again;
  EXPECT_EQ(m->GetNodeItem(image), m->GetNodeItem(image));
  EXPECT_EQ(m->GetNodeItem(image)->FindData(0x00100010, nullptr), name);

  const std::string first(100, 'a'), second(50, 'b');
  for (const std::string* chunk : {&first, &second}) {
    auto* pixel = new PixelDataImpl();
    pixel->SetTag(kPixelDataTag);
    pixel->SetData(reinterpret_cast<const uint8_t*>(chunk->data()), static_cast<uint32_t>(chunk->size()),
                   PixelDataImpl::kCopy);
    EXPECT_TRUE(m->AddData(image, pixel));
  }
  auto* held = dynamic_cast<PixelDataImpl*>(m->FindData(image, kPixelDataTag));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetSize(), 150u);
  EXPECT_EQ(held->GetStorageKind(), PixelDataImpl::kInFile);
  const std::string path = held->GetFilePath();
  EXPECT_EQ(path, std::string(m_framework->GetTempPath()) + "\\" + root.c_str() + "\\" + image.c_str() + "\\Temp.dcm");
  EXPECT_EQ(m_root.ReadFile(path), first + second);
  // The file goes with the tree.
  EXPECT_TRUE(m->DeleteNode(root));
  struct stat st;
  EXPECT_NE(stat(m_root.Host(path).c_str(), &st), 0);
  EXPECT_NE(stat(m_root.Host(std::string(m_framework->GetTempPath()) + "\\" + root.c_str()).c_str(), &st), 0);
}

}  // namespace
