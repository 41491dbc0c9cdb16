#pragma once
// WHERE conditions as small trees of expression nodes, rendered to SQL text
// on demand. Every value a leaf carries is written as a numbered parameter
// ("?3") and handed out with the text, so the session binds it: user text
// never becomes statement text. Raw-text leaves (placeholders such as "?1",
// column-to-column conditions, sub-selects) are the program's own SQL and are
// written as given.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/database/HDBValue.h"

enum HQueryOperator : int32_t {
  QOP_EQUAL = 0,
  QOP_NOT_EQUAL = 1,
  QOP_LIKE = 2,
  QOP_NOT_LIKE = 3,
  QOP_GREATER = 4,
  QOP_LESS = 5,
  QOP_GREATER_EQUAL = 6,
  QOP_LESS_EQUAL = 7,
  QOP_IN = 8,
  QOP_NOT_IN = 9,
  QOP_BETWEEN = 10,
  QOP_NOT_BETWEEN = 11,
};

// The text of an operator code; empty for an unknown code.
const char* QueryOperatorText(int32_t op);

// Numbering of the parameters of one statement: each added value takes the
// next number.
struct HSqlParams {
  int32_t next = 1;
  std::vector<HDBColumnValue> values;

  // Appends "?n" for the value to out.
  void Add(std::string& out, HDBColumnValue value);
};

class HQueryExpression {
 public:
  enum JoinMode : int32_t { JOIN_NONE = 0, JOIN_AND = 1, JOIN_OR = 2 };

  explicit HQueryExpression(int32_t capacity);
  virtual ~HQueryExpression();
  HQueryExpression(const HQueryExpression&) = delete;
  HQueryExpression& operator=(const HQueryExpression&) = delete;

  // A leaf writes its own text; a node without filled slots writes nothing.
  virtual void Render(HSqlParams& params, std::string& out) const {}

  // The node takes the child (null empties the slot at index). An index of
  // 0 or less takes the first empty slot, or slot 0 (replacing its child)
  // when every slot is taken. An index at or above the capacity is refused:
  // the child is destroyed and -1 returned.
  void AddAnd(HQueryExpression* child, int32_t index = 0) { Place(child, index, JOIN_AND); }
  void AddOr(HQueryExpression* child, int32_t index = 0) { Place(child, index, JOIN_OR); }
  int32_t AddAndGetIndex(HQueryExpression* child, int32_t index = 0) { return Place(child, index, JOIN_AND); }
  HQueryExpression* GetChild(int32_t index) const;
  // Replaces the child in the slot, leaving the new child's join mode as it is.
  void ReplaceChild(HQueryExpression* child, int32_t index);
  void RemoveChild(int32_t index) { ReplaceChild(nullptr, index); }
  int32_t CountChildren() const;
  bool HasChildren() const { return CountChildren() > 0; }
  int32_t GetCapacity() const { return static_cast<int32_t>(m_slots.size()); }

  // Renders the tree with its parameters numbered from firstParam. The text
  // and the values stay owned by the node until the next rendering, Clear or
  // destruction.
  const char* GetText(int32_t firstParam = 1);
  const std::vector<HDBColumnValue>& GetValues() const { return m_values; }
  // Renders into a statement that is being built (shared numbering).
  void RenderTree(HSqlParams& params, std::string& out) const;

  void Clear();
  int32_t GetJoinMode() const { return m_join; }
  void SetJoinMode(int32_t mode) { m_join = mode; }

 private:
  int32_t Place(HQueryExpression* child, int32_t index, int32_t join);

  std::string m_text;
  std::vector<HDBColumnValue> m_values;
  std::vector<std::unique_ptr<HQueryExpression>> m_slots;
  int32_t m_join = JOIN_NONE;
};

// --- leaves ---

class HIntQueryExpression : public HQueryExpression {
 public:
  HIntQueryExpression(const char* column, int32_t value, int32_t op);
  HIntQueryExpression(const char* column, int64_t value, int32_t op);
  void Render(HSqlParams& params, std::string& out) const override;

 private:
  std::string m_column;
  int64_t m_value;
  int32_t m_size;  // 4 or 8
  int32_t m_op;
};

class HFloatQueryExpression : public HQueryExpression {
 public:
  HFloatQueryExpression(const char* column, float value, int32_t op);
  void Render(HSqlParams& params, std::string& out) const override;

 private:
  std::string m_column;
  float m_value;
  int32_t m_op;
};

class HCharQueryExpression : public HQueryExpression {
 public:
  // raw: the right-hand text is SQL of the program's own, written unchanged;
  // otherwise it is a value and bound.
  HCharQueryExpression(const char* column, const char* text, int32_t op, bool raw);
  void Render(HSqlParams& params, std::string& out) const override;

 private:
  std::string m_column;
  std::string m_text;
  int32_t m_op;
  bool m_raw;
};

class HLikeQueryExpression : public HQueryExpression {
 public:
  // wrap puts "%" before and after the prepared value.
  HLikeQueryExpression(const char* column, const char* value, int32_t op, bool wrap);
  void Render(HSqlParams& params, std::string& out) const override;

 private:
  std::string m_column;
  std::string m_pattern;  // prepared, wrapped
  int32_t m_op;
  bool m_escape;
};

class HInQueryExpression : public HQueryExpression {
 public:
  enum ListKind : int32_t { LIST_FLOAT = 2, LIST_INT = 4, LIST_INT64 = 8, LIST_TEXT = 16, LIST_SQL = 32 };
  HInQueryExpression(const char* column, const char* subSelect, int32_t op);
  HInQueryExpression(const char* column, const std::vector<int32_t>& values, int32_t op);
  HInQueryExpression(const char* column, const std::vector<int64_t>& values, int32_t op);
  HInQueryExpression(const char* column, const std::vector<float>& values, int32_t op);
  // The width of the caller's text array; texts are kept whole, never cut to it.
  HInQueryExpression(const char* column, const std::vector<std::string>& values, int32_t width, int32_t op);
  void Render(HSqlParams& params, std::string& out) const override;

 private:
  std::string m_column;
  std::string m_subSelect;
  std::vector<HDBColumnValue> m_list;
  int32_t m_kind;
  int32_t m_op;
};

class HBetweenQueryExpression : public HQueryExpression {
 public:
  HBetweenQueryExpression(const char* column, int32_t low, int32_t high, int32_t op);
  HBetweenQueryExpression(const char* column, int64_t low, int64_t high, int32_t op);
  HBetweenQueryExpression(const char* column, float low, float high, int32_t op);
  HBetweenQueryExpression(const char* column, const char* low, const char* high, int32_t op);
  void Render(HSqlParams& params, std::string& out) const override;

 private:
  std::string m_column;
  HDBColumnValue m_low;
  HDBColumnValue m_high;
  int32_t m_op;
};

// A ready SQL condition of the program's own ("ROWID=?15").
class HSQLQueryExpression : public HQueryExpression {
 public:
  explicit HSQLQueryExpression(const char* text);
  void Render(HSqlParams& params, std::string& out) const override { out += m_sql; }

 private:
  std::string m_sql;
};

// --- factories: each returns a new leaf that the caller hands to a parent ---

#define HDB_DECLARE_COMPARE_FACTORIES(Suffix)                                \
  HQueryExpression* MakeInt##Suffix(const char* column, int32_t value);       \
  HQueryExpression* MakeInt64##Suffix(const char* column, int64_t value);     \
  HQueryExpression* MakeFloat##Suffix(const char* column, float value);       \
  HQueryExpression* MakeChar##Suffix(const char* column, const char* value); \
  HQueryExpression* MakeColumn##Suffix(const char* column, const char* rawSql);
HDB_DECLARE_COMPARE_FACTORIES(Equal)
HDB_DECLARE_COMPARE_FACTORIES(NotEqual)
HDB_DECLARE_COMPARE_FACTORIES(Greater)
HDB_DECLARE_COMPARE_FACTORIES(Less)
HDB_DECLARE_COMPARE_FACTORIES(GreaterEqual)
HDB_DECLARE_COMPARE_FACTORIES(LessEqual)
#undef HDB_DECLARE_COMPARE_FACTORIES

#define HDB_DECLARE_SET_FACTORIES(Suffix)                                                                   \
  HQueryExpression* MakeSql##Suffix(const char* column, const char* subSelect);                             \
  HQueryExpression* MakeInt##Suffix(const char* column, const std::vector<int32_t>& values);               \
  HQueryExpression* MakeInt64##Suffix(const char* column, const std::vector<int64_t>& values);             \
  HQueryExpression* MakeFloat##Suffix(const char* column, const std::vector<float>& values);               \
  HQueryExpression* MakeChar##Suffix(const char* column, const std::vector<std::string>& values, int32_t width);
HDB_DECLARE_SET_FACTORIES(In)
HDB_DECLARE_SET_FACTORIES(NotIn)
#undef HDB_DECLARE_SET_FACTORIES

#define HDB_DECLARE_RANGE_FACTORIES(Suffix)                                                   \
  HQueryExpression* MakeInt##Suffix(const char* column, int32_t low, int32_t high);           \
  HQueryExpression* MakeInt64##Suffix(const char* column, int64_t low, int64_t high);         \
  HQueryExpression* MakeFloat##Suffix(const char* column, float low, float high);             \
  HQueryExpression* MakeChar##Suffix(const char* column, const char* low, const char* high);
HDB_DECLARE_RANGE_FACTORIES(Between)
HDB_DECLARE_RANGE_FACTORIES(NotBetween)
#undef HDB_DECLARE_RANGE_FACTORIES

HQueryExpression* MakeLike(const char* column, const char* value, bool wrap);
HQueryExpression* MakeNotLike(const char* column, const char* value, bool wrap);
HQueryExpression* MakeQueryExpression(int32_t capacity);
HQueryExpression* MakeSqlExpression(const char* sql);
