// Field assembly: storing recognised lines, the front's repairs and checks,
// the nation match, the back's cuts and the validity's form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_assembly.h"
#include "field_location.h"

using namespace idscanx;

namespace {

// Recognised lines built from text: each unit a box of `w` x `h` at a pitch.
struct Lines {
  std::vector<std::vector<uint16_t>> codes;
  std::vector<std::vector<int32_t>> dists;
  std::vector<std::vector<CharBox>> boxes;
  std::vector<TextLineResult> lines;
  TextRectResult rect{};

  Lines& Add(const std::u16string& text, int w = 40, int h = 40, int dist = 50, int top = 0) {
    std::vector<uint16_t> c(text.begin(), text.end());
    c.push_back(0);
    codes.push_back(c);
    dists.emplace_back(text.size() + 1, dist);
    std::vector<CharBox> b;
    for (size_t i = 0; i < text.size(); ++i) {
      const int x = int(i) * (w + 4);
      b.push_back({x, top, x + w - 1, top + h - 1});
    }
    boxes.push_back(b);
    return *this;
  }
  const TextRectResult* Get() {
    lines.clear();
    for (size_t i = 0; i < codes.size(); ++i) {
      const CharBox& last = boxes[i].empty() ? CharBox{0, 0, 0, 0} : boxes[i].back();
      lines.push_back({codes[i].data(), dists[i].data(), 0, boxes[i].empty() ? 0 : boxes[i][0].top, last.right,
                       last.bottom, boxes[i].data(), int32_t(codes[i].size() - 1)});
    }
    rect = {0, 0, 1000, 1000, 0, 1, lines.data(), int32_t(lines.size())};
    return &rect;
  }
};

std::u16string Text(const uint16_t* units, int n) { return std::u16string(units, units + n); }

IdCardResult Assembled(RawFront& raw) {
  IdCardResult out{};
  EXPECT_EQ(AssembleFront(raw, out), 0);
  return out;
}

void Store(RawFront& raw, int field, const std::u16string& text) {
  Lines l;
  l.Add(text);
  StoreFrontField(raw, field, l.Get());
}

// A valid number with the given birth date and sequence digit.
std::u16string ValidNumber(const char* date8, char sequence) {
  std::string d = std::string("110105") + date8 + "12" + sequence;
  d += IdCheckCharacter(d.c_str());
  return std::u16string(d.begin(), d.end());
}

}  // namespace

TEST(IdNumber, CheckCharacterAndEveryChangeFails) {
  const std::u16string good = u"11010519491231002X";
  EXPECT_TRUE(IdNumberValid(reinterpret_cast<const uint16_t*>(good.data()), 18));
  for (int i = 0; i < 18; ++i) {
    for (char16_t d = u'0'; d <= u'9'; ++d) {
      if (d == good[size_t(i)]) continue;
      std::u16string bad = good;
      bad[size_t(i)] = d;
      EXPECT_FALSE(IdNumberValid(reinterpret_cast<const uint16_t*>(bad.data()), 18)) << i << char(d);
    }
    if (i < 17) {
      std::u16string x = good;
      x[size_t(i)] = u'X';
      EXPECT_FALSE(IdNumberValid(reinterpret_cast<const uint16_t*>(x.data()), 18)) << i;
    }
  }
  EXPECT_FALSE(IdNumberValid(reinterpret_cast<const uint16_t*>(good.data()), 17));
}

TEST(IdNumber, ScoreOfWindows) {
  struct Case {
    const char* chars;
    int score;
  } cases[] = {
      {"11010519491231002X", 2},  // check and date
      {"110105184912310020", 1},  // check only: the century 18 fails the date
      {"110105194912310021", 1},  // date only
      {"1101051949123100IX", 1},  // 'I' read as 1: the check fails, the date holds
      {"11010519491231A02X", 0},  // a letter
      {"11010519491231002Y", 0},  // neither digit nor X last
  };
  for (const Case& c : cases) {
    uint8_t buf[18];
    std::copy_n(c.chars, 18, buf);
    EXPECT_EQ(IdNumberScore(buf), c.score) << c.chars;
  }
}

TEST(FrontAssembly, RepairsFromTheNumber) {
  struct Case {
    const char* what;
    std::u16string number, sex, year, month, day;
    std::u16string wantSex, wantYear, wantMonth, wantDay;
  } cases[] = {
      {"valid, even 17th: female whatever was read", ValidNumber("19800512", '4'), u"男", u"1999", u"1", u"1",
       u"女", u"1980", u"5", u"12"},
      {"valid, odd 17th: male", ValidNumber("20011130", '7'), u"女", u"", u"", u"", u"男", u"2001", u"11", u"30"},
      {"18 read but invalid: unread sex from the 17th, short year from the number",
       u"110105198005120141", u"", u"19", u"5", u"12", u"女", u"1980", u"5", u"12"},
      {"18 read, invalid: month above 12 and day above 31 repaired", u"110105198005120141", u"男", u"1980", u"15",
       u"35", u"男", u"1980", u"5", u"12"},
      {"short number: an unread sex stays empty", u"1101051980", u"?", u"1980", u"4", u"9", u"", u"1980", u"4",
       u"9"},
      {"no number: nothing read stays empty, a month above 12 is none", u"", u"", u"", u"15", u"", u"", u"", u"",
       u""},
  };
  for (const Case& c : cases) {
    RawFront raw;
    Store(raw, kNumber, c.number);
    Store(raw, kSex, c.sex);
    Store(raw, kBirthYear, c.year);
    Store(raw, kBirthMonth, c.month);
    Store(raw, kBirthDay, c.day);
    const IdCardResult r = Assembled(raw);
    EXPECT_EQ(Text(r.sex, r.sexLen), c.wantSex) << c.what;
    EXPECT_EQ(Text(r.birthYear, r.birthYearLen), c.wantYear) << c.what;
    EXPECT_EQ(Text(r.birthMonth, r.birthMonthLen), c.wantMonth) << c.what;
    EXPECT_EQ(Text(r.birthDay, r.birthDayLen), c.wantDay) << c.what;
  }
}

TEST(FrontAssembly, NumberCleaningAndJunk) {
  RawFront raw;
  Store(raw, kNumber, u"1101 05-1949.1231 ZI2X");  // separators go, Z and I read as digits
  Store(raw, kName, u"张三");
  Store(raw, kBirthYear, u"1949.12");
  const IdCardResult r = Assembled(raw);
  EXPECT_EQ(Text(r.number, r.numberLen), u"11010519491231212X");
  EXPECT_EQ(Text(r.birthYear, r.birthYearLen), u"1949");
}

// Only eighteen characters of the number's own form are a number: 'O'
// inside, a 23-digit reading of noise, 17 digits, an 'X' before the end.
TEST(FrontAssembly, NoNumberUnlessOfItsForm) {
  for (const std::u16string read : {u"11010519491231OO2X", u"73116419281233051144621", u"11010519491231002",
                                    u"1101051949123100X2"}) {
    RawFront raw;
    Store(raw, kNumber, read);
    const IdCardResult r = Assembled(raw);
    EXPECT_EQ(r.numberLen, 0);
    EXPECT_EQ(Text(r.number, 25), std::u16string(25, u'\0'));
    EXPECT_EQ(r.sexLen, 0);
  }
}

TEST(FrontAssembly, NationMatch) {
  struct Case {
    std::u16string read;
    std::vector<int> distances;
    std::u16string want;
  } cases[] = {
      {u"维吾尔族", {40, 40, 40, 40}, u"维吾尔"},
      {u"汉回", {300, 120}, u"回"},
      {u"汉回", {120, 120}, u"汉"},
      {u"族土家", {40, 40, 40}, u"土家"},
      {u"族", {40}, u""},
  };
  for (const Case& c : cases) {
    RawFront raw;
    Lines l;
    l.Add(c.read);
    for (size_t i = 0; i < c.distances.size(); ++i) l.dists[0][i] = c.distances[i];
    StoreFrontField(raw, kNation, l.Get());
    const IdCardResult r = Assembled(raw);
    EXPECT_EQ(Text(r.nation, r.nationLen), c.want);
  }
}

TEST(FrontStore, NameScreeningAndCapacity) {
  RawFront raw;
  Store(raw, kName, u"张三李四王五赵六钱七孙");  // eleven characters
  EXPECT_EQ(raw.rec.nameLen, 10);
  // Latin units and narrow boxes are never part of a name.
  Lines l;
  l.Add(u"A张三");
  l.boxes[0][2] = {88, 0, 96, 39};  // narrower than half the tallest
  StoreFrontField(raw, kName, l.Get());
  EXPECT_EQ(Text(raw.rec.name, raw.rec.nameLen), u"张");
  // A line without a hanzi has no size to screen by.
  Lines latin;
  latin.Add(u"ZHANG");
  StoreFrontField(raw, kName, latin.Get());
  EXPECT_EQ(raw.rec.nameLen, 0);
}

TEST(FrontStore, AddressLabelAndLines) {
  RawFront raw;
  Lines l;
  l.Add(u"址  北京市朝阳区");
  l.Add(u"建国路1号", 40, 40, 50, 50);
  StoreFrontField(raw, kAddress, l.Get());
  const IdCardResult r = Assembled(raw);
  EXPECT_EQ(Text(r.address, r.addressLen), u"北京市朝阳区建国路1号");
}

// The label before the first line's gap goes when it reads as the label or
// is printed smaller; the address's own first character always stays.
TEST(FrontStore, AddressLabelBeforeTheGap) {
  struct Case {
    std::u16string label;  // cells before the gap, empty for none
    int labelHeight;
    std::u16string want;
  };
  const Case cases[] = {
      {u"", 40, u"长沙市天心区"},            // no label: nothing dropped
      {u"住址", 40, u"长沙市天心区"},        // the label as printed
      {u"往址", 40, u"长沙市天心区"},        // read with a wrong character
      {u"生", 30, u"长沙市天心区"},          // unread, but smaller than the address
      {u"沙", 40, u"沙长沙市天心区"},        // full size and no label reading: kept
  };
  for (const Case& c : cases) {
    RawFront raw;
    Lines l;
    l.Add(c.label + u"长沙市天心区");
    for (size_t k = 0; k < l.boxes[0].size(); ++k) {
      CharBox& b = l.boxes[0][k];
      if (k < c.label.size()) b.top = b.bottom - c.labelHeight + 1;
      else b.left += 60, b.right += 60;  // the gap after the label
    }
    l.Add(u"新华路1号", 40, 40, 50, 50);
    StoreFrontField(raw, kAddress, l.Get());
    EXPECT_EQ(Text(raw.rec.address, raw.rec.addressLen), c.want + u"新华路1号") << int(c.label.size());
  }
}

TEST(Capacity, OverLongLinesInEveryField) {
  const std::u16string longText(200, u'国');
  const std::u16string longDigits(200, u'1');
  RawFront raw;
  for (int f = kName; f <= kNumber; ++f) {
    Lines l;
    l.Add(f >= kBirthYear && f != kAddress ? longDigits : longText).Add(longText, 40, 40, 50, 60);
    StoreFrontField(raw, f, l.Get());
  }
  const IdCardResult r = Assembled(raw);
  const int32_t lens[8] = {r.nameLen, r.sexLen, r.nationLen, r.birthYearLen, r.birthMonthLen, r.birthDayLen,
                           r.addressLen, r.numberLen};
  const int caps[8] = {10, 5, 5, 4, 5, 5, 60, 25};
  for (int i = 0; i < 8; ++i) {
    EXPECT_GE(lens[i], 0) << i;
    EXPECT_LE(lens[i], caps[i]) << i;
  }
  IdCardResult back{}, out{};
  Lines a;
  a.Add(longText).Add(longText, 40, 40, 50, 60);
  StoreBackField(back, kAuthority, a.Get());
  Lines v;
  v.Add(longDigits);
  StoreBackField(back, kValidity, v.Get());
  AssembleBack(back, out);
  EXPECT_EQ(out.authorityLen, 60);
  EXPECT_EQ(out.validityLen, 25);
}

TEST(BackAssembly, AuthorityCutAndValidityForm) {
  IdCardResult back{}, out{};
  Lines a;
  a.Add(u"北京市公安局 朝阳");
  StoreBackField(back, kAuthority, a.Get());
  Lines gap;
  gap.Add(u"上海市公安局徐汇分局");
  gap.boxes[0][3].left += 60, gap.boxes[0][3].right += 60;  // far right of the previous box
  IdCardResult back2{};
  StoreBackField(back2, kAuthority, gap.Get());
  EXPECT_EQ(Text(back2.authority, back2.authorityLen), u"上海市");
  // The printed label read into the field, even with a character misread.
  for (const std::u16string read : {u"签发机关  成都市公安局武侯区分局", u"签发机美 成都市公安局武侯区分局"}) {
    IdCardResult labelled{}, cut{};
    Lines l;
    l.Add(read);
    StoreBackField(labelled, kAuthority, l.Get());
    AssembleBack(labelled, cut);
    EXPECT_EQ(Text(cut.authority, cut.authorityLen), u"成都市公安局武侯区分局");
  }

  struct Case {
    std::u16string read, want;
  } cases[] = {
      {u"2015O3O1-2O25.03.01", u"2015.03.01-2025.03.01"},
      {u"20150301长期", u"2015.03.01-长期"},
      {u"2OI5.I2.3t-长期", u"2015.12.31-长期"},
      // Read at its printed length with the separators in place: a narrow 1
      // read as a dot or a dash stands where a digit does.
      {u"202..09.25.204..09.25", u"2021.09.25-2041.09.25"},
      {u"202-.02.26.2026.02.26", u"2021.02.26-2026.02.26"},
      {u"20.1.01.12-长期", u"2011.01.12-长期"},
      // A digit lost: the period the rest of the reading fits.
      {u"202.09.25-2041.09.25", u"2021.09.25-2041.09.25"},
      // A reading near no period keeps its digits as they come.
      {u"1234567", u"1234.56.7"},
  };
  for (const Case& c : cases) {
    Lines v;
    v.Add(c.read);
    StoreBackField(back, kValidity, v.Get());
    AssembleBack(back, out);
    EXPECT_EQ(Text(out.validity, out.validityLen), c.want);
    EXPECT_EQ(Text(out.authority, out.authorityLen), u"北京市公安局");
  }
}

// 巿 and 帀, which no address or authority holds, are read as 市.
TEST(Assembly, CityCharacterInAddressAndAuthority) {
  RawFront raw;
  Store(raw, kAddress, u"武汉巿武昌区解放大街");
  EXPECT_EQ(Text(Assembled(raw).address, Assembled(raw).addressLen), u"武汉市武昌区解放大街");
  IdCardResult back{}, out{};
  Lines a;
  a.Add(u"青岛帀公安局巿南区分局");
  StoreBackField(back, kAuthority, a.Get());
  AssembleBack(back, out);
  EXPECT_EQ(Text(out.authority, out.authorityLen), u"青岛市公安局市南区分局");
}

TEST(BackLocation, ValidityScore) {
  struct Case {
    const char* c16;
    int score;
  } cases[] = {{"20150301-2025030", 4}, {"19991231-2009123", 4}, {"2015l301-2025030", 4},
               {"20154301-2025030", 1}, {"30150301-2025030", 3}, {"abcdefghijklmnop", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ValidityScore(reinterpret_cast<const uint8_t*>(c.c16)), c.score) << c.c16;
}
