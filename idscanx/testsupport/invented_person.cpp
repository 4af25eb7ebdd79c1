/*
 * Builds a made-up person for ID card tests from a seed: the text fields are drawn from small
 * tables, and the card number is composed from the drawn place, birth date and sex. The draws
 * share one random engine, so a draw added in the middle shifts the values after it. The standard
 * distributions may differ between libraries, so a seed is sure to repeat a person only within one
 * build.
 */
#include <cstdio>
#include <random>
#include <vector>

#include "id_card_renderer.h"

namespace idcardtest {

namespace {

struct Place {
  const char* code;
  const char* city;
  const char* district;
};

const std::vector<Place> kPlaces = {
    {"110105", "北京市", "朝阳区"}, {"310104", "上海市", "徐汇区"}, {"440305", "深圳市", "南山区"},
    {"330106", "杭州市", "西湖区"}, {"510107", "成都市", "武侯区"}, {"420106", "武汉市", "武昌区"},
    {"320102", "南京市", "玄武区"}, {"610113", "西安市", "雁塔区"}, {"370202", "青岛市", "市南区"},
    {"430103", "长沙市", "天心区"}};
const std::vector<const char*> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                            "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const std::vector<const char*> kGiven = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                         "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                                         "刚", "桂", "英", "华", "建", "国", "文", "玉", "兰", "红"};
const std::vector<const char*> kNations = {"汉", "汉", "汉", "汉", "回", "满", "壮", "苗", "蒙古", "维吾尔", "土家", "朝鲜"};
const std::vector<const char*> kStreets = {"建国路", "人民路", "解放大街", "中山路", "和平里", "长江路",
                                           "文化路", "光明街", "新华路", "东风路"};
const std::vector<const char*> kEstates = {"幸福小区", "阳光花园", "锦绣家园", "绿地新城", "金色港湾"};

// Takes the 17 digits that stand before the check character; d must hold at least that many. The
// weighted sum modulo 11 indexes the string, so a remainder of 2 gives X.
char CheckCharacter(const std::string& d) {
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (d[size_t(i)] - '0') * kWeights[i];
  return "10X98765432"[sum % 11];
}

}  // namespace

IdPerson InventedPerson(uint32_t seed) {
  std::mt19937 rng(seed * 2654435761u + 17);
  // Returns a copy of a random entry. The table must not be empty, as size() - 1 would wrap
  // around.
  auto pick = [&](const auto& v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)]; };
  auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  IdPerson p;
  const Place& place = pick(kPlaces);
  p.name = std::string(pick(kSurnames)) + pick(kGiven);
  if (between(0, 2) > 0) p.name += pick(kGiven);
  const bool male = between(0, 1) == 1;
  p.sex = male ? "男" : "女";
  p.nation = pick(kNations);
  // Days stop at 28, so the date exists in whichever month and year is drawn.
  const int year = between(1950, 2004), month = between(1, 12), day = between(1, 28);
  p.birthYear = std::to_string(year);
  p.birthMonth = std::to_string(month);
  p.birthDay = std::to_string(day);
  p.address = std::string(place.city) + place.district + pick(kStreets) + std::to_string(between(1, 299)) + "号" +
              pick(kEstates) + std::to_string(between(1, 30)) + "栋" + std::to_string(between(101, 2405)) + "室";
  char digits[32];
  // The parity of the last digit carries the sex: draws of 12 and 3 for a male give 12 * 10 + 3 *
  // 2 + 1 = 127.
  int seq = between(0, 99) * 10 + between(0, 4) * 2 + (male ? 1 : 0);
  // The field widths 6 + 4 + 2 + 2 + 3 add up to the 17 digits CheckCharacter reads.
  std::snprintf(digits, sizeof digits, "%s%04d%02d%02d%03d", place.code, year, month, day, seq);
  p.number = digits;
  p.number += CheckCharacter(p.number);
  p.authority = std::string(place.city) + "公安局" + place.district + "分局";
  const int start = between(2005, 2022), sm = between(1, 12), sd = between(1, 28);
  // 0 stands for a card without an end date.
  const int years[4] = {5, 10, 20, 0};
  const int span = years[between(0, 3)];
  char from[16];
  std::snprintf(from, sizeof from, "%04d.%02d.%02d", start, sm, sd);
  p.validity = std::string(from) + "-";
  if (span == 0) {
    p.validity += "长期";
  } else {
    char to[16];
    std::snprintf(to, sizeof to, "%04d.%02d.%02d", start + span, sm, sd);
    p.validity += to;
  }
  return p;
}

}  // namespace idcardtest
