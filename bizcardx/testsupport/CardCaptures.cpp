/*
 * Builds repeatable business-card test pictures in two stages. CardDesigns draws a person's
 * details from fixed tables with a generator seeded per design, picks layout, language, label
 * style and fonts from the design's index, and lets Design place the text through a Builder, which
 * measures it and appends items to the scene. CaptureCard then copies a finished design's scene,
 * adds the size, tilt, blur, noise and light of one kind of capture, and hands it to the renderer.
 * Fonts must be chosen before placement, because right-aligned and centred text is positioned by
 * measured width.
 */
#include "testsupport/CardCaptures.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <random>
#include <sstream>

namespace cardtest {

namespace {

// Field numbers tagged onto placed text. CardFields.cpp relies on the same numbers for address,
// postcode, phone, fax, mobile, e-mail and web, so both sides must change together.
enum Field { kName = 0, kTitle = 1, kDepartment = 3, kCompany = 4, kAddress = 5, kPostcode = 6,
             kPhone = 8, kFax = 10, kMobile = 11, kEmail = 12, kWeb = 13 };

constexpr int kCardWidth = 1200;
constexpr int kCardHeight = 720;

std::vector<std::string> Split(const char* list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, '|');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// What a card says, in one or both scripts.
struct Person {
  std::string name, latinName, title, latinTitle, department, latinDepartment, company, latinCompany;
  std::vector<std::string> address;
  std::string postcode, phone, fax, mobile, email, web;
};

struct ChineseEntry {
  const char* name;
  const char* pinyin;
  const char* mail;  // the e-mail's local part
};
const ChineseEntry kChineseNames[] = {
    {"王建国", "Wang Jianguo", "jianguo.wang"}, {"李晓明", "Li Xiaoming", "xm.li"},
    {"张丽华", "Zhang Lihua", "lihua.zhang"},   {"刘志强", "Liu Zhiqiang", "zq.liu"},
    {"陈静", "Chen Jing", "chenjing"},          {"赵磊", "Zhao Lei", "zhao.lei"},
    {"孙悦", "Sun Yue", "sunyue"},              {"周文博", "Zhou Wenbo", "wenbo.zhou"},
    {"吴海燕", "Wu Haiyan", "hy.wu"},           {"郑国栋", "Zheng Guodong", "gd.zheng"},
    {"何美玲", "He Meiling", "meiling.he"},     {"林伟", "Lin Wei", "linwei"}};
const std::pair<const char*, const char*> kTitles[] = {
    {"销售经理", "Sales Manager"},        {"技术总监", "Technical Director"},
    {"总经理", "General Manager"},        {"高级工程师", "Senior Engineer"},
    {"财务总监", "Finance Director"},     {"项目经理", "Project Manager"},
    {"副总裁", "Vice President"},         {"市场顾问", "Marketing Consultant"},
    {"人力资源主管", "Head of Human Resources"}, {"首席执行官", "Chief Executive Officer"}};
const std::pair<const char*, const char*> kDepartments[] = {
    {"市场部", "Marketing Department"},  {"研发中心", "Research and Development"},
    {"国际业务部", "International Division"}, {"客户服务部", "Customer Service"},
    {"财务部", "Finance Dept."},          {"人力资源部", "Human Resources"}};
struct CompanyEntry {
  const char* name;
  const char* latin;
  const char* domain;
  const char* area;  // the telephone area code
};
// Entries here, in kChineseAddresses and in kChinesePostcodes belong together by position:
// ChinesePerson uses one index for all three, so a company added, removed or moved needs the same
// change in the other two.
const CompanyEntry kChineseCompanies[] = {
    {"沈阳华城机械有限公司", "Shenyang Huacheng Machinery Co., Ltd.", "hcjx.com.cn", "024"},
    {"北京华信科技有限公司", "Beijing Huaxin Technology Co., Ltd.", "huaxin-tech.cn", "010"},
    {"上海东方贸易有限公司", "Shanghai Dongfang Trading Co., Ltd.", "dftrade.com", "021"},
    {"深圳明达电子有限公司", "Shenzhen Mingda Electronics Ltd.", "mingda.com.cn", "0755"},
    {"杭州天元软件股份有限公司", "Hangzhou Tianyuan Software Inc.", "tyrj.cn", "0571"},
    {"成都蓝海物流集团", "Chengdu Lanhai Logistics Group", "lanhai56.com", "028"}};
const std::vector<std::vector<std::string>> kChineseAddresses = {
    {"辽宁省沈阳市和平区南京北街206号"},
    {"北京市海淀区中关村大街1号"},
    {"上海市浦东新区世纪大道100号", "环球金融中心25楼"},
    {"广东省深圳市南山区科技园南区", "高新南七道数字技术园B座"},
    {"浙江省杭州市西湖区文三路90号"},
    {"四川省成都市武侯区人民南路四段11号"}};
const char* kChinesePostcodes[] = {"110001", "100080", "200120", "518057", "310012", "610041"};

const char* kEnglishNames[] = {"Emily Carter", "Daniel Hughes", "Sophie Turner", "Michael Grant",
                               "Laura Bennett", "Oliver Shaw",   "Hannah Price",  "James Walker",
                               "Rachel Moore",  "Thomas Reid"};
const char* kEnglishTitles[] = {"Sales Manager",        "Technical Director", "General Manager",
                                "Senior Engineer",      "Finance Director",   "Project Manager",
                                "Vice President",       "Marketing Consultant", "Head of Operations",
                                "Managing Partner",     "Chief Financial Officer", "Account Executive"};
const char* kEnglishDepartments[] = {"Sales Department", "Marketing Division", "Finance Dept.", "Engineering",
                                     "Human Resources",  "Customer Service"};
struct EnglishCompany {
  const char* name;
  const char* domain;
  const char* phone;
  const char* fax;
  const char* mobile;
  std::vector<std::string> address;
};
const EnglishCompany kEnglishCompanies[] = {
    {"Example Trading Ltd", "exampletrading.co.uk", "+44 20 7946 0018", "+44 20 7946 0019", "+44 7700 900123",
     {"Suite 500, 100 King Street", "Manchester M2 4WU"}},
    {"Northwind Systems Inc.", "northwind.com", "+1 415 555 0142", "+1 415 555 0143", "+1 415 555 0177",
     {"200 Market Street, Floor 9", "San Francisco, CA 94105"}},
    {"Bluebird Logistics GmbH", "bluebird-logistics.de", "+49 30 1234 5670", "+49 30 1234 5679", "+49 151 2345 6789",
     {"Friedrichstrasse 120", "10117 Berlin"}},
    {"Harbour Lane Holdings", "harbourlane.com.hk", "+852 2525 1234", "+852 2525 1235", "+852 9123 4567",
     {"12 Harbour Road, Wan Chai"}},
    {"Kestrel Consulting LLC", "kestrelconsulting.com", "+1 212 555 0190", "+1 212 555 0191", "+1 917 555 0110",
     {"350 Fifth Avenue, Suite 3100", "New York, NY 10118"}},
    {"Orchard Group Pte Ltd", "orchardgroup.sg", "+65 6221 3344", "+65 6221 3345", "+65 9123 4567",
     {"10 Anson Road, #20-05", "Singapore 079903"}},
    {"Silverline Partners Limited", "silverline.co.uk", "+44 113 496 0123", "+44 113 496 0124", "+44 7700 900456",
     {"Unit 7, Riverside Park", "44 Mill Lane, Leeds LS1 4AB"}},
    {"Redwood Analytics Corp.", "redwoodanalytics.com", "+1 650 555 0133", "+1 650 555 0134", "+1 650 555 0166",
     {"1 Harbor Drive, Suite 210", "Sausalito, CA 94965"}}};

// N is deduced from the array, so a table can grow without a count to maintain. A call advances
// rng, so adding or reordering calls changes later picks for the same seed.
template <class T, size_t N>
const T& Pick(std::mt19937& rng, const T (&v)[N]) {
  return v[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

std::string Digits(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char('0' + rng() % 10);
  return s;
}

Person ChinesePerson(std::mt19937& rng) {
  Person p;
  const ChineseEntry& n = Pick(rng, kChineseNames);
  p.name = n.name;
  p.latinName = n.pinyin;
  const auto& t = Pick(rng, kTitles);
  p.title = t.first, p.latinTitle = t.second;
  const auto& d = Pick(rng, kDepartments);
  p.department = d.first, p.latinDepartment = d.second;
  const size_t c = rng() % std::size(kChineseCompanies);
  const CompanyEntry& co = kChineseCompanies[c];
  p.company = co.name, p.latinCompany = co.latin;
  p.address = kChineseAddresses[c];
  p.postcode = kChinesePostcodes[c];
  const std::string area = co.area;
  // A three-digit area code goes with eight local digits and a longer one with seven; the last
  // four stand apart, as in "010-1234 5678" and "0755-123 4567".
  const int local = area.size() == 3 ? 8 : 7;
  auto number = [&] {
    const std::string d8 = Digits(rng, local);
    return area + "-" + d8.substr(0, size_t(local - 4)) + " " + d8.substr(size_t(local - 4));
  };
  p.phone = number();
  p.fax = number();
  p.mobile = "1" + std::string(1, "35789"[rng() % 5]) + Digits(rng, 1) + " " + Digits(rng, 4) + " " + Digits(rng, 4);
  p.email = std::string(n.mail) + "@" + co.domain;
  p.web = std::string("www.") + co.domain;
  return p;
}

Person EnglishPerson(std::mt19937& rng) {
  Person p;
  p.name = p.latinName = Pick(rng, kEnglishNames);
  p.title = p.latinTitle = Pick(rng, kEnglishTitles);
  p.department = p.latinDepartment = Pick(rng, kEnglishDepartments);
  const EnglishCompany& co = Pick(rng, kEnglishCompanies);
  p.company = p.latinCompany = co.name;
  p.address = co.address;
  p.phone = co.phone, p.fax = co.fax, p.mobile = co.mobile;
  std::string local;
  for (char ch : p.name) local += ch == ' ' ? '.' : char(std::tolower(static_cast<unsigned char>(ch)));
  p.email = local + "@" + co.domain;
  p.web = std::string("www.") + co.domain;
  return p;
}

using Mark = PlacedText::Mark;

// The label in front of a value in one of the four styles.
struct Label {
  std::string text;
  Mark mark = Mark::None;
};
// Works from the special styles to the general one: 3 gives no label, 2 a pictogram, 1 a single
// letter, and the rest, including style 1 on a Chinese card, gets the word. Fields without a case,
// such as name and company, get an empty label.
Label LabelOf(int field, int style, bool chinese) {
  if (style == 3) return {};
  if (style == 2) {
    switch (field) {
      case kPhone: return {"", Mark::Phone};
      case kMobile: return {"", Mark::Mobile};
      case kAddress: return {"", Mark::Pin};
      case kEmail: return {"", Mark::Mail};
      case kWeb: return {"", Mark::Web};
      case kFax: return {chinese ? "传真：" : "F:", Mark::None};
      default: return {};
    }
  }
  if (style == 1 && !chinese) {
    switch (field) {
      case kPhone: return {"T:"};
      case kMobile: return {"M:"};
      case kFax: return {"F:"};
      case kAddress: return {"A:"};
      case kEmail: return {"E:"};
      case kWeb: return {"W:"};
      default: return {};
    }
  }
  switch (field) {
    case kPhone: return {chinese ? "电话：" : "Tel:"};
    case kMobile: return {chinese ? "手机：" : "Mobile:"};
    case kFax: return {chinese ? "传真：" : "Fax:"};
    case kAddress: return {chinese ? "地址：" : "Address:"};
    case kPostcode: return {chinese ? "邮编：" : "Postcode:"};
    case kEmail: return {chinese ? "邮箱：" : "E-mail:"};
    case kWeb: return {chinese ? "网址：" : "Web:"};
    default: return {};
  }
}

// Places the items of one design in card pixels.
struct Builder {
  CardDesign d;
  std::string latin, chinese;

  int Width(const std::string& text, int px) const { return TextWidth(text, px, latin, chinese); }

  // A value (with its label, if any) from x, or ending at x for the right
  // alignment, or centred on x.
  void Line(const std::string& value, int field, int x, int y, int px, Align align, const Label& label = {}) {
    if (value.empty()) return;
    const int gap = px * 2 / 5;
    const int labelWidth = label.text.empty() ? 0 : Width(label.text, px) + gap;
    const int markWidth = label.mark == Mark::None ? 0 : px * 2 / 3 + px * 3 / 10;
    const int total = labelWidth + markWidth + Width(value, px);
    // Alignment is settled here from the full width, label and pictogram included, and the items
    // are stored left-aligned. With x 1130 and a total of 400, right alignment starts at 730 and
    // centring at 930.
    int left = align == Align::Left ? x : align == Align::Right ? x - total : x - total / 2;
    if (!label.text.empty()) {
      // The label becomes an item of its own with field -1, apart from the value's text;
      // CardTruthFields skips lines of negative type.
      d.scene.items.push_back({label.text, -1, left, y, Align::Left, px});
      left += labelWidth;
    }
    // left is not moved past a pictogram: the mark travels on the value's item, and its width was
    // counted just for the alignment.
    PlacedText v{value, field, left, y, Align::Left, px};
    v.mark = label.mark;
    d.scene.items.push_back(v);
  }
  // A column from y down, its characters set smaller where the column would
  // otherwise run off the card.
  void Vertical(const std::string& text, int field, int x, int y, int px) {
    int chars = 0;
    // Counts characters, not bytes, by passing over UTF-8 continuation bytes (10xxxxxx): "王建国" is
    // nine bytes but three characters.
    for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const int room = kCardHeight - y - 40;
    // A character takes its size plus a quarter. Seventeen characters at 36 px from y 110 need 17
    // * 45 = 765 of the 570 px left, so px becomes 2280 / 85 = 26, and 17 * 32 = 544 fits. The
    // chars test also keeps empty text from dividing by zero.
    if (chars > 0 && chars * (px + px / 4) > room) px = room * 4 / (5 * chars);
    d.scene.items.push_back({text, field, x, y, Align::Left, px, px / 4, true});
  }
};

bool Chinese(const std::string& language) { return language != "en"; }

// The contact lines, in the language's labels: phone, fax, mobile,
// e-mail, web (fax left out of bare cards: a bare fax reads as a phone).
std::vector<std::pair<std::string, int>> Contacts(const Person& p, int style) {
  std::vector<std::pair<std::string, int>> c = {{p.phone, kPhone}, {p.fax, kFax}, {p.mobile, kMobile},
                                                {p.email, kEmail}, {p.web, kWeb}};
  // Fax is the second entry, so this index has to follow any reordering of the list above.
  if (style == 3) c.erase(c.begin() + 1);
  return c;
}

// Just the first line carries the label or pictogram; the following ones are aligned on their own,
// so in a left-aligned block they start under the label, not under the value.
void AddressLines(Builder& b, const Person& p, int x, int y, int px, int pitch, Align align, int style,
                  bool chinese) {
  for (size_t i = 0; i < p.address.size(); ++i)
    b.Line(p.address[i], kAddress, x, y + int(i) * pitch, px, align, i == 0 ? LabelOf(kAddress, style, chinese) : Label{});
}

// Each branch moves a y cursor down the card. Line skips empty values, so the branches need not
// test for missing details. A layout name that no branch tests for ends in the vertical one. index
// matters to the band layout alone.
void Design(Builder& b, const Person& p, int index) {
  CardDesign& d = b.d;
  const bool zh = Chinese(d.language), bi = d.language == "bi";
  const int style = d.labels;
  const int W = kCardWidth, H = kCardHeight;
  const int body = 30, pitch = 46;
  // Stacks name and title, each with its Latin form on bilingual cards, and returns the y at which
  // the caller goes on. From y 120 a Chinese card puts the title at 198 and returns 244; a
  // bilingual one puts the titles at 244 and 286 and returns 332.
  auto nameLines = [&](int x, int y, Align align) {
    b.Line(p.name, kName, x, y, zh ? 64 : 56, align);
    int next = y + (zh ? 64 : 56) / 2 + 30;
    if (bi) {
      b.Line(p.latinName, kName, x, next + 8, 30, align);
      next += 46;
    }
    b.Line(p.title, kTitle, x, next + 16, 32, align);
    next += 46;
    if (bi) {
      b.Line(p.latinTitle, kTitle, x, next + 12, 28, align);
      next += 42;
    }
    return next + 16;
  };
  const std::string& layout = d.layout;
  if (layout == "left" || layout == "band") {
    int y = 120;
    if (layout == "band") {
      // Even indexes get the band along the top, with the text starting at 190, below its 90 px;
      // odd ones get it along the bottom, from 630 down, and start at 110.
      const bool top = index % 2 == 0;
      d.scene.bands.push_back({0, top ? 0 : H - 90, W, 90, 90 + 10 * (index % 5)});
      y = top ? 190 : 110;
    }
    y = nameLines(90, y, Align::Left);
    b.Line(p.company, kCompany, 90, y + 24, 34, Align::Left);
    y += 52;
    if (bi) {
      b.Line(p.latinCompany, kCompany, 90, y + 20, 26, Align::Left);
      y += 40;
    }
    y += 20;
    AddressLines(b, p, 90, y + 10, body, pitch - 6, Align::Left, style, zh);
    y += int(p.address.size()) * (pitch - 6) + 10;
    const auto contacts = Contacts(p, style);
    // Contacts that no longer fit are left out of the scene. The limit is 680, or 600 with a
    // bottom band, which begins at 630.
    for (size_t i = 0; i < contacts.size() && y < H - (layout == "band" && index % 2 == 1 ? 120 : 40); ++i) {
      b.Line(contacts[i].first, contacts[i].second, 90, y + 10, body, Align::Left,
             LabelOf(contacts[i].second, style, zh));
      y += pitch - 6;
    }
  } else if (layout == "right") {
    b.Line(p.company, kCompany, 80, 110, 40, Align::Left);
    if (bi) b.Line(p.latinCompany, kCompany, 80, 158, 24, Align::Left);
    // The returned y is not needed: the block on the right runs its own cursor from 330, flush
    // with x 1130.
    nameLines(80, 300, Align::Left);
    int y = 330;
    AddressLines(b, p, W - 70, y, body - 2, pitch - 8, Align::Right, style, zh);
    y += int(p.address.size()) * (pitch - 8);
    for (const auto& [text, field] : Contacts(p, style)) {
      if (y > H - 40) break;
      b.Line(text, field, W - 70, y, body - 2, Align::Right, LabelOf(field, style, zh));
      y += pitch - 8;
    }
  } else if (layout == "centred") {
    int y = nameLines(W / 2, 140, Align::Centre);
    b.Line(p.company, kCompany, W / 2, y + 20, 34, Align::Centre);
    y += 70;
    if (bi) {
      b.Line(p.latinCompany, kCompany, W / 2, y - 6, 24, Align::Centre);
      y += 30;
    }
    AddressLines(b, p, W / 2, y, body - 2, pitch - 8, Align::Centre, style, zh);
    y += int(p.address.size()) * (pitch - 8);
    auto contacts = Contacts(p, style);
    for (const auto& [text, field] : contacts) {
      if (y > H - 36) break;
      b.Line(text, field, W / 2, y, body - 2, Align::Centre, LabelOf(field, style, zh));
      y += pitch - 8;
    }
  } else if (layout == "two-column") {
    int y = nameLines(70, 130, Align::Left);
    // Department is placed in this layout alone; the others have no line for it.
    b.Line(p.department, kDepartment, 70, y + 20, 28, Align::Left);
    y += 46;
    if (bi) {
      b.Line(p.latinDepartment, kDepartment, 70, y + 14, 24, Align::Left);
      y += 36;
    }
    b.Line(p.company, kCompany, 70, y + 30, zh ? 30 : 28, Align::Left);
    if (bi) b.Line(p.latinCompany, kCompany, 70, y + 70, 22, Align::Left);
    const int x2 = W / 2 + 60;
    // The right column starts again near the top. With two address lines the five contacts run
    // from 240 to 432 in steps of 48, so no bottom check is needed.
    y = 140;
    AddressLines(b, p, x2, y, 26, 40, Align::Left, style, zh);
    y += int(p.address.size()) * 40 + 20;
    for (const auto& [text, field] : Contacts(p, style)) {
      b.Line(text, field, x2, y, 26, Align::Left, LabelOf(field, style, zh));
      y += 48;
    }
  } else {  // vertical: Chinese columns read right to left
    // Columns move left from x 1070: title at 940, company at 840, address lines at 740 and 650.
    // Contacts have no place here, so such a card has no phone, e-mail or web items.
    int x = W - 130;
    b.Vertical(p.name, kName, x, 90, 70);
    x -= 130;
    b.Vertical(p.title, kTitle, x, 110, 40);
    x -= 100;
    b.Vertical(p.company, kCompany, x, 110, 40);
    x -= 100;
    for (const std::string& a : p.address) {
      if (x < 100) break;
      b.Vertical(a, kAddress, x, 110, 36);
      x -= 90;
    }
  }
}

}  // namespace

const char* CaptureName(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::TightScan: return "tight scan";
    case CaptureKind::LooseScan: return "loose scan";
    default: return "photo";
  }
}

const std::vector<std::string>& HeldOutLatinFaces() {
  // Split once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. Names are separated by bars.
  static const std::vector<std::string> faces = Split(VELLOX_HELD_OUT_LATIN_FACES);
  return faces;
}
const std::vector<std::string>& HeldOutChineseFaces() {
  static const std::vector<std::string> faces = Split(VELLOX_HELD_OUT_CJK_FACES);
  return faces;
}

// The index fixes layout, language and label style; the seed affects the person and the ink and
// paper values. Both face lists must hold at least one name, as indexes into them are taken modulo
// their size.
std::vector<CardDesign> CardDesigns(int count, unsigned seed) {
  static const char* kLayouts[] = {"left", "right", "centred", "two-column", "band", "vertical"};
  static const char* kLanguages[] = {"zh", "bi", "en"};
  std::vector<CardDesign> out;
  const auto& latinFaces = HeldOutLatinFaces();
  const auto& chineseFaces = HeldOutChineseFaces();
  for (int i = 0; i < count; ++i) {
    // A fresh generator for each design makes design i independent of count and of the designs
    // before it.
    std::mt19937 rng(seed * 7919u + unsigned(i));
    Builder b;
    b.d.layout = kLayouts[i % 6];
    // Language changes after a full round of six layouts: 0 to 5 are "zh", 6 to 11 "bi", 12 to 17
    // "en".
    b.d.language = kLanguages[(i / 6) % 3];
    // Vertical layout is kept for purely Chinese cards. Index 11 is vertical and "bi", so it turns
    // into a band card and, being odd, gets the band at the bottom.
    if (b.d.layout == "vertical" && b.d.language != "zh") b.d.layout = i % 2 ? "band" : "left";
    // Adding i / 6 shifts the style by one more in each round. Layout 0 then meets styles 0, 3, 2,
    // 1 at indexes 0, 6, 12, 18, where i % 4 would give it just 0 and 2.
    b.d.labels = (i + i / 6) % 4;
    const Person p = b.d.language == "en" ? EnglishPerson(rng) : ChinesePerson(rng);
    // A Chinese face that draws every character of the card, else the next.
    std::string all = p.name + p.title + p.department + p.company + p.postcode + "电话手机传真地址邮编邮箱网址：";
    for (const std::string& a : p.address) all += a;
    size_t k = size_t(i) % chineseFaces.size();
    // tries ends the search after one full turn; k is then back at its starting face, which is
    // used even though it lacks some characters.
    for (size_t tries = 0; tries < chineseFaces.size() && !FaceCovers(chineseFaces[k], all); ++tries)
      k = (k + 1) % chineseFaces.size();
    b.chinese = chineseFaces[k];
    // Chinese cards draw their digits and Latin in the Chinese face every
    // other time, when it has them.
    const std::string latinText = p.phone + p.fax + p.mobile + p.email + p.web + p.postcode + p.latinName;
    const bool ownDigits = b.d.language == "zh" && i % 2 == 0 && FaceCovers(b.chinese, latinText);
    b.latin = ownDigits ? b.chinese : latinFaces[size_t(i) % latinFaces.size()];
    b.d.scene.latinFont = b.latin;
    b.d.scene.chineseFont = b.chinese;
    b.d.scene.cardWidth = kCardWidth;
    b.d.scene.cardHeight = kCardHeight;
    b.d.scene.ink = 20 + int(rng() % 30);
    b.d.scene.paper = 238 + int(rng() % 14);
    Design(b, p, i);
    out.push_back(std::move(b.d));
  }
  return out;
}

// Works on a copy of the scene, so one design can be captured in several ways. Variation comes
// from remainders of index, not from a generator, so the same arguments give the same settings.
// index should not be negative, or the signed remainders turn negative too.
RenderedCard CaptureCard(const CardDesign& design, int index, const CaptureOptions& options) {
  CardScene s = design.scene;
  const unsigned u = unsigned(index);
  s.noiseSeed = 1000 + u;
  switch (options.kind) {
    case CaptureKind::TightScan:
      s.tightScan = true;
      s.blurSigma = 0.4;
      s.noiseSigma = 1.5;
      break;
    case CaptureKind::LooseScan:
      // On a grey lid that makes the picture half as large again.
      s.imageWidth = kCardWidth * 122 / 100;
      s.imageHeight = kCardHeight * 122 / 100;
      s.desk = 190 + int(u * 7 % 25);
      // Skew is 0, 0.3 or 0.6 degrees, negative for odd indexes: index 1 gives -0.3, 2 gives 0.6,
      // 3 none.
      s.skewDegrees = (index % 2 ? -0.3 : 0.3) * (index % 3);
      s.blurSigma = 0.4;
      s.noiseSigma = 1.5;
      break;
    case CaptureKind::Photo: {
      s.imageWidth = 1600;
      s.imageHeight = 1200;
      // A roll of 0 counts as given, so a photo without roll can be asked for. Otherwise eleven
      // successive indexes take eleven different whole degrees from 0 to 10: 0, 7, 3, 10 and so
      // on.
      const double roll = options.roll >= 0 ? options.roll : double(u * 7 % 11);
      s.skewDegrees = index % 2 ? -roll : roll;
      // Indexes 0 to 4 give 0, 6, 2, 8 and 4 degrees.
      s.pitchDegrees = options.pitch >= 0 ? options.pitch : 2.0 * (u * 3 % 5);
      s.desk = 50 + int(u * 13 % 45);
      // Blur cycles through 0.5, 0.85 and 1.2 and noise through 2 to 5, so their pairing repeats
      // after twelve indexes.
      s.blurSigma = 0.5 + 0.35 * (index % 3);
      s.noiseSigma = 2.0 + index % 4;
      s.unevenLight = index % 3 != 0;
      break;
    }
  }
  RenderedCard c = RenderCardWithTruth(s);
  // CardTruthFields joins these two into a tag such as "left/zh"; bilingual cards count as
  // Chinese.
  c.layout = design.layout;
  c.chinese = design.language != "en";
  return c;
}

}  // namespace cardtest
