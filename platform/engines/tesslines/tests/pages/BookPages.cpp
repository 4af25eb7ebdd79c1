// Book pages in given faces (see BookPages.h).
#include "BookPages.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace textpages {
namespace {

// Sentences of a Korean guide to a Linux system: particles stick to the
// Latin words before them as they do to Hangul.
const char* const kKoreanTech[] = {
    "이 FAQ는 데비안 GNU/Linux 사용자를 위해 쓰였습니다.",
    "프로그램의 기본 설정은 /etc/X11/app-defaults/ 폴더에 있고, 사용자 설정은 ~/.Xresources 파일에 둡니다.",
    "패키지를 설치하려면 apt-get install vim 명령을 쓰고, 설치된 목록은 dpkg -l 명령으로 봅니다.",
    "서버를 다시 시작할 때는 systemctl restart ssh를 입력합니다.",
    "문서는 /usr/share/doc/ 아래에 있으며 man bash로 설명서를 읽을 수 있습니다.",
    "커널 모듈은 modprobe로 올리고 lsmod로 확인합니다.",
    "네트워크 설정은 /etc/network/interfaces 파일에서 고칩니다.",
    "오류가 생기면 journalctl -xe의 기록을 살펴보십시오.",
    "데비안은 자유 소프트웨어로 만든 운영체제이며 새 버전의 이름은 bookworm입니다.",
    "압축 파일은 tar -xzf archive.tar.gz로 풀고 gzip으로 다시 묶습니다.",
    "그래픽 환경은 GNOME이나 KDE Plasma 가운데에서 고를 수 있습니다.",
    "글꼴을 더하려면 fonts-nanum 패키지를 설치한 뒤 fc-cache -f를 실행합니다.",
    "원격 접속에는 OpenSSH를 쓰며 설정 파일은 /etc/ssh/sshd_config입니다.",
    "사용자를 추가할 때는 adduser 명령을 쓰고 sudo 그룹에 넣습니다.",
};

// Classical prose, long enough for two pages without repeating itself.
const char kProseTraditional[] =
    "慶曆四年春，滕子京謫守巴陵郡。越明年，政通人和，百廢具興。乃重修岳陽樓，增其舊制，刻唐賢今人詩賦於其上，"
    "屬予作文以記之。予觀夫巴陵勝狀，在洞庭一湖。銜遠山，吞長江，浩浩湯湯，橫無際涯，朝暉夕陰，氣象萬千。"
    "此則岳陽樓之大觀也，前人之述備矣。然則北通巫峽，南極瀟湘，遷客騷人，多會於此，覽物之情，得無異乎？"
    "若夫霪雨霏霏，連月不開，陰風怒號，濁浪排空，日星隱耀，山岳潛形，商旅不行，檣傾楫摧，薄暮冥冥，虎嘯猿啼。"
    "登斯樓也，則有去國懷鄉，憂讒畏譏，滿目蕭然，感極而悲者矣。至若春和景明，波瀾不驚，上下天光，一碧萬頃，"
    "沙鷗翔集，錦鱗游泳，岸芷汀蘭，郁郁青青。而或長煙一空，皓月千里，浮光躍金，靜影沉璧，漁歌互答，此樂何極！"
    "登斯樓也，則有心曠神怡，寵辱偕忘，把酒臨風，其喜洋洋者矣。嗟夫！予嘗求古仁人之心，或異二者之為，何哉？"
    "不以物喜，不以己悲，居廟堂之高則憂其民，處江湖之遠則憂其君。是進亦憂，退亦憂。然則何時而樂耶？"
    "晉太元中，武陵人捕魚為業。緣溪行，忘路之遠近。忽逢桃花林，夾岸數百步，中無雜樹，芳草鮮美，落英繽紛。"
    "漁人甚異之，復前行，欲窮其林。林盡水源，便得一山，山有小口，彷彿若有光。便捨船，從口入。初極狹，纔通人。"
    "復行數十步，豁然開朗。土地平曠，屋舍儼然，有良田美池桑竹之屬。阡陌交通，雞犬相聞。其中往來種作，"
    "男女衣著，悉如外人。黃髮垂髫，並怡然自樂。見漁人，乃大驚，問所從來。具答之。便要還家，設酒殺雞作食。"
    "村中聞有此人，咸來問訊。自云先世避秦時亂，率妻子邑人來此絕境，不復出焉，遂與外人間隔。";
// The same passages in simplified characters. ProsePage gives each character a cell of its own, so
// the text holds no spaces or line breaks.
const char kProseSimplified[] =
    "庆历四年春，滕子京谪守巴陵郡。越明年，政通人和，百废具兴。乃重修岳阳楼，增其旧制，刻唐贤今人诗赋于其上，"
    "属予作文以记之。予观夫巴陵胜状，在洞庭一湖。衔远山，吞长江，浩浩汤汤，横无际涯，朝晖夕阴，气象万千。"
    "此则岳阳楼之大观也，前人之述备矣。然则北通巫峡，南极潇湘，迁客骚人，多会于此，览物之情，得无异乎？"
    "若夫霪雨霏霏，连月不开，阴风怒号，浊浪排空，日星隐耀，山岳潜形，商旅不行，樯倾楫摧，薄暮冥冥，虎啸猿啼。"
    "登斯楼也，则有去国怀乡，忧谗畏讥，满目萧然，感极而悲者矣。至若春和景明，波澜不惊，上下天光，一碧万顷，"
    "沙鸥翔集，锦鳞游泳，岸芷汀兰，郁郁青青。而或长烟一空，皓月千里，浮光跃金，静影沉璧，渔歌互答，此乐何极！"
    "登斯楼也，则有心旷神怡，宠辱偕忘，把酒临风，其喜洋洋者矣。嗟夫！予尝求古仁人之心，或异二者之为，何哉？"
    "不以物喜，不以己悲，居庙堂之高则忧其民，处江湖之远则忧其君。是进亦忧，退亦忧。然则何时而乐耶？"
    "晋太元中，武陵人捕鱼为业。缘溪行，忘路之远近。忽逢桃花林，夹岸数百步，中无杂树，芳草鲜美，落英缤纷。"
    "渔人甚异之，复前行，欲穷其林。林尽水源，便得一山，山有小口，仿佛若有光。便舍船，从口入。初极狭，才通人。"
    "复行数十步，豁然开朗。土地平旷，屋舍俨然，有良田美池桑竹之属。阡陌交通，鸡犬相闻。其中往来种作，"
    "男女衣着，悉如外人。黄发垂髫，并怡然自乐。见渔人，乃大惊，问所从来。具答之。便要还家，设酒杀鸡作食。"
    "村中闻有此人，咸来问讯。自云先世避秦时乱，率妻子邑人来此绝境，不复出焉，遂与外人间隔。";

// Two poems of a page: title and text.
struct Poem {
  const char* title;
  const char* text;
};

// This array and the next must have the same number of poems: PoemPage chooses between them with a
// conditional expression inside a range-based for, which works only while both are arrays of one
// type.
const Poem kSimplified[] = {
    {"《诗经·周南·关雎》",
     "关关雎鸠，在河之洲。窈窕淑女，君子好逑。参差荇菜，左右流之。窈窕淑女，寤寐求之。"
     "求之不得，寤寐思服。悠哉悠哉，辗转反侧。参差荇菜，左右采之。窈窕淑女，琴瑟友之。"},
    {"《诗经·邶风·燕燕》",
     "燕燕于飞，差池其羽。之子于归，远送于野。瞻望弗及，泣涕如雨。燕燕于飞，颉之颃之。"
     "之子于归，远于将之。瞻望弗及，伫立以泣。"},
};

const Poem kTraditional[] = {
    {"《詩經‧周南‧關雎》",
     "關關雎鳩，在河之洲。窈窕淑女，君子好逑。參差荇菜，左右流之。窈窕淑女，寤寐求之。"
     "求之不得，寤寐思服。悠哉悠哉，輾轉反側。參差荇菜，左右采之。窈窕淑女，琴瑟友之。"},
    {"《楚辭‧九歌‧山鬼》",
     "若有人兮山之阿，被薜荔兮帶女蘿。既含睇兮又宜笑，子慕予兮善窈窕。乘赤豹兮從文貍，辛夷車兮結桂旗。"},
};

// The ink box of one character drawn in a size x size cell at the origin.
QRect InkOf(const QFont& font, QChar c, int size) {
  // The picture is twice the cell's size and the cell starts half a size in, so ink that overhangs
  // the cell is not cut off. With size 40, a dark pixel at (50, 55) is reported as (30, 35);
  // overhanging ink can give negative coordinates. No dark pixel gives an empty box.
  QImage cell(size * 2, size * 2, QImage::Format_Grayscale8);
  cell.fill(255);
  {
    QPainter p(&cell);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(size / 2, size / 2, size, size), Qt::AlignCenter, QString(c));
  }
  QRect ink;
  for (int y = 0; y < cell.height(); ++y) {
    const uchar* row = cell.constScanLine(y);
    for (int x = 0; x < cell.width(); ++x)
      if (row[x] < 128) ink |= QRect(x - size / 2, y - size / 2, 1, 1);
  }
  return ink;
}

// Full-width comma, ideographic full stop and ideographic comma. The answer decides both where
// DrawVertical puts the mark and whether PoemPage lets a column grow by one cell.
bool IsPunctuation(QChar c) {
  return c == QChar(0xFF0C) || c == QChar(0x3002) || c == QChar(0x3001);
}

bool IsBracket(QChar c) { return c == QChar(0x300A) || c == QChar(0x300B); }

// One character in its cell as vertical print sets it: a comma or full
// stop in the upper right (simplified) or in the middle (traditional), the
// double angle brackets turned a quarter, everything else upright.
void DrawVertical(QPainter& p, const QFont& font, QChar c, const QRect& cell, bool traditional) {
  // Faces place these marks for horizontal text, so the real ink is measured and the whole cell
  // moved until that ink starts at the target. With a simplified cell of 40 the target is (24, 4);
  // ink starting at (5, 28) moves the cell by (19, -24).
  if (IsPunctuation(c)) {
    const QRect ink = InkOf(font, c, cell.width());
    if (ink.isEmpty()) return;
    const int size = cell.width();
    const QPoint target = traditional ? QPoint((size - ink.width()) / 2, (size - ink.height()) / 2)
                                      : QPoint(size * 6 / 10, size / 10);
    p.drawText(QRect(cell.topLeft() + target - ink.topLeft(), cell.size()), Qt::AlignCenter, QString(c));
    return;
  }
  if (IsBracket(c)) {
    // Turning about the middle of the cell keeps the bracket in its place. The restore is needed
    // so that the next character is drawn upright.
    p.save();
    p.translate(cell.center() + QPointF(0.5, 0.5));
    p.rotate(90);
    p.drawText(QRect(-cell.width() / 2, -cell.height() / 2, cell.width(), cell.height()), Qt::AlignCenter,
               QString(c));
    p.restore();
    return;
  }
  // A middle dot the face lacks: one of its other forms.
  if (IsMiddleDot(c.unicode()) && !QFontMetrics(font).inFont(c))
    for (QChar other : {QChar(0x30FB), QChar(0x00B7), QChar(0x2027)})
      if (QFontMetrics(font).inFont(other)) {
        // c is a copy, so the text PoemPage records keeps the dot of the title even when another
        // form is drawn. If the face has none of them, the original is drawn as it stands.
        c = other;
        break;
      }
  p.drawText(cell, Qt::AlignCenter, QString(c));
}

}  // namespace

// Registers the font file with Qt and gives the first family in it. The result is empty when the
// file cannot be loaded or names no family.
QString FaceFamily(const QString& fontFile) {
  const int id = QFontDatabase::addApplicationFont(fontFile);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.front();
}

// The list holds paths separated by '|'. The first one containing the part wins, matched with case
// and against the whole path, folders included; no match gives an empty string.
QString FaceFile(const char* list, const char* part) {
  for (const QString& file : QString::fromUtf8(list).split('|', Qt::SkipEmptyParts))
    if (file.contains(QString::fromUtf8(part))) return file;
  return {};
}

// The seed picks the first sentence and the rest follow in a circle: seed 3 starts with the fourth
// and ends with the third. It must not be negative, as it goes into an array index.
TextPage KoreanTechPage(const QString& family, int width, int height, int pixelSize, int seed) {
  TextPage page;
  page.image = Blank(width, height);
  QFont font(family);
  font.setPixelSize(pixelSize);
  const QFontMetrics fm(font);
  QStringList words;
  const int count = static_cast<int>(std::size(kKoreanTech));
  for (int i = 0; i < count; ++i)
    words += QString::fromUtf8(kKoreanTech[(seed + i) % count]).split(' ', Qt::SkipEmptyParts);
  const int margin = width / 10, lineStep = fm.height() * 3 / 2;
  // The first line needs only its own height and each further one a full step. With height 1200
  // and a font height of 40 the margins are 100 and the step 60, giving 960 / 60 + 1 = 17 lines,
  // the last ending at 1100.
  const int lines = (height - 2 * (height / 12) - fm.height()) / lineStep + 1;
  TextBlock block;
  QPainter p(&page.image);
  p.setPen(Qt::black);
  p.setFont(font);
  int y = height / 12, w = 0;
  for (int l = 0; l < lines && w < words.size(); ++l, y += lineStep) {
    QString line;
    for (; w < words.size(); ++w) {
      const QString next = line.isEmpty() ? words[w] : line + ' ' + words[w];
      // The first word of a line is taken without measuring. Otherwise a word wider than the
      // column would never be placed, and the remaining lines would stay empty.
      if (!line.isEmpty() && fm.horizontalAdvance(next) > width - 2 * margin) break;
      line = next;
    }
    // Qt draws at the baseline, while y is the top of the line.
    p.drawText(margin, y + fm.ascent(), line);
    block.lines.push_back(line);
  }
  // After the loop y is one step past the last line, so a step is taken back before adding the
  // line's height. The box leaves 10 pixels around the text.
  block.box = QRect(QPoint(margin - 10, height / 12 - 10), QPoint(width - margin + 10, y - lineStep + fm.height() + 10));
  page.blocks.push_back(block);
  return page;
}

// Sets the prose on a fixed grid, one character to a cell, so each line holds exactly perLine
// characters and punctuation may start a line.
TextPage ProsePage(bool traditional, const QString& family, int width, int height, int pixelSize, int seed) {
  TextPage page;
  page.image = Blank(width, height);
  QFont font(family);
  font.setPixelSize(pixelSize);
  const QFontMetrics fm(font);
  const QString text = QString::fromUtf8(traditional ? kProseTraditional : kProseSimplified);
  const int margin = width / 10, lineStep = fm.height() * 3 / 2, step = pixelSize * 21 / 20;
  const int perLine = (width - 2 * margin) / step;
  const int lines = (height - 2 * (height / 12) - fm.height()) / lineStep + 1;
  QPainter p(&page.image);
  p.setPen(Qt::black);
  p.setFont(font);
  TextBlock block;
  // The seed skips that many full lines: with 20 characters a line, seed 2 starts at character 40.
  // A page of n lines at seed 0 is therefore continued by seed n. The index wraps at the end of
  // the text.
  int at = (seed * perLine) % text.size(), y = height / 12;
  for (int l = 0; l < lines; ++l, y += lineStep) {
    QString line;
    for (int i = 0; i < perLine; ++i, at = (at + 1) % text.size()) {
      p.drawText(QRect(margin + i * step, y, pixelSize, fm.height()), Qt::AlignCenter, QString(text[at]));
      line += text[at];
    }
    block.lines.push_back(line);
  }
  block.box = QRect(QPoint(margin - 10, height / 12 - 10), QPoint(width - margin + 10, y - lineStep + fm.height() + 10));
  page.blocks.push_back(block);
  return page;
}

// Draws columns from right to left and collects in the same order the text a reader should return,
// titles and poems joined without separators.
VerticalTitlePage PoemPage(bool traditional, const QString& family, int pixelSize) {
  VerticalTitlePage out;
  out.image = Blank(1500, 1800);
  QPainter p(&out.image);
  p.setPen(Qt::black);
  const int top = 150;
  // Here right is the edge just past the column's cells and hides the outer variable of that name,
  // which the loop below moves leftward after each column.
  const auto column = [&](const QString& text, int right, int size, int step, bool bold) {
    QFont f(family);
    f.setPixelSize(size);
    f.setBold(bold);
    p.setFont(f);
    for (int i = 0; i < text.size(); ++i)
      DrawVertical(p, f, text[i], QRect(right - size, top + i * step, size, size), traditional);
  };
  const int titleSize = pixelSize * 3 / 2;
  int right = out.image.width() - 120;
  // The poems run on from column to column.
  constexpr int kCells = 23;
  for (const Poem& poem : traditional ? kTraditional : kSimplified) {
    const QString title = QString::fromUtf8(poem.title);
    column(title, right, titleSize, titleSize * 5 / 4, true);
    out.text += title;
    // Counts the dots as written in the title, whichever form the face made DrawVertical use.
    out.middleDots += static_cast<int>(std::count_if(title.begin(), title.end(), [](QChar c) { return IsMiddleDot(c.unicode()); }));
    right -= titleSize + pixelSize;
    const QString text = QString::fromUtf8(poem.text);
    for (int at = 0; at < text.size();) {
      // No column starts with a comma or a full stop: it stays below.
      const int cells = at + kCells < text.size() && IsPunctuation(text[at + kCells]) ? kCells + 1 : kCells;
      // In the first simplified poem of 80 characters the columns take 23, 23, 24 and 10:
      // character 69 is a full stop that would have opened the fourth column. mid() stops at the
      // end of the text, so the last column may be short.
      column(text.mid(at, cells), right, pixelSize, pixelSize * 21 / 20, false);
      right -= pixelSize * 17 / 10;
      at += cells;
    }
    out.text += text;
    // Leaves a wider gap before the next poem's title.
    right -= pixelSize;
  }
  return out;
}

// Code points that look alike in print and are treated as one mark, both for replacing a dot the
// face lacks and for counting the dots of a title.
bool IsMiddleDot(uint c) {
  return c == 0x00B7 || c == 0x2027 || c == 0x30FB || c == 0xFF65 || c == 0x2022 || c == 0x2219;
}

// Softens a page by averaging over a square window, as an 8-bit grey picture. A radius of zero or
// less only converts the format.
QImage Blurred(const QImage& image, int radius) {
  QImage out = image.convertToFormat(QImage::Format_Grayscale8);
  if (radius <= 0) return out;
  const int w = out.width(), h = out.height();
  std::vector<int> line;
  // Averaging twice weights near pixels more than far ones: radius 1 gives 1, 2, 3, 2, 1 ninths
  // along a row instead of three equal thirds.
  for (int pass = 0; pass < 2; ++pass) {
    // Rows, then columns: running sums over 2 * radius + 1 pixels.
    for (int y = 0; y < h; ++y) {
      uchar* row = out.scanLine(y);
      // The row is written in place, so the sums must read from a copy or they would take in
      // pixels already blurred.
      line.assign(row, row + w);
      int sum = 0;
      // Pixels beyond the edge count as the edge pixel. With radius 1 the first sum is line[0]
      // twice plus line[1]; the step below then adds line[2] and drops one line[0], leaving the
      // window around pixel 1.
      for (int x = -radius; x <= radius; ++x) sum += line[std::clamp(x, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        row[x] = static_cast<uchar>(sum / (2 * radius + 1));
        sum += line[std::min(x + radius + 1, w - 1)] - line[std::max(x - radius, 0)];
      }
    }
    for (int x = 0; x < w; ++x) {
      line.resize(h);
      for (int y = 0; y < h; ++y) line[y] = out.constScanLine(y)[x];
      int sum = 0;
      for (int y = -radius; y <= radius; ++y) sum += line[std::clamp(y, 0, h - 1)];
      for (int y = 0; y < h; ++y) {
        out.scanLine(y)[x] = static_cast<uchar>(sum / (2 * radius + 1));
        sum += line[std::min(y + radius + 1, h - 1)] - line[std::max(y - radius, 0)];
      }
    }
  }
  return out;
}

}  // namespace textpages
