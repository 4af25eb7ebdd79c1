// The page list's files as the preview, the batch menu and the two-image
// merge use them: the checked pages required, a page's file paths, a
// picture filed as new pages of a book, and the news of a thumbnail written.
#pragma once

#include <string>

class BookNode;
class QImage;
struct PageRecord;

class PageFiling {
 public:
  virtual ~PageFiling() = default;

  // False, after telling the operator, when no page is checked.
  virtual bool RequireCheckedPages() = 0;
  // A page's file: its Source or Processed, left or right half.
  virtual std::u16string GetPagePath(const PageRecord* page, bool source, bool left) const = 0;
  // The page's Source left or right half.
  virtual std::u16string GetSplitSourcePath(const PageRecord* page, bool left) const = 0;
  // Files the picture as one or more pages at the end of the book: 0 filed,
  // -1 not.
  virtual int AppendFile(const QImage& image, BookNode* node, const std::u16string& folder,
                         const std::u16string& bookName, bool inBusyDialog) = 0;
  // Tells the list, on its own thread and after the caller's current work,
  // that a thumbnail file was written; any thread may call it.
  virtual void PostThumbnailWritten(const std::u16string& thumbnailPath) = 0;
};
