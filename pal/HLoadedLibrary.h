#pragma once
// A system library that is opened the first time something needs it rather
// than when the program starts. Libraries a feature needs only now and then
// (a network share's client, a video codec) pull in a hundred more of their
// own; loaded at exec, their mapping and symbol binding would stand between
// the start and the first live picture. Users keep their library in a
// static and take its functions with Find, which answers nullptr when the
// library or the name is missing.
#include <mutex>
#include <string>

namespace HOperationSystem {

class HLoadedLibrary {
 public:
  // soname: the file name the dynamic loader looks for ("libfoo.so.3").
  explicit HLoadedLibrary(std::string soname) : m_soname(std::move(soname)) {}
  HLoadedLibrary(const HLoadedLibrary&) = delete;
  HLoadedLibrary& operator=(const HLoadedLibrary&) = delete;
  // The library stays open until the process ends: functions taken from it
  // may be held anywhere.
  ~HLoadedLibrary() = default;

  // Opens the library once, from any thread; false when it cannot be loaded.
  bool Open();
  // The function of that name with the type of F (a function pointer type).
  template <typename F>
  F Find(const char* name) {
    return reinterpret_cast<F>(Symbol(name));
  }
  const std::string& Soname() const { return m_soname; }

 private:
  void* Symbol(const char* name);

  std::string m_soname;
  std::once_flag m_once;
  void* m_handle = nullptr;
};

}  // namespace HOperationSystem
