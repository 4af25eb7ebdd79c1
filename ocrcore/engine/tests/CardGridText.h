// The text-file form of a card table read back: the cell texts (UTF-8,
// each line CR LF ended) by row and column.
#pragma once

#include <string>
#include <vector>

namespace cardgrid {

std::vector<std::vector<std::string>> ReadGrid(const std::string& bytes, int columns);
std::string Slurp(const std::string& path);

}  // namespace cardgrid
