// The program's message box: buttons, line breaks, and which keys and
// requests end it.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>

#include <thread>

#include "dialogbase/CDlg_MessageBox.h"
#include "app/MessageBoxHook.h"
#include "dialogbase/DialogUnits.h"
#include "dialogbase/tests/FrameFixture.h"
#include "win/messagebox.h"

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class MessageBoxTest : public FrameTest {};

TEST_F(MessageBoxTest, OneButtonIsCentredAndTheCloseButtonStillCancels) {
  CDlg_MessageBox box;
  box.m_strTitle = u"Warning";
  box.m_strMessage = u"No camera detected";
  box.m_bTwoButtons = false;
  // The handler is set up before DoModal, which returns only when the box has ended. So each
  // handler in these tests has to end the box itself.
  WhenModal<CDlg_MessageBox>([](CDlg_MessageBox* b) {
    EXPECT_FALSE(b->CancelButton().isVisible());
    EXPECT_EQ(b->OkButton().x(), (b->width() - b->OkButton().width()) / 2);
    EXPECT_EQ(b->OkButton().y(), dlu::Y(94));
    // QRect::right() is left + width - 1, so a button touching the edge gives width - 1.
    EXPECT_EQ(b->CloseButton().geometry().right(), b->width() - 1);
    EXPECT_EQ(b->CloseButton().y(), 0);
    // Without a language file the captions are the built-in ones.
    EXPECT_EQ(b->OkButton().text(), "OK");
    // The answer is IDCANCEL even though the Cancel button is hidden.
    QTest::mouseClick(&b->CloseButton(), Qt::LeftButton);
  });
  EXPECT_EQ(box.DoModal(), IDCANCEL);
}

TEST_F(MessageBoxTest, TwoButtonsAnswerOkAndCancel) {
  for (const bool ok : {true, false}) {
    CDlg_MessageBox box;
    box.m_strMessage = u"Sure?";
    WhenModal<CDlg_MessageBox>([ok](CDlg_MessageBox* b) {
      EXPECT_TRUE(b->CancelButton().isVisible());
      EXPECT_EQ(b->CancelButton().text(), "Cancel");
      (ok ? b->OkButton() : b->CancelButton()).click();
    });
    EXPECT_EQ(box.DoModal(), ok ? IDOK : IDCANCEL);
  }
}

TEST_F(MessageBoxTest, BackslashNAndRealLineFeedsBreakLines) {
  CDlg_MessageBox box;
  // The first break is a backslash and the letter n, which becomes CR LF. The second is a real
  // line feed and stays as it is.
  box.m_strMessage = u"first\\nsecond\nthird";
  WhenModal<CDlg_MessageBox>([](CDlg_MessageBox* b) {
    EXPECT_EQ(b->MessageLabel().GetText(), u"first\r\nsecond\nthird");
    b->OkButton().click();
  });
  box.DoModal();
  // The member itself is rewritten, not just the text on the label.
  EXPECT_EQ(box.m_strMessage, u"first\r\nsecond\nthird");
}

TEST_F(MessageBoxTest, EnterPressesTheFocusedOkButtonOnly) {
  CDlg_MessageBox box;
  WhenModal<CDlg_MessageBox>([](CDlg_MessageBox* b) {
    EXPECT_EQ(b->focusWidget(), &b->OkButton());
    // Esc, the close request and Enter without a focused button leave it open.
    QTest::keyClick(b, Qt::Key_Escape);
    QCloseEvent close;
    // sendEvent delivers before it returns, so the visibility check below already sees the effect.
    QApplication::sendEvent(b, &close);
    b->OkButton().clearFocus();
    // Sent to the box itself, as no button holds the focus to receive it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->isVisible());
    b->OkButton().setFocus();
    QTest::keyClick(&b->OkButton(), Qt::Key_Return);
  });
  EXPECT_EQ(box.DoModal(), IDOK);
}

TEST_F(MessageBoxTest, IconByKind) {
  MakeSkin("tooltip/light.png", 30, 30);
  MakeSkin("tooltip/warning.png", 40, 40);
  // Kinds other than 0 and 1 load no picture, which shows as width 0.
  const struct {
    int kind;
    int width;
  } rows[] = {{0, 30}, {1, 40}, {2, 0}, {-1, 0}};
  for (const auto& r : rows) {
    CDlg_MessageBox box;
    box.m_nIconKind = r.kind;
    WhenModal<CDlg_MessageBox>([&r](CDlg_MessageBox* b) {
      EXPECT_EQ(b->IconPicture().Picture().width(), r.width) << "kind " << r.kind;
      b->OkButton().click();
    });
    box.DoModal();
  }
}

TEST_F(MessageBoxTest, LibraryBoxesAreShownOnTheGuiThreadAndAnswered) {
  InstallMessageBoxHook();
  {
    // The scope gives each half its own answerer, so the record of seen boxes starts empty.
    BoxAnswerer answer({true});
    EXPECT_EQ(MessageBoxW(nullptr, u"Saved", u"pdfmaker", MB_OK), IDOK);
    // Stops the test here if no box was seen, because the next lines index the first entry.
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_EQ(answer.seen()[0].title, u"pdfmaker");
    EXPECT_FALSE(answer.seen()[0].twoButtons);
  }
  {
    // A worker waits for the operator's answer.
    BoxAnswerer answer({false});
    int result = 0;
    std::thread worker([&] { result = MessageBoxA(nullptr, "Overwrite?", "ocrcore", MB_OKCANCEL); });
    while (answer.seen().empty()) Spin(10);
    // Joined only after the box was seen: this thread has to keep handling events to show and
    // answer it, and the worker cannot finish before that. The join also makes result ready to
    // read.
    worker.join();
    EXPECT_EQ(result, IDCANCEL);
    // The narrow text passed to MessageBoxA arrives as UTF-16.
    EXPECT_EQ(answer.seen()[0].message, u"Overwrite?");
    EXPECT_TRUE(answer.seen()[0].twoButtons);
  }
  // Taken out last, as both calls above depend on the hook.
  win::SetMessageBoxHook({});
}

}  // namespace
