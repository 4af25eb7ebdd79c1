/*
 * Turns raw word lines into the image of a trie file in two stages. Lines are first folded,
 * filtered, sorted and made unique; the words then go into a tree of map nodes, whose nodes are
 * placed breadth first in parallel cell arrays and written out little-endian. A child's cell is
 * its parent's base plus the letter code, and its check holds the parent's cell, which is how a
 * walk tells its own child from another node's.
 */
#include "WordListBuilder.h"

#include <algorithm>
#include <map>

namespace {

void PutI32(std::vector<uint8_t>& out, size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

struct Node {
  std::map<int, int> children;  // letter code -> node
  bool word = false;
};

}  // namespace

std::vector<std::string> KeptWords(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
  for (std::string w : lines) {
    while (!w.empty() && (w.back() == '\r' || w.back() == '\n')) w.pop_back();
    if (w.empty()) continue;
    // One other character drops the whole line: "don't" is not shortened to "dont".
    bool letters = true;
    for (char& c : w) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c < 'a' || c > 'z') letters = false;
    }
    if (letters) words.push_back(w);
  }
  // unique removes only neighbouring equals, so the sort must come first.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

std::vector<uint8_t> BuildWordListFile(const std::vector<std::string>& words) {
  std::vector<Node> nodes(1);
  for (const std::string& w : words) {
    int n = 0;
    for (char c : w) {
      // Words must hold a-z only, which gives codes 1 to 26.
      const int code = c - 'a' + 1;
      auto it = nodes[n].children.find(code);
      if (it == nodes[n].children.end()) {
        // push_back may move the nodes, so the parent is reached again by index.
        nodes.push_back({});
        const int child = static_cast<int>(nodes.size()) - 1;
        nodes[n].children[code] = child;
        n = child;
      } else {
        n = it->second;
      }
    }
    nodes[n].word = true;
  }

  // Cells: breadth first from the root at cell 0; each inner node takes the
  // smallest base >= 1 whose child cells are all free.
  std::vector<int32_t> base(1, 1), check(1, -1);
  std::vector<uint8_t> terminal(1, 0), used(1, 1);
  auto ensure = [&](size_t n) {
    if (n > base.size()) {
      base.resize(n, 0);
      check.resize(n, -1);
      terminal.resize(n, 0);
      used.resize(n, 0);
    }
  };
  std::vector<std::pair<int, int>> queue{{0, 0}};  // node, cell
  size_t firstFree = 1;
  for (size_t q = 0; q < queue.size(); ++q) {
    // Copied, since the push_back below may move the queue.
    const auto [node, cell] = queue[q];
    const Node& nd = nodes[node];
    terminal[cell] = nd.word ? 1 : 0;
    if (nd.children.empty()) {
      base[cell] = -1;
      continue;
    }
    while (firstFree < used.size() && used[firstFree]) ++firstFree;
    const int low = nd.children.begin()->first;
    // Cells below firstFree are all used, so no smaller base could fit the lowest child: with
    // firstFree 9 and low 3 the search starts at 6.
    int32_t b = std::max<int32_t>(1, static_cast<int32_t>(firstFree) - low);
    for (;; ++b) {
      bool fits = true;
      for (const auto& [code, child] : nd.children) {
        const size_t t = static_cast<size_t>(b + code);
        if (t < used.size() && used[t]) {
          fits = false;
          break;
        }
      }
      if (fits) break;
    }
    if (cell != 0) base[cell] = b;
    for (const auto& [code, child] : nd.children) {
      const size_t t = static_cast<size_t>(b + code);
      ensure(t + 1);
      used[t] = 1;
      check[t] = cell;
      queue.push_back({child, static_cast<int>(t)});
    }
  }

  // Every letter code stays within the cells, even for a short list.
  ensure(27 + 1);
  const size_t cells = base.size();
  // 1024 bytes of letter map, 4 of cell count, then 12 per cell: base, check, terminal and three
  // zero bytes. 28 cells give 1364 bytes.
  std::vector<uint8_t> out(1028 + 12 * cells, 0);
  for (int i = 0; i < 256; ++i) PutI32(out, 4 * static_cast<size_t>(i), i >= 'a' && i <= 'z' ? i - 'a' + 1 : -1);
  PutI32(out, 1024, static_cast<int32_t>(cells));
  for (size_t i = 0; i < cells; ++i) {
    PutI32(out, 1028 + 12 * i, base[i]);
    PutI32(out, 1028 + 12 * i + 4, check[i]);
    out[1028 + 12 * i + 8] = terminal[i];
  }
  return out;
}
