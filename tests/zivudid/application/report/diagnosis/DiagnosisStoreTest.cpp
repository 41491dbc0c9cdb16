// The diagnosis template store over its folder: the file's records read and
// written byte for byte (two saved types equal their committed files), the
// result codes of adding, type names that are one plain file name, texts the
// file gives back, and a save that fails keeping what it could not write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/report/DigTemplateStore.h"

namespace {

namespace fs = std::filesystem;

const std::string kFolder = DigTemplateStore::FolderFor(0);

std::string Golden(const char* name) {
  return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/report/diagnosis/golden/" + name;
}

DigTemplateElem Elem(const std::string& name, const std::string& findings, const std::string& prompt) {
  return DigTemplateElem{name, "", findings, prompt};
}

TEST(DiagnosisFile, RecordsAreReadUpToTheLastWholeOne) {
  const std::string empty = "<name></name>\r\n<find></find>\r\n<prom></prom>\r\n";
  ASSERT_EQ(empty.size(), 45u);
  const std::string one = "<name>a</name>\r\n<find></find>\r\n<prom></prom>\r\n";
  const struct {
    std::string text;
    bool accepted;
    size_t templates;
  } cases[] = {
      {"", true, 0},
      {empty, true, 0},
      {one, true, 1},
      {one + one + "trailing bytes", true, 2},
      {std::string(45, 'x'), true, 0},
      {std::string(46, 'x'), false, 0},
      {one + "<name>b</name>\r\n<find>no end" + std::string(40, ' '), false, 0},
  };
  for (const auto& c : cases) {
    DigTemplateType type;
    type.name = "T";
    EXPECT_EQ(DigTemplateStore::ParseTypeText(c.text, type), c.accepted) << c.text;
    EXPECT_EQ(type.elems.size(), c.templates) << c.text;
    for (const auto& e : type.elems) EXPECT_EQ(e->typeName, "T");
  }
  // Over-long fields keep what the reader's buffers hold.
  DigTemplateType type;
  ASSERT_TRUE(DigTemplateStore::ParseTypeText(
      "<name>" + std::string(70, 'n') + "</name><find>" + std::string(3000, 'f') + "</find><prom>" +
          std::string(600, 'p') + "</prom>",
      type));
  ASSERT_EQ(type.elems.size(), 1u);
  EXPECT_EQ(type.elems[0]->name.size(), DigTemplateStore::kMaxName);
  EXPECT_EQ(type.elems[0]->findings.size(), DigTemplateStore::kMaxFindings);
  EXPECT_EQ(type.elems[0]->prompt.size(), DigTemplateStore::kMaxPrompt);
}

TEST(DiagnosisStore, TwoSavedTypesEqualTheirFilesAndLoadBackInOrder) {
  TempRoot root;
  DigTemplateStore store;
  store.Load(0);
  EXPECT_EQ(store.LastResult(), 0) << "a missing folder is made and the store is empty";
  EXPECT_TRUE(fs::is_directory(root.Host(kFolder)));
  ASSERT_TRUE(store.AddType("Abdomen"));
  EXPECT_EQ(store.LastResult(), DigTemplateStore::RESULT_TYPE_ADDED);
  ASSERT_TRUE(store.AddTemplate("Abdomen", Elem("A", "x", "y")));
  ASSERT_TRUE(store.AddTemplate("Abdomen", Elem("B", "", "")));
  ASSERT_TRUE(store.AddType("Liver"));
  ASSERT_TRUE(store.AddTemplate("Liver", Elem("Normal liver", "Homogeneous echo texture.\r\nNo focal lesion.",
                                               "Normal liver.")));
  ASSERT_TRUE(store.SaveAll());
  for (const char* type : {"Abdomen", "Liver"}) {
    const std::string file = root.Host(kFolder + type + ".txt");
    if (ProgramAvailable("cmp")) {
      const ProgramResult same = RunProgram({"cmp", file, Golden((std::string(type) + ".txt").c_str())});
      EXPECT_EQ(same.status, 0) << type << ": " << same.out;
    }
  }
  EXPECT_EQ(fs::file_size(root.Host(kFolder + "Abdomen.txt")), 94u);

  // A file of another case of extension is a type too; files of no type are not.
  fs::copy_file(root.Host(kFolder + "Liver.txt"), root.Host(kFolder + "Kidney.TXT"));
  root.WriteFile(kFolder + "notes.md", "<name>a</name>");
  DigTemplateStore again;
  again.Load(0);
  ASSERT_EQ(again.GetTypes().size(), 3u);
  DigTemplateType* abdomen = again.FindType("Abdomen");
  ASSERT_NE(abdomen, nullptr);
  ASSERT_EQ(abdomen->elems.size(), 2u);
  EXPECT_EQ(abdomen->elems[0]->name, "A");
  EXPECT_EQ(abdomen->elems[0]->findings, "x");
  EXPECT_EQ(abdomen->elems[0]->prompt, "y");
  EXPECT_EQ(abdomen->elems[1]->name, "B");
  EXPECT_NE(again.FindType("Kidney"), nullptr);
  DigTemplateElem read;
  again.GetTemplate("Liver", "Normal liver", read);
  EXPECT_EQ(read.findings, "Homogeneous echo texture.\r\nNo focal lesion.");

  // An existing folder without a type file cannot be listed as a store.
  fs::remove(root.Host(kFolder + "Abdomen.txt"));
  fs::remove(root.Host(kFolder + "Liver.txt"));
  fs::remove(root.Host(kFolder + "Kidney.TXT"));
  DigTemplateStore none;
  none.Load(0);
  EXPECT_EQ(none.LastResult(), DigTemplateStore::RESULT_LIST_FAILED);
  EXPECT_TRUE(none.GetTypes().empty());
}

TEST(DiagnosisStore, TypeNamesAreOnePlainFileNameAndTextsWhatTheFileGivesBack) {
  TempRoot root;
  DigTemplateStore store;
  store.Load(0);
  for (const std::string& name : std::vector<std::string>{"..\\x", "../x", "a\\b", "a/b", "C:x", "", ".", "..", "a*", "a?", "tab\there",
                                  std::string(64, 'n'), "trailing.", "<name>"}) {
    EXPECT_FALSE(store.AddType(name)) << name;
    EXPECT_EQ(store.LastResult(), DigTemplateStore::RESULT_NAME_REFUSED) << name;
  }
  for (const std::string& name : std::vector<std::string>{"Liver 2", "Abd-1", std::string(63, 'n'), "\xC4\xDA\xBF\xC6"}) EXPECT_TRUE(store.AddType(name)) << name;
  EXPECT_FALSE(store.AddType("Liver 2"));
  EXPECT_EQ(store.LastResult(), DigTemplateStore::RESULT_TYPE_EXISTS);

  const struct {
    const char* type;
    DigTemplateElem elem;
    bool added;
    int32_t result;
  } adds[] = {
      {"Liver 2", Elem("normal", "f", "p"), true, DigTemplateStore::RESULT_ADDED},
      {"Nowhere", Elem("normal", "f", "p"), false, DigTemplateStore::RESULT_NO_TYPE},
      {"Liver 2", Elem("normal", "other", ""), false, DigTemplateStore::RESULT_NAME_EXISTS},
      {"Liver 2", Elem("long", std::string(2048, 'f'), ""), false, DigTemplateStore::RESULT_TEXT_REFUSED},
      {"Liver 2", Elem("longest", std::string(2047, 'f'), std::string(511, 'p')), true, DigTemplateStore::RESULT_ADDED},
      {"Liver 2", Elem("tagged", "a </find> b", ""), false, DigTemplateStore::RESULT_TEXT_REFUSED},
      {"Liver 2", Elem("", "f", ""), false, DigTemplateStore::RESULT_TEXT_REFUSED},
  };
  for (const auto& a : adds) {
    EXPECT_EQ(store.AddTemplate(a.type, a.elem), a.added) << a.elem.name;
    EXPECT_EQ(store.LastResult(), a.result) << a.elem.name;
  }
  EXPECT_FALSE(store.UpdateTemplate("Liver 2", "normal", Elem("normal", "<prom>", ""))) << "a tag would end the field";
  DigTemplateElem kept;
  store.GetTemplate("Liver 2", "normal", kept);
  EXPECT_EQ(kept.findings, "f");

  // A rename never lands on another type's file nor outside the folder.
  ASSERT_TRUE(store.SaveAll());
  EXPECT_FALSE(store.RenameType("Liver 2", "Abd-1"));
  EXPECT_FALSE(store.RenameType("Liver 2", "..\\Liver"));
  EXPECT_TRUE(fs::exists(root.Host(kFolder + "Liver 2.txt")));
  EXPECT_TRUE(store.RenameType("Liver 2", "Liver 3"));
  EXPECT_TRUE(fs::exists(root.Host(kFolder + "Liver 3.txt")));
  EXPECT_EQ(store.FindType("Liver 2"), nullptr);
  EXPECT_EQ(DigTemplateStore::FindElem(store.FindType("Liver 3"), "normal")->typeName, "Liver 2");
  // A rename the file layer refuses (a folder holds the new file name) keeps
  // the type under the name its file still has.
  fs::create_directories(root.Host(kFolder + "Liver 4.txt"));
  EXPECT_FALSE(store.RenameType("Liver 3", "Liver 4"));
  EXPECT_NE(store.FindType("Liver 3"), nullptr);
  EXPECT_TRUE(fs::exists(root.Host(kFolder + "Liver 3.txt")));
  EXPECT_TRUE(store.DeleteType("Abd-1"));
  EXPECT_FALSE(fs::exists(root.Host(kFolder + "Abd-1.txt")));
}

TEST(DiagnosisStore, ASaveThatFailsSaysSoAndKeepsTheTypeToWriteAgain) {
  TempRoot root;
  DigTemplateStore store;
  store.Load(0);
  ASSERT_TRUE(store.AddType("Blocked"));
  ASSERT_TRUE(store.AddTemplate("Blocked", Elem("a", "b", "c")));
  // A folder where the type's file should be: the file cannot take its place.
  fs::create_directories(root.Host(kFolder + "Blocked.txt"));
  EXPECT_FALSE(store.SaveAll());
  EXPECT_TRUE(store.FindType("Blocked")->modified);
  EXPECT_FALSE(fs::exists(root.Host(kFolder + "Blocked.txt.new"))) << "no temporary file is left";
  fs::remove(root.Host(kFolder + "Blocked.txt"));
  EXPECT_TRUE(store.SaveAll());
  EXPECT_FALSE(store.FindType("Blocked")->modified);
  EXPECT_EQ(root.ReadFile(kFolder + "Blocked.txt"), "<name>a</name>\r\n<find>b</find>\r\n<prom>c</prom>\r\n");
}

}  // namespace

namespace {

// Whatever language the program has by the time of the save, the files go
// to the folder the store was read from; the other language's stays as it was.
TEST(DiagnosisStore, SavesGoToTheFolderTheStoreWasReadFrom) {
  const struct {
    int32_t language;
    int32_t other;
  } cases[] = {{DigTemplateStore::kChineseLanguage, 0}, {0, DigTemplateStore::kChineseLanguage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    TempRoot root;
    DigTemplateStore store;
    store.Load(c.language);
    ASSERT_TRUE(store.AddType("Spleen"));
    ASSERT_TRUE(store.AddTemplate("Spleen", Elem("a", "b", "c")));
    ASSERT_TRUE(store.SaveAll());
    EXPECT_TRUE(fs::exists(root.Host(DigTemplateStore::FolderFor(c.language) + "Spleen.txt")));
    EXPECT_FALSE(fs::exists(root.Host(DigTemplateStore::FolderFor(c.other) + "Spleen.txt")));
  }
}

}  // namespace
