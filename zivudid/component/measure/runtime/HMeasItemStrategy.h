#pragma once
// What a study's menu proposes after an item was measured (stay on it, go
// on to the next entry still to measure, or nothing), and the checks that
// keep an entry disabled beyond its image mode: some operations need a
// frozen image.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HBaseMeasOpDef;
class HObject;

// One entry of a study's menu.
struct HMeasMenuItem {
  int32_t kind = 0;  // 0 none, 1 study, 2 composite operation, 5 plain operation
  std::string text;
  int32_t itemId = -1;
  int32_t defId = -1;
  int32_t param = 255;
  int32_t angle = -1;
  bool opensStudy = false;
  bool enabled = false;
  bool measured = false;
  bool skip = false;

  void SetText(const char* t) { text = t ? t : ""; }
};

// Index of the first entry of the item; -1 when none.
int32_t FindEntryOfItem(int32_t itemId, const std::vector<HMeasMenuItem>& entries);

class HDefaultMeasStrategy {
 public:
  enum Type : int32_t { NONE = 0, FIRST = 1, FIXED = 2, AUTO = 3, LATEST = 4 };
  explicit HDefaultMeasStrategy(int32_t type) : m_type(type) {}
  virtual ~HDefaultMeasStrategy() = default;
  virtual std::unique_ptr<HDefaultMeasStrategy> Clone() const = 0;
  // The entry proposed once the item was measured; -1 for none.
  virtual int32_t ProposeEntry(int32_t itemId, const std::vector<HMeasMenuItem>& entries,
                               int32_t methodParam) const;
  int32_t GetType() const { return m_type; }

 private:
  int32_t m_type;
};

// The types that propose nothing differ only by the type the list and the
// study read.
template <int32_t T>
class HPlainItemStrategy final : public HDefaultMeasStrategy {
 public:
  HPlainItemStrategy() : HDefaultMeasStrategy(T) {}
  std::unique_ptr<HDefaultMeasStrategy> Clone() const override { return std::make_unique<HPlainItemStrategy>(); }
};
using HNoneItemStrategy = HPlainItemStrategy<HDefaultMeasStrategy::NONE>;
using HFirstItemStrategy = HPlainItemStrategy<HDefaultMeasStrategy::FIRST>;
using HFixedItemStrategy = HPlainItemStrategy<HDefaultMeasStrategy::FIXED>;

// The next enabled entry that is not passed over, after the measured one
// and then from the start; the measured entry itself when it is passed over.
class HAutoItemStrategy final : public HDefaultMeasStrategy {
 public:
  HAutoItemStrategy() : HDefaultMeasStrategy(AUTO) {}
  std::unique_ptr<HDefaultMeasStrategy> Clone() const override { return std::make_unique<HAutoItemStrategy>(); }
  int32_t ProposeEntry(int32_t itemId, const std::vector<HMeasMenuItem>& entries, int32_t methodParam) const override;
};

// The measured entry again, when its item may be measured more than once.
class HLatestItemStrategy final : public HDefaultMeasStrategy {
 public:
  HLatestItemStrategy() : HDefaultMeasStrategy(LATEST) {}
  std::unique_ptr<HDefaultMeasStrategy> Clone() const override { return std::make_unique<HLatestItemStrategy>(); }
  int32_t ProposeEntry(int32_t itemId, const std::vector<HMeasMenuItem>& entries, int32_t methodParam) const override;
};

// Null for a type outside 0 to 4.
std::unique_ptr<HDefaultMeasStrategy> CreateItemStrategy(int32_t type);

// A user's calculation whose every measured operation is typed in: nothing
// of it is drawn, so nothing of it is proposed.
bool IsValueEntryOnlyCalc(const HBaseMeasOpDef& def);

class HMenuMeasOpEnableCheckStrategy {
 public:
  virtual ~HMenuMeasOpEnableCheckStrategy() = default;
  virtual bool IsEnabled() const = 0;
};

// Enabled while the active view, else the first, shows a frozen image, as
// the measurement layer answers the asker.
class HDependImageFrozenStrategy final : public HMenuMeasOpEnableCheckStrategy {
 public:
  explicit HDependImageFrozenStrategy(HObject& asker) : m_asker(asker) {}
  bool IsEnabled() const override;

 private:
  HObject& m_asker;
};

// The operations, by id text, whose entries need a check of their own.
class HEnableCheckRegistry {
 public:
  static const HEnableCheckRegistry& Instance();
  // -1 when the text is not registered.
  int32_t Find(const char* idText) const;

 private:
  HEnableCheckRegistry();
  std::vector<std::pair<std::string, int32_t>> m_entries;
};

// Null when the operation has no check of its own.
std::unique_ptr<HMenuMeasOpEnableCheckStrategy> CreateEnableCheck(const char* idText, HObject& asker);
// The entry's enabled flag after the operation's own check.
bool ApplyEnableCheck(const HBaseMeasOpDef& def, bool enabled, HObject& asker);
bool IsRegisteredOperation(int32_t operationId);
