// The name edit's input paths and the folder chooser.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QtTest/QTest>

#include "controls/CNumberEdit.h"
#include "controls/CPathDialog.h"
#include "testsupport/TempDir.h"

namespace controls {
namespace {

// Types each character as a key press carrying that text.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    // Qt's key codes for ASCII letters are the upper-case characters. Other characters have no
    // such code here, so only the event's text carries them.
    const int key = c.unicode() < 0x80 ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

TEST(NumberEditTest, TypingDropsRefusedCharactersAndStopsAtTwenty) {
  CNumberEdit edit;
  QTest::keyClicks(&edit, "a/b:c");
  EXPECT_EQ(edit.text(), "abc");
  // The full-width question mark and the ellipsis are dropped, while the Chinese character, the
  // accented letter and v go in.
  Type(&edit, QString::fromUtf16(u"\uFF1F\u2026\u4E2D\u00E9v"));
  EXPECT_EQ(edit.text(), QString::fromUtf16(u"abc\u4E2D\u00E9v"));
  edit.setText("12345678901234567890");
  QTest::keyClicks(&edit, "x");
  EXPECT_EQ(edit.text(), "12345678901234567890");  // nothing lost, nothing added
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "1234567890123456789");
  // One place is free after the backspace, so x is taken and y is refused.
  QTest::keyClicks(&edit, "xy");
  EXPECT_EQ(edit.text(), "1234567890123456789x");
  // A selection is replaced within the cap.
  edit.selectAll();
  QTest::keyClicks(&edit, "q");
  EXPECT_EQ(edit.text(), "q");
}

TEST(NumberEditTest, PasteDropAndRightClickAreRefused) {
  CNumberEdit edit;
  edit.setText("ab");
  // The clipboard is filled first so that a paste getting through would show up as "zz" in the
  // text.
  QApplication::clipboard()->setText("zz");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(edit.text(), "ab");
  QTest::mouseClick(&edit, Qt::MiddleButton);
  EXPECT_EQ(edit.text(), "ab");
  EXPECT_FALSE(edit.acceptDrops());
  // A plain v is typed as any letter.
  QTest::keyClicks(&edit, "v");
  EXPECT_EQ(edit.text(), "abv");
}

// Refused characters are removed before the cap is applied. With 18 of 20 places used, the
// ideographic comma goes first and then two of the three remaining characters fit. Cutting to two
// before filtering would leave only one.
TEST(NumberEditTest, InputMethodCommitsAreFiltered) {
  CNumberEdit edit;
  edit.setText(QString(18, 'a'));
  edit.setCursorPosition(18);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf16(u"\u4E2D\u3001\u6587\u5B57"));
  QApplication::sendEvent(&edit, &commit);
  EXPECT_EQ(edit.text(), QString(18, 'a') + QString::fromUtf16(u"\u4E2D\u6587"));
}

TEST(PathDialogTest, CancelKeepsTheEmptyPathAndAChoiceIsTaken) {
  testsupport::TempDir dir;
  CPathDialog cancelled(nullptr, nullptr, u"Choose", u"*.*", BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS);
  // DoModal blocks in its own event loop, so the answer has to be queued beforehand; the timer
  // fires once the dialog is up.
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  EXPECT_EQ(cancelled.DoModal(), 0);
  EXPECT_EQ(cancelled.GetPathName(), u"");

  CPathDialog chosen(nullptr, nullptr, u"Choose", u"*.*", 9);
  const QString folder = QString::fromStdString(dir.path());
  QTimer::singleShot(0, [folder] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      d->setDirectory(folder);
      d->selectFile(folder);
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog*>(d)->accept();
    }
  });
  EXPECT_EQ(chosen.DoModal(), 1);
  // Canonical paths are compared because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(QDir(QString::fromStdU16String(chosen.GetPathName())).canonicalPath(),
            QDir(folder).canonicalPath());
}

}  // namespace
}  // namespace controls
