// UiTextTable: every text scandesk shows, by position (UiTextId), filled
// with built-in defaults and replaced text by text from a language file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "config/UiTextKeys.h"

class UiTextTable {
 public:
  // Every text holds its built-in default (empty for most).
  UiTextTable();

  const std::u16string& Get(UiTextId id) const { return texts_[static_cast<size_t>(id)]; }
  const std::u16string& operator[](UiTextId id) const { return Get(id); }
  void Set(UiTextId id, std::u16string text) { texts_[static_cast<size_t>(id)] = std::move(text); }

  // The text a section and key name (exact, case-sensitive), if any.
  static std::optional<UiTextId> Find(std::u16string_view section, std::u16string_view key);

  // Replaces the texts the language file names and keeps all others; a
  // missing or unreadable file changes nothing. Never reports an error.
  void Load(const std::string& path);

 private:
  std::array<std::u16string, kUiTextCount> texts_;
};
