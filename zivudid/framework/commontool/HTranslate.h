#pragma once
// Translation of the program's English source texts into the current
// language, and the large-buffer pool through which big blocks are taken.
#include <cstddef>
#include <cstdint>

// A block holder: the data (none when nothing is held) and a flag the holder
// sets while it uses the block.
struct HLargeBuffer {
  void* data = nullptr;
  uint8_t inUse = 0;
};

// Allocates size bytes from the heap into the handle (none when that fails);
// the in-use flag is the caller's to set.
void* AllocBuffer(HLargeBuffer& handle, size_t size);
void FreeBuffer(HLargeBuffer& handle);
void FreeBuffer2(HLargeBuffer& handle);
// Hooks of the pool's owner; the heap needs none of them.
void LargeBufferPoolStartup();
void LargeBufferPoolShutdown();
void LargeBufferPoolIdle();

// The translation of text in the current language, or text itself; none for
// none. Results stay valid until the next language file is loaded.
const char* Translate(const char* text);
// Loads a language file (pairs of NUL-terminated source and translation) by
// its system path; false when it cannot be opened or read whole, in which
// case the current translations stay as they were.
bool LoadLanguageFile(const char* path);
// Replaces the dictionary with the pairs in bytes (kept, not copied: the
// bytes must outlive the dictionary) and empties the cache.
void LoadDictionary(const char* bytes, int64_t length);
// Forgets the dictionary and the loaded file (for tests and shut-down).
void UnloadLanguage();
// Counts the dictionaries loaded and dropped: a widget that translated its
// texts under another count shows stale words.
uint32_t DictionaryGeneration();
// The number of source-text addresses held in the cache.
int32_t TranslationCacheCount();
