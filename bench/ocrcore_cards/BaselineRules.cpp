/*
 * Turns Tesseract's text of a card image into typed fields by fixed rules. Reader::Lines gives
 * tidied UTF-8 lines, which a caller passes on to CardRecords for a business card or IdCardFields
 * for an ID card; neither of these touches the engine. CardRecords judges a line by its printed
 * label first, then by its form and words, and last by the name rule. IdCardFields settles the
 * side first and then looks for the labels of that side. A Reader owns its engine for its whole
 * life and gives no lines when the engine failed to start.
 */
#include "BaselineRules.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <regex>
#include <sstream>

namespace baseline {

namespace {

// Field type numbers as CardRecords returns them; the gaps, such as 2 and 7, are types that no
// rule here yields.
constexpr int kName = 0, kTitle = 1, kDepartment = 3, kCompany = 4, kAddress = 5, kPostcode = 6, kPhone = 8,
              kFax = 10, kMobile = 11, kEmail = 12, kWeb = 13;

bool Ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Spaces stay only between two ASCII characters.
std::string Tidy(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (out.empty() || i + 1 >= line.size()) continue;
      // The test on out.back() folds a run of spaces into one: "A  B" becomes "A B", while "张 三"
      // becomes "张三".
      if (Ascii(out.back()) && Ascii(line[i + 1]) && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The byte count stays the same, so StripLabel can cut the original line at a length measured on
// the lowered one.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

int DigitCount(const std::string& s) {
  return int(std::count_if(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }));
}

bool Has(const std::string& s, std::initializer_list<const char*> words) {
  const std::string l = Lower(s);
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return l.find(Lower(w)) != std::string::npos; });
}

// Drops a leading colon (ASCII or full-width) and spaces.
std::string AfterColon(std::string s) {
  // Loops because the marks come mixed: ". : 12" loses four characters and leaves "12". The
  // full-width colon is several bytes in UTF-8, so it is compared as a string.
  for (;;) {
    if (!s.empty() && (s[0] == ':' || s[0] == ' ' || s[0] == '.')) s.erase(0, 1);
    else if (s.rfind("：", 0) == 0) s.erase(0, std::string("：").size());
    else return s;
  }
}

// A printed label at the start of the line: its field type and the rest.
bool StripLabel(const std::string& line, int* type, std::string* rest) {
  // The first matching prefix wins, so "mobile" must stand before "mob"; the other way round,
  // "mobile: 1" would leave "ile: 1".
  static const std::pair<const char*, int> kLabels[] = {
      {"电话", kPhone},   {"手机", kMobile},   {"传真", kFax},      {"地址", kAddress},  {"邮编", kPostcode},
      {"邮箱", kEmail},   {"网址", kWeb},      {"e-mail", kEmail},  {"email", kEmail},   {"mobile", kMobile},
      {"phone", kPhone},  {"tel", kPhone},     {"fax", kFax},       {"address", kAddress},
      {"postcode", kPostcode}, {"web", kWeb},  {"mob", kMobile}};
  const std::string l = Lower(line);
  for (const auto& [label, t] : kLabels) {
    const std::string w = label;
    if (l.rfind(w, 0) != 0) continue;
    *type = t;
    *rest = AfterColon(line.substr(w.size()));
    return true;
  }
  // One-letter labels: "T:", "M:", "F:", "A:", "E:", "W:".
  static const std::pair<char, int> kLetters[] = {{'t', kPhone}, {'m', kMobile}, {'f', kFax},
                                                  {'a', kAddress}, {'e', kEmail}, {'w', kWeb}};
  // The colon is required here, or a name such as "Tom" would count as a phone line.
  if (l.size() > 2 && (l[1] == ':' || l.compare(1, std::string("：").size(), "：") == 0))
    for (const auto& [letter, t] : kLetters)
      if (l[0] == letter) {
        *type = t;
        *rest = AfterColon(line.substr(1));
        return true;
      }
  return false;
}

// Separators go before the match, so "+44 7700 900123" is tested as "+447700900123"; the whole
// number must fit one of the prefixes.
bool MobileNumber(const std::string& s) {
  std::string d;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+') d += c;
  static const std::regex kMobiles(R"(^(1[3-9]\d{9}|\+447\d+|07\d+|\+4915\d+|\+8529\d+|\+659\d+|\+1917\d+)$)");
  return std::regex_match(d, kMobiles);
}

// A line's type by its form and words; -1 when none fits.
int TypeOf(const std::string& s) {
  static const std::regex kEmailForm(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})");
  static const std::regex kWebForm(R"((www\.[A-Za-z0-9.-]+|https?://\S+))");
  static const std::regex kPostcodeForm(R"(^\d{6}$)");
  // The first test that fits decides. E-mail and web come before the digit count, so an address
  // with many digits in it is not taken for a phone number.
  if (std::regex_search(s, kEmailForm)) return kEmail;
  if (std::regex_search(s, kWebForm)) return kWeb;
  if (std::regex_match(s, kPostcodeForm)) return kPostcode;
  const int digits = DigitCount(s);
  // Digits must make up about a quarter of the bytes: "(010) 1234 5678" has 11 in 15 bytes and
  // passes, while 7 digits in a 60-byte line fail (14 < 30) and go on to the word lists.
  if (digits >= 7 && digits * 2 >= int(s.size()) / 2) return MobileNumber(s) ? kMobile : kPhone;
  if (Has(s, {"省", "市", "区", "路", "街", "号", "楼", "street", "road", "avenue", "suite", "floor", "lane",
              "drive", "unit ", "strasse"}))
    return kAddress;
  // The leading space in " inc" or " ltd" asks for the start of a word, so "since" does not count.
  if (Has(s, {"公司", "集团", " ltd", "limited", " inc", "corp", " llc", "gmbh", "group", "holdings", " pte",
              " co."}))
    return kCompany;
  if (Has(s, {"部", "中心", "department", "dept", "division", "human resources", "customer service",
              "engineering"}))
    return kDepartment;
  if (Has(s, {"经理", "总监", "工程师", "主管", "总裁", "顾问", "执行官", "manager", "director", "engineer",
              "officer", "president", "partner", "consultant", "executive", "head of"}))
    return kTitle;
  return -1;
}

bool ShortNameLine(const std::string& s) {
  if (s.empty() || DigitCount(s) > 0) return false;
  const bool chinese = !Ascii(s[0]);
  if (chinese) {
    // Common Chinese characters take three bytes in UTF-8: a 9-byte line is 3 characters, within
    // the 2 to 4 allowed.
    const size_t chars = s.size() / 3;
    return chars >= 2 && chars <= 4 && std::all_of(s.begin(), s.end(), [](char c) { return !Ascii(c); });
  }
  int words = 0;
  std::istringstream in(s);
  for (std::string w; in >> w; ++words)
    if (!std::isupper(static_cast<unsigned char>(w[0])) ||
        !std::all_of(w.begin(), w.end(), [](unsigned char c) { return std::isalpha(c) || c == '-'; }))
      return false;
  // "Wei Zhang" passes; a single word, or a word without a capital, does not.
  return words >= 2 && words <= 3;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Text after a label on its line, colon and spaces dropped.
std::string AfterLabel(const std::vector<std::string>& lines, const std::string& label, size_t* at = nullptr) {
  // The first line holding the label decides, even when nothing follows the label there. With no
  // match, *at keeps the caller's value.
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t p = lines[i].find(label);
    if (p == std::string::npos) continue;
    if (at) *at = i;
    return AfterColon(lines[i].substr(p + label.size()));
  }
  return {};
}

// Digits right before a word, without leading zeros.
std::string NumberBefore(const std::string& s, const std::string& word, size_t most) {
  const size_t p = s.find(word);
  if (p == std::string::npos) return {};
  // Walks back over at most `most` digits: in "1990年02月", the month with most = 2 gives "02", then
  // "2". A lone "0" stays.
  size_t b = p;
  while (b > 0 && p - b < most && IsDigit(s[b - 1])) --b;
  std::string d = s.substr(b, p - b);
  while (d.size() > 1 && d[0] == '0') d.erase(0, 1);
  return d;
}

}  // namespace

struct Reader::Api {
  tesseract::TessBaseAPI api;
};

Reader::Reader(const char* languages) : api_(new Api) {
  // Init returns 0 on success; the null path leaves Tesseract to find its language data in its
  // default place.
  ready_ = api_->api.Init(nullptr, languages) == 0;
  if (ready_) api_->api.SetPageSegMode(tesseract::PSM_AUTO);
}

Reader::~Reader() {
  api_->api.End();
  delete api_;
}

std::vector<std::string> Reader::Lines(const cv::Mat& image) {
  std::vector<std::string> out;
  if (!ready_) return out;
  // Shares the caller's pixels for a grey image; for colour, cvtColor gives grey its own buffer,
  // so the caller's image is left as it was.
  cv::Mat grey = image;
  if (image.channels() == 3) cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  // Passes the row step because rows may be padded. The image must be set before the resolution,
  // which applies to it.
  api_->api.SetImage(grey.data, grey.cols, grey.rows, 1, int(grey.step));
  api_->api.SetSourceResolution(300);
  // GetUTF8Text hands over an array made with new[], which the caller must free with delete[].
  const std::unique_ptr<char[]> text(api_->api.GetUTF8Text());
  if (!text) return out;
  std::istringstream in(text.get());
  for (std::string line; std::getline(in, line);) {
    line = Tidy(line);
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

std::vector<cardtest::TypedRecord> CardRecords(const std::vector<std::string>& lines) {
  std::vector<cardtest::TypedRecord> out;
  bool named = false;
  int lastType = -1;
  for (const std::string& line : lines) {
    int type = -1;
    std::string text = line;
    if (!StripLabel(line, &type, &text)) type = TypeOf(line);
    // Only a line that no other rule claimed can be the name, and only the first such line is
    // taken.
    if (type == -1 && !named && ShortNameLine(line)) type = kName, named = true;
    if (type == -1) {
      // A line without a type ends an address, so a later address line starts a record of its own.
      lastType = -1;
      continue;
    }
    if (type == kAddress && lastType == kAddress && !out.empty())
      out.back().text += " " + text;
    else
      out.push_back({type, text});
    lastType = type;
  }
  return out;
}

IdFields IdCardFields(const std::vector<std::string>& raw) {
  IdFields f;
  std::vector<std::string> lines;
  for (const std::string& l : raw) {
    std::string s;
    for (char c : l)
      if (c != ' ') s += c;
    lines.push_back(s);
  }
  // The lines are joined so that a word or number broken over two lines is still found.
  std::string all;
  for (const std::string& l : lines) all += l;
  // Any one of these words makes it a back; a card showing none of them, even an empty one, counts
  // as a front.
  const bool back = all.find("签发") != std::string::npos || all.find("有效") != std::string::npos ||
                    all.find("居民身份证") != std::string::npos;
  f.side = back ? 2 : 1;
  if (back) {
    f.cells[6] = AfterLabel(lines, "机关");
    static const std::regex kValidity(R"(\d{4}\.\d{2}\.\d{2}-(\d{4}\.\d{2}\.\d{2}|长期))");
    std::smatch m;
    if (std::regex_search(all, m, kValidity)) f.cells[7] = m.str();
    return f;
  }
  f.cells[0] = AfterLabel(lines, "姓名");
  const std::string sexLine = AfterLabel(lines, "性别");
  // Used when the label gave no sex. An absent word is npos, the largest value, so male < female
  // also holds when only 男 was found.
  const size_t male = all.find("男"), female = all.find("女");
  if (sexLine.rfind("男", 0) == 0) f.cells[1] = "男";
  else if (sexLine.rfind("女", 0) == 0) f.cells[1] = "女";
  else if (male != std::string::npos || female != std::string::npos) f.cells[1] = male < female ? "男" : "女";
  f.cells[2] = AfterLabel(lines, "民族");
  const std::string year = NumberBefore(all, "年", 4), month = NumberBefore(all, "月", 2),
                    day = NumberBefore(all, "日", 2);
  if (!year.empty() || !month.empty() || !day.empty()) f.cells[3] = year + "-" + month + "-" + day;
  size_t at = 0;
  std::string address = AfterLabel(lines, "住址", &at);
  // The address runs on over the next lines until the number's label or a line of 15 or more
  // digits; without the 住址 label nothing is added.
  for (size_t i = at + 1; !address.empty() && i < lines.size(); ++i) {
    if (lines[i].find("公民") != std::string::npos || lines[i].find("号码") != std::string::npos ||
        DigitCount(lines[i]) >= 15)
      break;
    address += lines[i];
  }
  f.cells[4] = address;
  static const std::regex kNumber(R"(\d{17}[\dX])");
  std::smatch m;
  if (std::regex_search(all, m, kNumber)) f.cells[5] = m.str();
  return f;
}

}  // namespace baseline
