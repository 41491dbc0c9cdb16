// Rows of a tree table as another program (or a damaged file) may have left
// them, loaded through the session and linked into a tree, and the pattern
// matcher behind "CharLike" on the texts that follow.
//
// Input: a row count (low 6 bits of the first byte), then 4 bytes a row
// (UID, parent UID, tag, value length), then the value bytes of the rows,
// then a pattern and a text separated by a zero byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"

namespace {
void Walk(const HPersistTreeNode& node, int32_t depth, size_t& seen) {
  // Linked nodes form a tree: no node is met twice.
  if (++seen > 64 || depth > 64) abort();
  for (const auto& [tag, child] : node.Children()) Walk(*child, depth + 1, seen);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t rows = data[0] & 63;
  size_t at = 1;
  if (size < at + rows * 4) return 0;
  HDBSession db(":memory:");
  db.CreateTable(PatientStudyInfoEx, false, nullptr, false, false);
  HDBStatement* insert = db.GetEngine()->Prepare("INSERT INTO PatientStudyInfoEx VALUES (1, ?1, ?2, ?3, ?4);", -1, true);
  size_t valueAt = at + rows * 4;
  for (size_t r = 0; r < rows; ++r, at += 4) {
    const size_t length = data[at + 3] & 15;
    const size_t take = valueAt + length <= size ? length : size - valueAt;
    insert->Reset();
    insert->BindInt(1, data[at] & 15);
    insert->BindInt(2, data[at + 1] & 15);
    insert->BindInt64(3, data[at + 2]);
    insert->BindBlob(4, data + valueAt, static_cast<int32_t>(take));
    insert->Execute();
    valueAt += take;
  }
  db.GetEngine()->ReleaseStatement(insert);

  HPersistTree tree(TreeTableColumns(PatientStudyInfoEx), kTreeColumnCount, 1);
  tree.SetTable(&PatientStudyInfoEx);
  HQueryExpression all(1);
  all.AddAnd(MakeIntEqual("TAG_TreeID", 1));
  if (db.ReadTree(&all, &tree)) {
    size_t seen = 0;
    for (const auto& [tag, node] : tree.TopNodes()) Walk(*node, 0, seen);
    HPersistTree copy(tree);
    if (copy.TopNodes().size() != tree.TopNodes().size()) abort();
  }

  // Every character made literal, a text matches itself exactly.
  const std::string rest(reinterpret_cast<const char*>(data) + valueAt, size - valueAt);
  const size_t split = rest.find('\0');
  const std::string pattern = rest.substr(0, split);
  std::string text = split == std::string::npos ? std::string() : rest.substr(split + 1);
  text = text.substr(0, text.find('\0'));
  if (pattern.size() > 64 || text.size() > 256) return 0;
  LikeMatch(pattern.c_str(), text.c_str(), true);
  LikeMatch(pattern.c_str(), text.c_str(), false);
  std::string literal;
  for (char c : text) {
    literal += '!';
    literal += c;
  }
  if (!LikeMatch(literal.c_str(), text.c_str(), true)) abort();
  return 0;
}
