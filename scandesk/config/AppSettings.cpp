// AppSettings: the record, its defaults and its Config.xml form.
#include "config/AppSettings.h"

#include <ctime>
#include <optional>

#include "config/xml/XmlDocument.h"
#include "win/paths.h"
#include "win/protect.h"
#include "win/strings.h"

namespace {

using Field = std::u16string AppSettings::*;

// Ties a name in the file to the member that holds its text, so that reading and writing run over
// the same tables. Names are matched exactly, including letter case.
struct Key {
  std::u16string_view name;
  Field field;
};

// Plain keys: children of the root with a text.
constexpr Key kPlainKeys[] = {
    {u"OutputImageFormat", &AppSettings::OutputImageFormat},
    {u"FlatOutputFormat", &AppSettings::FlatOutputFormat},
    {u"OutputDir", &AppSettings::OutputDir},
    {u"Log", &AppSettings::Log},
    {u"Threshold_FlatToBlackWhite", &AppSettings::Threshold_FlatToBlackWhite},
    {u"DPIX", &AppSettings::DPIX},
    {u"DPIY", &AppSettings::DPIY},
    {u"ImageNamePrefix", &AppSettings::ImageNamePrefix},
    {u"ResolutionIndex", &AppSettings::ResolutionIndex},
    {u"ImageXuLie", &AppSettings::ImageXuLie},
    {u"ImageQuality", &AppSettings::ImageQuality},
    {u"PDFQuality", &AppSettings::PDFQuality},
    {u"KeepVal_SaturationContrastSharpen", &AppSettings::KeepVal_SaturationContrastSharpen},
    {u"LanguageMode", &AppSettings::LanguageMode},
    {u"AutoFlat", &AppSettings::AutoFlat},
    {u"RemoveFinger", &AppSettings::RemoveFinger},
    {u"RemoveEdge", &AppSettings::RemoveEdge},
    {u"OcrSaveType", &AppSettings::OcrSaveType},
    {u"lastSelNode", &AppSettings::lastSelNode},
    {u"OrderAdjust", &AppSettings::OrderAdjust},
    {u"BlankPaperCheck", &AppSettings::BlankPaperCheck},
    {u"OcrElseOption", &AppSettings::OcrElseOption},
    {u"OcrLanguage", &AppSettings::OcrLanguage},
    {u"GongWenOCR", &AppSettings::GongWenOCR},
    {u"TQOCROptions", &AppSettings::TQOCROptions},
    {u"TQProcessMode", &AppSettings::TQProcessMode},
    {u"CameraExposure", &AppSettings::CameraExposure},
    {u"CameraFocus", &AppSettings::CameraFocus},
};

// Child elements of ExportSetting. The names are the file's own spelling, so changing one would
// orphan the values already stored under it. The client secret is the one entry whose file text
// differs from its member.
constexpr Key kExportKeys[] = {
    {u"ImageType_SourceCheck", &AppSettings::ImageType_SourceCheck},
    {u"ImageType_ProcessedCheck", &AppSettings::ImageType_ProcessedCheck},
    {u"SplitCheck", &AppSettings::SplitCheck},
    {u"ExportType", &AppSettings::ExportType},
    {u"Image", &AppSettings::Image},
    {u"ExportDirectory", &AppSettings::ExportDirectory},
    {u"ExporOcrLanguage", &AppSettings::ExporOcrLanguage},
    {u"TQOnlineOcrRegister", &AppSettings::TQOnlineOcrRegister},
    {u"TQOnlineOcrClientId", &AppSettings::TQOnlineOcrClientId},
    {u"TQOnlineOcrClientSecret", &AppSettings::TQOnlineOcrClientSecret},
    {u"TQOnlineOcrHost", &AppSettings::TQOnlineOcrHost},
};

// Child elements of VideoRecord, each with a text.
constexpr Key kVideoKeys[] = {
    {u"Format", &AppSettings::Format},
    {u"Size", &AppSettings::Size},
    {u"FrameRate", &AppSettings::FrameRate},
    {u"CompressionRatio", &AppSettings::CompressionRatio},
    {u"SavePath", &AppSettings::SavePath},
};

// Attributes of the CameraTracker element, not children; the same holds for the next two tables.
constexpr Key kTrackerKeys[] = {
    {u"ShowFlag", &AppSettings::ShowFlag}, {u"Left", &AppSettings::Left},
    {u"Top", &AppSettings::Top},           {u"Right", &AppSettings::Right},
    {u"Bottom", &AppSettings::Bottom},
};

constexpr Key kCameraKeys[] = {
    {u"ClrMode", &AppSettings::ClrMode},
    {u"ScanType", &AppSettings::ScanType},
    {u"ImageProcessType", &AppSettings::ImageProcessType},
    {u"DeskewCrop", &AppSettings::DeskewCrop},
    {u"MultiDeskewCrop", &AppSettings::MultiDeskewCrop},
};

constexpr Key kWaterMarkKeys[] = {
    {u"Type", &AppSettings::Type},     {u"FontSize", &AppSettings::FontSize},
    {u"FontColor", &AppSettings::FontColor}, {u"ShowText", &AppSettings::ShowText},
    {u"Angle", &AppSettings::Angle},   {u"Alpha", &AppSettings::Alpha},
    {u"x", &AppSettings::x},           {u"y", &AppSettings::y},
};

// The result points into the given table, which lets WriteTo turn it back into an index. Null
// means the name is not in this table.
template <size_t N>
const Key* FindKey(const Key (&keys)[N], std::u16string_view name) {
  for (const Key& k : keys)
    if (k.name == name) return &k;
  return nullptr;
}

enum class Section { kNone, kExport, kVideo, kTooltip, kTracker, kCamera, kWaterMark };

// Maps an element name to its section; kNone covers unknown elements, which reading and writing
// both pass over.
Section SectionOf(std::u16string_view name) {
  if (name == u"ExportSetting") return Section::kExport;
  if (name == u"VideoRecord") return Section::kVideo;
  if (name == u"TooltipState") return Section::kTooltip;
  if (name == u"CameraTracker") return Section::kTracker;
  if (name == u"CameraSetting") return Section::kCamera;
  if (name == u"WaterMark") return Section::kWaterMark;
  return Section::kNone;
}

// True when the current element has no end tag. The document must stand on an element.
bool IsUnended(const XmlDocument& doc) {
  return doc.ElementRecord(doc.CurrentElement()).flags & XmlElementRecord::kUnended;
}

// Compared by name wherever export keys are written, to send this one value through Protected.
constexpr std::u16string_view kSecretKey = u"TQOnlineOcrClientSecret";
constexpr std::u16string_view kProductTitle = u"Vellox Book Scanner";

// The plain secret in memory; a protected value that does not open is kept
// aside as it was read.
void ReadSecret(AppSettings& s) {
  const std::optional<std::u16string> plain = win::UnprotectSecret(s.TQOnlineOcrClientSecret);
  // The locked copy has to be taken before the next line overwrites the text as read. At most one
  // of the two fields is left filled.
  s.lockedClientSecret = plain ? std::u16string() : s.TQOnlineOcrClientSecret;
  s.TQOnlineOcrClientSecret = plain.value_or(u"");
}

// What the file holds for the secret: the stored text when it already
// protects the same value, else a new protected form (nothing without a key).
// Without a plain secret a locked one stays byte for byte.
std::u16string Protected(const AppSettings& s, std::u16string_view stored) {
  const std::u16string& plain = s.TQOnlineOcrClientSecret;
  // Also the case of no secret at all: then the locked text is empty too.
  if (plain.empty()) return s.lockedClientSecret;
  // Keeping the stored form leaves the element's text the same, so SetTextIfChanged has nothing to
  // rewrite.
  if (win::IsProtectedSecret(stored) && win::UnprotectSecret(stored) == plain)
    return std::u16string(stored);
  return win::ProtectSecret(plain).value_or(u"");
}

// The current local time in a strftime format. The result is widened byte by byte, so the format
// must give ASCII; "%Y%m%d_%H%M%S" yields 15 characters.
std::u16string LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buffer[64];
  const size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::u16string(buffer, buffer + n);
}

// Reads the children of a child-element section. An unended section lost
// its children to the level it stands on: they follow it there.
template <size_t N>
void ReadSectionChildren(XmlDocument& doc, AppSettings& s, const Key (&keys)[N]) {
  // Keys absent from the section leave their members as they were. The document must stand on the
  // section and stands on it again afterwards.
  const bool unended = IsUnended(doc);
  if (unended) {
    const int section = doc.CurrentElement();
    // Scans the rest of the level, as the lost children now stand there as siblings; names outside
    // this table are ignored.
    while (doc.FindNextElement())
      if (const Key* k = FindKey(keys, doc.GetElementName()))
        s.*(k->field) = doc.GetElementText();
    // The scan ran to the end of the level, so step back to the section. Otherwise the caller's
    // loop would stop here and miss the elements that follow.
    doc.ResetPosition();
    while (doc.FindNextElement() && doc.CurrentElement() != section) {
    }
    return;
  }
  doc.EnterElement();
  while (doc.FindNextElement())
    if (const Key* k = FindKey(keys, doc.GetElementName())) s.*(k->field) = doc.GetElementText();
  doc.LeaveElement();
}

// Unlike child sections, every member is assigned: an attribute the element lacks empties its
// member instead of keeping the default.
template <size_t N>
void ReadAttributes(XmlDocument& doc, AppSettings& s, const Key (&keys)[N]) {
  for (const Key& k : keys) s.*(k.field) = doc.GetAttribute(k.name);
}

// Reads the element the document stands on into its member or section, and leaves the position
// there so that the caller can step to the next one.
void ReadChild(XmlDocument& doc, AppSettings& s) {
  const std::u16string name = doc.GetElementName();
  if (const Key* k = FindKey(kPlainKeys, name)) {
    s.*(k->field) = doc.GetElementText();
    return;
  }
  switch (SectionOf(name)) {
    case Section::kExport:
      ReadSectionChildren(doc, s, kExportKeys);
      // Must follow the section read, which leaves the secret in its member just as the file holds
      // it.
      ReadSecret(s);
      break;
    case Section::kVideo: ReadSectionChildren(doc, s, kVideoKeys); break;
    case Section::kTooltip:
      // Any hasClick but "0", a missing one included, counts as shown. Without a StartScan element
      // the flag keeps its value.
      doc.EnterElement();
      while (doc.FindNextElement(u"StartScan")) s.startScanTipShown = doc.GetAttribute(u"hasClick") != u"0";
      doc.LeaveElement();
      break;
    case Section::kTracker: ReadAttributes(doc, s, kTrackerKeys); break;
    case Section::kCamera: ReadAttributes(doc, s, kCameraKeys); break;
    case Section::kWaterMark: ReadAttributes(doc, s, kWaterMarkKeys); break;
    case Section::kNone: break;
  }
}

// Leaves an equal text alone, so an unchanged setting keeps its place in the file as it was. An
// element with no end tag of its own is written even when the text is equal.
void SetTextIfChanged(XmlDocument& doc, const std::u16string& value) {
  if (doc.GetElementText() != value || doc.ElementRecord(doc.CurrentElement()).endTagLength == 0)
    doc.SetElementText(value);
}

// An empty value is set each time, so that the attribute exists afterwards.
void SetAttributeIfChanged(XmlDocument& doc, std::u16string_view name, const std::u16string& value) {
  // GetAttribute cannot tell a missing attribute from an empty one.
  if (value.empty() || doc.GetAttribute(name) != value) doc.SetAttribute(name, value);
}

template <size_t N>
void WriteAttributes(XmlDocument& doc, const AppSettings& s, const Key (&keys)[N]) {
  for (const Key& k : keys) SetAttributeIfChanged(doc, k.name, s.*(k.field));
}

// Reads a positive whole number with spaces allowed around it: " 300 " gives 300, while "", "0",
// "-5", "12a" and "1234567" all give 200.
int PositiveOr200(const std::u16string& text) {
  size_t from = 0, to = text.size();
  while (from < to && text[from] == u' ') ++from;
  while (to > from && text[to - 1] == u' ') --to;
  // Six digits at most keep the sum at 999999 or below, well within an int.
  if (from == to || to - from > 6) return 200;
  int value = 0;
  for (size_t i = from; i < to; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return 200;
    // "300" builds up as 3, 30, 300.
    value = value * 10 + (text[i] - u'0');
  }
  return value > 0 ? value : 200;
}

}  // namespace

// The values in memory before a file is read; a plain key the file lacks keeps them after a first
// Load. They differ from those FileDefaults gives: DPIX is 200 here and 300 there, ImageQuality 60
// and 95.
AppSettings::AppSettings()
    : OutputImageFormat(u"2"),
      Log(u"0"),
      Threshold_FlatToBlackWhite(u"51"),
      DPIX(u"200"),
      DPIY(u"200"),
      ImageNamePrefix(u"Image"),
      ResolutionIndex(u"1"),
      ImageXuLie(u"1"),
      ImageQuality(u"60"),
      PDFQuality(u"6"),
      KeepVal_SaturationContrastSharpen(u"0"),
      AutoFlat(u"0"),
      RemoveFinger(u"0"),
      RemoveEdge(u"0"),
      ImageType_SourceCheck(u"0"),
      ImageType_ProcessedCheck(u"1"),
      SplitCheck(u"1"),
      ExportType(u"1"),
      Image(u"0"),
      TQOnlineOcrRegister(u"0"),
      ShowFlag(u"0"),
      Left(u"0"),
      Top(u"0"),
      Right(u"0"),
      Bottom(u"0"),
      ClrMode(u"0"),
      ScanType(u"0"),
      ImageProcessType(u"0"),
      DeskewCrop(u"0"),
      MultiDeskewCrop(u"0"),
      OrderAdjust(u"0"),
      TQOCROptions(u"0"),
      TQProcessMode(u"0"),
      CameraExposure(u"0"),
      CameraFocus(u"0") {}

// The values for a new settings file. It starts from the constructor's values and sets its own
// over them. The result depends on the moment of the call and on the folders present, so two calls
// can give different paths.
AppSettings AppSettings::FileDefaults(const std::u16string& languageMode) {
  AppSettings s;
  s.LanguageMode = languageMode;
  s.OutputImageFormat = u"2";
  s.FlatOutputFormat = u"2";
  s.AutoFlat = u"1";
  s.RemoveFinger = u"1";
  s.RemoveEdge = u"1";
  s.Log = u"0";
  s.OcrSaveType = u"0";
  s.Threshold_FlatToBlackWhite = u"35";
  s.DPIX = u"300";
  s.DPIY = u"300";
  s.ImageNamePrefix = u"Image";
  s.ResolutionIndex = u"0";
  s.ImageXuLie = u"1";
  s.ImageQuality = u"95";
  s.PDFQuality = u"6";
  s.KeepVal_SaturationContrastSharpen = u"0";
  s.BlankPaperCheck = u"0";
  s.OcrElseOption = u"0";
  s.CameraExposure = u"0";
  s.CameraFocus = u"0";
  s.OcrLanguage = u"2";
  s.GongWenOCR = u"0";
  s.TQOCROptions = u"0";
  s.TQProcessMode = u"0";
  // The books folder; a "书籍列表" folder in it (from an older layout)
  // sends new books to a dated sub-folder.
  const std::string books = win::JoinPath(win::DocumentsFolder(), "KelvoOutput Books");
  s.OutputDir = win::Utf8ToUtf16(books);
  // The check looks for the folder on disk at this moment. The added part has a form like
  // "/2024-05-01 093000/", with a closing slash that the plain books path does not get.
  if (win::DirectoryExists(win::JoinPath(books, "书籍列表")))
    s.OutputDir += u"/" + LocalTime("%Y-%m-%d %H%M%S") + u"/";
  s.ShowFlag = s.Left = s.Top = s.Right = s.Bottom = u"0";
  s.ClrMode = s.ScanType = s.ImageProcessType = s.MultiDeskewCrop = u"0";
  s.DeskewCrop = u"1";
  s.ImageType_SourceCheck = u"0";
  s.ImageType_ProcessedCheck = s.SplitCheck = s.ExportType = u"1";
  s.Image = u"0";
  s.TQOnlineOcrRegister = u"0";
  s.startScanTipShown = false;
  s.Format = u"AVI";
  s.Size = u"1080P";
  s.FrameRate = u"25";
  s.CompressionRatio = u"4";
  // The time stamp is fixed here, once, and the extension matches the AVI format set above.
  s.SavePath = win::Utf8ToUtf16(win::DocumentsFolder()) + u"/" + LocalTime("%Y%m%d_%H%M%S") + u".avi";
  s.lastSelNode.clear();
  s.OrderAdjust = u"0";
  s.Type = u"0";
  s.FontSize = u"60";
  s.FontColor = u"255";
  s.ShowText = std::u16string(kProductTitle);
  s.Angle = s.Alpha = s.x = s.y = u"0";
  return s;
}

// Worked out from the text on each call, so the stored text stays as it is even when it is not a
// usable number.
int AppSettings::DpiX() const { return PositiveOr200(DPIX); }
int AppSettings::DpiY() const { return PositiveOr200(DPIY); }

// Reads a file over the current values without resetting them first. A false result leaves the
// members and the remembered path as they were.
bool AppSettings::Load(const std::string& path) {
  XmlDocument doc;
  doc.LoadFile(path);
  // Record 0 stands for the document itself, so no first child means there is no root element.
  // This catches a file that gave nothing to read.
  if (doc.ElementRecord(0).firstChild == 0) return false;
  // Save writes back to this path, so it is only set once the file has proved usable.
  filePath = path;
  ReadFrom(doc);
  return true;
}

void AppSettings::ReadFrom(XmlDocument& doc) {
  // Climbs to the top level first, so the caller may hand over the document at any position.
  while (doc.LeaveElement()) {
  }
  doc.ResetPosition();
  if (!doc.FindNextElement()) return;
  if (IsUnended(doc)) {
    // A root whose end tag is missing (a cut-off file): its content follows it.
    while (doc.FindNextElement()) ReadChild(doc, *this);
    return;
  }
  doc.EnterElement();
  while (doc.FindNextElement()) ReadChild(doc, *this);
  doc.LeaveElement();
}

// Works in two passes. The first updates the elements already in the document and notes which were
// met; the second adds the plain keys and sections that were not. Unknown elements and the Node
// tree are left as they are, which is why Save can run this over the user's file.
void AppSettings::WriteTo(XmlDocument& doc) const {
  while (doc.LeaveElement()) {
  }
  doc.ResetPosition();
  if (!doc.FindNextElement()) return;
  doc.EnterElement();
  bool plainSeen[std::size(kPlainKeys)] = {};
  bool exportSeen = false, videoSeen = false, tooltipSeen = false;
  bool trackerSeen = false, cameraSeen = false, waterMarkSeen = false;
  // The last element met before the first Node. It stays 0 when a Node comes first or the root is
  // empty, which makes 0 the sign for adding at the end.
  int beforeFirstNode = 0;
  bool nodeSeen = false;
  while (doc.FindNextElement()) {
    const std::u16string name = doc.GetElementName();
    // Nodes are stepped over whole; only the place of the first one matters.
    if (name == u"Node") {
      nodeSeen = true;
      continue;
    }
    if (!nodeSeen) beforeFirstNode = doc.CurrentElement();
    if (const Key* k = FindKey(kPlainKeys, name)) {
      // The entry's distance from the table's start is its index, so the flags line up with
      // kPlainKeys.
      plainSeen[k - kPlainKeys] = true;
      SetTextIfChanged(doc, this->*(k->field));
      continue;
    }
    switch (SectionOf(name)) {
      case Section::kExport:
      case Section::kVideo: {
        // Both sections hold child elements, so they share one walk and differ only in their table
        // and flag.
        const bool isExport = SectionOf(name) == Section::kExport;
        (isExport ? exportSeen : videoSeen) = true;
        doc.EnterElement();
        while (doc.FindNextElement()) {
          const std::u16string key = doc.GetElementName();
          const Key* k = isExport ? FindKey(kExportKeys, key) : FindKey(kVideoKeys, key);
          // Children that are not in the table keep their text.
          if (k == nullptr) continue;
          // The secret's member holds plain text, so it must not reach the file directly. The
          // stored text is passed along so that a form still valid can be kept.
          if (k->name == kSecretKey)
            SetTextIfChanged(doc, Protected(*this, doc.GetElementText()));
          else
            SetTextIfChanged(doc, this->*(k->field));
        }
        doc.LeaveElement();
        break;
      }
      case Section::kTooltip: {
        tooltipSeen = true;
        doc.EnterElement();
        while (doc.FindNextElement(u"StartScan"))
          SetAttributeIfChanged(doc, u"hasClick", startScanTipShown ? u"1" : u"0");
        doc.LeaveElement();
        break;
      }
      case Section::kTracker: trackerSeen = true; WriteAttributes(doc, *this, kTrackerKeys); break;
      case Section::kCamera: cameraSeen = true; WriteAttributes(doc, *this, kCameraKeys); break;
      case Section::kWaterMark: waterMarkSeen = true; WriteAttributes(doc, *this, kWaterMarkKeys); break;
      case Section::kNone: break;
    }
  }

  // Keys the file lacks are added: after the last element before the first
  // Node (at the end when the tree comes first), so a change is never lost.
  doc.ResetPosition();
  // Walks back to the remembered element, so that what is added next comes right after it and
  // ahead of the tree.
  if (beforeFirstNode != 0) {
    while (doc.FindNextElement() && doc.CurrentElement() != beforeFirstNode) {
    }
  } else {
    while (doc.FindNextElement()) {
    }
  }
  // Each added element becomes the current one, so the missing keys follow one another in table
  // order.
  for (size_t i = 0; i < std::size(kPlainKeys); ++i) {
    if (plainSeen[i]) continue;
    doc.AddElement(kPlainKeys[i].name);
    doc.SetElementText(this->*(kPlainKeys[i].field));
  }
  // Leaves the document on the new section, so the next addition becomes its sibling.
  auto addAttributes = [&](std::u16string_view section, const auto& keys) {
    doc.AddElement(section);
    for (const Key& k : keys) doc.SetAttribute(k.name, this->*(k.field));
  };
  if (!trackerSeen) addAttributes(u"CameraTracker", kTrackerKeys);
  if (!cameraSeen) addAttributes(u"CameraSetting", kCameraKeys);
  // Enters the new section to add its children and leaves it again; without the leave, later
  // sections would end up inside this one.
  auto addChildren = [&](std::u16string_view section, const auto& keys) {
    doc.AddElement(section);
    doc.EnterElement();
    for (const Key& k : keys) {
      doc.AddElement(k.name);
      // A new element has no stored text to keep, so the secret is protected afresh or its locked
      // form is written back.
      doc.SetElementText(k.name == kSecretKey ? Protected(*this, {})
                                              : this->*(k.field));
    }
    doc.LeaveElement();
  };
  if (!exportSeen) addChildren(u"ExportSetting", kExportKeys);
  if (!tooltipSeen) {
    doc.AddElement(u"TooltipState");
    doc.EnterElement();
    doc.AddElement(u"StartScan");
    doc.SetAttribute(u"hasClick", startScanTipShown ? 1 : 0);
    doc.LeaveElement();
  }
  if (!videoSeen) addChildren(u"VideoRecord", kVideoKeys);
  if (!waterMarkSeen) addAttributes(u"WaterMark", kWaterMarkKeys);
  // Pairs with the EnterElement on the root before the first pass.
  doc.LeaveElement();
}

// Needs a Load that succeeded, for the path. The file is read again and only the settings in it
// are updated, so that nodes and unknown elements on disk survive. A file without a root element
// gives false and is not written.
bool AppSettings::Save() {
  if (filePath.empty()) return false;
  XmlDocument doc;
  doc.LoadFile(filePath);
  if (doc.ElementRecord(0).firstChild == 0) return false;
  WriteTo(doc);
  return doc.SaveFile(filePath);
}

// Builds a whole document from this object's current values and returns its text; nothing is
// written to disk. For a new file, call it on the result of FileDefaults.
std::u16string AppSettings::BuildDefaultDocument() const {
  XmlDocument doc;
  doc.SetDocumentText(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  doc.AddElement(u"Setting");
  doc.EnterElement();
  // Adds an element after the current one and gives it a text, so the order of the calls is the
  // order in the file.
  auto text = [&](std::u16string_view name, const std::u16string& value) {
    doc.AddElement(name);
    doc.SetElementText(value);
  };
  // The plain keys are listed by hand to fix their order. One added to kPlainKeys but not here
  // would be missing from a new file until WriteTo adds it.
  text(u"LanguageMode", LanguageMode);
  text(u"OutputImageFormat", OutputImageFormat);
  text(u"FlatOutputFormat", FlatOutputFormat);
  text(u"AutoFlat", AutoFlat);
  text(u"RemoveFinger", RemoveFinger);
  text(u"RemoveEdge", RemoveEdge);
  text(u"Log", Log);
  text(u"OcrSaveType", OcrSaveType);
  text(u"Threshold_FlatToBlackWhite", Threshold_FlatToBlackWhite);
  text(u"DPIX", DPIX);
  text(u"DPIY", DPIY);
  text(u"ImageNamePrefix", ImageNamePrefix);
  text(u"ResolutionIndex", ResolutionIndex);
  text(u"ImageXuLie", ImageXuLie);
  text(u"ImageQuality", ImageQuality);
  text(u"PDFQuality", PDFQuality);
  text(u"KeepVal_SaturationContrastSharpen", KeepVal_SaturationContrastSharpen);
  text(u"BlankPaperCheck", BlankPaperCheck);
  text(u"OcrElseOption", OcrElseOption);
  text(u"CameraExposure", CameraExposure);
  text(u"CameraFocus", CameraFocus);
  text(u"OcrLanguage", OcrLanguage);
  text(u"GongWenOCR", GongWenOCR);
  text(u"TQOCROptions", TQOCROptions);
  text(u"TQProcessMode", TQProcessMode);
  text(u"OutputDir", OutputDir);
  doc.AddElement(u"CameraTracker");
  // AddElement made the section current, so the attributes land on it.
  for (const Key& k : kTrackerKeys) doc.SetAttribute(k.name, this->*(k.field));
  doc.AddElement(u"CameraSetting");
  for (const Key& k : kCameraKeys) doc.SetAttribute(k.name, this->*(k.field));
  doc.AddElement(u"ExportSetting");
  doc.EnterElement();
  // The secret is protected here too, so a new file does not carry it as plain text.
  for (const Key& k : kExportKeys)
    text(k.name, k.name == kSecretKey ? Protected(*this, {}) : this->*(k.field));
  doc.LeaveElement();
  doc.AddElement(u"TooltipState");
  doc.EnterElement();
  doc.AddElement(u"StartScan");
  // Written as 1 or 0, which ReadChild takes back as anything but "0" and "0".
  doc.SetAttribute(u"hasClick", startScanTipShown ? 1 : 0);
  doc.LeaveElement();
  doc.AddElement(u"VideoRecord");
  doc.EnterElement();
  for (const Key& k : kVideoKeys) text(k.name, this->*(k.field));
  doc.LeaveElement();
  // These two plain keys come after the sections; reading does not depend on the order.
  text(u"lastSelNode", lastSelNode);
  text(u"OrderAdjust", OrderAdjust);
  doc.AddElement(u"WaterMark");
  for (const Key& k : kWaterMarkKeys) doc.SetAttribute(k.name, this->*(k.field));
  doc.LeaveElement();
  return doc.GetDocumentText();
}
