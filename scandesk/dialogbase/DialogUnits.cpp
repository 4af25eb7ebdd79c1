/*
 * Horizontal units are quarters of 6 pixels and vertical ones eighths of 13: 60 across gives 90, 8
 * down gives 13.
 */
#include "dialogbase/DialogUnits.h"

#include "ui/gdi.h"

int dlu::X(int units) { return ui::MulDiv(units, 6, 4); }
int dlu::Y(int units) { return ui::MulDiv(units, 13, 8); }
