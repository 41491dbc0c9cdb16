#pragma once
// Objects that live as long as the program are released by one ordered call
// at the end of main, newest first, and never by static destructors. The
// order of static destructors is the linker's and the compiler's: a
// destructor that reaches another static may find it already gone in one
// build and not in another (GCC and clang differ), and at -O2 a destroyed
// slot can still look full.
//
// An HProgramSlot is a holder with no destructor of its own: it stays usable
// during and after static destruction. Its object is deleted by
// EndProgramObjects(), or earlier by reset(). Objects that reach other slots
// in their destructors are safe as long as those were filled first: a
// constructor that fills another slot fills it before its own, so the
// dependency is released after it.
#include <cstddef>
#include <utility>

// Registers a release step; steps run newest first. Any thread.
void AtProgramEnd(void (*release)(void*), void* context);
// Takes back the newest step registered with these arguments, if any.
void CancelAtProgramEnd(void (*release)(void*), void* context);
// Runs every registered step once, newest first, including steps registered
// while they run. Later calls run only steps registered since. Called by the
// program's main after its threads have ended; tests need not call it (what
// the slots hold stays reachable, so leak checkers do not report it).
void EndProgramObjects();
// Steps registered and not yet run (for tests).
size_t PendingProgramEndSteps();

template <class T>
class HProgramSlot {
 public:
  constexpr HProgramSlot() = default;
  HProgramSlot(const HProgramSlot&) = delete;
  HProgramSlot& operator=(const HProgramSlot&) = delete;

  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

  // Takes object and deletes the one held before. A slot filled again after
  // it was emptied is released in its new place, after what its new object
  // was built on.
  void reset(T* object = nullptr) {
    T* old = std::exchange(m_object, object);
    if (object && !m_registered) {
      m_registered = true;
      AtProgramEnd(&HProgramSlot::Release, this);
    } else if (!object && m_registered) {
      m_registered = false;
      CancelAtProgramEnd(&HProgramSlot::Release, this);
    }
    delete old;
  }

 private:
  static void Release(void* self) {
    auto* slot = static_cast<HProgramSlot*>(self);
    slot->m_registered = false;
    delete std::exchange(slot->m_object, nullptr);
  }

  T* m_object = nullptr;
  bool m_registered = false;
};
