#pragma once
// Questions the measurement runtime asks of definitions again and again:
// which special operation an id is, the items an operation or a study
// measures, a definition's name, the units lengths and weights show in,
// and the row numbers in child widget names.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class HBaseMeasOpDef;
class HBaseMeasItemDefEx;
class HMeasOpDef;

// By the definition's key, letter case ignored; false for a missing id.
bool IsEFWOperation(int32_t definitionId);
bool IsHCOperation(int32_t definitionId);
bool IsHipOperation(int32_t definitionId);
bool IsHistogramOperation(int32_t definitionId);
bool IsProfileOperation(int32_t definitionId);
// A composite whose steps run one after another (its property 6 is 0).
bool IsStepComposite(const HBaseMeasOpDef* definition);
// A user's definition whose measurements are all typed in or taken from a
// device (none drawn); true also when it has no measurement.
bool IsKeyInOnlyDefinition(const HBaseMeasOpDef* definition);
// Methods whose sub-operation is offered only while the measurement layer
// allows it.
bool IsLayerGatedMethod(int32_t code);

// The items an operation measures: each enabled result's item moved to the
// end, so every id occurs once in order of last use.
void CollectOperationInputs(std::vector<int32_t>& out, const HMeasOpDef& op);
// A composite's operations' items, depth first in definition order; each
// composite walked once (a study may list itself).
void CollectDefinitionOperations(std::vector<int32_t>& out, const HBaseMeasOpDef& definition);
void CollectCoveredOperationIds(int32_t definitionId, std::vector<int32_t>& out);
// The same for an operation; a composite empties the list.
void CollectCoveredOperationIdsOfOperation(int32_t definitionId, std::vector<int32_t>& out);
void CollectSubOperationIds(const HBaseMeasOpDef& definition, std::vector<int32_t>& out);
// Appends the item definitions of the operation's result entries (those
// the pool holds, in entry order); the list's size after, or -1 when the id
// is not an operation.
int32_t CollectOperationItemDefinitions(int32_t operationId, std::vector<const HBaseMeasItemDefEx*>& out);
// Whether the definition measures the item: an operation by one of its
// enabled results, an item by one of its operations, a composite by one of
// its sub-operations. An OB table item is asked of the two fetal weights by
// the item each computes, else of the author table.
bool ContainsOperation(int32_t definitionId, int32_t operationId);
// The composite's sub-operation its index property points to; -1 for none.
int32_t GetIndexedSubOperationId(const HBaseMeasOpDef& composite);
// Whether the result window takes the definition's selection as the target
// of its selected values (a definition not started through the UI only):
// the window says it can and then does.
bool CanOfferOperation(int32_t definitionId);
// The item of the operation's first result with this entry value; -1 for
// none.
int32_t FindItemWithEntryValue(int32_t operationId, int32_t value);
// The definition's key text; null for a missing id.
const char* GetDefinitionName(int32_t id);
// The composite of the id; null for an operation or a missing id.
HBaseMeasOpDef* GetItemOrComposite(int32_t id);
// The tool an operation measures with (a family's preferred or first), and
// the result group its display takes: 5 for the Zivudid traces 58 to 61, 6
// for 62, else 18.
int32_t GetOperationMethod(int32_t operationId);
int32_t GetDisplayMethodGroup(int32_t operationId);
// The operation's ruler parameter; 0 for a missing one.
float GetOpFloatAttribute(int32_t operationId);
// Inch and lbs in the imperial unit system, else cm and kg.
int32_t GetLengthDisplayUnit();
int32_t GetWeightDisplayUnit();
// Whether the measurement manager shows the result window (its answer to
// the "Result" menu item's query); no without a manager.
bool QueryResultShown();
// The decimal number after the first "_" (of "Row_12": 12; of a text
// without one, the whole text) and before it
// (of "3_x": 3; of a text without one, the whole text); -1 for no text.
int32_t ParseNumberAfterUnderscore(const char* text);
int32_t ParseNumberBeforeUnderscore(const char* text);

// A small map of integers kept in insertion order.
class HMeasMap {
 public:
  struct Pair {
    int32_t key;
    int32_t value;
  };
  int32_t IndexOf(int32_t key) const;
  bool Find(int32_t key, int32_t& value) const;
  void Set(int32_t key, int32_t value);
  void Clear() { m_pairs.clear(); }
  size_t Size() const { return m_pairs.size(); }

 private:
  std::vector<Pair> m_pairs;
};
