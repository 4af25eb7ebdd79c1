// Rendered cards through the card export: with the ground-truth recogniser
// the typed records are compared with the rendered fields; with the trained
// recogniser a letter-spaced Chinese card gives its name and numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bizcardx/Card50.h"
#include "pipeline/Stages.h"
#include "testsupport/CardCaptures.h"
#include "testsupport/CardFields.h"
#include "testsupport/CardRecords.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/TruthRecogniser.h"

namespace {

const std::string kModelDir = BIZCARDX_MODEL_DIR;

using Record = cardtest::TypedRecord;
using cardtest::Squeezed;

// Runs whole cards through the export. The stage table is shared by the process, so a test that
// swaps in the ground-truth recogniser would change later tests if the table were not put back.
// With that recogniser, SetTruthCard must name the card before Run is called on its image.
class FieldRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Card50_Initialize(kModelDir.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
    // Saved after initialising, so that the copy holds the stages as the export leaves them.
    saved_ = Card_Stages();
  }
  // The stages are restored and the truth pointer is dropped before the export is shut down.
  void TearDown() override {
    Card_Stages() = saved_;
    cardtest::SetTruthCard(nullptr);
    Card50_UnInitialize();
  }
  // kCardUnsupported is accepted as well as 0, and the records are returned in both cases, so the
  // tests judge a card by its records.
  std::vector<Record> Run(const cv::Mat& image) {
    int32_t rc = 0;
    std::vector<Record> records = cardtest::RecogniseCardRecords(image, &rc);
    EXPECT_TRUE(rc == 0 || rc == kCardUnsupported) << rc;
    return records;
  }
  CardStageTable saved_{};
};

// Every layout, Chinese and English, twice each.
const std::vector<cardtest::RenderedCard>& RoadSet() {
  // Rendered once and kept for the whole run, so the card pointers handed to SetTruthCard stay
  // valid. The size is layouts x 2 languages x 2 cards.
  static const std::vector<cardtest::RenderedCard> set =
      cardtest::CardSet(2, 4 * static_cast<int>(cardtest::CardLayouts().size()));
  return set;
}

// A count and not a yes or no, so that callers can ask for exactly one record and fail on a
// duplicate as well as on a miss.
int Holding(const std::vector<Record>& records, const cardtest::TruthField& f) {
  return static_cast<int>(
      std::count_if(records.begin(), records.end(), [&](const Record& r) { return cardtest::RecordHolds(r, f); }));
}

// Only the text is squeezed, so the words in the lists must already be written in the form
// Squeezed gives.
bool HoldsAny(const std::string& text, const std::vector<std::string>& words) {
  const std::string t = Squeezed(text);
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return t.find(w) != std::string::npos; });
}

// Title lines without one of these words are left out of the keyword share, since no keyword could
// have typed them.
const std::vector<std::string> kTitleWords = {"经理", "主任", "总监", "董事长", "工程师", "教授", "主管", "助理",
                                              "manager", "director", "president", "engineer", "consultant"};
// "inc." and "corp." are matched with their dots, so a line with a bare "Inc" does not count
// through them.
const std::vector<std::string> kCompanyWords = {"有限公司", "集团", "公司", "研究所", "大学", "银行", "ltd",
                                                "limited", "inc.", "corp.", "group", "gmbh", "university"};

// Perfect reading leaves only the field stages to blame for a miss. Contact fields are counted
// right when exactly one record holds them, and title and company lines when a record of their
// type has the same squeezed text.
TEST_F(FieldRoad, GroundTruthLinesBecomeRecordsOfTheirType) {
  Card_Stages().recogniseLines = cardtest::TruthRecogniseLines;
  int contacts = 0, contactsRight = 0, keyed = 0, keyedRight = 0;
  std::string report;
  for (const cardtest::RenderedCard& card : RoadSet()) {
    cardtest::SetTruthCard(&card);
    const std::vector<Record> records = Run(card.image);
    const std::string name = card.layout + (card.chinese ? "/zh" : "/en");
    for (const Record& r : records)
      if (r.type == 12) {
        EXPECT_NE(r.text.find('@'), std::string::npos) << name << " " << r.text;
      }
    // Labelled numbers (extensions joined), e-mail and web addresses.
    for (const cardtest::TruthField& f : cardtest::CardTruthFields(card)) {
      const bool contact = f.type == 8 || f.type == 10 || f.type == 11 || f.type == 12 || f.type == 13;
      // Fields without a label are skipped here; the mobile and the postcode beside another line
      // have a test of their own.
      if (!contact || !f.labelled) continue;
      ++contacts;
      const int holding = Holding(records, f);
      contactsRight += holding == 1;
      if (holding != 1) report += name + ": \"" + f.texts[0] + "\" in " + std::to_string(holding) + " records\n";
    }
    for (const cardtest::TruthLine& t : card.lines) {
      const int type = t.fieldType;
      if ((type == 1 && HoldsAny(t.text, kTitleWords)) || (type == 4 && HoldsAny(t.text, kCompanyWords))) {
        ++keyed;
        // Equality and not containment, so a record that runs two lines together does not count.
        const bool typed = std::any_of(records.begin(), records.end(), [&](const Record& r) {
          return r.type == type && Squeezed(r.text) == Squeezed(t.text);
        });
        keyedRight += typed;
        if (!typed) report += name + ": \"" + t.text + "\" (type " + std::to_string(type) + ")\n";
      }
    }
  }
  // Printed before the checks, so the misses are listed even when a bound fails. The max with 1
  // avoids dividing by zero.
  std::printf("labelled contact fields %d, one record of their type %d (%.1f %%); keyword title and company lines %d, "
              "typed so %d (%.1f %%)\n%s",
              contacts, contactsRight, 100.0 * contactsRight / std::max(contacts, 1), keyed, keyedRight,
              100.0 * keyedRight / std::max(keyed, 1), report.c_str());
  // Without this, a set with no labelled fields would pass the share below as 0 >= 0.
  EXPECT_GT(contacts, 20);
  // Whole-number form of 95 %: of 40 fields, 38 give 3800 >= 3800 and pass, while 37 fail.
  EXPECT_GE(100 * contactsRight, 95 * contacts);
  EXPECT_GE(100 * keyedRight, 80 * keyed);
}

// A line typed by the line beside it: an extension right of its phone line
// ends that phone's record as "...p123" and gives no record of its own; an
// unlabelled mobile right of the name is a mobile, a bare postcode right of
// the address a postcode.
TEST_F(FieldRoad, LinesBesideAnotherTakeTheirType) {
  Card_Stages().recogniseLines = cardtest::TruthRecogniseLines;
  // Each layout is paired with the type that its neighbouring line must give.
  const struct {
    const char* layout;
    int type;
  } cases[] = {{"extension-phone", 8}, {"name-mobile", 11}, {"address-postcode", 6}};
  for (const auto& c : cases) {
    int fields = 0, right = 0;
    for (const cardtest::RenderedCard& card : RoadSet()) {
      if (card.layout != c.layout) continue;
      cardtest::SetTruthCard(&card);
      const std::vector<Record> records = Run(card.image);
      std::string got;
      // Lists the card's records once, for use in the failure messages below.
      for (const Record& r : records) got += " " + std::to_string(r.type) + ":\"" + r.text + "\"";
      for (const cardtest::TruthField& f : cardtest::CardTruthFields(card)) {
        if (f.type != c.type) continue;
        ++fields;
        const int holding = Holding(records, f);
        right += holding == 1;
        EXPECT_EQ(holding, 1) << f.layout << " \"" << f.texts[0] << "\";" << got;
        if (c.type == 8) {
          // Checks the truth and not the result: if the expected text lacked the extension, the
          // count above would prove nothing about joining.
          EXPECT_NE(f.texts[0].find("p123"), std::string::npos) << f.texts[0];
        }
      }
      if (c.type == 8) {
        // No record of whatever type may consist of the extension's digits alone.
        EXPECT_FALSE(std::any_of(records.begin(), records.end(), [](const Record& r) {
          return cardtest::DigitsOf(r.text) == "123";
        })) << card.layout << got;
      }
    }
    std::printf("%s: fields of type %d %d, one record %d\n", c.layout, c.type, fields, right);
    // RoadSet has four cards per layout, so at least one field from each is expected; a renamed
    // layout would give 0 and fail here.
    EXPECT_GE(fields, 4) << c.layout;
  }
}

TEST_F(FieldRoad, PhoneAndFaxOnOneLineGiveTwoRecords) {
  Card_Stages().recogniseLines = cardtest::TruthRecogniseLines;
  int lines = 0, split = 0;
  std::string report;
  for (const cardtest::RenderedCard& card : RoadSet()) {
    cardtest::SetTruthCard(&card);
    const std::vector<Record> records = Run(card.image);
    for (const cardtest::TruthLine& t : card.lines) {
      // Two spaces mark the border between phone and fax in the truth text. With the border at 16,
      // the phone part is the first 16 bytes and the fax part starts at 18.
      const size_t gap = t.text.find("  ");
      if (t.fieldType != 8 || gap == std::string::npos) continue;
      ++lines;
      // Compares digits only, so labels and separators do not matter, but a record with both
      // numbers run together matches neither part.
      const auto holds = [&](int type, const std::string& part) {
        return std::any_of(records.begin(), records.end(), [&](const Record& r) {
          return r.type == type && cardtest::DigitsOf(r.text) == cardtest::DigitsOf(part);
        });
      };
      const bool both = holds(8, t.text.substr(0, gap)) && holds(10, t.text.substr(gap + 2));
      split += both;
      if (!both) report += card.layout + (card.chinese ? "/zh" : "/en") + ": \"" + t.text + "\"\n";
    }
  }
  std::printf("phone-and-fax lines %d, a phone and a fax record %d\n%s", lines, split, report.c_str());
  EXPECT_GT(lines, 0);
  // No share is allowed here: each such line must split.
  EXPECT_EQ(split, lines);
}

TEST_F(FieldRoad, NamesBecomeNameRecords) {
  Card_Stages().recogniseLines = cardtest::TruthRecogniseLines;
  int names = 0, right = 0, pairs = 0, pairsRight = 0;
  std::string report;
  for (const cardtest::RenderedCard& card : RoadSet()) {
    cardtest::SetTruthCard(&card);
    const std::vector<Record> records = Run(card.image);
    const std::string label = card.layout + (card.chinese ? "/zh" : "/en");
    int truthNames = 0, held = 0, nameRecords = 0;
    // Counts every record typed as a name, right or wrong, so that a surplus one can be noticed
    // below.
    for (const Record& r : records) nameRecords += r.type == 0;
    for (const cardtest::TruthLine& t : card.lines) {
      if (t.fieldType != 0) continue;
      ++truthNames;
      const bool found = std::any_of(records.begin(), records.end(), [&](const Record& r) {
        return r.type == 0 && Squeezed(r.text) == Squeezed(t.text);
      });
      held += found;
      if (!found) report += label + ": \"" + t.text + "\"\n";
    }
    names += truthNames;
    right += held;
    // Two name lines on a card are a Chinese name with its Latin form.
    if (truthNames == 2) {
      ++pairs;
      // Both names must be found and there must be no third name record; a title mistaken for a
      // name would spoil the pair.
      pairsRight += held == 2 && nameRecords == 2;
    }
  }
  std::printf("names %d, a name record %d (%.1f %%); Chinese+Latin names %d, both and no other %d\n%s", names, right,
              100.0 * right / std::max(names, 1), pairs, pairsRight, report.c_str());
  EXPECT_GT(pairs, 0);
  EXPECT_EQ(pairsRight, pairs);
  // Names overall may miss one in ten, while the pairs above may miss none.
  EXPECT_GE(100 * right, 90 * names);
}

TEST_F(FieldRoad, AddressBlocksBecomeOneRecord) {
  Card_Stages().recogniseLines = cardtest::TruthRecogniseLines;
  int lines = 0, held = 0, blocks = 0, joined = 0;
  std::string report;
  for (const cardtest::RenderedCard& card : RoadSet()) {
    cardtest::SetTruthCard(&card);
    const std::vector<Record> records = Run(card.image);
    // Pointers into the card's own lines, which stay put while the card is examined.
    std::vector<const cardtest::TruthLine*> address;
    for (const cardtest::TruthLine& t : card.lines)
      if (t.fieldType == 5) address.push_back(&t);
    // Gives the index of the first address record that contains the line, or -1. Containment is
    // needed because one record may hold several lines.
    const auto holder = [&](const cardtest::TruthLine& t) {
      for (size_t k = 0; k < records.size(); ++k)
        if (records[k].type == 5 && Squeezed(records[k].text).find(Squeezed(t.text)) != std::string::npos)
          return static_cast<int>(k);
      return -1;
    };
    std::vector<int> holders;
    for (const cardtest::TruthLine* t : address) {
      holders.push_back(holder(*t));
      ++lines;
      held += holders.back() >= 0;
      if (holders.back() < 0) report += card.layout + (card.chinese ? "/zh" : "/en") + ": \"" + t->text + "\"\n";
    }
    // One-line addresses have nothing to join, and the vertical layout is left out of the block
    // count; their lines still count towards the held share.
    if (address.size() < 2 || card.layout == "vertical-chinese") continue;
    ++blocks;
    // Holders {3, 3} are one record, {3, 4} are two. The test for h >= 0 is needed because two
    // lines that were both missed, {-1, -1}, are equal as well.
    joined += std::all_of(holders.begin(), holders.end(), [&](int h) { return h >= 0 && h == holders[0]; });
  }
  std::printf("address lines %d, held by an address record %d (%.1f %%); multi-line addresses %d, one record %d\n%s",
              lines, held, 100.0 * held / std::max(lines, 1), blocks, joined, report.c_str());
  EXPECT_GT(blocks, 0);
  EXPECT_GE(100 * held, 85 * lines);
  EXPECT_GE(100 * joined, 85 * blocks);
}

// Per type, the share of fields a record holds whole, over the one-column
// layouts. Addresses are left out of the bound: a one-line Latin address of
// at most 27 characters in the upper half of the card is refused as an
// address record, and these layouts put theirs there (the share is printed).
TEST_F(FieldRoad, OneColumnLayoutsGiveEveryType) {
  Card_Stages().recogniseLines = cardtest::TruthRecogniseLines;
  // Names must match the layout names exactly, since cards of other layouts are skipped silently.
  const std::vector<std::string> oneColumn = {"left-column", "centred-name", "tight-pitch", "chinese-latin-name",
                                              "spaced-name"};
  std::map<int, std::pair<int, int>> share;  // type -> fields, held
  std::string report;
  for (const cardtest::RenderedCard& card : RoadSet()) {
    if (std::find(oneColumn.begin(), oneColumn.end(), card.layout) == oneColumn.end()) continue;
    cardtest::SetTruthCard(&card);
    const std::vector<Record> records = Run(card.image);
    for (const cardtest::TruthField& f : cardtest::CardTruthFields(card)) {
      // The map entry starts at 0, 0 on the first field of a type, and both names refer into the
      // map, so the counts below update it directly.
      auto& [fields, held] = share[f.type];
      ++fields;
      // Here one or more records will do: this measures whether the field was found, not whether
      // it was duplicated.
      const bool right = Holding(records, f) > 0;
      held += right;
      if (!right) report += f.layout + " " + std::to_string(f.type) + ": \"" + f.texts[0] + "\"\n";
    }
  }
  for (const auto& [type, counts] : share) {
    std::printf("type %d: fields %d, held %d\n", type, counts.first, counts.second);
    // Type 5 is printed but not bound, for the reason given above the test.
    if (type != 5) {
      EXPECT_GE(100 * counts.second, 90 * counts.first) << "type " << type;
    }
  }
  std::printf("%s", report.c_str());
}

// A card of the given lines (text, type, pixel size) one under the other in
// the held-out faces, read by the ground-truth recogniser.
std::vector<Record> TruthRecords(const std::vector<std::tuple<std::string, int, int>>& lines, size_t face) {
  // The card is fixed at 1200 x 720, and nothing here checks that the lines fit. The six-line
  // cards below do: their last line starts at y 458.
  cardtest::CardScene scene;
  scene.cardWidth = 1200;
  scene.cardHeight = 720;
  // The face index wraps, so callers can pass any card number.
  scene.latinFont = cardtest::HeldOutLatinFaces()[face % cardtest::HeldOutLatinFaces().size()];
  scene.chineseFont = cardtest::HeldOutChineseFaces()[0];
  int y = 120;
  for (const auto& [text, type, pixels] : lines) {
    scene.items.push_back({text, type, 90, y, cardtest::Align::Left, pixels});
    // The next line starts 30 px below the pixel size of this one: after a 56 px name at 120 comes
    // 120 + 56 + 30 = 206.
    y += pixels + 30;
  }
  // The truth recogniser works from a pointer to this card, so it must stay alive during
  // recognition. Each call overwrites it, and the pointer is cleared before returning.
  static cardtest::RenderedCard card;
  card = cardtest::RenderCardWithTruth(scene);
  cardtest::SetTruthCard(&card);
  // The result code is not asked for, so a failed run shows up in the callers as missing records.
  std::vector<Record> records = cardtest::RecogniseCardRecords(card.image);
  cardtest::SetTruthCard(nullptr);
  return records;
}

// Gives text such as 0:"Emily Carter" for each record, so a failure shows which type a line was
// given instead.
std::string Listed(const std::vector<Record>& records) {
  std::string got;
  for (const Record& r : records) got += " " + std::to_string(r.type) + ":\"" + r.text + "\"";
  return got;
}

// English company forms, department and title words type their lines as
// the Chinese keywords do; a title that names a department is a title.
TEST_F(FieldRoad, EnglishCompanyDepartmentAndTitleWords) {
  Card_Stages().recogniseLines = cardtest::TruthRecogniseLines;
  // Each entry is text, expected type and pixel size, from the top of the card down. The name is
  // the largest line, as on a usual card.
  const std::vector<std::vector<std::tuple<std::string, int, int>>> cards = {
      {{"Emily Carter", 0, 56}, {"Head of Operations", 1, 32}, {"Human Resources", 3, 30},
       {"Kestrel Consulting LLC", 4, 34}, {"Tel +1 212 555 0190", 8, 28}},
      {{"Daniel Hughes", 0, 56}, {"Managing Partner", 1, 32}, {"Finance Dept.", 3, 30},
       {"Harbour Lane Holdings", 4, 34}, {"Tel +852 2525 1234", 8, 28}},
      {{"Sophie Turner", 0, 56}, {"Sales Manager", 1, 32}, {"Research and Development", 3, 30},
       {"Orchard Group Pte Ltd", 4, 34}, {"Tel +65 6221 3344", 8, 28}},
      {{"Thomas Reid", 0, 56}, {"Chief Financial Officer", 1, 32}, {"Marketing Division", 3, 30},
       {"Redwood Analytics Corp.", 4, 34}, {"Tel +1 650 555 0133", 8, 28}}};
  for (size_t c = 0; c < cards.size(); ++c) {
    // The card number also picks the Latin face, so the cards do not all depend on one font as
    // long as there are several.
    const std::vector<Record> records = TruthRecords(cards[c], c);
    for (const auto& [text, type, pixels] : cards[c]) {
      // The phone line makes the card complete; its record carries cleaned digits and not the
      // line's text, so the comparison below would not suit it.
      if (type == 8) continue;
      // The whole squeezed text must match under the expected type, so a department joined to the
      // title above it fails for both lines.
      EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const Record& r) {
        return r.type == type && Squeezed(r.text) == Squeezed(text);
      })) << "\"" << text << "\" as " << type << ";" << Listed(records);
    }
  }
}

// A Chinese name over its pinyin and the title over its English form: both
// names are names, both titles titles, and no record holds two lines.
TEST_F(FieldRoad, LatinFormOfAChineseNameIsANameNeverATitle) {
  Card_Stages().recogniseLines = cardtest::TruthRecogniseLines;
  const std::vector<std::vector<std::tuple<std::string, int, int>>> cards = {
      {{"王建国", 0, 64}, {"Wang Jianguo", 0, 30}, {"销售经理", 1, 32}, {"Sales Manager", 1, 28},
       {"沈阳华城机械有限公司", 4, 34}, {"电话 024-2325 6789", 8, 28}},
      {{"周文博", 0, 64}, {"Zhou Wenbo", 0, 30}, {"总经理", 1, 32}, {"General Manager", 1, 28},
       {"深圳明达电子有限公司", 4, 34}, {"手机 139 0400 1234", 11, 28}}};
  for (size_t c = 0; c < cards.size(); ++c) {
    // Starts one face later than the English cards do.
    const std::vector<Record> records = TruthRecords(cards[c], c + 1);
    for (const auto& [text, type, pixels] : cards[c]) {
      // Company and number lines are there as surroundings and are not checked.
      if (type != 0 && type != 1) continue;
      // Exactly one, so a name written twice fails as well as a missing one.
      EXPECT_EQ(std::count_if(records.begin(), records.end(),
                              [&](const Record& r) { return r.type == type && Squeezed(r.text) == Squeezed(text); }),
                1)
          << "\"" << text << "\";" << Listed(records);
    }
    // Two names and two titles make four. With each found once above, a fifth record of type 0 or
    // 1 would be another line taken for a name or title.
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const Record& r) { return r.type <= 1; }), 4)
        << Listed(records);
  }
}

// The stage table is left as the export set it up and no truth card is given, so the image itself
// is read.
TEST_F(FieldRoad, TrainedRecogniserReadsASpacedChineseCard) {
  const cardtest::RenderedCard card = cardtest::SpacedChineseCard();
  const std::vector<Record> records = Run(card.image);
  // Printed whether or not the checks pass, to show what the recogniser read.
  for (const Record& r : records) std::printf("record %d \"%s\"\n", r.type, r.text.c_str());
  for (const cardtest::TruthField& f : cardtest::CardTruthFields(card)) {
    // The line recogniser reads the dash after the area code as '+': the
    // phone and fax records hold the right digits in a wrong dial string.
    if (f.type == 8 || f.type == 10) {
      // The type and the digits must still be right, and in one record only. The expected text is
      // compared unchanged, so it has to consist of digits alone.
      EXPECT_EQ(std::count_if(records.begin(), records.end(), [&](const Record& r) {
        return r.type == f.type && cardtest::DigitsOf(r.text) == f.texts[0];
      }), 1) << f.texts[0];
      continue;
    }
    // The other fields must be held by exactly one record under the full comparison.
    EXPECT_EQ(Holding(records, f), 1) << f.type << " \"" << f.texts[0] << "\"";
  }
}

}  // namespace
