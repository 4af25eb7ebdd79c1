// The default names of a new category and a new book, which the new-book
// wizard proposes and the tree's command that makes a category with a book
// takes.
#pragma once

#include <string>

class BookNode;
class StoreBooks;
class UiTextTable;

// UI text DefaultCategoryName ("Default Category" when empty) while no
// category exists, else that text followed by the first of 1, 2, ... that
// names no category.
std::u16string DefaultCategoryName(const StoreBooks& store, const UiTextTable& texts);
// UI text DefaultBookName ("Default Book" when empty), unless a child of
// the node has that name: then followed by the first of 2, 3, ... free.
std::u16string DefaultBookName(const UiTextTable& texts, const BookNode* node);
bool CategoryNameExists(const StoreBooks& store, const std::u16string& name);
