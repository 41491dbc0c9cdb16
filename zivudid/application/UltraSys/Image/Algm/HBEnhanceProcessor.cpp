/*
 * Runs image frames through an enhancement library loaded at run time. One process-wide record
 * holds the library handle, its entry points and a count of bindings, and a lock guards changes to
 * it. The binding's constructor loads the library if needed and creates an instance; its
 * destructor destroys that instance and unloads the library with the last one. The processor first
 * decides whether a frame can be enhanced, then pads it into its own input buffer, calls the
 * binding and copies the result out, or else copies the frame through.
 */
#include "zivudid/application/UltraSys/Image/Algm/HBEnhanceProcessor.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "pal/HLock.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

namespace {

// The library is the process's: loaded by the first binding, unloaded with
// the last instance.
struct Library {
  HOperationSystem::HLock lock;
  void* handle = nullptr;
  HBEnhanceEntries entries;
  // Counts bindings made through the loaded library; those built from given entry points stay out
  // of it, so they don't keep the handle open.
  int32_t instances = 0;
  std::string folder;
};

Library& Lib() {
  static Library* library = new Library;  // outlives every binding
  return *library;
}

bool LoadLibrary(Library& lib) {
  // While a handle is held the setting and the folder are not looked at again, so a change to
  // either takes effect after the last instance has gone.
  if (lib.handle) return true;
  const std::string path = HBEnhanceAlgmDll::LibraryPath(HEnvironmentConfig::Instance().GetValue("Enhance"));
  if (path.empty()) return false;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  HBEnhanceEntries e;
  e.instance = reinterpret_cast<intptr_t (*)()>(dlsym(handle, "dllInstance"));
  e.destroy = reinterpret_cast<void (*)(intptr_t)>(dlsym(handle, "dllDestroyInstance"));
  e.enhance = reinterpret_cast<int32_t (*)(intptr_t, uint8_t*, const uint8_t*, int32_t, int32_t, const uint8_t*)>(
      dlsym(handle, "dllEnhance"));
  // The handle is stored after the three symbols are found; a library lacking one is closed, and
  // the next binding tries again from the start.
  if (!e.Complete()) {
    dlclose(handle);
    return false;
  }
  lib.handle = handle;
  lib.entries = e;
  return true;
}

}  // namespace

int32_t EnhBlockInt(const uint8_t* block, int32_t offset) {
  const uint8_t* p = block + offset;
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void SetEnhBlockInt(uint8_t* block, int32_t offset, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int32_t i = 0; i < 4; ++i) block[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ------------------------------------------------------------------ binding

void HBEnhanceAlgmDll::SetLibraryFolder(const std::string& folder) {
  HOperationSystem::HLockGuard hold(Lib().lock);
  Lib().folder = folder;
}

std::string HBEnhanceAlgmDll::LibraryPath(const char* configured) {
  if (!configured || !*configured) return {};
  const std::string name(configured);
  // Only a plain name: the library comes from the installation, never from
  // a path a setting could point anywhere.
  if (name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") return {};
  std::string folder = Lib().folder.empty() ? HImgTools::ModuleDirectory() : Lib().folder;
  if (folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

int32_t HBEnhanceAlgmDll::LiveInstances() {
  HOperationSystem::HLockGuard hold(Lib().lock);
  return Lib().instances;
}

HBEnhanceAlgmDll::HBEnhanceAlgmDll() {
  Library& lib = Lib();
  HOperationSystem::HLockGuard hold(lib.lock);
  if (!LoadLibrary(lib)) return;
  // The copy lets Enhance and the destructor call the library without the lock; it stays valid
  // because this object's count keeps the library loaded.
  m_entries = lib.entries;
  m_instance = m_entries.instance();
  m_bound = true;
  m_fromLibrary = true;
  ++lib.instances;
}

HBEnhanceAlgmDll::HBEnhanceAlgmDll(const HBEnhanceEntries& entries) {
  if (!entries.Complete()) return;
  m_entries = entries;
  m_instance = m_entries.instance();
  m_bound = true;
}

HBEnhanceAlgmDll::~HBEnhanceAlgmDll() {
  if (!m_bound) return;
  // The library must still be loaded for this call, so it comes before the count drops and dlclose
  // can run.
  m_entries.destroy(m_instance);
  if (!m_fromLibrary) return;
  Library& lib = Lib();
  HOperationSystem::HLockGuard hold(lib.lock);
  if (--lib.instances == 0 && lib.handle) {
    dlclose(lib.handle);
    lib.handle = nullptr;
    lib.entries = {};
  }
}

int32_t HBEnhanceAlgmDll::Enhance(uint8_t* out, const uint8_t* in, int32_t width, int32_t lines,
                                  const uint8_t* block) {
  return m_bound ? m_entries.enhance(m_instance, out, in, width, lines, block) : 0;
}

// ---------------------------------------------------------------- processor

HBEnhanceProcessor::HBEnhanceProcessor() = default;

HBEnhanceProcessor::HBEnhanceProcessor(const HBEnhanceEntries& entries) : m_dll(entries) {}

void HBEnhanceProcessor::Resize(int32_t lines, int32_t width) {
  if (lines == m_lines && width == m_width) return;
  // Twice the padded size, since a doubling block makes EnhanceFrame read 2 * n lines from m_out.
  const size_t bytes = static_cast<size_t>(lines) * static_cast<size_t>(width) * 2;
  m_in.assign(bytes, 0);
  m_out.assign(bytes, 0);
  m_lines = lines;
  m_width = width;
  ++m_resizes;
}

bool HBEnhanceProcessor::Enhances(int32_t n, int32_t a, int32_t b, int32_t s, const uint8_t* block) const {
  if (n <= 0 || s <= 0) return false;
  // Columns outside the lines, or a block without sizes, cannot be laid out.
  if (!block || block[ENH_BLOCK_ENABLED] == 0 || !m_dll.HasInstance() || a < 0 || b >= s || b < a) return false;
  const int32_t bw = EnhBlockInt(block, ENH_BLOCK_WIDTH), bh = EnhBlockInt(block, ENH_BLOCK_HEIGHT);
  if (bw <= 0 || bh <= 0) return false;
  // Lines round up and columns round down: n = 50 with bh = 16 gives N = 64, and a = 3, b = 100
  // gives d = 96, which leaves columns 99 and 100 unenhanced.
  const int32_t N = (n + bh - 1) / bh * bh;
  const int32_t d = (b - a + 1) / 4 * 4;
  if (bw > d && bh > n) return false;
  int32_t minAcross = 0, minDown = 0;
  // The strictest of the minimum pairs counts. With d = 96, N = 64 and 16 x 16 blocks there are 6
  // across and 4 down, so a minimum of 7 across refuses the frame.
  for (const int32_t at : ENH_BLOCK_MIN_PAIRS) {
    minAcross = std::max(minAcross, EnhBlockInt(block, at));
    minDown = std::max(minDown, EnhBlockInt(block, at + 4));
  }
  return d != 0 && d / bw >= minAcross && N / bh >= minDown;
}

void HBEnhanceProcessor::EnhanceFrame(uint8_t* destination, const uint8_t* source, int32_t n, int32_t a, int32_t b,
                                      int32_t s, const uint8_t* block) {
  if (!destination || !source || n <= 0 || s <= 0) return;
  const size_t frameBytes = static_cast<size_t>(n) * static_cast<size_t>(s);
  const auto passThrough = [&] {
    if (destination != source) std::memmove(destination, source, frameBytes);
  };
  if (!Enhances(n, a, b, s, block)) return passThrough();
  const int32_t bh = EnhBlockInt(block, ENH_BLOCK_HEIGHT);
  const int32_t N = (n + bh - 1) / bh * bh;
  const int32_t d = (b - a + 1) / 4 * 4;
  Resize(N, d);
  for (int32_t line = 0; line < N; ++line)
    std::memcpy(m_in.data() + static_cast<size_t>(line) * static_cast<size_t>(d),
                source + static_cast<size_t>(std::min(line, n - 1)) * static_cast<size_t>(s) + a,
                static_cast<size_t>(d));
  m_dll.Enhance(m_out.data(), m_in.data(), d, N, block);
  // Each line goes back to its own place (columns a..a+d-1 of its stride):
  // packed at d bytes a line, a frame narrower than its stride would come
  // back sheared. Without doubling the columns around keep the source's.
  const bool doubling = block[ENH_BLOCK_DOUBLING] != 0;
  // The destination must hold 2 * n lines here. It can be cleared even when it is the source,
  // because the lines were already copied to m_in.
  if (doubling) std::memset(destination, 0, 2 * frameBytes);
  else passThrough();
  for (int32_t line = 0; line < (doubling ? 2 * n : n); ++line)
    std::memcpy(destination + static_cast<size_t>(line) * static_cast<size_t>(s) + a,
                m_out.data() + static_cast<size_t>(line) * static_cast<size_t>(d), static_cast<size_t>(d));
}
