/*
 * Splits typed letters into pinyin syllables and compares typed pieces with full syllables.
 * SplitSyllables cuts the text greedily, asking IsInitial and IsSyllable about each piece.
 * HPYComparer walks two syllable lists with one exchangeable strategy and turns the outcome into
 * an order that steers a scan over sorted entries. The strategies differ in how an abbreviated
 * initial matches; the fuzzy one takes its partner initials from HFuzzyPinYinRules.
 */
#include "zivudid/framework/widgets/ime/HPinYinSyllable.h"

#include <cstring>

#include "zivudid/component/patient/database/HDBManage.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/widgets/HImeBar.h"

namespace {
// Fixed 7-byte slots keep the table a plain constant array.
constexpr char kSyllables[][7] = {
  "a", "ai", "an", "ang", "ao", "ba", "bai", "ban", "bang", "bao", "bei", "ben", "beng", "bi",
  "bian", "biao", "bie", "bin", "bing", "bo", "bu", "ca", "cai", "can", "cang", "cao", "ce", "cen",
  "ceng", "cha", "chai", "chan", "chang", "chao", "che", "chen", "cheng", "chi", "chong", "chou",
  "chu", "chua", "chuai", "chuan", "chuang", "chui", "chun", "chuo", "ci", "cong", "cou", "cu",
  "cuan", "cui", "cun", "cuo", "da", "dai", "dan", "dang", "dao", "de", "dei", "den", "deng", "di",
  "dia", "dian", "diao", "die", "ding", "diu", "dong", "dou", "du", "duan", "dui", "dun", "duo",
  "e", "ei", "en", "eng", "er", "fa", "fan", "fang", "fei", "fen", "feng", "fo", "fou", "fu", "ga",
  "gai", "gan", "gang", "gao", "ge", "gei", "gen", "geng", "gong", "gou", "gu", "gua", "guai",
  "guan", "guang", "gui", "gun", "guo", "ha", "hai", "han", "hang", "hao", "he", "hei", "hen",
  "heng", "hong", "hou", "hu", "hua", "huai", "huan", "huang", "hui", "hun", "huo", "ji", "jia",
  "jian", "jiang", "jiao", "jie", "jin", "jing", "jiong", "jiu", "ju", "juan", "jue", "jun", "ka",
  "kai", "kan", "kang", "kao", "ke", "kei", "ken", "keng", "kong", "kou", "ku", "kua", "kuai",
  "kuan", "kuang", "kui", "kun", "kuo", "la", "lai", "lan", "lang", "lao", "le", "lei", "leng",
  "li", "lia", "lian", "liang", "liao", "lie", "lin", "ling", "liu", "long", "lou", "lu", "luan",
  "lue", "lun", "luo", "lv", "ma", "mai", "man", "mang", "mao", "me", "mei", "men", "meng", "mi",
  "mian", "miao", "mie", "min", "ming", "miu", "mo", "mou", "mu", "na", "nai", "nan", "nang", "nao",
  "ne", "nei", "nen", "neng", "ni", "nian", "niang", "niao", "nie", "nin", "ning", "niu", "nong",
  "nou", "nu", "nuan", "nue", "nuo", "nv", "o", "ou", "pa", "pai", "pan", "pang", "pao", "pei",
  "pen", "peng", "pi", "pian", "piao", "pie", "pin", "ping", "po", "pou", "pu", "qi", "qia", "qian",
  "qiang", "qiao", "qie", "qin", "qing", "qiong", "qiu", "qu", "quan", "que", "qun", "ran", "rang",
  "rao", "re", "ren", "reng", "ri", "rong", "rou", "ru", "ruan", "rui", "run", "ruo", "sa", "sai",
  "san", "sang", "sao", "se", "sen", "seng", "sha", "shai", "shan", "shang", "shao", "she", "shei",
  "shen", "sheng", "shi", "shou", "shu", "shua", "shuai", "shuan", "shuang", "shui", "shun", "shuo",
  "si", "song", "sou", "su", "suan", "sui", "sun", "suo", "ta", "tai", "tan", "tang", "tao", "te",
  "tei", "teng", "ti", "tian", "tiao", "tie", "ting", "tong", "tou", "tu", "tuan", "tui", "tun",
  "tuo", "wa", "wai", "wan", "wang", "wei", "wen", "weng", "wo", "wu", "xi", "xia", "xian", "xiang",
  "xiao", "xie", "xin", "xing", "xiong", "xiu", "xu", "xuan", "xue", "xun", "ya", "yan", "yang",
  "yao", "ye", "yi", "yin", "ying", "yo", "yong", "you", "yu", "yuan", "yue", "yun", "za", "zai",
  "zan", "zang", "zao", "ze", "zei", "zen", "zeng", "zha", "zhai", "zhan", "zhang", "zhao", "zhe",
  "zhei", "zhen", "zheng", "zhi", "zhong", "zhou", "zhu", "zhua", "zhuai", "zhuan", "zhuang",
  "zhui", "zhun", "zhuo", "zi", "zong", "zou", "zu", "zuan", "zui", "zun", "zuo",
};
constexpr int32_t kSyllableCount = static_cast<int32_t>(sizeof(kSyllables) / sizeof(kSyllables[0]));
// Catches a syllable lost or added by mistake. An edited table must also stay in alphabetical
// order, because IsSyllable bisects it and uses its first and last rows as bounds.
static_assert(kSyllableCount == 409);

// Partners sit side by side, an even index with the odd one after it. "l" occurs at 6 and 11; a
// search from the front finds 6, so "l" leads to "n", while "r" at 10 leads to "l".
constexpr char kInitialPairs[12][3] = {"z", "zh", "s", "sh", "c", "ch", "l", "n", "f", "h", "r", "l"};
constexpr char kFinalPairs[10][5] = {"an", "ang", "en", "eng", "in", "ing", "ian", "iang", "uan", "uang"};

int32_t Sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

// Reduced to -1, 0 or 1, while ComparePrefix returns the raw strncmp value. Callers should
// therefore test the sign and not the amount.
int32_t CompareBytes(const char* a, const char* b) { return Sign(std::strcmp(a, b)); }

int32_t ComparePrefix(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }

bool IsInitial(const char* text) {
  if (!text) return false;
  // Lower-casing works in place, so it is done on a copy.
  std::string copy = text;
  AsciiToLower(copy.data());
  // Any single letter counts, vowels included. This lets SplitSyllables make progress on every
  // letter.
  if (copy.size() == 1) return copy[0] >= 'a' && copy[0] <= 'z';
  return copy == "ch" || copy == "sh" || copy == "zh";
}

bool IsSyllable(const char* text) {
  if (!text) return false;
  if (text[0] == 'i' || text[0] == 'u' || text[0] == 'v') return false;
  // A positive product means the text lies on the same side of both ends of the table: "zz" sorts
  // after "a" and after "zuo", giving 1 * 1. A match with either end gives 0 and goes on to the
  // search.
  if (Sign(CompareNoCase(text, kSyllables[0])) * Sign(CompareNoCase(text, kSyllables[kSyllableCount - 1])) > 0)
    return false;
  int32_t low = 0, high = kSyllableCount - 1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    const int32_t c = CompareNoCase(text, kSyllables[mid]);
    if (c == 0) return true;
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return false;
}

void SplitSyllables(const char* text, HSyllableList& out) {
  out.clear();
  if (!text) return;
  const char* p = text;
  while (*p) {
    // Six letters is the longest syllable, as in "zhuang"; strnlen keeps the window within the
    // text.
    const size_t window = strnlen(p, 6);
    size_t taken = 0;
    // The longest piece wins: "fangan" fails with six and five letters, then gives "fang" and
    // leaves "an", not "fan" and "gan".
    for (size_t len = window; len >= 1; --len) {
      const std::string piece(p, len);
      if (IsInitial(piece.c_str()) || IsSyllable(piece.c_str())) {
        out.push_back(piece);
        taken = len;
        break;
      }
    }
    // Reached at a character that is not a letter. The pieces found so far stay in the list and
    // the rest of the text is dropped.
    if (taken == 0) return;
    p += taken;
  }
}

int32_t HPYNameCompare::Compare(const char* piece, const char* syllable) {
  // The trailing wildcard lets a piece match the syllables that begin with it. The result is 0 or
  // -1, so it tells a match but gives no order.
  const std::string pattern = std::string(piece) + "%";
  return LikeMatch(pattern.c_str(), syllable, false) ? 0 : -1;
}

int32_t HNaturalPYCompare::Compare(const char* piece, const char* syllable) {
  if (!IsInitial(piece)) return CompareBytes(piece, syllable);
  // A lone "z" matches "zai" but not "zhang", which needs "zh". The positive result makes a scan
  // over sorted entries go on instead of ending there.
  if (std::strlen(piece) == 1 && std::strlen(syllable) > 1 && syllable[1] == 'h') return 1;
  return ComparePrefix(piece, syllable, std::strlen(piece));
}

int32_t HFuzzyPYCompare::Compare(const char* piece, const char* syllable) {
  if (!IsInitial(piece)) return CompareBytes(piece, syllable);
  // The piece itself is tried first, then its partner: "zh" against "zai" fails, but the partner
  // "z" matches. An initial without a partner, such as "b", keeps the first result.
  const int32_t r = ComparePrefix(piece, syllable, std::strlen(piece));
  if (r == 0) return 0;
  const HFuzzyPinYinRules& rules = HFuzzyPinYinRules::Instance();
  const int32_t i = rules.FindInitial(piece);
  if (i < 0) return r;
  const char* partner = rules.InitialPartner(i);
  return ComparePrefix(partner, syllable, std::strlen(partner));
}

bool HPYComparer::Equal(const HSyllableList& a, const HSyllableList& b) const {
  // Lists of different length are never equal, which also keeps both indexes in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (m_pStrategy->Compare(a[i].c_str(), b[i].c_str()) != 0) return false;
  return true;
}

int32_t HPYComparer::Compare(const HSyllableList& a, const HSyllableList& b) const {
  // k is the position of the first abbreviated piece in a, or -1 if every piece is a full
  // syllable.
  int32_t k = -1;
  for (size_t i = 0; i < a.size(); ++i)
    if (IsInitial(a[i].c_str())) {
      k = static_cast<int32_t>(i);
      break;
    }
  size_t i = 0;
  int32_t c = 0;
  for (; i < a.size() && i < b.size(); ++i) {
    c = m_pStrategy->Compare(a[i].c_str(), b[i].c_str());
    if (c != 0) break;
  }
  // Positive when a is longer; it decides when the shared part matches.
  const int32_t d = static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
  // Only reached with c != 0, so both lists still hold element i.
  auto byPrefix = [&] { return ComparePrefix(a[i].c_str(), b[i].c_str(), a[i].size()) >= 0 ? 1 : -1; };
  // Entries are sorted as joined strings, so a smaller syllable does not prove the place was
  // passed. "ni" sorts before "nian", yet "nihao" comes after "nian"; the prefix test gives 1
  // there and the scan goes on.
  if (k == -1) return c == 0 ? d : byPrefix();
  if (d == 0 && c == 0) return 0;
  // The difference lies behind an initial that already matched, so later entries may still fit.
  // For "n", "hao" the entry "nima" differs at "hao", but "nuhao" follows it; hence 1 and not -1.
  if (k < static_cast<int32_t>(i)) return 1;
  if (c >= 0) return 1;
  // The initial itself sorts before this entry's syllable, so later entries cannot match and the
  // scan may end.
  if (k == static_cast<int32_t>(i)) return -1;
  return byPrefix();
}

const HFuzzyPinYinRules& HFuzzyPinYinRules::Instance() {
  // One shared constant object, made at the first call.
  static const HFuzzyPinYinRules rules;
  return rules;
}

int32_t HFuzzyPinYinRules::FindInitial(const char* text) const {
  for (int32_t i = 0; i < 12; ++i)
    if (std::strcmp(kInitialPairs[i], text) == 0) return i;
  return -1;
}

int32_t HFuzzyPinYinRules::FindFinal(const char* text) const {
  for (int32_t i = 0; i < 10; ++i)
    if (std::strcmp(kFinalPairs[i], text) == 0) return i;
  return -1;
}

const char* HFuzzyPinYinRules::InitialPartner(int32_t i) const {
  // An even index takes the next entry, an odd one the entry before: "n" at 7 gives "l" at 6. The
  // -1 of a failed FindInitial gives an empty string.
  return (i < 0 || i >= 12) ? "" : kInitialPairs[i % 2 == 0 ? i + 1 : i - 1];
}

const char* HFuzzyPinYinRules::FinalPartner(int32_t i) const {
  // Same pairing as for the initials: "ing" at 5 gives "in" at 4.
  return (i < 0 || i >= 10) ? "" : kFinalPairs[i % 2 == 0 ? i + 1 : i - 1];
}

int32_t HFuzzyPinYinRules::InitialKind(const char* text) const {
  if (!text || !*text) return 0;
  // Tested before the table, so "zhang" is kind 2 and "zang" kind 1. "bai" is 0, as no pair starts
  // with "b".
  if (std::strlen(text) > 1 && text[1] == 'h') return 2;
  for (const auto& entry : kInitialPairs)
    if (entry[0] == text[0]) return 1;
  return 0;
}

int32_t HFuzzyPinYinRules::InitialLength(const char* text) const {
  if (!text || !*text) return 0;
  // "zhang" gives 2 and "zang" 1. For a single letter text[1] is the terminator, so the read stays
  // inside the string.
  if ((text[0] == 'c' || text[0] == 's' || text[0] == 'z') && text[1] == 'h') return 2;
  return (text[0] >= 'a' && text[0] <= 'z') ? 1 : 0;
}
