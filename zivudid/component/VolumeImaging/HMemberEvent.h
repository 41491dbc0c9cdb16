#pragma once
// A typed event: subscribers are (object, member function) pairs called in
// subscription order when the event is raised, on the raising thread. A key
// is the object's address and a token of the member function (its holder
// compares like with like, never raw member-pointer bytes). A raise walks a
// copy of the list that shares the delegates, so a subscription removed
// during the raise is not called afterwards and its delegate lives until the
// pass is over.
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

class MethodValueBase {
 public:
  virtual ~MethodValueBase() = default;
  virtual bool Equals(const MethodValueBase& other) const = 0;
  virtual MethodValueBase* Clone() const = 0;
};

template <typename P>
class MethodValue : public MethodValueBase {
 public:
  explicit MethodValue(P method) : m_method(method) {}
  bool Equals(const MethodValueBase& other) const override {
    const auto* same = dynamic_cast<const MethodValue<P>*>(&other);
    return same && same->m_method == m_method;
  }
  MethodValueBase* Clone() const override { return new MethodValue<P>(m_method); }

 private:
  P m_method;
};

class PMETHOD {
 public:
  PMETHOD() = default;
  template <typename P>
  explicit PMETHOD(P method) : m_value(new MethodValue<P>(method)) {}
  PMETHOD(const PMETHOD& other) : m_value(other.m_value ? other.m_value->Clone() : nullptr) {}
  PMETHOD& operator=(const PMETHOD& other) {
    if (this != &other) {
      delete m_value;
      m_value = other.m_value ? other.m_value->Clone() : nullptr;
    }
    return *this;
  }
  virtual ~PMETHOD() { delete m_value; }
  bool operator==(const PMETHOD& other) const {
    return m_value == other.m_value || (m_value && other.m_value && m_value->Equals(*other.m_value));
  }

 private:
  MethodValueBase* m_value = nullptr;
};

template <typename... A>
class HEventList {
 public:
  class HEventDelegateBase {
   public:
    virtual void Invoke(A... args) = 0;
    virtual ~HEventDelegateBase() = default;
    bool removed = false;
  };

  virtual ~HEventList() = default;

  template <typename TObject>
  void Subscribe(TObject* object, void (TObject::*method)(A...)) {
    PMETHOD key(method);
    if (Find(object, key) != m_list.end()) return;
    class HEventDelegate : public HEventDelegateBase {
     public:
      HEventDelegate(TObject* o, void (TObject::*m)(A...)) : m_object(o), m_method(m) {}
      void Invoke(A... args) override {
        if (m_object && m_method) (m_object->*m_method)(args...);
      }

     private:
      TObject* m_object;
      void (TObject::*m_method)(A...);
    };
    m_list.push_back({{static_cast<void*>(object), key}, std::make_shared<HEventDelegate>(object, method)});
  }

  template <typename TObject>
  void Unsubscribe(TObject* object, void (TObject::*method)(A...)) {
    auto it = Find(object, PMETHOD(method));
    if (it == m_list.end()) return;
    it->second->removed = true;
    m_list.erase(it);
  }

  void Raise(A... args) {
    if (m_list.empty()) return;
    const auto pass = m_list;
    for (const auto& entry : pass)
      if (!entry.second->removed) entry.second->Invoke(args...);
  }

  size_t Count() const { return m_list.size(); }

 private:
  using Entry = std::pair<std::pair<void*, PMETHOD>, std::shared_ptr<HEventDelegateBase>>;
  typename std::vector<Entry>::iterator Find(void* object, const PMETHOD& key) {
    for (auto it = m_list.begin(); it != m_list.end(); ++it)
      if (it->first.first == object && it->first.second == key) return it;
    return m_list.end();
  }
  std::vector<Entry> m_list;
};

template <typename T>
class HEvent : public HEventList<T> {};

template <>
class HEvent<void> : public HEventList<> {};
