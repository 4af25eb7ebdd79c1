// XlsOut: a BIFF8 workbook in an OLE2 compound file, one sheet per page.
// Text lines go one to a row in the first column, tables keep their grid;
// blocks are separated by an empty row. Texts are UTF-16 in a shared
// string table.
#include <algorithm>
#include <cstring>

#include "FlowDocument.h"
#include "win/strings.h"

namespace {

// Builds little-endian data byte by byte, independent of the host's byte order and struct padding:
// U16(0x0600) appends 00 06. Bits above the field's width are dropped.
class Bytes {
 public:
  std::string b;
  void U8(unsigned v) { b.push_back(static_cast<char>(v & 0xFF)); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Put(const std::string& s) { b += s; }
  size_t size() const { return b.size(); }
};

// The length field has 16 bits and nothing is split here, so callers keep data within kMaxRecord.
void Record(Bytes& out, unsigned type, const std::string& data) {
  out.U16(type);
  out.U16(static_cast<unsigned>(data.size()));
  out.Put(data);
}

// BIFF8 record data is at most 8224 bytes; longer ones go on in CONTINUE.
constexpr size_t kMaxRecord = 8224;

// 32767 characters is the most an Excel cell holds, and it also fits the 16-bit length written in
// Globals.
std::u16string CellText(const std::u16string& s) {
  return s.size() > 32767 ? s.substr(0, 32767) : s;
}

struct Cell {
  int row, column;
  uint32_t sst;
};

// rows and columns are one past the last used cell; both stay 0 when the sheet has no text.
struct Sheet {
  std::vector<Cell> cells;
  int rows = 0, columns = 0;
};

// A length byte, the encoding byte 1 for UTF-16, then the characters. 31 is also Excel's limit for
// a sheet name.
std::string ShortString(const std::u16string& s) {
  Bytes b;
  const std::u16string t = s.substr(0, 31);
  b.U8(static_cast<unsigned>(t.size()));
  b.U8(1);
  for (char16_t c : t) b.U16(c);
  return b.b;
}

// Sheet offsets are not known yet, so boundSheetAt receives the position of each sheet's offset
// field for WriteXls to fill in.
std::string Globals(const std::vector<Sheet>& sheets, const std::vector<std::u16string>& sst,
                    size_t totalCells, std::vector<size_t>* boundSheetAt) {
  Bytes g;
  {
    Bytes d;
    d.U16(0x0600);
    d.U16(0x0005);
    d.U16(0x0DBB);
    d.U16(0x07CC);
    d.U32(0);
    d.U32(6);
    Record(g, 0x0809, d.b);
  }
  {
    Bytes d;
    d.U16(1200);
    Record(g, 0x0042, d.b);
  }
  {
    Bytes d;
    d.U16(0);
    d.U16(0);
    d.U16(0x3000);
    d.U16(0x2000);
    d.U16(0x38);
    d.U16(0);
    d.U16(0);
    d.U16(1);
    d.U16(0x258);
    Record(g, 0x003D, d.b);
  }
  for (int i = 0; i < 4; ++i) {
    Bytes d;
    d.U16(220);
    d.U16(0);
    d.U16(0x7FFF);
    d.U16(400);
    d.U16(0);
    d.U8(0);
    d.U8(0);
    d.U8(1);  // default charset
    d.U8(0);
    d.Put(ShortString(u"Arial"));
    Record(g, 0x0031, d.b);
  }
  // 15 style formats, then the one cell format (15) every cell uses.
  for (int i = 0; i < 16; ++i) {
    Bytes d;
    d.U16(0);
    d.U16(0);
    d.U16(i < 15 ? 0xFFF5 : 0x0001);
    d.U8(0x20);
    d.U8(0);
    d.U8(0);
    d.U8(i < 15 ? 0xF4 : 0);
    d.U32(0);
    d.U32(0);
    d.U16(0x20C0);
    Record(g, 0x00E0, d.b);
  }
  {
    Bytes d;
    d.U16(0x8000);
    d.U8(0);
    d.U8(0xFF);
    Record(g, 0x0293, d.b);
  }
  for (size_t i = 0; i < sheets.size(); ++i) {
    Bytes d;
    // Record puts 4 bytes of type and length before the data, and the offset is the first field of
    // that data. The position holds in the final stream too, because the globals stand at its
    // start.
    boundSheetAt->push_back(g.size() + 4);
    d.U32(0);  // patched with the sheet's offset
    d.U8(0);
    d.U8(0);
    std::u16string name = u"Page " + win::Utf8ToUtf16(std::to_string(i + 1));
    d.Put(ShortString(name));
    Record(g, 0x0085, d.b);
  }
  // Shared strings.
  {
    Bytes rec;
    rec.U32(static_cast<uint32_t>(totalCells));
    rec.U32(static_cast<uint32_t>(sst.size()));
    unsigned type = 0x00FC;
    // Writes out what has been collected and sets the type of the record after it: the first goes
    // out as 0x00FC, later ones as CONTINUE. The closing flush(0) starts no further record.
    auto flush = [&](unsigned next) {
      Record(g, type, rec.b);
      rec.b.clear();
      type = next;
    };
    for (const std::u16string& s : sst) {
      // The 3-byte string header and the first 2-byte character must share a record, hence 5
      // bytes.
      if (kMaxRecord - rec.size() < 5) flush(0x003C);
      rec.U16(static_cast<unsigned>(s.size()));
      rec.U8(1);
      size_t i = 0;
      while (i < s.size()) {
        // Only whole characters are placed. The first record holds 8 bytes of counts and a 3-byte
        // header, which leaves room for (8224 - 11) / 2 = 4106; a first string of 5000 puts the
        // other 894 into a CONTINUE.
        size_t room = (kMaxRecord - rec.size()) / 2;
        if (room == 0) {
          flush(0x003C);
          rec.U8(1);  // a string going on repeats its encoding byte
          room = (kMaxRecord - rec.size()) / 2;
        }
        const size_t n = std::min(room, s.size() - i);
        for (size_t k = 0; k < n; ++k) rec.U16(s[i + k]);
        i += n;
      }
    }
    flush(0);
  }
  Record(g, 0x000A, {});
  return g.b;
}

std::string SheetStream(const Sheet& s) {
  Bytes w;
  {
    Bytes d;
    d.U16(0x0600);
    d.U16(0x0010);
    d.U16(0x0DBB);
    d.U16(0x07CC);
    d.U32(0);
    d.U32(6);
    Record(w, 0x0809, d.b);
  }
  {
    Bytes d;
    d.U32(0);
    d.U32(static_cast<uint32_t>(s.rows));
    d.U16(0);
    d.U16(static_cast<unsigned>(s.columns));
    d.U16(0);
    Record(w, 0x0200, d.b);
  }
  {
    Bytes d;
    d.U16(0x06B6);
    d.U16(0);
    d.U16(0);
    d.U16(64);
    d.U16(0);
    d.U16(0);
    d.U32(0);
    Record(w, 0x023E, d.b);
  }
  for (const Cell& c : s.cells) {
    Bytes d;
    d.U16(static_cast<unsigned>(c.row));
    d.U16(static_cast<unsigned>(c.column));
    // Index of the last format written by Globals; the two must change together.
    d.U16(15);
    d.U32(c.sst);
    Record(w, 0x00FD, d.b);
  }
  Record(w, 0x000A, {});
  return w.b;
}

// OLE2 compound file with the one stream "Workbook" in 512-byte sectors.
std::string CompoundFile(std::string stream) {
  if (stream.size() < 4096) stream.resize(4096, '\0');  // below this it would need a mini stream
  const size_t W = (stream.size() + 511) / 512;
  stream.resize(W * 512, '\0');
  // The FAT has a 4-byte entry per sector, 128 to a sector, and must cover its own sectors too, so
  // F grows until stream, directory and FAT fit. A 4096-byte stream has W = 8 and needs 10
  // entries, so F stays 1.
  size_t F = 1;
  while ((W + 1 + F + 127) / 128 > F) ++F;
  // The header has 109 slots for FAT sectors and no extension is built. The empty result makes
  // WriteFormat report failure.
  if (F > 109) return {};
  const uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFat = 0xFFFFFFFD;
  Bytes h;
  h.Put(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  h.Put(std::string(16, '\0'));
  h.U16(0x3E);
  h.U16(3);
  h.U16(0xFFFE);
  h.U16(9);
  h.U16(6);
  h.Put(std::string(6, '\0'));
  h.U32(0);
  h.U32(static_cast<uint32_t>(F));
  h.U32(static_cast<uint32_t>(W));  // directory sector
  h.U32(0);
  h.U32(4096);
  h.U32(kEnd);
  h.U32(0);
  h.U32(kEnd);
  h.U32(0);
  // Sectors count from 0 after the 512-byte header: the stream takes 0 to W - 1, the directory W,
  // the FAT W + 1 onwards. The concatenation at the end must keep this order.
  for (size_t i = 0; i < 109; ++i) h.U32(i < F ? static_cast<uint32_t>(W + 1 + i) : kFree);

  Bytes dir;
  // An entry is 128 bytes, so the four calls fill the directory sector exactly. The name length is
  // in bytes with the terminator: "Workbook" gives 18.
  auto entry = [&](const std::u16string& name, unsigned type, uint32_t child, uint32_t start,
                   uint32_t size) {
    std::string n(64, '\0');
    for (size_t i = 0; i < name.size() && i < 31; ++i) {
      n[2 * i] = static_cast<char>(name[i] & 0xFF);
      n[2 * i + 1] = static_cast<char>(name[i] >> 8);
    }
    dir.Put(n);
    dir.U16(name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
    dir.U8(type);
    dir.U8(name.empty() ? 0 : 1);
    dir.U32(kFree);
    dir.U32(kFree);
    dir.U32(child);
    dir.Put(std::string(16 + 4 + 16, '\0'));
    dir.U32(start);
    dir.U32(size);
    dir.U32(0);
  };
  entry(u"Root Entry", 5, 1, kEnd, 0);
  entry(u"Workbook", 2, kFree, 0, static_cast<uint32_t>(stream.size()));
  entry(u"", 0, kFree, 0, 0);
  entry(u"", 0, kFree, 0, 0);

  Bytes fat;
  // The stream is one chain of consecutive sectors: an entry names the next sector, and the last
  // holds kEnd.
  for (size_t i = 0; i < W; ++i) fat.U32(i + 1 < W ? static_cast<uint32_t>(i + 1) : kEnd);
  fat.U32(kEnd);  // directory
  for (size_t i = 0; i < F; ++i) fat.U32(kFat);
  while (fat.size() < F * 512) fat.U32(kFree);
  return h.b + stream + dir.b + fat.b;
}

std::string WriteXls(const std::vector<formats::FlowPage>& pages, int32_t) {
  std::vector<Sheet> sheets;
  std::vector<std::u16string> sst;
  size_t total = 0;
  // Empty texts and cells beyond 65536 rows or 256 columns are left out without failing the
  // export. Equal texts are not merged, so total always equals sst.size().
  auto add = [&](Sheet& s, int row, int col, const std::u16string& text) {
    if (text.empty() || row > 65535 || col > 255) return;
    s.cells.push_back({row, col, static_cast<uint32_t>(sst.size())});
    sst.push_back(CellText(text));
    ++total;
    s.rows = std::max(s.rows, row + 1);
    s.columns = std::max(s.columns, col + 1);
  };
  for (const auto& page : pages) {
    Sheet s;
    int row = 0;
    for (const auto& b : page.blocks) {
      if (b.isTable) {
        for (int r = 0; r < b.table.rows; ++r)
          for (int c = 0; c < b.table.columns; ++c) add(s, row + r, c, b.table.At(r, c));
        row += b.table.rows;
      } else {
        // The row advances for an empty line too, so a blank line stays visible as an empty row.
        for (const auto& l : b.lines) add(s, row++, 0, l.text);
      }
      ++row;
    }
    sheets.push_back(std::move(s));
  }
  if (sheets.empty()) sheets.emplace_back();

  std::vector<size_t> patch;
  std::string globals = Globals(sheets, sst, total, &patch);
  std::string stream = globals;
  for (size_t i = 0; i < sheets.size(); ++i) {
    // The sheet begins where the stream ends at this moment, so its offset is taken before
    // appending and written over the zero left by Globals, low byte first.
    const auto at = static_cast<uint32_t>(stream.size());
    for (int k = 0; k < 4; ++k) stream[patch[i] + k] = static_cast<char>((at >> (8 * k)) & 0xFF);
    stream += SheetStream(sheets[i]);
  }
  return CompoundFile(std::move(stream));
}

}  // namespace

extern "C" VX_EXPORT int32_t XlsOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, WriteXls);
}
