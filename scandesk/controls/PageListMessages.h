// Private window messages of the thumbnail page list and its scroll bar.
#pragma once

#include "win/types.h"

// Sent before the hit test of every left button press in the list.
inline constexpr UINT WM_PAGELIST_BEFORE_SELECT = 0x7F3;
// Posted for a click in a row's check box, delete button or elsewhere on a
// row, and for a right press on a row. wParam and lParam name the page (see
// FListBox::FindNotifiedItem).
inline constexpr UINT WM_PAGELIST_TOGGLE_CHECK = 0x7ED;
inline constexpr UINT WM_PAGELIST_DELETE_PAGE = 0x7EB;
inline constexpr UINT WM_PAGELIST_SELECT_PAGE = 0x7EC;
inline constexpr UINT WM_PAGELIST_CONTEXT_MENU = 0x7F4;
// Posted at every double click; no parameters.
inline constexpr UINT WM_PAGELIST_OPEN_PAGE = 0x7F2;
// The vertical bar's new position (posted to the list), and the list's
// scroll position (sent to the list's parent); wParam the position in pixels.
inline constexpr UINT WM_PAGELIST_SCROLLPOS = 0x464;
