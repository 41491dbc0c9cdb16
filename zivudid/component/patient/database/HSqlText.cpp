/*
 * Builds SQL statements for SQLite as text, with the values of conditions kept beside the text for
 * binding. A build method starts with Begin, which drops the previous statement, appends its
 * pieces to m_text and ends in Finish, which checks the result and returns a pointer into m_text.
 * Conditions and tails are rendered through the shared m_params, so their numbers run on across
 * the whole statement. A problem met on the way sets m_refused and building carries on; Finish
 * then empties the text. The returned pointer holds until the next build or the end of the object,
 * so one object serves one statement at a time.
 */
#include "zivudid/component/patient/database/HSqlText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/component/patient/database/HDBPropertyExp.h"
#include "zivudid/component/patient/database/HDBText.h"
#include "zivudid/component/patient/database/HPersistObject.h"

// Kind 0 yields an empty string, not null, and BuildExplicitJoinSelectSql tests its first
// character to leave the second table out. Unlisted codes such as 7 fall through to INNER JOIN.
const char* JoinKeyword(int32_t kind) {
  switch (kind) {
    case 0: return "";
    case 1: return " JOIN ";
    case 2: return " NATURAL JOIN ";
    case 3: return " LEFT JOIN ";
    case 4: return " RIGHT JOIN ";
    case 5: return " FULL JOIN ";
    case 6: return " OUTER JOIN ";
    case 8: return " CROSS JOIN ";
    default: return " INNER JOIN ";
  }
}

// The position packs letter and digit: 37 gives 'a' + 3 and '0' + 7, so "d7". Taking it modulo 260
// (26 letters times 10 digits) keeps the letter within a to z; after "z9" the names start again at
// "a0", so a statement with more than 260 aliases would see repeats.
std::string NextTableAlias(bool reset) {
  static int32_t position = 0;
  if (reset) position = 0;
  const int32_t at = position;
  position = (position + 1) % 260;
  return std::string(1, static_cast<char>('a' + at / 10)) + static_cast<char>('0' + at % 10);
}

namespace {
// Writes fixed notation with six decimals and no exponent: 0.25 becomes 0.250000.
std::string FloatText(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%f", v);
  return b;
}

// Text defaults are the program's constants; a quote in one stays a quote.
std::string QuotedDefault(const char* text) { return "'" + ReplaceAll(std::string(text ? text : ""), "'", "''") + "'"; }
}  // namespace

// Clears what a previous build left: text, collected values and the refusal mark. The table and
// m_firstParam stay, so a first number set once applies to later builds too. Value i of GetValues
// belongs to parameter m_valueBase + i, which is why builders that move next move m_valueBase with
// it.
void HSqlText::Begin() {
  m_text.clear();
  m_params = HSqlParams();
  m_params.next = m_firstParam;
  m_valueBase = m_firstParam;
  m_refused = false;
}

// Exactly 4095 characters still pass; 4096 are refused. The collected values are not cleared on
// refusal, so a caller has to look at IsRefused or the empty text before binding.
const char* HSqlText::Finish() {
  if (m_refused || m_text.size() > kMaxText) {
    m_text.clear();
    m_refused = true;
  }
  return m_text.c_str();
}

void HSqlText::AppendWhere(HQueryExpression* where, HDBPropertyExp* tail) {
  // A null or childless condition writes no WHERE at all, and the statement then applies to every
  // row.
  if (where && where->HasChildren()) {
    m_text += " WHERE ";
    where->RenderTree(m_params, m_text);
  }
  // The tail comes after the condition both in the text and in the numbering. If it reports
  // failure, the partly written text must not be run, hence the refusal.
  if (tail && !tail->Render(m_params, m_text)) m_refused = true;
}

// A sub-select takes the place of the table name. Its own placeholders are copied as they stand
// and not counted, so conditions that need separate values have to start above them: with ?1 and
// ?2 inside, call SetFirstParam(3) before building.
void HSqlText::AppendFromClause(const char* subSelect, const char* alias, HQueryExpression* where,
                                HDBPropertyExp* tail) {
  if (subSelect) {
    m_text += '(';
    m_text += subSelect;
    m_text += ')';
    m_text += alias ? alias : "";
  } else {
    m_text += m_table;
  }
  AppendWhere(where, tail);
}

void HSqlText::AppendSchema(const char* schema) {
  // The schema name becomes statement text and cannot be bound, so a name that fails the check
  // refuses the statement. It is still appended below, but Finish discards the text. Null or empty
  // means no prefix.
  if (schema && *schema && !IsPlainSqlName(schema)) m_refused = true;
  if (schema && *schema) {
    m_text += schema;
    m_text += '.';
  }
}

// Index 0 of table T is T_INDEX and index 1 is T_INDEX1. Creating and dropping both take the name
// from here, so changing the pattern would leave existing indexes out of reach of
// BuildDropIndexSql.
void HSqlText::AppendIndexName(int32_t index) {
  m_text += m_table;
  m_text += "_INDEX";
  if (index > 0) m_text += std::to_string(index);
}

const char* HSqlText::BuildFromText(const std::string& text, HQueryExpression* where, HDBPropertyExp* tail) {
  Begin();
  m_text = text;
  AppendWhere(where, tail);
  return Finish();
}

// ------------------------------------------------------ table definition

const char* HSqlText::BuildCreateTableSql(bool temp, const char* schema) {
  Begin();
  m_text = temp ? "CREATE TEMP TABLE IF NOT EXISTS " : "CREATE TABLE IF NOT EXISTS ";
  AppendSchema(schema);
  m_text += m_table;
  m_text += " (";
  if (!m_def) return Finish();
  for (int32_t i = 0; i < m_def->columnCount; ++i) {
    const HDBColumnDef& c = m_def->columns[i];
    m_text += c.name;
    if (c.hasDefault) {
      switch (c.type) {
        case DB_TYPE_NULL: m_text += " DEFAULT NULL "; break;
        case DB_TYPE_FLOAT: m_text += " DEFAULT " + FloatText(c.floatDefault) + " "; break;
        case DB_TYPE_INT:
        case DB_TYPE_INT64: m_text += " DEFAULT  " + std::to_string(c.intDefault) + " "; break;
        case DB_TYPE_STRING:
        case DB_TYPE_CHARS: m_text += " DEFAULT " + QuotedDefault(c.textDefault) + " "; break;
        default: break;
      }
    }
    // Other columns are declared without a type, which SQLite allows. INTEGER PRIMARY KEY makes
    // the column an alias of the row id.
    if (c.primaryKey) m_text += c.autoincrement ? " INTEGER PRIMARY KEY AUTOINCREMENT" : " INTEGER PRIMARY KEY";
    m_text += i + 1 < m_def->columnCount ? "," : ");";
  }
  return Finish();
}

// The columns come from the select, not from m_def, so defaults and the primary key of the
// definition are not carried over. If the table already exists, IF NOT EXISTS leaves it and its
// rows unchanged.
const char* HSqlText::BuildCreateTableAsSql(const char* select, const char* schema, bool temp) {
  Begin();
  m_text = temp ? "CREATE TEMP TABLE IF NOT EXISTS " : "CREATE TABLE IF NOT EXISTS ";
  AppendSchema(schema);
  m_text += m_table;
  m_text += " AS ";
  m_text += select ? select : "";
  return Finish();
}

const char* HSqlText::BuildCreateIndexSql(int32_t index, const char* const* columns, int32_t count,
                                          const char* schema) {
  Begin();
  // Without columns the result is an empty text that is not marked as refused, so IsRefused alone
  // does not reveal this case.
  if (count < 1 || !columns) return Finish();
  m_text = "CREATE INDEX IF NOT EXISTS ";
  AppendSchema(schema);
  AppendIndexName(index);
  // The schema goes before the index name, not here: SQLite takes the table after ON without a
  // prefix.
  m_text += " ON " + m_table + "(";
  for (int32_t i = 0; i < count; ++i) {
    if (i) m_text += ',';
    m_text += columns[i];
  }
  m_text += ");";
  return Finish();
}

const char* HSqlText::BuildTableIndexSql(int32_t index, const char* schema) {
  if (!m_def || !m_def->indexCounts || index < 0 || index >= m_def->indexCount) {
    // An index outside the definition still runs Begin and Finish, so GetText returns an empty
    // text and not the statement built before.
    Begin();
    return Finish();
  }
  return BuildCreateIndexSql(index, m_def->indexColumns[index], m_def->indexCounts[index], schema);
}

// The new name carries no schema, because SQLite renames a table within its own database.
const char* HSqlText::BuildRenameTableSql(const char* newName, const char* schema) {
  Begin();
  m_text = "ALTER TABLE ";
  AppendSchema(schema);
  m_text += m_table + " RENAME TO " + (newName ? newName : "");
  return Finish();
}

const char* HSqlText::BuildAddColumnSql(const HDBColumnDef& c, const char* schema) {
  Begin();
  m_text = "ALTER TABLE ";
  AppendSchema(schema);
  m_text += m_table + " ADD COLUMN " + c.name;
  // NOT NULL is paired with a default here because SQLite needs one to fill the rows already
  // present. A column without a default gets its bare name, and existing rows read NULL from it.
  if (c.hasDefault) {
    switch (c.type) {
      case DB_TYPE_NULL: m_text += " DEFAULT NULL "; break;
      case DB_TYPE_FLOAT: m_text += " NOT NULL DEFAULT " + FloatText(c.floatDefault) + " "; break;
      case DB_TYPE_INT:
      case DB_TYPE_INT64: m_text += " NOT NULL DEFAULT  " + std::to_string(c.intDefault) + " "; break;
      case DB_TYPE_STRING:
      case DB_TYPE_CHARS: m_text += " NOT NULL DEFAULT " + QuotedDefault(c.textDefault) + " "; break;
      default: break;
    }
  }
  return Finish();
}

const char* HSqlText::BuildDropTableSql(const char* schema) {
  Begin();
  m_text = "DROP TABLE IF EXISTS ";
  AppendSchema(schema);
  m_text += m_table;
  return Finish();
}

const char* HSqlText::BuildDropIndexSql(int32_t index, const char* schema) {
  Begin();
  m_text = "DROP INDEX IF EXISTS ";
  AppendSchema(schema);
  AppendIndexName(index);
  return Finish();
}

// ------------------------------------------------------------ table name

const char* HSqlText::BuildInsertSql(const HPersistObject& object) {
  Begin();
  // SchemaPrefix is joined directly to the table name, so it has to bring its own dot.
  m_text = "INSERT INTO " + object.SchemaPrefix() + m_table + " (";
  std::string values;
  bool first = true;
  for (int32_t i = 0; i < object.Count(); ++i) {
    const HColumnDescriptor& d = object.Descriptors()[i];
    if (!d.insert) continue;
    if (!first) {
      m_text += ',';
      values += ',';
    }
    first = false;
    m_text += d.name;
    // The number follows the descriptor's position, not its place in the list: if descriptor 1 of
    // three is not inserted, the text holds ?1,?3. Whoever binds must number by position as well.
    values += "?" + std::to_string(i + 1);
  }
  m_text += " ) VALUES(" + values + ");";
  return Finish();
}

const char* HSqlText::BuildInsertSelectAllSql(const char* source, HQueryExpression* where, HDBPropertyExp* tail) {
  Begin();
  m_text = "INSERT INTO " + m_table + " SELECT * FROM " + (source ? source : "");
  AppendWhere(where, tail);
  return Finish();
}

// The same name list serves both sides, so each target column is filled from the source column of
// the same name, whatever the column order of the two tables.
const char* HSqlText::BuildInsertSelectSql(const HColumnDescriptor* columns, int32_t count, const char* source,
                                           HQueryExpression* where, HDBPropertyExp* tail) {
  Begin();
  std::string names;
  for (int32_t i = 0; columns && i < count; ++i) {
    if (i) names += ',';
    names += columns[i].name;
  }
  m_text = "INSERT INTO " + (columns && count > 0 ? columns[0].schemaPrefix : std::string()) + m_table + " (" +
           names + ") SELECT " + names + " FROM " + (source ? source : "");
  AppendWhere(where, tail);
  return Finish();
}

const char* HSqlText::BuildInsertSelectDefSql(const HDBColumnDef* columns, int32_t count, const char* source,
                                              HQueryExpression* where, HDBPropertyExp* tail) {
  Begin();
  std::string names;
  for (int32_t i = 0; columns && i < count; ++i) {
    // Leaving out the primary key lets the target assign fresh row ids, so copied rows cannot
    // collide with its existing keys.
    if (columns[i].primaryKey) continue;
    // Tests the text and not i, since the first column may have been skipped.
    if (!names.empty()) names += ',';
    names += columns[i].name;
  }
  m_text = "INSERT INTO " + m_table + " (" + names + ") SELECT " + names + " FROM " + (source ? source : "");
  AppendWhere(where, tail);
  return Finish();
}

// Both conditions share one numbering: if the first holds two values, ?1 and ?2, the second begins
// at ?3. UNION drops duplicate rows, and the tail applies to the combined result, outside the
// parentheses.
const char* HSqlText::BuildInsertUnionSql(const char* first, HQueryExpression* firstWhere, const char* second,
                                          HQueryExpression* secondWhere, HDBPropertyExp* tail) {
  Begin();
  m_text = "INSERT INTO " + m_table + " SELECT * FROM (SELECT * FROM " + (first ? first : "");
  if (firstWhere && firstWhere->HasChildren()) {
    m_text += " WHERE ";
    firstWhere->RenderTree(m_params, m_text);
  }
  m_text += std::string(" UNION SELECT * FROM ") + (second ? second : "");
  if (secondWhere && secondWhere->HasChildren()) {
    m_text += " WHERE ";
    secondWhere->RenderTree(m_params, m_text);
  }
  m_text += ") ";
  AppendWhere(nullptr, tail);
  return Finish();
}

// With three descriptors the SET list uses numbers up to ?3, the row id has ?4 and condition
// values start at ?5, which is Count() + 2. A larger first number set by the caller wins. The
// numbering is moved after Begin, which would otherwise reset it.
const char* HSqlText::BuildUpdateSql(const HPersistObject& object, HQueryExpression* where) {
  Begin();
  // The row id takes the number after the last descriptor.
  m_params.next = m_valueBase = std::max(m_firstParam, object.Count() + 2);
  m_text = "UPDATE " + object.SchemaPrefix() + m_table + " SET ";
  bool first = true;
  for (int32_t i = 0; i < object.Count(); ++i) {
    const HColumnDescriptor& d = object.Descriptors()[i];
    if (!d.update) continue;
    if (!first) m_text += ',';
    first = false;
    m_text += std::string(d.name) + "=?" + std::to_string(i + 1);
  }
  AppendWhere(where, nullptr);
  return Finish();
}

const char* HSqlText::BuildUpdateValuesSql(const HDBColumnValue* values, int32_t count, HQueryExpression* where) {
  Begin();
  // Returns null here, unlike the other builders, so callers must test the pointer before using it
  // as text.
  if (!values || count <= 0) return nullptr;
  m_params.next = m_valueBase = std::max(m_firstParam, count + 1);
  m_text = "UPDATE " + m_table + " SET ";
  for (int32_t i = 0; i < count; ++i) {
    if (i) m_text += ',';
    m_text += std::string(values[i].name ? values[i].name : "") + "=";
    // A raw value is written as SQL and its number stays unused: with the second of three raw, the
    // text has ?1 and ?3, and conditions still start at ?4.
    m_text += values[i].type == DB_TYPE_RAW ? values[i].text : "?" + std::to_string(i + 1);
  }
  AppendWhere(where, nullptr);
  return Finish();
}

const char* HSqlText::BuildDeleteSql(HQueryExpression* where, const char* schema) {
  Begin();
  m_text = "DELETE FROM ";
  AppendSchema(schema);
  m_text += m_table;
  AppendWhere(where, nullptr);
  return Finish();
}

// Without IF EXISTS, SQLite reports an error for a trigger that is not there, unlike the table and
// index drops above.
const char* HSqlText::BuildDropTriggerSql(const char* trigger) {
  Begin();
  m_text = std::string("DROP TRIGGER ") + (trigger ? trigger : "");
  return Finish();
}

// COUNT of a column skips rows where it is NULL, while a null column argument counts all rows.
const char* HSqlText::BuildSelectCountSql(const char* column, HQueryExpression* where, HDBPropertyExp* tail,
                                          const char* subSelect, const char* alias) {
  Begin();
  m_text = column ? std::string("SELECT COUNT(") + column + ") FROM " : "SELECT COUNT(*) FROM ";
  AppendFromClause(subSelect, alias, where, tail);
  return Finish();
}

const char* HSqlText::BuildSelectSql(const char* columns, HQueryExpression* where, HDBPropertyExp* tail,
                                     const char* subSelect, const char* alias, bool distinct) {
  Begin();
  m_text = "SELECT ";
  // distinct has no effect when columns is null and "*" is selected.
  if (columns && distinct) m_text += "DISTINCT ";
  m_text += columns ? columns : "*";
  m_text += " FROM ";
  AppendFromClause(subSelect, alias, where, tail);
  return Finish();
}

const char* HSqlText::BuildSelectColumnsSql(const HColumnDescriptor* columns, int32_t count, HQueryExpression* where,
                                            HDBPropertyExp* tail, const char* subSelect, const char* alias,
                                            bool distinct) {
  Begin();
  m_text = distinct ? "SELECT DISTINCT " : "SELECT ";
  bool first = true;
  for (int32_t i = 0; columns && i < count; ++i) {
    // Descriptors without a field are left out, so result column n is the nth descriptor that has
    // one, not descriptor n. Code that reads the rows has to skip the same ones.
    if (columns[i].location == HColumnDescriptor::kNoField) continue;
    if (!first) m_text += ',';
    first = false;
    m_text += columns[i].name;
  }
  m_text += " FROM ";
  if (subSelect) {
    m_text += std::string("(") + subSelect + ")" + (alias ? alias : "");
  } else {
    m_text += (columns && count > 0 ? columns[0].schemaPrefix : std::string()) + m_table;
  }
  AppendWhere(where, tail);
  return Finish();
}

const char* HSqlText::BuildSelectObjectSql(const HPersistObject& object, HQueryExpression* where,
                                           HDBPropertyExp* tail) {
  Begin();
  m_text = "SELECT ";
  for (int32_t i = 0; i < object.Count(); ++i) {
    m_text += object.Descriptors()[i].name;
    m_text += ',';
  }
  // All descriptors are selected, so result column i matches descriptor i and the row id sits at
  // index Count().
  m_text += "rowid FROM " + object.SchemaPrefix() + m_table;
  AppendWhere(where, tail);
  return Finish();
}

// ----------------------------------------------------------------- joins

std::vector<HSqlText::Run> HSqlText::GroupColumnsByTable(const HColumnDescriptor* columns, int32_t count) {
  std::vector<Run> runs;
  for (int32_t i = 0; columns && i < count; ++i) {
    if (runs.empty() || runs.back().table != columns[i].table)
      runs.push_back({columns[i].table, i, 0, columns[i].schemaPrefix});
    ++runs.back().length;
  }
  return runs;
}

// Collects the key columns of this run's table that are related to a table in an earlier run,
// since only those are already part of the join. keyColumns and keyRelations are read in parallel
// by k.
std::string HSqlText::AppendUsingClause(const std::vector<Run>& runs, size_t run) {
  std::string out = " USING(";
  const HDBTableDef* t = runs[run].table;
  bool first = true;
  for (int32_t k = 0; t && k < t->keyCount; ++k) {
    const HDBKeyRelation& rel = t->keyRelations[k];
    bool related = false;
    for (int32_t r = 0; r < rel.count && !related; ++r) {
      for (size_t e = 0; e < run && !related; ++e) {
        if (!runs[e].table) continue;
        // Names are compared over the length of the shorter one.
        const size_t n = std::min(std::strlen(rel.tables[r]), std::strlen(runs[e].table->name));
        related = std::strncmp(rel.tables[r], runs[e].table->name, n) == 0;
      }
    }
    if (!related) continue;
    if (!first) out += ',';
    first = false;
    out += t->keyColumns[k];
  }
  return out + ")";
}

std::string HSqlText::BuildJoinClause(const std::vector<Run>& runs, int32_t joinKind) {
  std::string out;
  const size_t n = runs.size();
  for (size_t k = 0; k < n; ++k) {
    const char* name = runs[k].table ? runs[k].table->name : "";
    if (k == 0) {
      out += " " + runs[0].prefix + name + " ";
      continue;
    }
    out += std::string(" ") + JoinKeyword(joinKind);
    if (n > 2 && k + 1 < n) out += '(';
    out += runs[0].prefix + name;
    if (n > 2 && k + 1 == n) out += std::string(n - 2, ')');
    out += ' ';
    // Kind 2 is NATURAL, which matches equal column names by itself and may not be combined with
    // USING in SQLite.
    if (joinKind != 2) out += AppendUsingClause(runs, k);
  }
  return out;
}

const char* HSqlText::BuildJoinSelectSql(const HObjectReader& reader, HQueryExpression* where,
                                         HDBPropertyExp* tail) {
  Begin();
  m_text = reader.Distinct() ? "SELECT DISTINCT " : "SELECT ";
  std::vector<Run> runs = GroupColumnsByTable(reader.Descriptors(), reader.Count());
  std::string joined = BuildJoinClause(runs, reader.JoinKind());
  bool first = true;
  for (int32_t i = 0; i < reader.Count(); ++i) {
    const char* name = reader.Descriptors()[i].name;
    // A descriptor without a name selects nothing, yet its table still takes part in the join,
    // because the grouping above looks at the table alone.
    if (!name) continue;
    if (!first) m_text += ',';
    first = false;
    m_text += name;
  }
  m_text += " FROM ";
  if (runs.size() > 2) m_text += '(';
  m_text += joined;
  if (runs.size() > 2) m_text += ')';
  AppendWhere(where, tail);
  return Finish();
}

const char* HSqlText::BuildExplicitJoinSelectSql(const char* const* columns, int32_t count, const char* first,
                                                 HQueryExpression* where, int32_t joinKind,
                                                 const char* const* usingColumns, int32_t usingCount,
                                                 const char* firstAlias, const char* second,
                                                 const char* secondAlias, HDBPropertyExp* tail, bool distinct) {
  Begin();
  m_text = distinct ? "SELECT DISTINCT " : "SELECT ";
  for (int32_t i = 0; columns && i < count; ++i) {
    if (i) m_text += ',';
    m_text += columns[i];
  }
  m_text += " FROM ";
  // An alias marks the source as a sub-select, which is put in parentheses; without one the text
  // goes in as a plain table name. The second source below works the same way.
  if (firstAlias)
    m_text += std::string("(") + (first ? first : "") + ") " + firstAlias;
  else
    m_text += first ? first : "";
  const char* word = JoinKeyword(joinKind);
  // With kind 0 the second source and the USING columns are ignored and the statement reads from
  // the first source alone. For kind 2 usingColumns should be null, as SQLite rejects NATURAL
  // together with USING.
  if (*word) {
    m_text += word;
    if (secondAlias)
      m_text += std::string("(") + (second ? second : "") + ") " + secondAlias;
    else
      m_text += second ? second : "";
    if (usingColumns) {
      m_text += " USING (";
      for (int32_t i = 0; i < usingCount; ++i) {
        if (i) m_text += ',';
        m_text += usingColumns[i];
      }
      m_text += ") ";
    }
  }
  AppendWhere(where, tail);
  return Finish();
}
