// Qt's own texts in Chinese from the staged program folders of both
// programs, and back to English.
#include "ui/QtLanguage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Needs the staged program folders on disk. Each folder goes through the full switch to Chinese
// and back, so the second one also shows that installing works again after a removal.
TEST(QtLanguage, ChineseLoadsEveryStagedFileAndTheStandardButtonsReadChinese) {
  for (const QString& folder : {QStringLiteral(VELLOX_PROGRAM_DIR), QStringLiteral(VELLOX_PROGRAM_DIR "/Lumicast")}) {
    SCOPED_TRACE(folder.toStdString());
    for (const QString& file : ui::QtTranslationFiles())
      EXPECT_TRUE(QFileInfo::exists(folder + "/" + file)) << file.toStdString();
    ASSERT_TRUE(ui::SetQtLanguage(true, folder)) << "a catalog or one it names is missing";
    {
      // The widgets are created after the catalogs are installed and are gone before the switch
      // back.
      QMessageBox box;
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Open);
      EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8("确定"));
      EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("取消"));
      EXPECT_EQ(box.button(QMessageBox::Open)->text(), QString::fromUtf8("打开"));
      QFileDialog dialog;
      // Asks for Qt's own dialog, whose labels come from the catalogs, not the platform's.
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      EXPECT_NE(dialog.labelText(QFileDialog::LookIn), "Look in:");
      EXPECT_NE(dialog.labelText(QFileDialog::FileName), "File &name:");
      // Looks the text up by context and source string, so no property page has to be opened.
      EXPECT_EQ(QCoreApplication::translate("vxPropertyDialog", "Focus"), QString::fromUtf8("对焦"));
    }
    ASSERT_TRUE(ui::SetQtLanguage(false, folder));
    QDialogButtonBox english(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Ok)->text(), "OK");
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), "Cancel");
  }
}

TEST(QtLanguage, AFolderWithoutTheFilesSaysSoAndTheTextsStayEnglish) {
  // No file loads from this folder, so nothing is installed and the result is false.
  EXPECT_FALSE(ui::SetQtLanguage(true, "/nonexistent"));
  QDialogButtonBox box(QDialogButtonBox::Ok);
  EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), "OK");
  // Removal does not read the folder, so an empty one will do.
  ui::SetQtLanguage(false, {});
}

}  // namespace
