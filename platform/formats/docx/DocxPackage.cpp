/*
 * Wraps one WordprocessingML body in a small package: two constant parts and the caller's
 * document.xml go to a zip helper that returns the finished archive as a string. The archive is
 * built in a libzip memory source, which is read back after closing, so no temporary file is
 * involved. A failure at any stage comes back as an empty string.
 */
#include "DocxPackage.h"

#include <zip.h>

#include <memory>
#include <utility>
#include <vector>

namespace formats {
namespace {

constexpr const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

constexpr const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// Zips the parts in memory; empty on failure.
std::string Zip(const std::vector<std::pair<const char*, std::string>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) return {};
  // zip_close gives up the archive's own reference to the source; this extra one keeps the buffer
  // alive so that the finished bytes can still be read.
  zip_source_keep(buffer);
  struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
  };
  std::unique_ptr<zip_source_t, SourceFree> keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) return {};
  for (const auto& [name, data] : parts) {
    // The final 0 leaves the bytes with the caller. libzip reads them only in zip_close, so parts
    // must outlive that call.
    zip_source_t* src = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (src == nullptr || zip_file_add(archive, name, src, ZIP_FL_ENC_UTF_8) < 0) {
      // zip_file_add takes over src only on success; after a failed add it is still ours to free.
      if (src != nullptr) zip_source_free(src);
      zip_discard(archive);
      return {};
    }
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    return {};
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) return {};
  std::string out(static_cast<size_t>(st.size), '\0');
  const zip_int64_t got = zip_source_read(buffer, out.data(), out.size());
  zip_source_close(buffer);
  // A short read counts as a failure, so a truncated archive is not returned.
  if (got != static_cast<zip_int64_t>(out.size())) return {};
  return out;
}

}  // namespace

std::string PackDocx(const std::string& documentXml) {
  return Zip({{"[Content_Types].xml", kContentTypes},
              {"_rels/.rels", kRels},
              {"word/document.xml", documentXml}});
}

}  // namespace formats
