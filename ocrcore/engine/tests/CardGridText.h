// A card table read back: the cell texts (UTF-8) by row and column, from
// the text-file form (each line CR LF ended) or from a CSV file.
#pragma once

#include <string>
#include <vector>

namespace cardgrid {

std::vector<std::vector<std::string>> ReadGrid(const std::string& bytes, int columns);
// Comma-separated, cells in double quotes where they hold commas, quotes
// or line breaks; line breaks inside cells come back as LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& bytes);
std::string Slurp(const std::string& path);

}  // namespace cardgrid
