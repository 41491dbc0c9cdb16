#pragma once
// What follows the WHERE clause of a SELECT: grouping, a HAVING condition,
// ordering, LIMIT and OFFSET. Column and collation names are borrowed (the
// program's constant names) and must outlive the rendering; the HAVING
// expression is borrowed too.
#include <cstdint>
#include <string>
#include <vector>

class HQueryExpression;
struct HSqlParams;

class HDBPropertyExp {
 public:
  // The longest tail the layer sends; a longer one is refused, never cut.
  static constexpr size_t kMaxText = 255;
  enum OrderMode : int32_t { ORDER_ASC = 0, ORDER_DESC = 1, ORDER_COLLATE = 2 };

  explicit HDBPropertyExp(int32_t capacity);
  virtual ~HDBPropertyExp() = default;

  // Each stores into the first free entry; a full list ignores the column.
  void AddGroupBy(const char* column);
  void AddOrderByAsc(const char* column) { AddOrder(column, nullptr, ORDER_ASC); }
  void AddOrderByDesc(const char* column) { AddOrder(column, nullptr, ORDER_DESC); }
  void AddOrderByCollate(const char* column, const char* collation) { AddOrder(column, collation, ORDER_COLLATE); }
  void SetHaving(HQueryExpression* expression) { m_having = expression; }
  void SetLimit(int32_t count) { m_limit = count; }
  void SetOffset(int32_t count) { m_offset = count; }

  // The tail, every clause beginning with a blank; the HAVING values are
  // numbered from firstParam. Null when the text would be longer than
  // kMaxText characters.
  const char* GetText(int32_t firstParam = 1);
  // Appends the tail to a statement that is being built; false (nothing
  // appended) when it is too long.
  bool Render(HSqlParams& params, std::string& out) const;

 private:
  struct OrderEntry {
    const char* column = nullptr;
    const char* collation = nullptr;
    int32_t mode = ORDER_ASC;
  };
  void AddOrder(const char* column, const char* collation, int32_t mode);

  std::string m_text;
  int32_t m_capacity;
  std::vector<OrderEntry> m_order;
  HQueryExpression* m_having = nullptr;
  std::vector<const char*> m_group;
  int32_t m_limit = 0;
  int32_t m_offset = 0;
};
