// The booth in each of its languages, with the translation files the
// program folder carries: every window's title, texts and tool tips come
// from them, none in the other language; the file dialogs open in the
// user's folders with translated titles; the system's reasons follow.
#include <QAbstractButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

#include "annotation/Annotation.h"
#include "app/Kiosko.h"
#include "app/Language.h"
#include "app/Messages.h"
#include "compare/QImageCompare.h"
#include "recording/QScreenRecRect.h"
#include "recording/QVideoRecordCfg.h"
#include "settings/Folders.h"
#include "view/QVideoView.h"
#include "view/QViewBar.h"
#include "tests/BoothFixture.h"
#include "watermark/QWaterMarkWidget.h"

namespace {

using lumicast::UiLanguage;

// Every text a window shows: titles, labels, captions and tool tips.
QStringList Texts(QWidget& window) {
  QStringList texts{window.windowTitle()};
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  for (QWidget* w : widgets) {
    texts << w->toolTip();
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
  }
  texts.removeAll(QString());
  return texts;
}

// Texts of the other language: Chinese characters in the English interface;
// in the Chinese one an untranslated key or an English word.
QStringList Foreign(const QStringList& texts, UiLanguage language) {
  static const QRegularExpression han("[\\x{2E80}-\\x{9FFF}]");
  static const QRegularExpression key("^S?\\d+$");
  static const QRegularExpression word("[A-Za-z]{4,}");
  QStringList out;
  for (const QString& t : texts) {
    const bool foreign = language == UiLanguage::English
                             ? t.contains(han)
                             : key.match(t).hasMatch() || QString(t).remove("Lumicast").contains(word);
    if (foreign) out << t;
  }
  return out;
}

class LanguagesTest : public BoothTest {
 protected:
  void TearDown() override {
    lumicast::InstallLanguage(UiLanguage::English, QString());  // no file: the keys again
    QScreenRecRect::fileChooser() = {};
    BoothTest::TearDown();
  }
  static void Use(UiLanguage language) { lumicast::InstallLanguage(language, LUMICAST_DIR); }

  // Answers the next file dialog with Cancel, noting its title and folder.
  void WhenFileDialog() {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (d == nullptr || !d->isVisible()) return;
      fileDialogTitle = d->windowTitle();
      fileDialogFolder = d->directory().absolutePath();
      d->reject();
      timer->deleteLater();
    });
    timer->start(10);
  }

  QString fileDialogTitle, fileDialogFolder;
};

TEST_F(LanguagesTest, EveryWindowSpeaksTheChosenLanguageOnly) {
  const struct {
    UiLanguage language;
    const char* name;
    QString title, full, size1024, cancel, close;
  } languages[] = {
      {UiLanguage::English, "en", "Lumicast Video Booth", "Full screen", "1024 × 768 pixels", "Cancel", "Close"},
      {UiLanguage::Chinese, "zh", QString::fromUtf8("Lumicast 视频展台"), QString::fromUtf8("全屏"),
       QString::fromUtf8("1024 × 768 像素"), QString::fromUtf8("取消"), QString::fromUtf8("关闭")},
  };
  for (const auto& l : languages) {
    SCOPED_TRACE(l.name);
    Use(l.language);
    Kiosko main;
    QVideoRecordCfg record(1600, 1200);
    QWaterMarkWidget watermark(nullptr, 1600, 1200);
    QImageCompare compare(nullptr, nullptr);
    QScreenRecRect frame(nullptr);
    EXPECT_EQ(main.windowTitle(), l.title);
    // The frame's size buttons each named for their size.
    QStringList tips;
    for (QPushButton* b : frame.findChildren<QPushButton*>()) tips << b->toolTip();
    EXPECT_TRUE(tips.contains(l.full));
    EXPECT_TRUE(tips.contains(l.size1024));
    EXPECT_TRUE(tips.contains(l.cancel));
    EXPECT_EQ(tips.removeDuplicates(), 0) << tips.join(", ").toStdString();
    EXPECT_EQ(watermark.closeButton()->text(), l.close);
    for (QWidget* w : std::initializer_list<QWidget*>{&main, &record, &watermark, &compare, &frame})
      EXPECT_EQ(Foreign(Texts(*w), l.language), QStringList{}) << w->metaObject()->className();
  }
}

// The screen recording's save dialog and the comparison's picture chooser:
// titled in the language, opened in Documents or the photo folder, never
// in the process's current folder.
TEST_F(LanguagesTest, FileDialogsOpenInTheUsersFoldersWithTheirTitles) {
  QDir().mkpath(Documents() + "/photos");
  settingsStore()->setValue("image_path", Documents() + "/photos");
  const struct {
    UiLanguage language;
    QString save, open;
  } languages[] = {{UiLanguage::English, "Save the screen recording as", "Open a picture"},
                   {UiLanguage::Chinese, QString::fromUtf8("录屏另存为"), QString::fromUtf8("打开图片")}};
  for (const auto& l : languages) {
    Use(l.language);
    QScreenRecRect frame(nullptr);
    WhenFileDialog();
    frame.StartScreenRecord();
    EXPECT_EQ(fileDialogTitle, l.save);
    EXPECT_EQ(fileDialogFolder, Documents());
    QImageCompareChild::setFileChooser(nullptr);
    QImageCompareChild pane(nullptr, nullptr);
    WhenFileDialog();
    pane.open();
    EXPECT_EQ(fileDialogTitle, l.open);
    EXPECT_EQ(fileDialogFolder, Documents() + "/photos");
  }
}

// The system's reasons in a box come in Chinese in the Chinese interface.
TEST_F(LanguagesTest, TheSystemsReasonsFollowTheLanguage) {
  Use(UiLanguage::Chinese);
  lumicast::InfoBox(nullptr, "t", "/home/a/Documents: Permission denied");
  Use(UiLanguage::English);
  lumicast::InfoBox(nullptr, "t", "/home/a/Documents: Permission denied");
  EXPECT_EQ(boxes, (QStringList{QString::fromUtf8("t//home/a/Documents: 权限不够"),
                                "t//home/a/Documents: Permission denied"}));
}

// Pictures of every window of the booth in both languages, drawn with its
// style sheet, for a look by eye: written only when VELLOX_SHOT_DIR names a
// folder (under Xvfb for the desktop's fonts).
TEST_F(LanguagesTest, Screenshots) {
  const QByteArray out = qgetenv("VELLOX_SHOT_DIR");
  if (out.isEmpty()) GTEST_SKIP() << "VELLOX_SHOT_DIR not set";
  QFile sheet(":/Kiosko/Resources/ui.qss");
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  auto shot = [&](QWidget& w, const QString& name) {
    w.show();
    Spin(100);
    w.grab().save(QString::fromUtf8(out) + "/" + name + ".png");
  };
  for (const auto& [language, lang] : {std::pair{UiLanguage::English, "en"}, std::pair{UiLanguage::Chinese, "zh"}}) {
    Use(language);
    const QString prefix = QString("booth_%1_").arg(lang);
    Kiosko main;
    main.resize(1000, 620);
    shot(main, prefix + "main");
    auto* view = main.findChild<QVideoView*>();
    ASSERT_NE(view, nullptr);
    view->viewBar()->show();
    view->viewBar()->move(view->width() / 2 - view->viewBar()->width() / 2, view->height() - view->viewBar()->height());
    shot(main, prefix + "main_bar");
    QVideoRecordCfg record(1600, 1200);
    record.setWindowTitle(QVideoView::tr("S36"));
    shot(record, prefix + "record");
    QWaterMarkWidget watermark(nullptr, 1600, 1200);
    shot(watermark, prefix + "watermark");
    QImageCompare compare(nullptr, nullptr);
    shot(compare, prefix + "compare");
    QScreenRecRect frame(nullptr);
    shot(frame, prefix + "screen_frame");
    textInputDialog text;
    text.setWindowTitle(Annotation::tr("S86"));
    text.setLabelText(Annotation::tr("87"));
    text.setOkButtonText(Annotation::tr("S88"));
    text.setCancelButtonText(Annotation::tr("S89"));
    shot(text, prefix + "text_input");
    QMessageBox box(QMessageBox::Information, QWaterMarkWidget::tr("S81"), QWaterMarkWidget::tr("S82"),
                    QMessageBox::Ok);
    shot(box, prefix + "message");
    QMessageBox photo(QMessageBox::Information, QVideoView::tr("S51"), QVideoView::tr("S52"),
                      QMessageBox::Open | QMessageBox::Cancel);
    photo.setInformativeText(Documents() + "/001.jpg");
    shot(photo, prefix + "photo_saved");
  }
  qApp->setStyleSheet(QString());
}

}  // namespace
