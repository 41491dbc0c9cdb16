#pragma once
// The statement text object: every statement the layer sends is built here
// from table definitions, column descriptors, query expressions and tails.
// The values of the conditions are not written into the text; they come out
// as numbered parameters (GetValues, numbered from GetValueBase) for the
// session to bind. A statement longer than kMaxText characters is refused
// (empty text, IsRefused), never cut.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/patient/database/HDBTableDef.h"
#include "zivudid/component/patient/database/HQueryExpression.h"

class HDBPropertyExp;
class HObjectReader;
class HPersistObject;

// Join kind codes: 0 none, 1 JOIN, 2 NATURAL, 3 LEFT, 4 RIGHT, 5 FULL,
// 6 OUTER, 8 CROSS, any other INNER.
const char* JoinKeyword(int32_t kind);
// "a0", "a1" ... "a9", "b0" ...: a process-wide position; reset restarts it.
std::string NextTableAlias(bool reset);

class HSqlText {
 public:
  static constexpr size_t kMaxText = 4095;

  HSqlText() = default;
  explicit HSqlText(const HDBTableDef* table) : m_def(table), m_table(table ? table->name : "") {}
  explicit HSqlText(const char* tableName) : m_table(tableName ? tableName : "") {}

  // Parameters of the conditions are numbered from here on (the session's
  // own values take the numbers below it).
  void SetFirstParam(int32_t first) { m_firstParam = first > 0 ? first : 1; }

  // --- over the table definition ---
  const char* BuildCreateTableSql(bool temp, const char* schema);
  const char* BuildCreateTableAsSql(const char* select, const char* schema, bool temp);
  const char* BuildCreateIndexSql(int32_t index, const char* const* columns, int32_t count, const char* schema);
  const char* BuildTableIndexSql(int32_t index, const char* schema);
  const char* BuildRenameTableSql(const char* newName, const char* schema);
  const char* BuildAddColumnSql(const HDBColumnDef& column, const char* schema);
  const char* BuildDropTableSql(const char* schema);
  const char* BuildDropIndexSql(int32_t index, const char* schema);

  // --- over the table name ---
  const char* BuildInsertSql(const HPersistObject& object);
  const char* BuildInsertSelectAllSql(const char* source, HQueryExpression* where, HDBPropertyExp* tail);
  const char* BuildInsertSelectSql(const HColumnDescriptor* columns, int32_t count, const char* source,
                                   HQueryExpression* where, HDBPropertyExp* tail);
  const char* BuildInsertSelectDefSql(const HDBColumnDef* columns, int32_t count, const char* source,
                                      HQueryExpression* where, HDBPropertyExp* tail);
  const char* BuildInsertUnionSql(const char* first, HQueryExpression* firstWhere, const char* second,
                                  HQueryExpression* secondWhere, HDBPropertyExp* tail);
  const char* BuildUpdateSql(const HPersistObject& object, HQueryExpression* where);
  // Null when there is no value.
  const char* BuildUpdateValuesSql(const HDBColumnValue* values, int32_t count, HQueryExpression* where);
  const char* BuildDeleteSql(HQueryExpression* where, const char* schema);
  const char* BuildDropTriggerSql(const char* trigger);
  const char* BuildSelectCountSql(const char* column, HQueryExpression* where, HDBPropertyExp* tail,
                                  const char* subSelect, const char* alias);
  const char* BuildSelectSql(const char* columns, HQueryExpression* where, HDBPropertyExp* tail,
                             const char* subSelect, const char* alias, bool distinct);
  const char* BuildSelectColumnsSql(const HColumnDescriptor* columns, int32_t count, HQueryExpression* where,
                                    HDBPropertyExp* tail, const char* subSelect, const char* alias, bool distinct);
  const char* BuildSelectObjectSql(const HPersistObject& object, HQueryExpression* where, HDBPropertyExp* tail);

  // --- joins ---
  const char* BuildJoinSelectSql(const HObjectReader& reader, HQueryExpression* where, HDBPropertyExp* tail);
  const char* BuildExplicitJoinSelectSql(const char* const* columns, int32_t count, const char* first,
                                         HQueryExpression* where, int32_t joinKind, const char* const* usingColumns,
                                         int32_t usingCount, const char* firstAlias, const char* second,
                                         const char* secondAlias, HDBPropertyExp* tail, bool distinct);

  const char* GetText() const { return m_text.c_str(); }
  bool IsRefused() const { return m_refused; }
  const std::vector<HDBColumnValue>& GetValues() const { return m_params.values; }
  int32_t GetValueBase() const { return m_valueBase; }

  // Appends a text of the caller's (a cached SELECT) and then the condition
  // and tail, as the session does for queries of persist objects.
  const char* BuildFromText(const std::string& text, HQueryExpression* where, HDBPropertyExp* tail);

 private:
  struct Run {
    const HDBTableDef* table;
    int32_t first;
    int32_t length;
    std::string prefix;
  };

  void Begin();
  const char* Finish();
  void AppendWhere(HQueryExpression* where, HDBPropertyExp* tail);
  void AppendFromClause(const char* subSelect, const char* alias, HQueryExpression* where, HDBPropertyExp* tail);
  void AppendSchema(const char* schema);
  void AppendIndexName(int32_t index);
  static std::vector<Run> GroupColumnsByTable(const HColumnDescriptor* columns, int32_t count);
  static std::string BuildJoinClause(const std::vector<Run>& runs, int32_t joinKind);
  static std::string AppendUsingClause(const std::vector<Run>& runs, size_t run);

  const HDBTableDef* m_def = nullptr;
  std::string m_table;
  std::string m_text;
  HSqlParams m_params;
  int32_t m_firstParam = 1;
  int32_t m_valueBase = 1;
  bool m_refused = false;
};
