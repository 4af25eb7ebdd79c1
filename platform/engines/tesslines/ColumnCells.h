// Vertical CJK columns read with a horizontal model. CJK characters stand
// upright in a column, square and evenly pitched: each column is cut into
// character cells by its row profile, the cells are set side by side into
// one horizontal line of a picture (a block's columns one line under the
// other), the picture is read as horizontal text (as it is, blurred and
// scaled down, the three readings voting), and every character gets
// its cell's box on the page back. Punctuation keeps its reading: the small
// marks that vertical print sets high in their cell sit low at the start of
// the slot as horizontal print has them, and the brackets and dashes that
// vertical print turns a quarter are turned back.
#pragma once

#include <vector>

#include "GlyphShapes.h"
#include "LatinRuns.h"
#include "ScriptForms.h"
#include "TessReader.h"

namespace tesslines {

struct ColumnCells {
  int size = 0;            // the character size
  int middle = 0;          // the x of the column's middle
  std::vector<Box> cells;  // the ink of each cell, top to bottom
};

// The character cells of one column of `page` (`column`: its box).
ColumnCells CutCells(const PagePicture& page, const Box& column);

// Reads the characters of `columns` (boxes set, symbols empty, in reading
// order) with `reader`'s horizontal model. With `other` (the other script's
// horizontal model) and `own` (the page's script), the cells are read with
// it too, and a cell takes a character of the page's script that only it
// knows (where most renderings read it so there, the page's model's
// readings of the cell vote no more); with `form`, a character of the other
// script whose form in the page's script the page's model lacks stands for
// that form. With `vertical`, each column is read whole with it too, a
// character both read as an ideograph takes the surer reading (a cell that
// a line read out of step left empty or crowded takes its reading where a
// rendering bears it out), and the copies of one glyph on the page then
// pool the readings (GlyphAgreement.h). Last, every reading of a cell (each rendering's with
// either horizontal model, the vertical model's, and the reading so far)
// votes alike, pooled over the glyph's copies; with `shapes`, a cell then
// takes the reading whose drawn shape is clearly likest its ink. False when
// Tesseract fails.
bool ReadColumnsByCells(Reader& reader, Reader* vertical, Reader* other, OwnScript own, ScriptForm form,
                        const PagePicture& page, std::vector<Line>& columns, ShapeBank* shapes = nullptr);
// The same for the blocks of one page (each its columns), read block by
// block; the copies of a glyph pool their readings over all the blocks.
bool ReadBlocksByCells(Reader& reader, Reader* vertical, Reader* other, OwnScript own, ScriptForm form,
                       const PagePicture& page, const std::vector<std::vector<Line>*>& blocks,
                       ShapeBank* shapes = nullptr);

// Whether an ideograph is one of the characters simplified print sets (the
// GB 2312 set), or traditional print (the Big5 set).
bool InSimplifiedSet(const std::string& utf8);
bool InTraditionalSet(const std::string& utf8);

}  // namespace tesslines
