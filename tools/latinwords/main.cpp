// latinwords build <out> <list>...   the English word list from word lists
// latinwords lookup <db> <word>...   prints 1 or -1 per word
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "WordListBuilder.h"
#include "latin/WordTrie.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "latinwords: " << message << "\n";
  return 1;
}

int Build(int argc, char** argv) {
  if (argc < 4) return Fail("build <out> <list>...");
  std::vector<std::string> lines;
  for (int i = 3; i < argc; ++i) {
    // Binary mode leaves the '\r' of a CRLF list on the line; KeptWords strips it.
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) return Fail(std::string("cannot read ") + argv[i]);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  const std::vector<std::string> words = KeptWords(lines);
  const std::vector<uint8_t> file = BuildWordListFile(words);
  // Opened only after every list has been read and the trie built, since trunc empties an existing
  // file: an unreadable list leaves the old output as it was.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // write may only fill the stream's buffer, so the flush is what shows a full disk.
  if (!out.flush()) return Fail(std::string("cannot write ") + argv[2]);
  // Undoes the file layout, a 1028-byte head and 12 bytes a cell: 1364 bytes are 28 cells.
  std::cerr << "latinwords: " << words.size() << " words, " << (file.size() - 1028) / 12 << " cells\n";
  return 0;
}

int Lookup(int argc, char** argv) {
  if (argc < 4) return Fail("lookup <db> <word>...");
  WordTrie trie;
  if (Latin_LoadWordTrie(argv[2], &trie) != 0) return Fail(std::string("cannot load ") + argv[2]);
  for (int i = 3; i < argc; ++i) {
    const std::string w = argv[i];
    // The answer goes to the output, not to the exit status, which is 0 whatever the lookups
    // return.
    std::cout << Latin_TrieContains(&trie, w.data(), static_cast<int>(w.size())) << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "build") return Build(argc, argv);
  if (command == "lookup") return Lookup(argc, argv);
  return Fail("build <out> <list>... | lookup <db> <word>...");
}
