// The page preview as its edit tools, the side panels and the flatten
// preview reach it: the union of its roles. The preview panel implements it
// and hands itself to its own tool panels; the main window hands it to the
// side panels and the flatten preview as it wires them.
#pragma once

#include "roles/CurveEditing.h"
#include "roles/PreviewEdits.h"
#include "roles/PreviewViews.h"
#include "roles/ViewEditModes.h"
#include "roles/ViewWindows.h"

class PagePreview : public PreviewViews,
                    public PreviewEdits,
                    public CurveEditing,
                    public ViewEditModes,
                    public ViewWindows {};
