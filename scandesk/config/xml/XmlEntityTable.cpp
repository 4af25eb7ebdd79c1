// The named-reference table: the 252 HTML 4 character entities and "apos",
// hashed by XmlHashSum of the folded name into 130 buckets.
#include "config/xml/XmlEntityTable.h"

#include <array>
#include <vector>

#include "config/xml/XmlChars.h"

namespace xml_detail {
namespace {

// One table row: the name stands without its '&' and ';', and its case counts. The number is a
// single UTF-16 unit, enough for every row here (the highest is 9830); a character above U+FFFF
// would not fit.
struct Entity {
  std::u16string_view name;
  char16_t codePoint;
};

// Row order matters where names differ only in case and neither starts with a capital: larr stands
// before lArr, so LARR gives 8592, not 8656.
constexpr Entity kEntities[] = {
    // Latin-1
    {u"nbsp", 160}, {u"iexcl", 161}, {u"cent", 162}, {u"pound", 163}, {u"curren", 164},
    {u"yen", 165}, {u"brvbar", 166}, {u"sect", 167}, {u"uml", 168}, {u"copy", 169},
    {u"ordf", 170}, {u"laquo", 171}, {u"not", 172}, {u"shy", 173}, {u"reg", 174},
    {u"macr", 175}, {u"deg", 176}, {u"plusmn", 177}, {u"sup2", 178}, {u"sup3", 179},
    {u"acute", 180}, {u"micro", 181}, {u"para", 182}, {u"middot", 183}, {u"cedil", 184},
    {u"sup1", 185}, {u"ordm", 186}, {u"raquo", 187}, {u"frac14", 188}, {u"frac12", 189},
    {u"frac34", 190}, {u"iquest", 191}, {u"Agrave", 192}, {u"Aacute", 193}, {u"Acirc", 194},
    {u"Atilde", 195}, {u"Auml", 196}, {u"Aring", 197}, {u"AElig", 198}, {u"Ccedil", 199},
    {u"Egrave", 200}, {u"Eacute", 201}, {u"Ecirc", 202}, {u"Euml", 203}, {u"Igrave", 204},
    {u"Iacute", 205}, {u"Icirc", 206}, {u"Iuml", 207}, {u"ETH", 208}, {u"Ntilde", 209},
    {u"Ograve", 210}, {u"Oacute", 211}, {u"Ocirc", 212}, {u"Otilde", 213}, {u"Ouml", 214},
    {u"times", 215}, {u"Oslash", 216}, {u"Ugrave", 217}, {u"Uacute", 218}, {u"Ucirc", 219},
    {u"Uuml", 220}, {u"Yacute", 221}, {u"THORN", 222}, {u"szlig", 223}, {u"agrave", 224},
    {u"aacute", 225}, {u"acirc", 226}, {u"atilde", 227}, {u"auml", 228}, {u"aring", 229},
    {u"aelig", 230}, {u"ccedil", 231}, {u"egrave", 232}, {u"eacute", 233}, {u"ecirc", 234},
    {u"euml", 235}, {u"igrave", 236}, {u"iacute", 237}, {u"icirc", 238}, {u"iuml", 239},
    {u"eth", 240}, {u"ntilde", 241}, {u"ograve", 242}, {u"oacute", 243}, {u"ocirc", 244},
    {u"otilde", 245}, {u"ouml", 246}, {u"divide", 247}, {u"oslash", 248}, {u"ugrave", 249},
    {u"uacute", 250}, {u"ucirc", 251}, {u"uuml", 252}, {u"yacute", 253}, {u"thorn", 254},
    {u"yuml", 255},
    // Symbols and Greek letters
    {u"fnof", 402}, {u"Alpha", 913}, {u"Beta", 914}, {u"Gamma", 915}, {u"Delta", 916},
    {u"Epsilon", 917}, {u"Zeta", 918}, {u"Eta", 919}, {u"Theta", 920}, {u"Iota", 921},
    {u"Kappa", 922}, {u"Lambda", 923}, {u"Mu", 924}, {u"Nu", 925}, {u"Xi", 926},
    {u"Omicron", 927}, {u"Pi", 928}, {u"Rho", 929}, {u"Sigma", 931}, {u"Tau", 932},
    {u"Upsilon", 933}, {u"Phi", 934}, {u"Chi", 935}, {u"Psi", 936}, {u"Omega", 937},
    {u"alpha", 945}, {u"beta", 946}, {u"gamma", 947}, {u"delta", 948}, {u"epsilon", 949},
    {u"zeta", 950}, {u"eta", 951}, {u"theta", 952}, {u"iota", 953}, {u"kappa", 954},
    {u"lambda", 955}, {u"mu", 956}, {u"nu", 957}, {u"xi", 958}, {u"omicron", 959},
    {u"pi", 960}, {u"rho", 961}, {u"sigmaf", 962}, {u"sigma", 963}, {u"tau", 964},
    {u"upsilon", 965}, {u"phi", 966}, {u"chi", 967}, {u"psi", 968}, {u"omega", 969},
    {u"thetasym", 977}, {u"upsih", 978}, {u"piv", 982}, {u"bull", 8226}, {u"hellip", 8230},
    {u"Prime", 8243}, {u"prime", 8242}, {u"oline", 8254}, {u"frasl", 8260}, {u"weierp", 8472},
    {u"image", 8465}, {u"real", 8476}, {u"trade", 8482}, {u"alefsym", 8501},
    {u"larr", 8592}, {u"uarr", 8593}, {u"rarr", 8594}, {u"darr", 8595}, {u"harr", 8596},
    {u"crarr", 8629}, {u"lArr", 8656}, {u"uArr", 8657}, {u"rArr", 8658}, {u"dArr", 8659},
    {u"hArr", 8660}, {u"forall", 8704}, {u"part", 8706}, {u"exist", 8707}, {u"empty", 8709},
    {u"nabla", 8711}, {u"isin", 8712}, {u"notin", 8713}, {u"ni", 8715}, {u"prod", 8719},
    {u"sum", 8721}, {u"minus", 8722}, {u"lowast", 8727}, {u"radic", 8730}, {u"prop", 8733},
    {u"infin", 8734}, {u"ang", 8736}, {u"and", 8743}, {u"or", 8744}, {u"cap", 8745},
    {u"cup", 8746}, {u"int", 8747}, {u"there4", 8756}, {u"sim", 8764}, {u"cong", 8773},
    {u"asymp", 8776}, {u"ne", 8800}, {u"equiv", 8801}, {u"le", 8804}, {u"ge", 8805},
    {u"sub", 8834}, {u"sup", 8835}, {u"nsub", 8836}, {u"sube", 8838}, {u"supe", 8839},
    {u"oplus", 8853}, {u"otimes", 8855}, {u"perp", 8869}, {u"sdot", 8901}, {u"lceil", 8968},
    {u"rceil", 8969}, {u"lfloor", 8970}, {u"rfloor", 8971}, {u"lang", 9001}, {u"rang", 9002},
    {u"loz", 9674}, {u"spades", 9824}, {u"clubs", 9827}, {u"hearts", 9829}, {u"diams", 9830},
    // Markup-significant and internationalisation characters
    {u"quot", 34}, {u"amp", 38}, {u"lt", 60}, {u"gt", 62}, {u"OElig", 338}, {u"oelig", 339},
    {u"Scaron", 352}, {u"scaron", 353}, {u"Yuml", 376}, {u"circ", 710}, {u"tilde", 732},
    {u"ensp", 8194}, {u"emsp", 8195}, {u"thinsp", 8201}, {u"zwnj", 8204}, {u"zwj", 8205},
    {u"lrm", 8206}, {u"rlm", 8207}, {u"ndash", 8211}, {u"mdash", 8212}, {u"lsquo", 8216},
    {u"rsquo", 8217}, {u"sbquo", 8218}, {u"ldquo", 8220}, {u"rdquo", 8221}, {u"bdquo", 8222},
    {u"Dagger", 8225}, {u"dagger", 8224}, {u"permil", 8240}, {u"lsaquo", 8249},
    {u"rsaquo", 8250}, {u"euro", 8364},
    // XML's own
    {u"apos", 39},
};
// A row lost or added by mistake stops the build.
static_assert(sizeof(kEntities) / sizeof(kEntities[0]) == 253);

// Changing this number alters only how names spread over the slots, not what a lookup finds.
constexpr unsigned kBuckets = 130;

// Folds ASCII letters only, so any other character must match exactly. Names of different length
// never match.
bool EqualsFolded(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// Adds up the folded units, so all spellings of a name share one bucket: "lt" and "LT" both give
// 108 + 116 = 224, and 224 % 130 = 94. Different names can collide, as "chi" and "cap" do (308,
// bucket 48), so a caller must still compare names. An empty name gives bucket 0.
unsigned FoldedHash(std::u16string_view name) {
  unsigned sum = 0;
  for (char16_t c : name) sum += FoldAscii(c);
  return sum % kBuckets;
}

// The slots point into kEntities, which lives as long as the program. Order within a slot decides
// which row answers a name that has no exact match.
struct Buckets {
  std::array<std::vector<const Entity*>, kBuckets> slots;
  Buckets() {
    // Table order, except that a capital form goes before its small twin:
    // a name written in neither spelling (AGRAVE) finds the capital.
    for (const Entity& e : kEntities) {
      auto& slot = slots[FoldedHash(e.name)];
      // Only the first letter is tested, so lArr counts as a small form and is appended like one.
      const bool capital = e.name[0] >= u'A' && e.name[0] <= u'Z';
      auto it = slot.end();
      if (capital)
        for (auto s = slot.begin(); s != slot.end(); ++s)
          if (EqualsFolded((*s)->name, e.name)) {
            // Yuml (376) needs this: yuml (255) comes much earlier in the table and is already in
            // the slot. Without the move, YUML would give 255.
            it = s;
            break;
          }
      // Without a twin to precede, the position is still the end and the row is appended.
      slot.insert(it, &e);
    }
  }
};

// Built at the first call and then shared unchanged; C++ makes this initialisation happen once
// even when threads call together.
const Buckets& Table() {
  static const Buckets table;
  return table;
}

}  // namespace

// Returns 0 for an unknown or empty name, which no row's number can be mistaken for. An exact
// spelling wins over a folded one: "dagger" gives 8224, while "DAGGER" falls back to Dagger, 8225.
char32_t LookupEntity(std::u16string_view name) {
  const auto& slot = Table().slots[FoldedHash(name)];
  const Entity* folded = nullptr;
  for (const Entity* e : slot) {
    if (!EqualsFolded(e->name, name)) continue;
    if (e->name == name) return e->codePoint;
    // Keeps the first folded match and goes on, since the exact spelling may come later: "agrave"
    // meets Agrave (192) before its own row (224).
    if (!folded) folded = e;
  }
  return folded ? folded->codePoint : 0;
}

}  // namespace xml_detail
