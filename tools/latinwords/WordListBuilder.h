// Builds the English word list "ENWList.db": a double-array trie over the
// letters a-z (codes 1-26), root base 1, cell 0's check -1, leaves base -1,
// word ends terminal 1. Deterministic for a given word set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The words of a list kept for the trie: ASCII letters only (no possessives
// or accents), folded to lower case, each once, sorted.
std::vector<std::string> KeptWords(const std::vector<std::string>& lines);
// The file image for a sorted, unique list of lower-case words.
std::vector<uint8_t> BuildWordListFile(const std::vector<std::string>& words);
