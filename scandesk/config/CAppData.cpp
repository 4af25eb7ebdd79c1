// CAppData: opening, salvaging and saving Config.xml; the settings accessors
// and the UI texts.
#include "config/CAppData.h"

#include <ctime>
#include <fstream>
#include <sstream>

#include "config/LanguageMode.h"
#include "config/xml/XmlDocument.h"
#include "config/xml/XmlEncoding.h"
#include "win/codepage.h"
#include "win/atomicfile.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

bool HasElements(const XmlDocument& doc) { return doc.ElementRecord(0).firstChild != 0; }

// Parses the edited text again, as a load of its saved file would, when
// the save and that load are exact inverses: UTF-8 without substitutes to
// restore, a text that starts with its first tag and holds no NUL and no
// unpaired surrogate. False (the document untouched) otherwise.
bool ReparseAsWritten(XmlDocument& doc) {
  const XmlFileFlags flags = doc.GetFileFlags();
  if (flags.original || (flags.mark != XmlByteOrderMark::kNone && flags.mark != XmlByteOrderMark::kUtf8))
    return false;
  const std::u16string& text = doc.GetDocumentText();
  if (text.empty() || text[0] != u'<') return false;
  const std::u16string encoding = XmlEncodingFromText(text);
  if (!encoding.empty() && XmlEncodingCodePage(encoding) != std::optional<unsigned>(CP_UTF8)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == 0) return false;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) return false;
  }
  doc.SetDocumentText(std::u16string(text));
  return true;
}

bool ReadBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

// A free name beside the file for keeping a damaged original.
std::string AsideName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string name = path + ".damaged-" + stamp;
  for (int i = 2; win::FileExists(name); ++i) name = path + ".damaged-" + stamp + "-" + std::to_string(i);
  return name;
}

}  // namespace

CAppData::CAppData() = default;

CAppData::~CAppData() {
  if (!noSave_) SaveAll();
}

void CAppData::Open(const std::string& path) {
  configPath_ = path;
  // Temporary files of saves that were killed midway.
  if (!noSave_) win::RemoveStaleTemporaryFiles(path);
  WriteDefaultConfig(path);
  XmlDocument doc;
  const bool wellFormed = doc.LoadFile(path);
  if (wellFormed) {
    settings_.filePath = path;
    settings_.ReadFrom(doc);
    model_.treeFilePath = path;
    if (!model_.root) ReadTreeFrom(doc);
  } else if (!noSave_) {
    Salvage(doc, HasElements(doc));
  } else {
    // Read-only use: take what can be read, remember no file to save into.
    AppSettings fresh = AppSettings::FileDefaults(LanguageModeFromRegistry());
    fresh.cardSideFlag = settings_.cardSideFlag;
    settings_ = fresh;
    if (HasElements(doc)) {
      settings_.ReadFrom(doc);
      if (!model_.root) ReadTreeFrom(doc);
    }
  }
  if (settings_.ClientSecretLocked())
    Notice(settings_.LanguageMode == kChineseLanguageMode
               ? u"在线识别：未登录。保存的注册信息无法在此账户上打开，已原样保留；请重新注册或登录。"
               : u"Online recognition: not logged in. The stored registration cannot be opened on "
                 u"this account and is kept as it is; register or log in again.");
  LoadUiTexts(settings_.LanguageMode);
}

bool CAppData::Salvage(XmlDocument& doc, bool indexed) {
  const bool chinese = settings_.LanguageMode == kChineseLanguageMode ||
                       (settings_.LanguageMode.empty() && LanguageModeFromRegistry() == kChineseLanguageMode);
  std::string aside;
  if (win::FileExists(configPath_)) {
    std::string original;
    aside = AsideName(configPath_);
    if (!ReadBytes(configPath_, original) || !win::WriteFileAtomically(aside, original).ok) {
      // Without a copy kept the damaged file is not replaced.
      Notice(chinese ? u"无法读取 Config.xml，也无法备份它；本次运行的设置不会被保存。"
                     : u"Config.xml could not be read and could not be backed up; settings of this "
                       u"run will not be saved.");
      if (indexed) {
        settings_.ReadFrom(doc);
        if (!model_.root) ReadTreeFrom(doc);
      }
      return false;
    }
  }
  AppSettings fresh = AppSettings::FileDefaults(LanguageModeFromRegistry());
  if (indexed) {
    fresh.ReadFrom(doc);
    if (!model_.root) ReadTreeFrom(doc);
  }
  fresh.cardSideFlag = settings_.cardSideFlag;
  settings_ = fresh;
  XmlDocument clean;
  clean.SetDocumentText(settings_.BuildDefaultDocument());
  const bool written = clean.SaveFile(configPath_);
  if (written) {
    settings_.filePath = configPath_;
    model_.treeFilePath = configPath_;
    if (model_.root) SaveBookTree();
  }
  const std::u16string asideText = win::Utf8ToUtf16(aside);
  if (!written) {
    Notice(chinese ? u"无法写入 Config.xml，本次运行的设置不会被保存。"
                   : u"Config.xml could not be written; settings of this run will not be saved.");
  } else if (indexed) {
    Notice(chinese ? u"Config.xml 已损坏。能读出的设置和书籍已保留，原文件另存为 " + asideText + u"。"
                   : u"Config.xml was damaged. The settings and books that could be read were kept; "
                     u"the original file was saved as " + asideText + u".");
  } else if (!aside.empty()) {
    Notice(chinese ? u"Config.xml 无法读取，已换成新的默认设置，原文件另存为 " + asideText + u"。"
                   : u"Config.xml could not be read and was replaced by default settings; the "
                     u"original file was saved as " + asideText + u".");
  }
  return written;
}

bool CAppData::SaveAll() {
  const std::string& path = model_.treeFilePath;
  const bool treeWritten = model_.root || model_.rootDeleted;
  if (path.empty() || path != settings_.filePath || !treeWritten) {
    const bool tree = SaveBookTree();
    const bool settings = settings_.Save();
    return tree && settings;
  }
  // Tree and settings share the file: one read, both edits, one write.
  XmlDocument doc;
  doc.LoadFile(path);
  if (!HasElements(doc)) return false;  // neither writer takes such a file
  PutBookTree(doc);
  if (!ReparseAsWritten(doc)) {
    // The settings read what the tree's write left.
    const bool tree = doc.SaveFile(path);
    const bool settings = settings_.Save();
    return tree && settings;
  }
  settings_.WriteTo(doc);
  if (doc.SaveFile(path)) return true;
  // As when the tree's own write fails: the settings still try theirs.
  settings_.Save();
  return false;
}

int CAppData::WriteDefaultConfig(const std::string& path) {
  if (win::FileExists(path) || win::DirectoryExists(path)) return 0;
  const AppSettings defaults = AppSettings::FileDefaults(LanguageModeFromRegistry());
  XmlDocument doc;
  doc.SetDocumentText(defaults.BuildDefaultDocument());
  return doc.SaveFile(path) ? 1 : -1;
}

void CAppData::LoadUiTexts(const std::u16string& mode) {
  // The mode names a file: only a plain file name is used.
  if (!IsPlainLanguageMode(mode)) return;
  const size_t slash = configPath_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : configPath_.substr(0, slash);
  const std::string relative = "Resource\\Language\\" + win::Utf16ToUtf8(mode) + ".xml";
  std::string path = win::ResolvePath(folder, relative);
  // Config.xml may live in the user's data folder; the language files stay
  // in the program folder.
  if (!win::FileExists(path)) path = win::ResolveProgramPath(relative);
  uiTexts_.Load(path);
}

std::vector<std::u16string> CAppData::TakeNotices() {
  std::vector<std::u16string> out;
  out.swap(notices_);
  return out;
}

int CAppData::GetOutputImageFormat() const { return win::ParseInt(settings_.OutputImageFormat); }
void CAppData::SetOutputImageFormat(int format) {
  settings_.OutputImageFormat = win::WideToUtf16(win::Format(L"%d", format));
}
int CAppData::GetFlatOutputFormat() const { return win::ParseInt(settings_.FlatOutputFormat); }
void CAppData::SetFlatOutputFormat(int format) {
  settings_.FlatOutputFormat = win::WideToUtf16(win::Format(L"%d", format));
}
bool CAppData::IsAutoFlatOn() const { return win::ParseInt(settings_.AutoFlat) == 1; }
void CAppData::SetAutoFlat(int on) { settings_.AutoFlat = win::WideToUtf16(win::Format(L"%d", on)); }
bool CAppData::IsRemoveFingerOn() const { return win::ParseInt(settings_.RemoveFinger) == 1; }
void CAppData::SetRemoveFinger(int on) {
  settings_.RemoveFinger = win::WideToUtf16(win::Format(L"%d", on));
}
