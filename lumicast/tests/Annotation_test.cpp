// Drawing over the picture: shapes from the tool bar's selections, undo,
// redo and clear, and the drawing tool bar's pop-ups.
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <cmath>

#include "annotation/Annotation.h"
#include "tests/BoothFixture.h"

namespace {

// An annotation layer with a matrix of its own, driven by calling the mouse handlers directly, so
// the drawing tests need neither a shown window nor an event loop. The base class reads the matrix
// through a pointer to the member.
class Overlay : public Annotation {
 public:
  explicit Overlay(double scale) : matrix(scale, 0, 0, scale, 0, 0) { m_pMatrix = &matrix; }
  void Drag(QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
    // As in Qt's own move events, no button caused the event, but the left one is reported as
    // held.
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    mouseMoveEvent(&move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    mouseReleaseEvent(&release);
  }
  void Click(QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    mouseReleaseEvent(&release);
  }
  void Choose(int tool) {
    // Clicks the real button, so the tool bar's own connections are tested along with the choice.
    toolBar()->toolButton(tool)->click();
  }
  QMatrix matrix;
};

class AnnotationTest : public BoothTest {};

TEST_F(AnnotationTest, ARectangleDraggedUpLeftIsStoredNormalisedWithThePenScaled) {
  Overlay overlay(0.8);
  overlay.Choose(3);
  overlay.toolBar()->lineItem()->swatches[6]->click();  // red
  overlay.Drag({100, 100}, {40, 30});
  ASSERT_EQ(overlay.shapes().size(), 1u);
  auto* r = dynamic_cast<shapeRectangle*>(overlay.shapes()[0]);
  ASSERT_NE(r, nullptr);
  // The corners of a QRect built from two points are inclusive, so the expected shape covers
  // 40..100 by 30..100 whichever way the mouse went.
  EXPECT_EQ(r->rect, QRect(QPoint(40, 30), QPoint(100, 100)));
  // The default pen width 3 divided by the scale 0.8.
  EXPECT_DOUBLE_EQ(r->penWidth, 3.75);
  EXPECT_EQ(r->color, QColor(255, 0, 0));
  EXPECT_EQ(overlay.toolBar()->lineItem()->current->fillColor(), QColor(255, 0, 0));

  // A click without a move leaves an invisible shape behind.
  overlay.Choose(4);
  overlay.Click({10, 10});
  auto* oval = dynamic_cast<shapeOval*>(overlay.shapes().back());
  ASSERT_NE(oval, nullptr);
  // A default QRect has width 0 and so right() is 0 + 0 - 1 = -1: the click never gave the oval an
  // extent.
  EXPECT_EQ(oval->rect.right(), -1);
  QImage canvas(50, 50, QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  QPainter p(&canvas);
  oval->draw(&p);
  p.end();
  EXPECT_EQ(canvas, [] { QImage c(50, 50, QImage::Format_ARGB32); c.fill(Qt::transparent); return c; }());
}

TEST_F(AnnotationTest, UndoRedoAndClearMoveShapesBetweenTheLists) {
  Overlay overlay(2.0);
  overlay.Choose(5);
  overlay.toolBar()->lineItem()->sizes[2]->click();  // 8 wide
  overlay.Drag({1, 1}, {5, 5});
  auto* line = dynamic_cast<shapeLine*>(overlay.shapes().at(0));
  ASSERT_NE(line, nullptr);
  // 8 wide on the screen at scale 2 is stored as 8 / 2 = 4.
  EXPECT_DOUBLE_EQ(line->penWidth, 4.0);
  // Only the position of the move is in the list; the press at (1, 1) is not.
  EXPECT_EQ(line->points, std::vector<QPoint>{QPoint(5, 5)});
  overlay.Drag({2, 2}, {6, 6});

  // forward() is the undo here: it takes the last of the two shapes into the redo list, and
  // backward() brings it back.
  overlay.forward();
  EXPECT_EQ(overlay.shapes().size(), 1u);
  EXPECT_EQ(overlay.redoList().size(), 1u);
  overlay.clear();  // the redo list stays
  EXPECT_TRUE(overlay.shapes().empty());
  overlay.backward();
  EXPECT_EQ(overlay.shapes().size(), 1u);
  // Had clear() moved its shape to the redo list, this call would bring back a second one.
  overlay.backward();  // nothing left to redo
  EXPECT_EQ(overlay.shapes().size(), 1u);

  // A press with any tool, even move, drops what could be redone.
  overlay.forward();
  // Both lists matter here: the undo above emptied the shapes and left one to redo, and tool 0
  // must drop that one without adding a shape.
  overlay.Choose(0);
  overlay.Click({3, 3});
  EXPECT_TRUE(overlay.redoList().empty());
  EXPECT_TRUE(overlay.shapes().empty());
}

TEST_F(AnnotationTest, TextShapesTakeTheSimplifiedTextAndTheScaledSize) {
  Overlay overlay(2.0);
  overlay.Choose(6);
  // Static, so the lambda can read it without a capture and each click can be given a different
  // text.
  static QString typed;
  Annotation::setTextPrompt([](QWidget*, QString* text) {
    *text = typed;
    return true;
  });
  typed = "  two   words ";
  overlay.Click({20, 30});
  typed = QString();  // accepted without any text
  overlay.Click({20, 30});
  // The prompt is set for the class, not for this overlay, so it is taken out again before later
  // tests run.
  Annotation::setTextPrompt(nullptr);
  ASSERT_EQ(overlay.shapes().size(), 1u);
  auto* t = dynamic_cast<shapeText*>(overlay.shapes()[0]);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text, "two words");
  EXPECT_EQ(t->pointSize, 7);  // text size 14 at scale 2
  EXPECT_EQ(t->left, 20);
  EXPECT_EQ(t->top, 30);
}

// The whole text is drawn, on one line unless it holds line breaks: the
// shape's picture is the text drawn without any box around it.
TEST_F(AnnotationTest, ATextShapeDrawsEveryWordOnOneLine) {
  for (const QString text : {"one two three", "Hello note", "iii iii iii", "two\nlines"}) {
    SCOPED_TRACE(text.toStdString());
    for (int size : {7, 12, 20}) {
      shapeText t;
      t.left = 10;
      t.top = 5;
      t.text = text;
      t.pointSize = size;
      t.color = Qt::black;
      QImage drawn(600, 200, QImage::Format_RGB32), reference(600, 200, QImage::Format_RGB32);
      drawn.fill(Qt::white);
      reference.fill(Qt::white);
      {
        // The inner block ends the painter before the image is compared.
        QPainter p(&drawn);
        t.draw(&p);
      }
      QFont font("Microsoft YaHei");
      font.setPointSize(size);
      font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
      {
        QPainter p(&reference);
        p.setFont(font);
        p.setPen(Qt::black);
        // No word wrap flag is given, so only a line break in the text can start a second line.
        // The box reaches from (10, 5) to the image's far corner.
        p.drawText(QRectF(10, 5, 590, 195), Qt::AlignLeft | Qt::AlignTop, text);
      }
      EXPECT_EQ(drawn, reference) << size;
      if (!text.contains('\n')) {
        // The test sets no bottom, so the shape has to work it out itself. Both edges are
        // inclusive, hence the + 1, and the font's fractional height is rounded up.
        EXPECT_EQ(t.bottom - t.top + 1, static_cast<int>(std::ceil(QFontMetricsF(font).height()))) << size;
      }
    }
  }
}

TEST_F(AnnotationTest, TheTextEntryKeepsTwentyCharacters) {
  textInputDialog dialog;
  dialog.setTextValue(QString(25, 'x'));
  // Of 25 characters the first 20 stay, and exactly one message box must have been reported.
  EXPECT_EQ(dialog.textValue(), QString(20, 'x'));
  EXPECT_EQ(boxes, QStringList{"S84/S85"});
}

TEST_F(AnnotationTest, ToolBarPopUpsFollowTheToolAndTheSpinBoxWraps) {
  QWidget host;
  host.resize(800, 600);
  auto* bar = new AnnotationToolBar(&host);
  // isVisible() is true only when the parents are shown too, so the checks below need the host on
  // screen.
  host.show();
  struct Case {
    int tool;
    bool line, text;
  } cases[] = {{3, true, false}, {4, true, false}, {5, true, false}, {6, false, true}, {0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    bar->button_click_shape(c.tool);
    EXPECT_EQ(bar->lineItem()->isVisible(), c.line);
    EXPECT_EQ(bar->textItem()->isVisible(), c.text);
    // The eraser pop-up must stay hidden for each tool tried, including 0, which opens none.
    EXPECT_FALSE(bar->eraserItem()->isVisible());
  }
  EXPECT_EQ(bar->penWidth(), 3);
  EXPECT_EQ(bar->textSize(), 14);
  EXPECT_EQ(bar->penColor(), QColor(0, 0, 0));
  mySpinBox* spin = bar->textItem()->size;
  spin->setValue(9);
  spin->stepUp();
  // The shown text is checked, not the value: a step up from value 9 shows 8, and a step back down
  // shows 22, the two ends of the wrap.
  EXPECT_EQ(spin->text(), "8");
  spin->stepDown();
  EXPECT_EQ(spin->text(), "22");
  // Pop-ups sit right above the bar, left-aligned.
  bar->button_click_shape(3);
  Spin();
  EXPECT_EQ(bar->lineItem()->geometry().left(), bar->geometry().left());
  // bottom() is the last row inside the pop-up, so one more is the bar's first row: the two touch
  // without a gap or an overlap.
  EXPECT_EQ(bar->lineItem()->geometry().bottom() + 1, bar->geometry().top());
}

}  // namespace
