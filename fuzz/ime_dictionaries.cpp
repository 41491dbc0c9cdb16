// The system dictionary image and its update-file container, as read from
// the dictionary files: the first byte chooses which reader gets the rest.
#include <cstddef>
#include <cstdint>

#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/framework/widgets/ime/HDictManager.h"

// The first byte modulo 3 selects the pinyin dictionary, the wubi dictionary or the update-file
// checker, and each case builds its own reader on the stack for that input. An input of one byte
// still reaches the chosen reader, with length 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* body = data + 1;
  const int32_t length = static_cast<int32_t>(size - 1);
  switch (data[0] % 3) {
    case 0: {
      HPinYinDictManager dict;
      // The lookups run whatever became of the load, so they also meet a dictionary left by bytes
      // that did not fit.
      dict.Load(body, length);
      HWordList words;
      for (const HSyllableList& typed : {HSyllableList{"ni", "hao"}, HSyllableList{"zh"}, HSyllableList{"a"},
                                         HSyllableList{"n", "h", "m"}})
        dict.CollectCandidates(typed, words);
      dict.FindWords("nihao", words);
      dict.FindSyllable("z", "\xD6\xD0");
      dict.FindSyllable("a", "\xB0\xA1");
      break;
    }
    case 1: {
      HWuBiDictManager dict;
      dict.Load(body, length);
      HWordList words;
      dict.CollectCandidates({"ggll"}, words);
      dict.CollectCandidates({"g"}, words);
      break;
    }
    default: {
      HBufferUpdateFileChecker checker;
      checker.CheckBytes(body, static_cast<size_t>(length));
      break;
    }
  }
  return 0;
}
