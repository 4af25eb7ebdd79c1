// CRegistry: the small registry key reader the language seeding uses.
#pragma once

#include <string>

#include "win/registry.h"

class CRegistry {
 public:
  explicit CRegistry(HKEY root) : key_(root) {}
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;
  virtual ~CRegistry() { Close(); }

  // Opens the sub-key under the held key; on success it replaces the handle.
  bool Open(const std::u16string& subKey);
  // Reads a value of at most 99 UTF-16 units; out is untouched on failure.
  bool ReadString(const std::u16string& valueName, std::u16string& out);
  void Close();

 private:
  HKEY key_;
};
