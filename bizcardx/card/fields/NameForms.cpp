// A Chinese name and its Latin form: the line beside a short Chinese name
// that spells it in pinyin, one syllable a character ("Wang Jianguo" under
// 王建国), or that holds its surname's syllable beside a given name
// ("David Wang"), is the name's other form.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "fields/Names.h"

namespace {

// The syllables of Mandarin pinyin, without tones (ü written v).
constexpr std::string_view kSyllables =
    "a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu ca cai can cang cao ce "
    "cen ceng cha chai chan chang chao che chen cheng chi chong chou chu chua chuai chuan chuang chui chun chuo "
    "ci cong cou cu cuan cui cun cuo da dai dan dang dao de dei den deng di dia dian diao die ding diu dong dou "
    "du duan dui dun duo e ei en eng er fa fan fang fei fen feng fo fou fu ga gai gan gang gao ge gei gen geng "
    "gong gou gu gua guai guan guang gui gun guo ha hai han hang hao he hei hen heng hong hou hu hua huai huan "
    "huang hui hun huo ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun ka kai kan kang kao ke kei "
    "ken keng kong kou ku kua kuai kuan kuang kui kun kuo la lai lan lang lao le lei leng li lia lian liang liao "
    "lie lin ling liu lo long lou lu lv luan lve lun luo ma mai man mang mao me mei men meng mi mian miao mie "
    "min ming miu mo mou mu na nai nan nang nao ne nei nen neng ni nian niang niao nie nin ning niu nong nou nu "
    "nv nuan nve nuo o ou pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu qi qia qian qiang "
    "qiao qie qin qing qiong qiu qu quan que qun ran rang rao re ren reng ri rong rou ru rua ruan rui run ruo sa "
    "sai san sang sao se sen seng sha shai shan shang shao she shei shen sheng shi shou shu shua shuai shuan "
    "shuang shui shun shuo si song sou su suan sui sun suo ta tai tan tang tao te teng ti tian tiao tie ting tong "
    "tou tu tuan tui tun tuo wa wai wan wang wei wen weng wo wu xi xia xian xiang xiao xie xin xing xiong xiu xu "
    "xuan xue xun ya yan yang yao ye yi yin ying yo yong you yu yuan yue yun za zai zan zang zao ze zei zen zeng "
    "zha zhai zhan zhang zhao zhe zhei zhen zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi "
    "zong zou zu zuan zui zun zuo";

bool IsSyllable(std::string_view s) {
  for (size_t at = 0; at < kSyllables.size();) {
    const size_t end = std::min(kSyllables.find(' ', at), kSyllables.size());
    if (kSyllables.substr(at, end - at) == s) return true;
    at = end + 1;
  }
  return false;
}

// Bit k set: the word splits into k syllables (k below 8).
unsigned SyllableCounts(const std::string& word) {
  std::vector<unsigned> ways(word.size() + 1, 0);
  ways[0] = 1;
  for (size_t i = 0; i < word.size(); ++i) {
    if (ways[i] == 0) continue;
    for (size_t n = 1; n <= 6 && i + n <= word.size(); ++n)
      if (IsSyllable(std::string_view(word).substr(i, n))) ways[i + n] |= (ways[i] << 1) & 0xFF;
  }
  return ways[word.size()] >> 1 << 1;  // no word of none
}

// The line's words, lower case, when it holds letters and spaces only.
std::vector<std::string> LatinWords(const FieldLine& l) {
  std::vector<std::string> words(1);
  for (int p = 0; p < Field_SpacedLength(l) && p < kSpacedTextCodes; ++p) {
    const uint16_t c = l.spacedText[p];
    if (c == ' ' || c == '-') {
      if (!words.back().empty()) words.emplace_back();
    } else if (Field_CodeIsLetter(c)) {
      words.back() += static_cast<char>(c | 0x20);
    } else {
      return {};
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

}  // namespace

bool Field_SpellsChineseName(const FieldLine& latin, int characters) {
  const std::vector<std::string> words = LatinWords(latin);
  if (words.size() < 2 || words.size() > 3 || characters < 2 || characters > 4) return false;
  // One syllable a character over all the words.
  unsigned total = 1;
  for (const std::string& w : words) {
    const unsigned counts = SyllableCounts(w);
    unsigned next = 0;
    for (int a = 0; a < 8; ++a)
      if (total & (1u << a))
        for (int b = 1; a + b < 8; ++b)
          if (counts & (1u << b)) next |= 1u << (a + b);
    total = next;
  }
  if (total & (1u << characters)) return true;
  // A given name of its own beside the surname's syllable.
  return words.size() == 2 && (SyllableCounts(words[0]) == 2 || SyllableCounts(words[1]) == 2);
}

int Field_LatinFormOf(const FieldContext* ctx, int chinese) {
  const FieldLine& c = ctx->lines[static_cast<size_t>(chinese)];
  if (!c.chineseLine || c.vertical || c.wideCount < 2 || c.wideCount > 4 || c.charCount != c.wideCount) return -1;
  int best = -1, bestGap = 0;
  for (int k = 0; k < ctx->lineCount; ++k) {
    const FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    if (k == chinese || l.chineseLine || l.vertical || l.textHeight <= 0 || l.textHeight * 10 > c.textHeight * 11)
      continue;
    // Under or over the name, overlapping it, or right of it on its row.
    const int across = std::min(l.box.right, c.box.right) - std::max(l.box.left, c.box.left);
    const int along = std::min(l.box.bottom, c.box.bottom) - std::max(l.box.top, c.box.top);
    const int vgap = std::max(l.box.top, c.box.top) - std::min(l.box.bottom, c.box.bottom);
    const int hgap = l.box.left - c.box.right;
    int gap = -1;
    if (across > 0 && vgap >= 0 && vgap <= 2 * c.textHeight) gap = vgap;
    else if (along > 0 && hgap >= 0 && hgap <= 3 * c.textHeight) gap = hgap;
    if (gap < 0 || (best >= 0 && gap >= bestGap) || !Field_SpellsChineseName(l, c.wideCount)) continue;
    best = k;
    bestGap = gap;
  }
  return best;
}
