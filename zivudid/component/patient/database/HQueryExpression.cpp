/*
 * Builds the text of SQL conditions from a tree of expression objects and collects the values to
 * bind to it. A leaf writes one condition; a composite joins its children in slot order with AND
 * or OR. GetText starts the walk, RenderTree descends through the slots, and one HSqlParams handed
 * down all the way numbers the placeholders, so that numbers and values stay in the same order.
 * The factories return bare pointers, which Place or ReplaceChild take over into the tree.
 */
#include "zivudid/component/patient/database/HQueryExpression.h"

#include "zivudid/component/patient/database/HDBText.h"

const char* QueryOperatorText(int32_t op) {
  // Indexed by the operator number, so the order here has to match the QOP_ constants. A number
  // outside 0 to 11 gives empty text, which leaves a condition without an operator.
  static const char* const kText[] = {"=", "!=", "LIKE", "NOT LIKE", ">", "<", ">=", "<=",
                                      "IN", "NOT IN", "BETWEEN", "NOT BETWEEN"};
  return op >= 0 && op < 12 ? kText[op] : "";
}

// Placeholder and value are added in one step, which keeps them paired: with next at 3 this writes
// ?3, stores the value and leaves next at 4.
void HSqlParams::Add(std::string& out, HDBColumnValue value) {
  out += '?';
  out += std::to_string(next++);
  values.push_back(std::move(value));
}

// ------------------------------------------------------------ composite

HQueryExpression::HQueryExpression(int32_t capacity) : m_slots(capacity > 0 ? capacity : 0) {}

HQueryExpression::~HQueryExpression() = default;

int32_t HQueryExpression::Place(HQueryExpression* child, int32_t index, int32_t join) {
  // Owns the child from here on, so one that is refused is destroyed; after a result of -1 the
  // caller must not use its pointer.
  std::unique_ptr<HQueryExpression> owned(child);
  const auto capacity = static_cast<int32_t>(m_slots.size());
  if (index >= capacity) return -1;
  if (!owned) {
    if (index >= 0) m_slots[index].reset();
    return index;
  }
  owned->m_join = join;
  // Index 0 asks for the first free slot just as a negative one does: with slot 0 taken and slot 1
  // free, Place(child, 0, join) returns 1. When no slot is free, index stays 0 and the child there
  // is replaced. A positive index names its slot exactly and replaces what it holds.
  if (index <= 0) {
    index = 0;
    for (int32_t i = 0; i < capacity; ++i) {
      if (!m_slots[i]) {
        index = i;
        break;
      }
    }
    if (capacity == 0) return -1;
  }
  m_slots[index] = std::move(owned);
  return index;
}

HQueryExpression* HQueryExpression::GetChild(int32_t index) const {
  return index >= 0 && index < GetCapacity() ? m_slots[index].get() : nullptr;
}

void HQueryExpression::ReplaceChild(HQueryExpression* child, int32_t index) {
  // The new child keeps the join it already has, unlike in Place. Null empties the slot, and a
  // child for an index out of range is destroyed.
  std::unique_ptr<HQueryExpression> owned(child);
  if (index >= 0 && index < GetCapacity()) m_slots[index] = std::move(owned);
}

int32_t HQueryExpression::CountChildren() const {
  int32_t n = 0;
  for (const auto& s : m_slots) n += s ? 1 : 0;
  return n;
}

void HQueryExpression::RenderTree(HSqlParams& params, std::string& out) const {
  const int32_t filled = CountChildren();
  // Leaves have no slots, so this is where they write themselves; a composite whose slots are all
  // empty also ends here.
  if (filled == 0) {
    Render(params, out);
    return;
  }
  std::string text;
  for (const auto& child : m_slots) {
    if (!child) continue;
    // Tests the text so far, not the slot number, so the first child that writes something gets no
    // AND or OR in front, whatever its join. JOIN_NONE puts nothing between two conditions.
    if (!text.empty()) {
      if (child->m_join == JOIN_AND) text += " AND ";
      if (child->m_join == JOIN_OR) text += " OR ";
    }
    // A group is put in parentheses only when it joins several conditions
    // and stands beside other conditions.
    const bool group = child->CountChildren() > 1 && filled > 1;
    if (group) text += '(';
    // The same params go down into the child, so numbering runs on across groups: a condition on
    // a, joined by AND with a group of b OR c, gives a=?1 AND (b=?2 OR c=?3).
    child->RenderTree(params, text);
    if (group) text += ')';
  }
  out += text;
}

const char* HQueryExpression::GetText(int32_t firstParam) {
  HSqlParams params;
  // The lowest number is 1. A caller that has already used ?1 and ?2 passes 3, and m_values[0]
  // then belongs to ?3.
  params.next = firstParam > 0 ? firstParam : 1;
  std::string text;
  RenderTree(params, text);
  // The returned pointer refers to m_text, so it holds only until the next GetText or Clear or the
  // end of this object. m_values is replaced along with it and matches this text.
  m_text = std::move(text);
  m_values = std::move(params.values);
  return m_text.c_str();
}

void HQueryExpression::Clear() {
  for (auto& s : m_slots) s.reset();
  m_text.clear();
  m_values.clear();
  m_join = JOIN_NONE;
}

// ---------------------------------------------------------------- leaves

namespace {
std::string Column(const char* c) { return c ? c : ""; }

HDBColumnValue TextValue(const char* text) { return HDBColumnValue(nullptr, text ? text : "", false); }
}  // namespace

// Both widths share m_value; m_size remembers which one was given, so that Render binds the same
// type again and the cast back to 32 bits loses nothing.
HIntQueryExpression::HIntQueryExpression(const char* column, int32_t value, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_value(value), m_size(4), m_op(op) {}

HIntQueryExpression::HIntQueryExpression(const char* column, int64_t value, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_value(value), m_size(8), m_op(op) {}

void HIntQueryExpression::Render(HSqlParams& params, std::string& out) const {
  // No spaces are written, so only the symbol operators fit: QOP_LIKE would give ageLIKE?1. The
  // comparison factories below pass only symbols; age, 18 and QOP_GREATER_EQUAL give age>=?1.
  out += m_column;
  out += QueryOperatorText(m_op);
  if (m_size == 4)
    params.Add(out, HDBColumnValue(nullptr, static_cast<int32_t>(m_value)));
  else
    params.Add(out, HDBColumnValue(nullptr, m_value));
}

HFloatQueryExpression::HFloatQueryExpression(const char* column, float value, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_value(value), m_op(op) {}

void HFloatQueryExpression::Render(HSqlParams& params, std::string& out) const {
  out += m_column;
  out += QueryOperatorText(m_op);
  params.Add(out, HDBColumnValue(nullptr, m_value));
}

HCharQueryExpression::HCharQueryExpression(const char* column, const char* text, int32_t op, bool raw)
    : HQueryExpression(0), m_column(Column(column)), m_text(text ? text : ""), m_op(op), m_raw(raw) {}

void HCharQueryExpression::Render(HSqlParams& params, std::string& out) const {
  out += m_column;
  out += QueryOperatorText(m_op);
  // Raw text goes into the statement as it is and uses up no parameter number. The MakeColumn
  // factories rely on this to compare two columns, as in a.id=b.id, so it must be valid SQL and
  // not a plain value.
  if (m_raw)
    out += m_text;
  else
    params.Add(out, TextValue(m_text.c_str()));
}

HLikeQueryExpression::HLikeQueryExpression(const char* column, const char* value, int32_t op, bool wrap)
    : HQueryExpression(0), m_column(Column(column)), m_op(op) {
  std::string prepared = PrepareLikePattern(std::string(value ? value : ""));
  // The check reads the prepared text. The % signs of wrap are added after it, so
  // PrepareLikePattern does not see them and they work as wildcards: if it leaves ab unchanged,
  // the pattern becomes %ab%.
  m_escape = prepared.find('!') != std::string::npos;
  m_pattern = wrap ? "%" + prepared + "%" : prepared;
}

void HLikeQueryExpression::Render(HSqlParams& params, std::string& out) const {
  out += m_column;
  out += ' ';
  out += QueryOperatorText(m_op);
  out += ' ';
  params.Add(out, TextValue(m_pattern.c_str()));
  out += ' ';
  // Declares ! as the escape sign only for a pattern that holds one; without the clause ! would be
  // matched as a plain character.
  if (m_escape) out += " ESCAPE '!' ";
}

HInQueryExpression::HInQueryExpression(const char* column, const char* subSelect, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_subSelect(subSelect ? subSelect : ""), m_kind(LIST_SQL),
      m_op(op) {}

HInQueryExpression::HInQueryExpression(const char* column, const std::vector<int32_t>& values, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_kind(LIST_INT), m_op(op) {
  for (int32_t v : values) m_list.emplace_back(nullptr, v);
}

HInQueryExpression::HInQueryExpression(const char* column, const std::vector<int64_t>& values, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_kind(LIST_INT64), m_op(op) {
  for (int64_t v : values) m_list.emplace_back(nullptr, v);
}

HInQueryExpression::HInQueryExpression(const char* column, const std::vector<float>& values, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_kind(LIST_FLOAT), m_op(op) {
  for (float v : values) m_list.emplace_back(nullptr, v);
}

HInQueryExpression::HInQueryExpression(const char* column, const std::vector<std::string>& values, int32_t width,
                                       int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_kind(LIST_TEXT), m_op(op) {
  for (const auto& v : values) m_list.push_back(TextValue(v.c_str()));
}

void HInQueryExpression::Render(HSqlParams& params, std::string& out) const {
  out += m_column;
  out += ' ';
  out += QueryOperatorText(m_op);
  out += " (";
  if (m_kind == LIST_SQL) {
    out += m_subSelect;
  } else {
    // One placeholder per element: three values from ?4 on give IN (?4,?5,?6). An empty list
    // writes IN ().
    for (size_t i = 0; i < m_list.size(); ++i) {
      if (i) out += ',';
      params.Add(out, m_list[i]);
    }
  }
  out += ')';
}

HBetweenQueryExpression::HBetweenQueryExpression(const char* column, int32_t low, int32_t high, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_low(nullptr, low), m_high(nullptr, high), m_op(op) {}

HBetweenQueryExpression::HBetweenQueryExpression(const char* column, int64_t low, int64_t high, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_low(nullptr, low), m_high(nullptr, high), m_op(op) {}

HBetweenQueryExpression::HBetweenQueryExpression(const char* column, float low, float high, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_low(nullptr, low), m_high(nullptr, high), m_op(op) {}

HBetweenQueryExpression::HBetweenQueryExpression(const char* column, const char* low, const char* high, int32_t op)
    : HQueryExpression(0), m_column(Column(column)), m_low(TextValue(low)), m_high(TextValue(high)), m_op(op) {}

void HBetweenQueryExpression::Render(HSqlParams& params, std::string& out) const {
  out += m_column;
  out += ' ';
  out += QueryOperatorText(m_op);
  out += ' ';
  // The low bound is added first because BETWEEN expects it before AND: 18 and 65 on age give age
  // BETWEEN ?1 AND ?2. BETWEEN counts both ends in and finds nothing when low is above high.
  params.Add(out, m_low);
  out += " AND ";
  params.Add(out, m_high);
}

HSQLQueryExpression::HSQLQueryExpression(const char* text) : HQueryExpression(0), m_sql(text ? text : "") {}

// ------------------------------------------------------------- factories

#define HDB_DEFINE_COMPARE_FACTORIES(Suffix, op)                                                              \
  HQueryExpression* MakeInt##Suffix(const char* c, int32_t v) { return new HIntQueryExpression(c, v, op); }    \
  HQueryExpression* MakeInt64##Suffix(const char* c, int64_t v) { return new HIntQueryExpression(c, v, op); }  \
  HQueryExpression* MakeFloat##Suffix(const char* c, float v) { return new HFloatQueryExpression(c, v, op); }  \
  HQueryExpression* MakeChar##Suffix(const char* c, const char* v) {                                           \
    return new HCharQueryExpression(c, v, op, false);                                                         \
  }                                                                                                            \
  HQueryExpression* MakeColumn##Suffix(const char* c, const char* v) { return new HCharQueryExpression(c, v, op, true); }
// Each use makes five functions, for Equal from MakeIntEqual to MakeColumnEqual, that differ in
// the type of the value. They return a new object that the caller owns until it is placed in a
// tree.
HDB_DEFINE_COMPARE_FACTORIES(Equal, QOP_EQUAL)
HDB_DEFINE_COMPARE_FACTORIES(NotEqual, QOP_NOT_EQUAL)
HDB_DEFINE_COMPARE_FACTORIES(Greater, QOP_GREATER)
HDB_DEFINE_COMPARE_FACTORIES(Less, QOP_LESS)
HDB_DEFINE_COMPARE_FACTORIES(GreaterEqual, QOP_GREATER_EQUAL)
HDB_DEFINE_COMPARE_FACTORIES(LessEqual, QOP_LESS_EQUAL)
#undef HDB_DEFINE_COMPARE_FACTORIES

#define HDB_DEFINE_SET_FACTORIES(Suffix, op)                                                                    \
  HQueryExpression* MakeSql##Suffix(const char* c, const char* s) { return new HInQueryExpression(c, s, op); }  \
  HQueryExpression* MakeInt##Suffix(const char* c, const std::vector<int32_t>& v) {                             \
    return new HInQueryExpression(c, v, op);                                                                   \
  }                                                                                                             \
  HQueryExpression* MakeInt64##Suffix(const char* c, const std::vector<int64_t>& v) {                           \
    return new HInQueryExpression(c, v, op);                                                                   \
  }                                                                                                             \
  HQueryExpression* MakeFloat##Suffix(const char* c, const std::vector<float>& v) {                             \
    return new HInQueryExpression(c, v, op);                                                                   \
  }                                                                                                             \
  HQueryExpression* MakeChar##Suffix(const char* c, const std::vector<std::string>& v, int32_t w) {             \
    return new HInQueryExpression(c, v, w, op);                                                                \
  }
HDB_DEFINE_SET_FACTORIES(In, QOP_IN)
HDB_DEFINE_SET_FACTORIES(NotIn, QOP_NOT_IN)
#undef HDB_DEFINE_SET_FACTORIES

#define HDB_DEFINE_RANGE_FACTORIES(Suffix, op)                                                           \
  HQueryExpression* MakeInt##Suffix(const char* c, int32_t l, int32_t h) {                               \
    return new HBetweenQueryExpression(c, l, h, op);                                                    \
  }                                                                                                      \
  HQueryExpression* MakeInt64##Suffix(const char* c, int64_t l, int64_t h) {                             \
    return new HBetweenQueryExpression(c, l, h, op);                                                    \
  }                                                                                                      \
  HQueryExpression* MakeFloat##Suffix(const char* c, float l, float h) {                                 \
    return new HBetweenQueryExpression(c, l, h, op);                                                    \
  }                                                                                                      \
  HQueryExpression* MakeChar##Suffix(const char* c, const char* l, const char* h) {                      \
    return new HBetweenQueryExpression(c, l, h, op);                                                    \
  }
HDB_DEFINE_RANGE_FACTORIES(Between, QOP_BETWEEN)
HDB_DEFINE_RANGE_FACTORIES(NotBetween, QOP_NOT_BETWEEN)
#undef HDB_DEFINE_RANGE_FACTORIES

HQueryExpression* MakeLike(const char* c, const char* v, bool wrap) { return new HLikeQueryExpression(c, v, QOP_LIKE, wrap); }
HQueryExpression* MakeNotLike(const char* c, const char* v, bool wrap) {
  return new HLikeQueryExpression(c, v, QOP_NOT_LIKE, wrap);
}
// The capacity limits how many conditions the composite can hold, as Place does not add slots.
HQueryExpression* MakeQueryExpression(int32_t capacity) { return new HQueryExpression(capacity); }
HQueryExpression* MakeSqlExpression(const char* sql) { return new HSQLQueryExpression(sql); }
