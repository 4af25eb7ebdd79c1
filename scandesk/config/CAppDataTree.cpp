// CAppData: the book tree in Config.xml, as nested Node elements after the
// settings.
#include "config/CAppData.h"
#include "config/NodeNames.h"
#include "config/xml/XmlDocument.h"
#include "win/strings.h"

namespace {

// Moves the book tree between memory and the settings file. Loading finds the root Node after the
// settings and descends recursively, turning page elements into PageRecords and the others into
// tree nodes. Saving rereads the file, removes its Node elements and writes the current tree, so
// the settings beside them are kept. These steps share the document's cursor, so each descent into
// an element needs a matching way back. treeFilePath, set by LoadBookTree, must be filled before a
// save.
constexpr std::u16string_view kNode = u"Node";

// The results of LoadFile are not looked at, so this test is what catches a file that gave no
// elements.
bool HasElements(const XmlDocument& doc) { return doc.ElementRecord(0).firstChild != 0; }

bool IsUnended(const XmlDocument& doc) {
  return doc.ElementRecord(doc.CurrentElement()).flags & XmlElementRecord::kUnended;
}

int IntAttribute(const XmlDocument& doc, std::u16string_view name) {
  return win::ParseInt(doc.GetAttribute(name));
}

// Climbs until there is no level left to leave, then rewinds, so that the next search starts at
// the first top-level element.
void ToTop(XmlDocument& doc) {
  while (doc.LeaveElement()) {
  }
  doc.ResetPosition();
}

}  // namespace

bool CAppData::LoadBookTree(const std::string& path) {
  XmlDocument doc;
  doc.LoadFile(path);
  if (!HasElements(doc)) return false;
  model_.treeFilePath = path;
  ReadTreeFrom(doc);
  return true;
}

void CAppData::ReadTreeFrom(XmlDocument& doc) {
  model_.rootDeleted = false;
  ToTop(doc);
  if (!doc.FindNextElement()) return;
  // A root element cut off before its end tag left its content after it.
  if (!IsUnended(doc)) doc.EnterElement();
  while (doc.FindNextElement(kNode)) {
    // Other Node elements at this level are passed over, and the break below stops after the first
    // root.
    if (IntAttribute(doc, u"type") != kBookNodeRoot) continue;
    BookNode* root = AttachNewNode(doc.GetAttribute(u"name"), kBookNodeRoot, nullptr,
                                   doc.GetAttribute(u"createTime"));
    // A bad name is kept and marked instead of refused: the branch still loads and saves, while
    // FolderOperationAllowed blocks folder work on it.
    root->unsafeName = !IsSafeNodeName(root->name);
    if (IsUnended(doc)) {
      LoadChildNodes(doc, root);
    } else {
      doc.EnterElement();
      LoadChildNodes(doc, root);
      doc.LeaveElement();
    }
    break;
  }
}

// Reads the elements after the current one at this level into parent. An
// unended Node lost its content to this level: what follows it is its
// content.
void CAppData::LoadChildNodes(XmlDocument& doc, BookNode* parent) {
  while (doc.FindNextElement()) {
    const int type = IntAttribute(doc, u"type");
    // Skipped without being entered, so its content is not read either.
    if (type == kBookNodeNone) continue;
    if (type == kBookNodePage) {
      auto page = std::make_unique<PageRecord>();
      page->filePath = doc.GetAttribute(u"name");
      page->baseName = BaseNameOf(page->filePath);
      page->bookName = parent->name;
      page->PaperType = IntAttribute(doc, u"PaperType") != 0;
      page->Seal = IntAttribute(doc, u"Seal") != 0;
      page->ScanPaperType = IntAttribute(doc, u"ScanPaperType");
      page->ColorMode = IntAttribute(doc, u"ColorMode");
      page->ItemType = IntAttribute(doc, u"ItemType");
      page->ShenFenZhengType = IntAttribute(doc, u"ShenFenZhengType");
      // Ids are not stored. They are handed out again in file order, 0, 1, 2 and so on.
      page->id = NextPageId(parent->pages);
      parent->pages.Add(page.release());
      continue;
    }
    BookNode* node =
        AttachNewNode(doc.GetAttribute(u"name"), type, parent, doc.GetAttribute(u"createTime"));
    node->unsafeName = !IsSafeNodeName(node->name);
    if (IsUnended(doc)) {
      LoadChildNodes(doc, node);
      // The recursive call has read this level to its end, so there is nothing left for this
      // parent.
      return;
    }
    doc.EnterElement();
    LoadChildNodes(doc, node);
    // Puts the cursor back on the node just read, so the search goes on with its next sibling.
    doc.LeaveElement();
  }
}

// True can also mean that nothing had to be written: after ClearBookTree the file stays as it is.
// After the root was deleted, the old Node elements are removed and none are added.
bool CAppData::SaveBookTree() {
  if (model_.treeFilePath.empty()) return false;
  // Without a root the stored tree stays, unless this run deleted the root.
  if (!model_.root && !model_.rootDeleted) return true;
  XmlDocument doc;
  doc.LoadFile(model_.treeFilePath);
  // Stops a file that could not be read from being overwritten with the tree alone.
  if (!HasElements(doc)) return false;
  PutBookTree(doc);
  return doc.SaveFile(model_.treeFilePath);
}

void CAppData::PutBookTree(XmlDocument& doc) const {
  ToTop(doc);
  doc.FindNextElement();
  doc.EnterElement();
  while (doc.FindNextElement(kNode)) doc.RemoveElement();
  doc.ResetPosition();
  // Runs past the remaining settings so that the tree is added behind them.
  while (doc.FindNextElement()) {
  }
  WriteNodeElement(doc, model_.root.get());
}

// Changes the file and leaves the tree in memory alone.
bool CAppData::RemoveBookTreeFromFile() {
  if (model_.treeFilePath.empty()) return false;
  XmlDocument doc;
  doc.LoadFile(model_.treeFilePath);
  if (!HasElements(doc)) return false;
  ToTop(doc);
  doc.FindNextElement();
  doc.EnterElement();
  while (doc.FindNextElement(kNode)) doc.RemoveElement();
  return doc.SaveFile(model_.treeFilePath);
}

// Pages are written before child nodes, as Node elements of the page type that LoadChildNodes
// turns back into records. Base names, book names and ids are left out because loading derives
// them.
void CAppData::WriteNodeElement(XmlDocument& doc, const BookNode* node) const {
  if (node == nullptr || node->type == kBookNodeNone || node->type == kBookNodePage) return;
  doc.AddElement(kNode);
  doc.SetAttribute(u"name", node->name);
  doc.SetAttribute(u"type", node->type);
  doc.SetAttribute(u"createTime", node->createTime);
  doc.EnterElement();
  for (const PageRecord* page : node->pages) {
    doc.AddElement(kNode);
    doc.SetAttribute(u"name", page->filePath);
    doc.SetAttribute(u"type", kBookNodePage);
    doc.SetAttribute(u"Seal", page->Seal ? 1 : 0);
    doc.SetAttribute(u"PaperType", page->PaperType ? 1 : 0);
    doc.SetAttribute(u"ScanPaperType", page->ScanPaperType);
    doc.SetAttribute(u"ColorMode", page->ColorMode);
    doc.SetAttribute(u"ItemType", page->ItemType);
    doc.SetAttribute(u"ShenFenZhengType", page->ShenFenZhengType);
  }
  for (const BookNode* child : node->children) WriteNodeElement(doc, child);
  doc.LeaveElement();
}
