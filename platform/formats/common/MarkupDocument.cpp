/*
 * Serialises pages into an XML string in one pass, with elements nested as page, then text or
 * table, then line or row and cell. Coordinates are written as page pixels without scaling, and
 * texts are taken from the decoded UTF-16, so the letter affects only an attribute.
 */
#include "MarkupDocument.h"

namespace formats {

// root is written unescaped into both the opening and closing tag, so it must be a valid XML name.
std::string WriteMarkup(const std::vector<FlowPage>& pages, int32_t letter, const char* root) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
  x += root;
  x += " letter=\"";
  // Anything but a capital letter becomes 'G', so 'j' gives 'G' while 'X' is kept.
  x += static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter : 'G');
  x += "\">\n";
  for (const FlowPage& p : pages) {
    x += " <page width=\"" + std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) +
         "\" dpi=\"" + std::to_string(p.dpi) + "\">\n";
    for (const FlowBlock& b : p.blocks) {
      const std::string box = " left=\"" + std::to_string(b.left) + "\" top=\"" +
                              std::to_string(b.top) + "\" width=\"" + std::to_string(b.width) +
                              "\" height=\"" + std::to_string(b.height) + "\"";
      if (b.isTable) {
        x += "  <table" + box + ">\n";
        for (int r = 0; r < b.table.rows; ++r) {
          x += "   <row>";
          for (int c = 0; c < b.table.columns; ++c)
            x += "<cell>" + XmlEscape(Utf8(b.table.At(r, c))) + "</cell>";
          x += "</row>\n";
        }
        x += "  </table>\n";
      } else {
        x += "  <text" + box + (b.vertical ? " vertical=\"1\"" : "") + ">\n";
        for (const FlowLine& l : b.lines) x += "   <line>" + XmlEscape(Utf8(l.text)) + "</line>\n";
        x += "  </text>\n";
      }
    }
    x += " </page>\n";
  }
  x += "</";
  x += root;
  x += ">\n";
  return x;
}

}  // namespace formats
