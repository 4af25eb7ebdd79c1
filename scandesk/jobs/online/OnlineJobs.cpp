/*
 * Sends scanned page images to the online OCR service, saves its answers as documents, and
 * registers the operator by phone. A recognition picks its page with ChooseOnlinePage, then
 * RecognizeImage asks for the output file, encodes the image, fetches a token, posts the image and
 * writes the result. Registration runs RequestSmsCode first and QuickRegister with the received
 * code; the credentials this stores in the settings are the ones GetAccessToken reads. All
 * requests share the client's one curl handle, and failures reach the operator mostly through
 * client.ui.
 */
#include "jobs/online/OnlineJobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include <json/writer.h>

#include "config/BookModel.h"
#include "config/AppSettings.h"
#include "config/StoreBooks.h"
#include "config/LanguageMode.h"
#include "jobs/online/OnlineText.h"
#include "vx/vx.h"
#include "win/shell.h"

namespace online {

OnlineJobUi::~OnlineJobUi() = default;

void OnlineJobUi::OpenResult(const std::string& path) {
  const win::LaunchResult r = win::ShellOpen(path);
  if (!r.ok) SystemMessage(AnsiToWide("Cannot open " + path + ": " + r.error));
}

namespace {

// imageField carries its own '&' and '=' because it is pasted between two values of the form body.
struct KindInfo {
  const char* path;
  const char* imageField;
};

KindInfo InfoOf(OnlineKind kind) {
  switch (kind) {
    case OnlineKind::kDocument: return {"/api/ocr/docReco", "&base64img="};
    case OnlineKind::kInvoice: return {"/api/ocr/invoiceReco", "&image_base64="};
    case OnlineKind::kTicket: return {"/api/ocr/ticketReco", "&image_base64="};
    case OnlineKind::kCard: return {"/api/ocr/postCardReco", "&base64img="};
    case OnlineKind::kFormula: return {"/api/ocr/formularReco", "&base64img="};
  }
  return {"", ""};
}

std::string Host(const OnlineClient& client) {
  return WideToAnsi(client.settings.TQOnlineOcrHost);
}

// The URL of a service path, or empty after telling the operator that no
// usable host is set.
std::string UrlOrSay(OnlineClient& client, const char* path) {
  const std::string host = Host(client);
  std::string url = ServiceUrl(host, path);
  // ServiceUrl refuses an empty host and a malformed one alike, so the host is looked at again to
  // choose the message.
  if (url.empty())
    client.ui.SystemMessage(host.empty()
                                ? u"The online OCR service host (TQOnlineOcrHost) is not set."
                                : u"The online OCR service host (TQOnlineOcrHost) is not a host "
                                  u"name with an optional port.");
  return url;
}

void SayStatus(OnlineClient& client, long status) {
  client.ui.SystemMessage(
      AnsiToWide("The online OCR service answered with HTTP status " + std::to_string(status) + "."));
}

// Any stat failure counts as absent, also one caused by missing rights on a folder; a directory
// counts as existing.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// An existing output file must open for reading and writing (untouched).
bool OutputWritable(const std::string& path) {
  // A file that does not exist yet passes; if it cannot be created, that shows only when the
  // result is written.
  if (!FileExists(path)) return true;
  // Without O_CREAT and O_TRUNC the test neither makes nor empties the file.
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Only a dot inside the last path part counts, and not as its first character. In "/a.b/out" the
// dot at 2 lies before the slash at 4, so there is no extension; in "/a/x.docx" 4 > 2 + 1 holds;
// "/a/.docx" fails.
bool HasExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

std::u16string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // A dash and fourteen digits for a four-digit year, 15 characters and the terminator, fit
  // easily.
  char buf[32];
  std::strftime(buf, sizeof buf, "-%Y%m%d%H%M%S", &tm);
  return AnsiToWide(buf);
}

// The image's bytes as Base64; nothing (after telling the operator) when
// the file cannot be read, is empty or does not encode.
std::optional<std::string> ImageBase64(OnlineClient& client, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A read that broke off must not send half an image, so it is treated like an empty file.
  if (!in.good() && !in.eof()) bytes.clear();
  if (bytes.empty()) {
    client.ui.SystemMessage(AnsiToWide("The image cannot be read or is empty: " + path));
    return std::nullopt;
  }
  // The limit of 1073741823 bytes keeps the cast to int below valid, and the Base64 text, a third
  // longer at about 1.43 billion characters, still fits an int.
  if (bytes.size() > static_cast<size_t>(INT32_MAX / 2)) {
    client.ui.SystemMessage(AnsiToWide("The image is too large to send: " + path));
    return std::nullopt;
  }
  char* text = vxCreateBase64(reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()));
  if (text == nullptr) {
    client.ui.SystemMessage(AnsiToWide("The image could not be encoded for sending: " + path));
    return std::nullopt;
  }
  // The encoder's buffer has to go back through vxReleaseBase64, so the text is copied out first.
  std::string b64(text);
  vxReleaseBase64(text);
  return b64;
}

}  // namespace

// Takes the first checked page, or page 0 when none is checked. A null node, a node that is not a
// book and a book without pages give nothing. Whether the image files exist is not tested here;
// RecognizeImage does that.
std::optional<OnlinePage> ChooseOnlinePage(const BookNode* node, const std::string& nodeFolder) {
  if (node == nullptr || node->type != kBookNodeBook || node->pages.GetSize() == 0)
    return std::nullopt;
  int index = 0;
  for (int i = 0; i < node->pages.GetSize(); ++i)
    if (node->pages[i]->isChecked) {
      index = i;
      break;
    }
  const PageRecord& rec = *node->pages[index];
  // The extension is the source file's, from the first dot of its name on.
  const std::string file = WideToAnsi(rec.filePath);
  const size_t slash = file.find_last_of('/');
  // The search starts behind the last slash, so dots in folder names do not count.
  // "/in.d/scan.v2.jpg" gives ".v2.jpg"; a name without a dot gives an empty extension.
  const size_t dot = file.find('.', slash == std::string::npos ? 0 : slash + 1);
  const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
  std::string dir = nodeFolder;
  // Folders "/b" and "/b/" both lead to "/b/Processed/", so base name "p1" with ".jpg" becomes
  // "/b/Processed/p1_left.jpg".
  if (!dir.empty() && dir.back() != '/') dir += '/';
  dir += "Processed/";
  OnlinePage page;
  page.index = index;
  page.baseName = rec.baseName;
  page.leftPath = dir + WideToAnsi(rec.baseName) + "_left" + ext;
  page.rightPath = dir + WideToAnsi(rec.baseName) + "_right" + ext;
  page.scanPaperType = rec.ScanPaperType;
  return page;
}

// Returns an empty string on every failure, having told the operator the reason except when there
// is no curl handle. The credentials are copied from the settings on each call, so a fresh
// registration takes effect with the next job; RecognizeImage later uses the onlineClientId left
// here.
std::string GetAccessToken(OnlineClient& client) {
  if (!client.curlHandle) return {};
  const AppSettings& s = client.settings;
  client.onlineClientId = WideToAnsi(s.TQOnlineOcrClientId);
  client.onlineClientSecret = WideToAnsi(s.TQOnlineOcrClientSecret);
  if (client.onlineClientId.empty() || client.onlineClientSecret.empty()) {
    client.ui.SystemMessage(u"Not registered with the online OCR service: register or log in first.");
    return {};
  }
  const std::string url = UrlOrSay(client, "/api/oauth/token");
  if (url.empty()) return {};
  HttpRequest req;
  req.url = url;
  req.headers = {"Content-Type: application/x-www-form-urlencoded"};
  req.post = true;
  // An '&' or '=' inside the secret would otherwise split the form into wrong fields.
  req.body = "grant_type=client_credentials&client_id=" + UrlEncoded(client.onlineClientId) +
             "&client_secret=" + UrlEncoded(client.onlineClientSecret);
  const HttpReply reply = Perform(client.curlHandle, req, client.transport);
  if (!reply.ok) {
    client.ui.SystemMessage(AnsiToWide(reply.error));
    return {};
  }
  if (reply.status != 200) {
    SayStatus(client, reply.status);
    return {};
  }
  Json::Value root;
  std::string token;
  if (ParseJsonObject(reply.body, &root)) {
    const Json::Value* t = root.find("access_token", "access_token" + 12);
    if (t != nullptr && t->isString()) token = t->asString();
  }
  // Covers a reply that is no JSON object, one without the member and one where it is not a
  // string.
  if (token.empty())
    client.ui.SystemMessage(u"The online OCR service gave no access token: register or log in again.");
  return token;
}

// Runs one image from file to document. The local checks and the save dialog come before any
// network traffic, so a missing image, a cancelled dialog or a locked output file costs no
// request. Returns true once the document is written, whether or not the operator then opens it.
bool RecognizeImage(OnlineClient& client, OnlineKind kind, const std::u16string& baseName,
                    const std::string& imagePath) {
  if (imagePath.empty()) return false;
  if (!FileExists(imagePath)) {
    client.ui.ImageMissing();
    return false;
  }
  const KindInfo info = InfoOf(kind);
  // Nothing can be sent without a service host: say so before asking for a file.
  if (UrlOrSay(client, info.path).empty()) return false;
  std::optional<std::string> output = client.ui.AskOutputFile(baseName + LocalStamp());
  if (!output || output->empty()) return false;
  // Done before the write test, so that the test sees the final name: "/a/out" is checked as
  // "/a/out.docx".
  if (!HasExtension(*output)) *output += ".docx";
  if (!OutputWritable(*output)) {
    client.ui.FileInUse();
    return false;
  }
  const std::optional<std::string> image = ImageBase64(client, imagePath);
  if (!image) return false;
  if (!client.curlHandle) return false;
  // Must come before the body is built, because this call fills client.onlineClientId, which is
  // sent as the key.
  const std::string token = GetAccessToken(client);
  if (token.empty()) return false;

  HttpRequest req;
  // The host is read from the settings again after the dialog and the token request, so it is
  // checked again too.
  req.url = UrlOrSay(client, info.path);
  if (req.url.empty()) return false;
  req.headers = {"Host: " + Host(client), "Content-Type: application/x-www-form-urlencoded",
                 "Authorization: bearer " + token};
  req.post = true;
  // For a card the body reads "key=<id>&base64img=<image>". Base64 can contain '+', which a form
  // decoder reads as a space, hence the encoding.
  req.body = "key=" + UrlEncoded(client.onlineClientId) + info.imageField + UrlEncoded(*image);
  const HttpReply reply = Perform(client.curlHandle, req, client.transport);
  if (!reply.ok) {
    client.ui.SystemMessage(AnsiToWide(reply.error));
    return false;
  }
  if (reply.status != 200) {
    SayStatus(client, reply.status);
    return false;
  }
  std::string error;
  // The reply is passed as a C string, so conversion ends at the first zero byte.
  switch (WriteOnlineResult(kind, Utf8ToAnsi(reply.body.c_str()), *output, &error)) {
    case WriteResult::kNotJson:
      client.ui.SystemMessage(u"The online OCR reply is not valid JSON; no document was written.");
      return false;
    case WriteResult::kWriteFailed:
      client.ui.SystemMessage(AnsiToWide("Cannot write " + *output + ": " + error));
      return false;
    case WriteResult::kWritten:
      break;
  }
  if (FileExists(*output) && client.ui.AskOpenResult()) client.ui.OpenResult(*output);
  return true;
}

bool OnlineRecognizeDocument(OnlineClient& client, const OnlinePage& page,
                             const std::string& imagePath) {
  return RecognizeImage(client, OnlineKind::kDocument, page.baseName, imagePath);
}

// The left result is ignored on purpose of flow: the right image is still tried after a failure or
// a cancelled dialog. Each image asks for its own output file and fetches its own token. Only a
// scanPaperType of 0 has the right image sent.
void RunOnlineDocumentJob(OnlineClient& client, const OnlinePage& page) {
  OnlineRecognizeDocument(client, page, page.leftPath);
  if (page.scanPaperType == 0) OnlineRecognizeDocument(client, page, page.rightPath);
}

// Unlike the document job, this and the three functions below send the left image only.
bool OnlineRecognizeInvoice(OnlineClient& client, const OnlinePage& page) {
  return RecognizeImage(client, OnlineKind::kInvoice, page.baseName, page.leftPath);
}
bool OnlineRecognizeTicket(OnlineClient& client, const OnlinePage& page) {
  return RecognizeImage(client, OnlineKind::kTicket, page.baseName, page.leftPath);
}
bool OnlineRecognizeCard(OnlineClient& client, const OnlinePage& page) {
  return RecognizeImage(client, OnlineKind::kCard, page.baseName, page.leftPath);
}
bool OnlineRecognizeFormula(OnlineClient& client, const OnlinePage& page) {
  return RecognizeImage(client, OnlineKind::kFormula, page.baseName, page.leftPath);
}

namespace {

// The integer "code" of a reply; nothing when the reply has none.
std::optional<int> ReplyCode(const Json::Value& root) {
  const Json::Value* c = root.find("code", "code" + 4);
  if (c == nullptr || !c->isInt()) return std::nullopt;
  return c->asInt();
}

// Gives an empty string when "data" is no object or the member is missing or not a string, so
// callers need just one test.
std::string DataText(const Json::Value& root, const char* name) {
  const Json::Value* data = root.find("data", "data" + 4);
  if (data == nullptr || !data->isObject()) return {};
  const Json::Value* v = data->find(name, name + std::char_traits<char>::length(name));
  return v != nullptr && v->isString() ? v->asString() : std::string();
}

}  // namespace

// Sends a GET with the phone number as the query value; the path ends in "phone=" so that the
// encoded number can be appended to the finished URL.
bool RequestSmsCode(OnlineClient& client, const std::u16string& phone) {
  const std::string url = UrlOrSay(client, "/web/users/registry/sms?phone=");
  if (url.empty()) return false;
  HttpRequest req;
  req.url = url + UrlEncoded(AnsiToUtf8(WideToAnsi(phone)));
  req.headers = {"Content-type: application/json"};
  req.connectTimeout = 3;
  req.totalTimeout = 3;
  req.headersInReply = true;
  const HttpReply reply = Perform(client.curlHandle, req, client.transport);
  if (!reply.ok) {
    client.ui.SystemMessage(AnsiToWide(reply.error));
    return false;
  }
  std::string text = Utf8ToAnsi(reply.body.c_str());
  // The reply starts with the response headers, as headersInReply is set. Everything before the
  // first '{' is cut, so header lines followed by {"code":0} leave just {"code":0}.
  const size_t brace = text.find('{');
  if (brace != std::string::npos) text.erase(0, brace);
  Json::Value root;
  // A reply without an integer code compares unequal to 0, since an empty optional never equals a
  // value, and so counts as failure.
  const bool ok = reply.status == 200 && ParseJsonObject(text, &root) && ReplyCode(root) == 0;
  // The service's own Chinese, or English for an interface in another language.
  if (IsChineseLanguageMode(client.settings.LanguageMode)) client.ui.SystemMessage(ok ? u"发送申请成功！\n" : u"获取验证码失败！\n");
  else client.ui.SystemMessage(ok ? u"The code has been sent.\n" : u"The code could not be requested.\n");
  return ok;
}

// Trades the phone number and the SMS code for client credentials. Each return goes through done,
// so resultFlag, which may be null, agrees with the return value. A bad status, a non-zero code or
// missing credentials show no message here; the caller learns of them only from the result.
bool QuickRegister(OnlineClient& client, const std::u16string& phone, const std::u16string& code,
                   int* resultFlag) {
  auto done = [&](bool ok) {
    if (resultFlag != nullptr) *resultFlag = ok ? 1 : 0;
    return ok;
  };
  const std::string url = UrlOrSay(client, "/web/users/registry/quick");
  if (url.empty()) return done(false);
  Json::Value body(Json::objectValue);
  body["code"] = AnsiToUtf8(WideToAnsi(code));
  body["phone"] = AnsiToUtf8(WideToAnsi(phone));
  Json::StreamWriterBuilder writer;
  // An empty indentation makes the writer put the JSON on one line.
  writer["indentation"] = "";
  HttpRequest req;
  req.url = url;
  req.headers = {"Content-type: application/json"};
  req.post = true;
  req.body = Json::writeString(writer, body) + "\n";
  const HttpReply reply = Perform(client.curlHandle, req, client.transport);
  if (!reply.ok) {
    client.ui.SystemMessage(AnsiToWide(reply.error));
    return done(false);
  }
  Json::Value root;
  if (reply.status != 200 || !ParseJsonObject(Utf8ToAnsi(reply.body.c_str()), &root) ||
      ReplyCode(root) != 0)
    return done(false);
  const std::string id = DataText(root, "clientId");
  const std::string secret = DataText(root, "clientSecret");
  // Both values must be present before the settings are touched, so a failed registration keeps
  // the earlier credentials.
  if (id.empty() || secret.empty()) return done(false);
  AppSettings& s = client.settings;
  s.TQOnlineOcrRegister = u"1";
  s.TQOnlineOcrClientId = AnsiToWide(id);
  s.TQOnlineOcrClientSecret = AnsiToWide(secret);
  // A failed save does not undo the registration: the settings in memory already hold the new
  // credentials, so the result is still success.
  if (!client.store.SaveAll())
    client.ui.SystemMessage(
        u"The registration could not be written to Config.xml; it holds until the program ends.");
  return done(true);
}

}  // namespace online
