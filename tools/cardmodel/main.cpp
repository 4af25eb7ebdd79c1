// cardmodel <output> <table0> <table1> <table2> <table3>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "KeywordModel.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: cardmodel <output> <table0> <table1> <table2> <table3>\n";
    return 2;
  }
  std::vector<KeywordLine> tables[4];
  for (int t = 0; t < 4; ++t) {
    std::ifstream in(argv[2 + t], std::ios::binary);
    if (!in) {
      std::cerr << "cardmodel: cannot read " << argv[2 + t] << "\n";
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!ParseKeywordList(text.str(), tables[t], error)) {
      std::cerr << "cardmodel: " << argv[2 + t] << ": " << error << "\n";
      return 1;
    }
  }
  std::vector<uint8_t> section;
  std::string error;
  if (!BuildFieldModelSection(tables, section, error)) {
    std::cerr << "cardmodel: " << error << "\n";
    return 1;
  }
  const std::vector<uint8_t> file = BuildModelFile(section);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out.flush()) {
    std::cerr << "cardmodel: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
