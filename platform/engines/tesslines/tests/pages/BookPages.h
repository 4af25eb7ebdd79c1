// Book pages of the kinds readers hand in, in faces given by their font
// files: Korean prose with Latin words, paths and command names inside its
// lines; vertical Chinese poems under title columns that join a book's and
// a chapter's name with middle dots; and a camera's blur. Grey images at
// 300 dpi; needs a QGuiApplication.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "TextPages.h"

namespace textpages {

// The family of a font file, loaded into the application's font database;
// empty when the file cannot be loaded.
QString FaceFamily(const QString& fontFile);

// The first file of a "|"-joined list of font files whose name contains
// `part`; empty when none does.
QString FaceFile(const char* list, const char* part);

// Korean text with Latin words inside its lines (commands, paths, names),
// broken at its spaces into the lines of one block; `seed` picks where the
// text starts.
TextPage KoreanTechPage(const QString& family, int width, int height, int pixelSize = 40, int seed = 0);

// Classical Chinese prose in horizontal lines, one block; it starts
// `seed` lines into the text.
TextPage ProsePage(bool traditional, const QString& family, int width, int height, int pixelSize = 44,
                   int seed = 0);

// Vertical Chinese, right to left: for each of two poems a bold title column
// of larger type 《book‧volume‧title》, then the poem running on from column
// to column, its punctuation where vertical print sets it. `text` is what it reads in the
// ordinary forms.
struct VerticalTitlePage {
  QImage image;
  QString text;
  int middleDots = 0;  // how many the page prints
};
VerticalTitlePage PoemPage(bool traditional, const QString& family, int pixelSize = 48);

// The middle dots a page may print and a reader may give back for them.
bool IsMiddleDot(uint c);

// `image` blurred as by a camera slightly out of focus (a box blur of the
// given radius, twice).
QImage Blurred(const QImage& image, int radius);

}  // namespace textpages
