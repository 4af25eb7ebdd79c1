// The layouts of the rendered card set, with Chinese and English content.
#include <algorithm>
#include <random>

#include "testsupport/CardRenderer.h"

namespace cardtest {

namespace {

// The numbers are set by hand, with gaps, and pass unchanged as plain ints through Builder into
// TruthLine::fieldType. Changing one changes the expected type of each line drawn with it.
enum Field { kName = 0, kTitle = 1, kDepartment = 3, kCompany = 4, kAddress = 5, kPostcode = 6,
             kPhone = 8, kFax = 10, kMobile = 11, kEmail = 12, kWeb = 13 };

// The strings hold what is printed, labels included, so whether a number has its label is settled
// here and not by the layouts. An address holds one entry a line.
struct Person {
  std::string name, latin, title, department, company;
  std::vector<std::string> address;
  std::string postcode, phone, fax, mobile, email, web, phoneFax;
  // The phone always labelled; unlabelled forms: the mobile number, the
  // extension line, and an address with a bare six-digit postcode.
  std::string labelledPhone, mobileNumber, extension;
  std::vector<std::string> postalAddress;
  std::string postalCode;
};

// The range ends at v.size() - 1, which wraps round to a huge index for an empty v, so v must hold
// something. The result refers into v and lives as long as v does.
template <class T>
const T& Pick(std::mt19937& rng, const std::vector<T>& v) {
  return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
}

// The draws come in a fixed order: name, title, department, company, address, label choice.
// Adding, removing or moving one gives other content for the same seed, as does changing the
// length of a list.
Person ChinesePerson(std::mt19937& rng) {
  static const std::vector<std::string> names = {"张伟", "王芳", "李娜", "刘洋", "陈静", "赵明"};
  static const std::vector<std::string> latin = {"Zhang Wei", "Wang Fang", "Li Na", "Liu Yang", "Chen Jing", "Zhao Ming"};
  static const std::vector<std::string> titles = {"销售经理", "技术总监", "总经理", "市场部主管", "高级工程师"};
  static const std::vector<std::string> depts = {"市场部", "研发中心", "国际业务部", "客户服务部"};
  static const std::vector<std::string> companies = {"北京华信科技有限公司", "上海东方贸易有限公司",
                                                     "深圳明达电子有限公司", "广州中天实业集团"};
  static const std::vector<std::vector<std::string>> addresses = {
      {"北京市海淀区中关村大街1号"},
      {"上海市浦东新区世纪大道100号", "环球金融中心25楼"},
      {"广东省深圳市南山区", "科技园南区高新南七道", "数字技术园B座"}};
  // One index serves both name lists, so they must keep the same length and order: k = 2 gives 李娜
  // and Li Na.
  const size_t k = std::uniform_int_distribution<size_t>(0, names.size() - 1)(rng);
  Person p;
  p.name = names[k];
  p.latin = latin[k];
  p.title = Pick(rng, titles);
  p.department = Pick(rng, depts);
  p.company = Pick(rng, companies);
  p.address = Pick(rng, addresses);
  // One draw decides for the postcode and the three numbers together, so a person has them all
  // labelled or all bare.
  const bool labelled = rng() % 2 == 0;
  p.postcode = labelled ? "邮编 100080" : "100080";
  p.phone = labelled ? "电话 010-6255 1234" : "010-6255 1234";
  p.fax = labelled ? "传真 010-6255 1235" : "010-6255 1235";
  p.mobile = labelled ? "手机 138 1234 5678" : "138 1234 5678";
  p.email = "zhang.wei@huaxin.cn";
  p.web = "www.huaxin.cn";
  // Labelled whatever the draw above gave, with two spaces between the numbers; the labels are
  // what tells the phone part from the fax part on this one line.
  p.phoneFax = "电话 010-6255 1234  传真 010-6255 1235";
  p.labelledPhone = "电话 010-6255 1234";
  p.mobileNumber = "138 1234 5678";
  p.extension = "分机 123";
  // Cut to the first line of the drawn address, so this form has one line with the bare postcode
  // beside it.
  p.postalAddress = {p.address[0]};
  p.postalCode = "100080";
  return p;
}

// Draws in the order name, title, department, company, address, label choice; the same seed gives
// the same person as long as that order and the lists stay.
Person EnglishPerson(std::mt19937& rng) {
  static const std::vector<std::string> names = {"Jane Doe", "Peter Miller", "Anna Smith", "David Brown"};
  static const std::vector<std::string> titles = {"Sales Manager", "Chief Engineer", "Marketing Director",
                                                  "Account Executive"};
  static const std::vector<std::string> depts = {"Sales Department", "Research Centre", "Customer Service"};
  static const std::vector<std::string> companies = {"Example Trading Ltd", "Northwind Systems Inc.",
                                                     "Bluebird Logistics"};
  static const std::vector<std::vector<std::string>> addresses = {
      {"12 Harbour Road, Wan Chai"},
      {"Suite 500, 100 King Street", "Manchester M2 4WU"},
      {"Unit 7, Riverside Park", "44 Mill Lane", "Oxford OX1 2JD"}};
  Person p;
  p.name = Pick(rng, names);
  p.latin = p.name;
  p.title = Pick(rng, titles);
  p.department = Pick(rng, depts);
  p.company = Pick(rng, companies);
  p.address = Pick(rng, addresses);
  const bool labelled = rng() % 2 == 0;
  p.postcode = labelled ? "Postcode EC2V 7HH" : "EC2V 7HH";
  p.phone = labelled ? "Tel +44 20 7946 0018" : "+44 20 7946 0018";
  p.fax = labelled ? "Fax +44 20 7946 0019" : "+44 20 7946 0019";
  p.mobile = labelled ? "Mobile 07700 900123" : "07700 900123";
  p.email = "jane.doe@example.com";
  p.web = "www.example.com";
  // These numbers differ from those in phone and fax, so what a card with this line should give
  // must be taken from the line itself.
  p.phoneFax = "Tel 555 0100  Fax 555 0101";
  p.labelledPhone = "Tel +44 20 7946 0018";
  p.mobileNumber = "07700 900123";
  p.extension = "ext 123";
  // Fixed rather than drawn, with two lines: the postcode goes beside the first, and the second
  // follows below it.
  p.postalAddress = {"10 Anson Road, Suite 2005", "Singapore"};
  p.postalCode = "079903";
  return p;
}

// Gathers the scene line by line in card pixels. The card size is worked out once, from the
// scene's default image size and card share, so changing those in the scene afterwards would leave
// cw and ch, and positions derived from them, out of step with the rendered card.
struct Builder {
  CardScene scene;
  int cw, ch;
  Builder() {
    cw = static_cast<int>(scene.imageWidth * scene.cardShare);
    ch = static_cast<int>(scene.imageHeight * scene.cardShare);
  }
  // Adds a line; shrinks it to fit within maxWidth.
  int Add(const std::string& text, int field, int x, int y, int px, Align align = Align::Left,
          int maxWidth = 0, int spacing = 0) {
    if (maxWidth <= 0) maxWidth = cw - 2 * std::min(x, cw - x) + cw / 2;
    while (px > 20 && TextWidth(text, px) > maxWidth) px -= 2;
    // The size has come down in steps of 2 and stops at 20 even if the text is still too wide, so
    // maxWidth is a goal, not a guarantee. Letter spacing is not part of the width tested.
    scene.items.push_back({text, field, x, y, align, px, spacing, false});
    // The size really used, for a caller that spaces its next line by it.
    return px;
  }
  // Adds a line on the previous one's baseline, gap hundredths of its size
  // right of it.
  void AddBeside(const std::string& text, int field, int px, int gap = 300) {
    // The 0 for x is a placeholder: the renderer works x out from the ink of the line before. A
    // gap of 300 at 36 pixels is 300 * 36 / 100 = 108 pixels. There must already be an item, as
    // back() on an empty list is undefined, and the text is not shrunk.
    scene.items.push_back({text, field, 0, scene.items.back().y, Align::Left, px, 0, false, gap});
  }
  // Here x is the middle of the column and y its top, not a baseline. The quarter-size spacing
  // gives a step of 72 + 18 = 90 pixels for size 72. Nothing is shrunk, so the caller sees to the
  // column's length.
  void AddVertical(const std::string& text, int field, int x, int y, int px) {
    scene.items.push_back({text, field, x, y, Align::Left, px, px / 4, true});
  }
};

// The renderer knows neither the layout name nor the language, so both are set on its result. The
// flag is the language asked for: some layouts print a Chinese name on a card whose flag is false.
RenderedCard Finish(Builder& b, const std::string& layout, bool chinese) {
  RenderedCard c = RenderCardWithTruth(b.scene);
  c.layout = layout;
  c.chinese = chinese;
  return c;
}

}  // namespace

// CardSet goes through this list by index, so a new entry or another order changes which card an
// index gives. Each name needs its branch in MakeLayoutCard, where an unmatched name falls through
// to the spaced-name layout.
const std::vector<std::string>& CardLayouts() {
  static const std::vector<std::string> layouts = {
      "left-column", "centred-name", "two-columns", "right-contacts", "vertical-chinese",
      "framed-logo", "chinese-latin-name", "tight-pitch", "spaced-name", "extension-phone",
      "name-mobile", "address-postcode", "titled-chinese-latin"};
  return layouts;
}

// The same layout, language and seed give the same card, as one generator feeds all the draws. In
// the branches y is the baseline of a horizontal line, moved down by hand after each one.
RenderedCard MakeLayoutCard(const std::string& layout, bool chinese, unsigned seed) {
  std::mt19937 rng(seed);
  const Person p = chinese ? ChinesePerson(rng) : EnglishPerson(rng);
  Builder b;
  const int cw = b.cw;
  const int ch = b.ch;
  const int wide = cw - 200;
  if (layout == "left-column" || layout == "tight-pitch") {
    const int px = 38;
    // For size 38 the tight pitch is 190 / 4 = 47 pixels, against 76 for the ordinary one.
    const int pitch = layout == "tight-pitch" ? px * 5 / 4 : px * 2;
    int y = 150;
    b.Add(p.name, kName, 100, y, 56, Align::Left, wide);
    y += 56 + pitch / 2;
    b.Add(p.title, kTitle, 100, y, px, Align::Left, wide);
    y += pitch;
    b.Add(p.company, kCompany, 100, y, px, Align::Left, wide);
    y += pitch;
    for (const std::string& a : p.address) {
      b.Add(a, kAddress, 100, y, px, Align::Left, wide);
      y += pitch;
    }
    b.Add(p.phone, kPhone, 100, y, px, Align::Left, wide);
    y += pitch;
    // With up to three address lines above, y may come too near the card's foot. The e-mail is
    // then not added at all, so the truth does not expect it either.
    if (y < ch - 60) b.Add(p.email, kEmail, 100, y, px, Align::Left, wide);
  } else if (layout == "centred-name") {
    b.Add(p.name, kName, cw / 2, 200, 64, Align::Centre, wide);
    b.Add(p.title, kTitle, cw / 2, 280, 36, Align::Centre, wide);
    int y = 460;
    // One item typed as a phone though it also holds the fax number; CardTruthFields is what makes
    // two fields of it.
    b.Add(p.phoneFax, kPhone, 140, y, 34, Align::Left, wide);
    y += 68;
    b.Add(p.mobile, kMobile, 140, y, 34, Align::Left, wide);
    y += 68;
    b.Add(p.email, kEmail, 140, y, 34, Align::Left, wide);
    y += 68;
    b.Add(p.address[0], kAddress, 140, y, 34, Align::Left, wide);
  } else if (layout == "two-columns") {
    // The left column starts at 80 and may reach cw / 2 - 60; the right one starts at cw / 2 + 80,
    // which leaves a gutter of 140 pixels between them.
    const int half = cw / 2 - 140;
    int y = 200;
    b.Add(p.name, kName, 80, y, 52, Align::Left, half);
    y += 100;
    b.Add(p.title, kTitle, 80, y, 34, Align::Left, half);
    y += 70;
    b.Add(p.department, kDepartment, 80, y, 34, Align::Left, half);
    y += 70;
    b.Add(p.company, kCompany, 80, y, 34, Align::Left, half);
    const int x2 = cw / 2 + 80;
    // Back to the first baseline, so that the two columns begin level with each other.
    y = 200;
    for (const auto& [text, field] : std::vector<std::pair<std::string, int>>{
             {p.phone, kPhone}, {p.fax, kFax}, {p.mobile, kMobile}, {p.email, kEmail}, {p.web, kWeb}}) {
      b.Add(text, field, x2, y, 32, Align::Left, cw - x2 - 60);
      y += 70;
    }
  } else if (layout == "right-contacts") {
    b.Add(p.company, kCompany, 90, 160, 44, Align::Left, wide);
    b.Add(p.name, kName, 90, 320, 56, Align::Left, cw / 2 - 100);
    b.Add(p.title, kTitle, 90, 390, 32, Align::Left, cw / 2 - 100);
    int y = 600;
    for (const auto& [text, field] : std::vector<std::pair<std::string, int>>{
             {p.phone, kPhone}, {p.mobile, kMobile}, {p.email, kEmail}, {p.web, kWeb}}) {
      // With right alignment x is the line's right edge, 90 pixels in from the card's; the width
      // limit keeps the left end near the middle.
      b.Add(text, field, cw - 90, y, 32, Align::Right, cw / 2 - 60);
      y += 66;
    }
  } else if (layout == "vertical-chinese") {
    // Vertical setting needs Chinese text, so an English card draws a second person from the same
    // generator after the first.
    const Person c = chinese ? p : ChinesePerson(rng);
    // Columns run from right to left, as vertical Chinese is read, so x falls after each one.
    int x = cw - 160;
    b.AddVertical(c.name, kName, x, 120, 72);
    x -= 150;
    b.AddVertical(c.title, kTitle, x, 140, 44);
    x -= 110;
    b.AddVertical(c.company, kCompany, x, 140, 44);
    x -= 110;
    for (const std::string& a : c.address) {
      // Address columns that would start too near the left edge are dropped, and with them their
      // truth lines.
      if (x < 100) break;
      // The limit counts bytes: 3 * 14 = 42 is 14 Chinese characters of three UTF-8 bytes. The
      // longest address line above takes 39, so none is cut. A longer one with digits in it must
      // be checked, as byte 42 may then fall inside a character.
      b.AddVertical(a.substr(0, std::min<size_t>(a.size(), 3 * 14)), kAddress, x, 140, 40);
      x -= 100;
    }
  } else if (layout == "framed-logo") {
    b.scene.logos.push_back({90, 90, 180, 180, true});
    b.Add(p.company, kCompany, 320, 200, 44, Align::Left, cw - 400);
    // Leaves 80 pixels at the left, right and foot: the height ch - 440 from top 360 ends at ch -
    // 80. The text inside starts at 140 and may reach cw - 160.
    b.scene.frames.push_back({80, 360, cw - 160, ch - 440, 4});
    int y = 470;
    b.Add(p.name, kName, 140, y, 52, Align::Left, cw - 300);
    y += 90;
    b.Add(p.title, kTitle, 140, y, 34, Align::Left, cw - 300);
    y += 70;
    b.Add(p.phone, kPhone, 140, y, 34, Align::Left, cw - 300);
    y += 70;
    b.Add(p.email, kEmail, 140, y, 34, Align::Left, cw - 300);
  } else if (layout == "chinese-latin-name") {
    // Just the two name lines come from c; the rest is from p, so an English card has a Chinese
    // name over English details. Both name lines carry the name type.
    const Person c = chinese ? p : ChinesePerson(rng);
    b.Add(c.name, kName, 120, 200, 72, Align::Left, wide);
    b.Add(c.latin, kName, 120, 280, 34, Align::Left, wide);
    int y = 420;
    for (const auto& [text, field] : std::vector<std::pair<std::string, int>>{
             {p.title, kTitle}, {p.company, kCompany}, {p.phone, kPhone}, {p.email, kEmail}}) {
      b.Add(text, field, 120, y, 36, Align::Left, wide);
      y += 76;
    }
  } else if (layout == "extension-phone" || layout == "name-mobile" || layout == "address-postcode") {
    // One column with one line beside another: an extension right of its
    // phone line, an unlabelled mobile right of the name, a postcode right
    // of the address's first line.
    const int px = 36;
    const int x = 100;
    int y = 150;
    // The limit ends the name by the middle of the card, which leaves room for the mobile number
    // to its right.
    const int namePx = b.Add(p.name, kName, x, y, 56, Align::Left, cw / 2 - x);
    // Must come straight after the name: AddBeside attaches to the last item added.
    if (layout == "name-mobile") b.AddBeside(p.mobileNumber, kMobile, px);
    y += namePx + px;
    for (const auto& [text, field] :
         std::vector<std::pair<std::string, int>>{{p.title, kTitle}, {p.company, kCompany}}) {
      b.Add(text, field, x, y, px, Align::Left, wide);
      y += 2 * px;
    }
    const std::vector<std::string>& address = layout == "address-postcode" ? p.postalAddress : p.address;
    for (size_t i = 0; i < address.size(); ++i) {
      b.Add(address[i], kAddress, x, y, px, Align::Left, cw * 2 / 3 - x);
      // Added between the first and second address lines, since it must follow the line it stands
      // beside.
      if (layout == "address-postcode" && i == 0) b.AddBeside(p.postalCode, kPostcode, px);
      y += 2 * px;
    }
    // p.phone may be bare, while the extension layout needs the phone's label whatever the draw
    // was.
    const std::string& phone = layout == "extension-phone" ? p.labelledPhone : p.phone;
    b.Add(phone, kPhone, x, y, px, Align::Left, cw / 2);
    // Typed as a phone, since it is a part of the number before it: the two lines make one field,
    // 01062551234p123 on a Chinese card.
    if (layout == "extension-phone") b.AddBeside(p.extension, kPhone, px);
    y += 2 * px;
    if (y < ch - 60) b.Add(p.email, kEmail, x, y, px, Align::Left, wide);
  } else if (layout == "titled-chinese-latin") {
    // The Latin form right of the Chinese name, the title under the name.
    const Person c = chinese ? p : ChinesePerson(rng);
    b.Add(c.name, kName, 120, 200, 72, Align::Left, cw / 3);
    // The gap is 140 * 44 / 100 = 61 pixels from the end of the Chinese name's ink.
    b.AddBeside(c.latin, kName, 44, 140);
    int y = 290;
    for (const auto& [text, field] : std::vector<std::pair<std::string, int>>{
             {p.title, kTitle}, {p.company, kCompany}, {p.phone, kPhone}, {p.email, kEmail}}) {
      b.Add(text, field, 120, y, 36, Align::Left, wide);
      y += 76;
    }
  } else {  // spaced-name
    // For a Chinese name the extra space equals the full requested character size.
    b.Add(p.name, kName, 120, 220, 56, Align::Left, wide, chinese ? 56 : 24);
    int y = 380;
    for (const auto& [text, field] : std::vector<std::pair<std::string, int>>{
             {p.title, kTitle}, {p.company, kCompany}, {p.phone, kPhone}, {p.email, kEmail}}) {
      b.Add(text, field, 120, y, 36, Align::Left, wide);
      y += 76;
    }
  }
  return Finish(b, layout, chinese);
}

// Fixed content with no random draw, and letter spacing on every line. Its layout name is not in
// CardLayouts, so MakeLayoutCard cannot be used to get this card.
RenderedCard SpacedChineseCard() {
  Builder b;
  b.Add("张伟", kName, 120, 200, 64, Align::Left, 0, 40);
  int y = 340;
  for (const auto& [text, field] : std::vector<std::pair<std::string, int>>{
           {"北京市海淀区中关村大街1号", kAddress}, {"电话 010-6255 1234", kPhone},
           {"传真 010-6255 1235", kFax}, {"手机 138 1234 5678", kMobile}}) {
    b.Add(text, field, 120, y, 40, Align::Left, 0, 6);
    y += 100;
  }
  return Finish(b, "spaced-chinese", true);
}

// The language changes after each full round of layouts: with 13 of them, cards 0 to 12 are
// Chinese, 13 to 25 English, and 26 is Chinese again. Card seeds are seed * 7919 + i, so sets of
// neighbouring seeds share none while count is at most 7919. A count of 0 or less gives an empty
// set.
std::vector<RenderedCard> CardSet(unsigned seed, int count) {
  std::vector<RenderedCard> set;
  const auto& layouts = CardLayouts();
  const int n = static_cast<int>(layouts.size());
  for (int i = 0; i < count; ++i) {
    const bool chinese = (i / n) % 2 == 0;
    set.push_back(MakeLayoutCard(layouts[i % n], chinese, seed * 7919u + static_cast<unsigned>(i)));
  }
  return set;
}

}  // namespace cardtest
