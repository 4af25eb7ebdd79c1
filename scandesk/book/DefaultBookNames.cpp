// Default names of new categories and books (see DefaultBookNames.h).
#include "book/DefaultBookNames.h"

#include "config/BookModel.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"

namespace {

// An empty table entry counts as missing, so the names built from it never start out blank.
std::u16string TextOr(const UiTextTable& texts, UiTextId id, const char16_t* fallback) {
  const std::u16string& t = texts[id];
  return t.empty() ? std::u16string(fallback) : t;
}

using dialogs::Number;

}  // namespace

bool CategoryNameExists(const StoreBooks& store, const std::u16string& name) {
  const int n = store.CountCategories();
  for (int i = 0; i < n; ++i)
    if (store.GetCategoryName(i) == name) return true;
  return false;
}

std::u16string DefaultCategoryName(const StoreBooks& store, const UiTextTable& texts) {
  const std::u16string base = TextOr(texts, UiTextId::Wizard_DefaultCategoryName, u"Default Category");
  const int n = store.CountCategories();
  if (n == 0) return base;
  // As soon as one category exists, the name is numbered, even if the plain base is free: a single
  // "Fiction" leads to "Default Category1". Existing categories can occupy at most n of the n + 1
  // candidates.
  for (int i = 1; i <= n + 1; ++i) {
    std::u16string candidate = base + Number(i);
    if (!CategoryNameExists(store, candidate)) return candidate;
  }
  return base + Number(n + 1);
}

std::u16string DefaultBookName(const UiTextTable& texts, const BookNode* node) {
  const std::u16string base = TextOr(texts, UiTextId::Wizard_DefaultBookName, u"Default Book");
  if (!node || node->children.IsEmpty()) return base;
  auto taken = [node](const std::u16string& name) {
    for (const BookNode* c : node->children)
      if (c->name == name) return true;
    return false;
  };
  if (!taken(base)) return base;
  const int c = node->children.GetSize();
  // Numbering starts at 2, as the plain base counts as the first: with "Default Book" and "Default
  // Book2" present, c is 2 and i = 3 gives "Default Book3".
  for (int i = 2; i <= c + 1; ++i)
    if (!taken(base + Number(i))) return base + Number(i);
  return base + Number(c + 2);
}
