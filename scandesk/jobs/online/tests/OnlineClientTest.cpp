// The online OCR client against the HTTPS stand-in server: encoding, the
// five recognition jobs and their documents, the failures that must send
// or write nothing, and the account requests.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "config/BookModel.h"
#include "config/CAppData.h"
#include "jobs/online/OnlineJobs.h"
#include "jobs/online/OnlineText.h"
#include "jobs/online/tests/TlsStandInServer.h"
#include "testsupport/TempDir.h"

namespace {

using standin::Request;
using standin::Response;

const std::string kId = "id+1/=~ x";     // every character that must be encoded
// Sent raw, the "&" would end the form field and the token handler would see a different secret.
const std::string kSecret = "s3cr=t&more";
const std::string kToken = "tok-7f3a9c";

// Stands in for the operator. A test queues the output names in outputs, and each save prompt
// takes one from the front; an empty queue acts as a cancelled dialog. The counters and messages
// show which prompts a job reached.
class FakeUi : public online::OnlineJobUi {
 public:
  void SystemMessage(const std::u16string& text) override { messages.push_back(text); }
  void ImageMissing() override { ++imageMissing; }
  void FileInUse() override { ++fileInUse; }
  std::optional<std::string> AskOutputFile(const std::u16string& initialName) override {
    initialNames.push_back(initialName);
    if (outputs.empty()) return std::nullopt;
    std::string next = outputs.front();
    outputs.pop_front();
    return next;
  }
  // Counts the prompt and declines it, so no document is to be opened during the tests.
  bool AskOpenResult() override {
    ++openPrompts;
    return false;
  }
  // Each message is followed by a line break, so an empty result means that nothing was reported.
  std::string AllMessages() const {
    std::string all;
    for (const auto& m : messages) all += online::WideToAnsi(m) + "\n";
    return all;
  }

  std::vector<std::u16string> messages, initialNames;
  std::deque<std::string> outputs;
  int imageMissing = 0, fileInUse = 0, openPrompts = 0;
};

// The certificates are made once for the whole suite, while settings, client and server are new
// for each test. SetUp fills in credentials but no host; a test gets its host by calling Start.
class OnlineClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Held by pointer so that the folder lasts from here until the suite's teardown, which deletes
    // it; the certificate files in it are needed by all tests between.
    certDir_ = new testsupport::TempDir;
    certs_ = standin::TestCertificates::Make(certDir_->path());
  }
  static void TearDownTestSuite() { delete certDir_; }

  void SetUp() override {
    app_.Open(dir_ / "Config.xml");
    auto& s = app_.Settings();
    s.TQOnlineOcrClientId = online::AnsiToWide(kId);
    s.TQOnlineOcrClientSecret = online::AnsiToWide(kSecret);
    client_.transport.caFile = certs_.caFile;
    // Keeps the cases with a slow or missing answer short.
    client_.transport.timeoutCapSeconds = 2;
  }

  // Replaces the server and points the settings at the new one. Requests recorded by the previous
  // server are gone afterwards, so counts start again from zero.
  void Start(standin::Server::Handler handler) {
    server_ = std::make_unique<standin::Server>(certs_, std::move(handler));
    app_.Settings().TQOnlineOcrHost = online::AnsiToWide(server_->Host());
  }

  // A page whose halves hold distinct bytes, scanned as two halves.
  online::OnlinePage MakePage(int scanPaperType = 0) {
    std::filesystem::create_directories(dir_ / "book/Processed");
    // The literal has 11 bytes, so a length of 12 takes in its terminating zero. With that zero,
    // the bytes above 0x7F and the "+/=", the image shows whether the data survives as binary.
    testsupport::WriteFile(dir_ / "book/Processed/p1_left.jpg", std::string("\xFF\xD8left+/=\x80\x01", 12));
    // Different from the left half, so a test can tell which one was sent.
    testsupport::WriteFile(dir_ / "book/Processed/p1_right.jpg", "right-half-bytes");
    online::OnlinePage page;
    page.baseName = u"p1";
    page.leftPath = dir_ / "book/Processed/p1_left.jpg";
    page.rightPath = dir_ / "book/Processed/p1_right.jpg";
    page.scanPaperType = scanPaperType;
    return page;
  }

  // Compares the whole target, so a path that is sent with a query string would not be counted.
  int Count(const std::string& path) const {
    int n = 0;
    for (const auto& r : server_->Requests()) n += r.target == path;
    return n;
  }

  static testsupport::TempDir* certDir_;
  static standin::TestCertificates certs_;
  testsupport::TempDir dir_;
  CAppData app_;
  FakeUi ui_;
  online::CurlHandle curl_;
  std::string id_, secret_;
  // Refers to the members declared above it, which must therefore be constructed first and
  // destroyed later.
  online::OnlineClient client_{curl_, id_, secret_, app_.Settings(), app_, ui_, {}};
  std::unique_ptr<standin::Server> server_;
};

testsupport::TempDir* OnlineClientTest::certDir_ = nullptr;
standin::TestCertificates OnlineClientTest::certs_;

// The service: a token for the right credentials, recognition only with the
// bearer token, the reply given per path.
standin::Server::Handler Service(std::map<std::string, std::string> replies) {
  // The replies are captured by copy, because the handler lives on in the server after this
  // function has returned.
  return [replies](const Request& r) {
    Response out;
    if (r.target == "/api/oauth/token") {
      // A missing field reads as an empty string through operator[] and so fails the comparison,
      // giving 401.
      auto f = standin::FormFields(r.body);
      if (r.method != "POST" || f["grant_type"] != "client_credentials" || f["client_id"] != kId ||
          f["client_secret"] != kSecret)
        return Response{Response::Mode::kAnswer, 401, "{}"};
      out.body = "{\"access_token\": \"" + kToken + "\", \"expires_in\": 3600}";
      return out;
    }
    auto it = replies.find(r.target);
    // An unknown path and a wrong token get the same 403, so a test that expects a document proves
    // both were right.
    if (it == replies.end() || r.Header("authorization") != "bearer " + kToken)
      return Response{Response::Mode::kAnswer, 403, "{}"};
    out.body = it->second;
    return out;
  };
}

TEST(UrlEncode, EncodesAllButUnreservedBytes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a b", "a+b"},       {"~", "%7E"},          {"+/=", "%2B%2F%3D"},
      {"AZaz09-._", "AZaz09-._"}, {"\x80\xFF", "%80%FF"}, {std::string("\0&", 2), "%00%26"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Starts at a value no encoding can give, so a length that was never written would show.
    int n = -1;
    auto buf = online::UrlEncode(reinterpret_cast<const unsigned char*>(c.in.data()),
                                 static_cast<int>(c.in.size()), &n);
    // The text is read up to the terminator and the length is checked separately below. A zero
    // byte in the input does not cut the text short, since it is written as "%00".
    EXPECT_EQ(std::string(buf.get()), c.out) << c.in;
    EXPECT_EQ(n, static_cast<int>(c.out.size())) << c.in;
  }
  // The length pointer is left out here, which covers its default as well as the negative length.
  EXPECT_EQ(std::string(online::UrlEncode(reinterpret_cast<const unsigned char*>("x"), -3).get()), "");
}

// The host comes from the settings, so anything that could change the path, the user part or the
// request lines must give an empty URL. That covers a slash, "?", "@", a space, "#" and a line
// break.
TEST(ServiceUrl, TakesOnlyAHostAndPort) {
  EXPECT_EQ(online::ServiceUrl("ocr.example.test:8443", "/api/x"), "https://ocr.example.test:8443/api/x");
  for (const char* bad : {"", "evil.test/path?", "user@host", "host name", "host#frag", "a\r\nb"})
    EXPECT_EQ(online::ServiceUrl(bad, "/api/x"), "") << bad;
}

TEST_F(OnlineClientTest, DocumentJobOnTwoHalvesGivesTwoDocuments) {
  const std::string reply =
      R"({"result": {"lines": [{"chars": [{"code": "第"}, {"code": "一"}]}, {"chars": [{"code": "A&<b>"}]}]}})";
  Start(Service({{"/api/ocr/docReco", reply}}));
  // The second name has no extension on purpose; the document is expected as right.docx.
  ui_.outputs = {dir_ / "left.docx", dir_ / "right"};
  online::RunOnlineDocumentJob(client_, MakePage(0));

  EXPECT_EQ(ui_.AllMessages(), "");
  // Each half asks for its own token; the first one is not reused.
  EXPECT_EQ(Count("/api/oauth/token"), 2);
  ASSERT_EQ(Count("/api/ocr/docReco"), 2);
  const auto requests = server_->Requests();
  std::vector<std::string> images;
  for (const auto& r : requests) {
    if (r.target != "/api/ocr/docReco") continue;
    EXPECT_EQ(r.Header("host"), server_->Host());
    EXPECT_EQ(r.Header("content-type"), "application/x-www-form-urlencoded");
    auto f = standin::FormFields(r.body);
    // The client id goes along as the form field "key" in addition to the bearer token.
    EXPECT_EQ(f["key"], kId);
    images.push_back(f["base64img"]);
  }
  // The order matters: the left half is sent before the right one. Decoding the form must give
  // back the exact Base64 text, in which a raw "+" would have turned into a space.
  EXPECT_EQ(images[0], standin::Base64(std::string("\xFF\xD8left+/=\x80\x01", 12)));
  EXPECT_EQ(images[1], standin::Base64("right-half-bytes"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "left.docx"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "right.docx"));  // the default extension
  EXPECT_EQ(ui_.openPrompts, 2);
  ASSERT_EQ(ui_.initialNames.size(), 2u);
  // The proposed name is the page's base name and a hyphen, 3 characters for "p1-", followed by 14
  // more, 17 in all.
  EXPECT_EQ(ui_.initialNames[0].substr(0, 3), u"p1-");
  EXPECT_EQ(ui_.initialNames[0].size(), 3u + 14u);
}

TEST_F(OnlineClientTest, SingleImagePageAndOtherKindsRecogniseTheLeftHalfOnly) {
  // Both replies hold no lines, which is still a valid result: the card job below must report
  // success.
  Start(Service({{"/api/ocr/docReco", "{}"}, {"/api/ocr/postCardReco", R"({"result": []})"}}));
  ui_.outputs = {dir_ / "a.docx", dir_ / "b.docx", dir_ / "c.docx"};
  // Type 1 takes only the left half and uses up a.docx. The card job then gets a page of type 0
  // and must still use a single output, so c.docx stays unused.
  online::RunOnlineDocumentJob(client_, MakePage(1));
  EXPECT_TRUE(online::OnlineRecognizeCard(client_, MakePage(0)));
  EXPECT_EQ(Count("/api/ocr/docReco"), 1);
  EXPECT_EQ(Count("/api/ocr/postCardReco"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.docx"));
}

// Failures that must leave no document; those before the recognition must
// send no recognition.
TEST_F(OnlineClientTest, FailuresGiveAMessageAndNoFile) {
  // One failure per row, with the point at which it strikes: the connection or token stage, where
  // no recognition may follow, or the recognition itself, where exactly one request arrives.
  struct Case {
    const char* name;
    Response::Mode tokenMode;
    int tokenStatus;
    Response recognition;
    bool wrongCa;
    int recognitions;  // how many recognition requests reach the server
  };
  // An empty recognition reply marks the rows that must fail before it would be asked for.
  const Case cases[] = {
      {"certificate from another CA", Response::Mode::kAnswer, 200, {}, true, 0},
      {"token status 500", Response::Mode::kAnswer, 500, {}, false, 0},
      {"token dropped", Response::Mode::kDrop, 200, {}, false, 0},
      {"recognition 500", Response::Mode::kAnswer, 200, {Response::Mode::kAnswer, 500, "{}"}, false, 1},
      {"broken JSON", Response::Mode::kAnswer, 200, {Response::Mode::kAnswer, 200, R"({"result": )"}, false, 1},
      {"slow reply", Response::Mode::kAnswer, 200, {Response::Mode::kSlow, 200, "{}"}, false, 1},
      {"dropped connection", Response::Mode::kAnswer, 200, {Response::Mode::kDrop, 200, "{}"}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.messages.clear();
    // The handler refers to the current row, so the server is stopped at the end of each round
    // before the row changes.
    Start([&](const Request& r) {
      if (r.target == "/api/oauth/token")
        return Response{c.tokenMode, c.tokenStatus, "{\"access_token\": \"" + kToken + "\"}"};
      return c.recognition;
    });
    client_.transport.caFile = c.wrongCa ? certs_.otherCaFile : certs_.caFile;
    // The same path serves all rows, so a document left behind by one of them would also fail the
    // rows after it.
    const std::string out = dir_ / "out.docx";
    ui_.outputs = {out};
    EXPECT_FALSE(online::OnlineRecognizeFormula(client_, MakePage()));
    EXPECT_FALSE(std::filesystem::exists(out));
    // Exactly one message: a failure must neither pass silently nor be reported by two layers.
    EXPECT_EQ(ui_.messages.size(), 1u) << ui_.AllMessages();
    // Neither the token nor the client secret may appear in what the operator reads.
    for (const std::string& secret : {kToken, kSecret})
      EXPECT_EQ(ui_.AllMessages().find(secret), std::string::npos);
    EXPECT_EQ(Count("/api/ocr/formularReco"), c.recognitions);
    // When the service answered with a status other than 200, the message has to name it.
    if (c.tokenStatus == 500 || c.recognition.status == 500) {
      EXPECT_NE(ui_.AllMessages().find("500"), std::string::npos);
    }
    server_.reset();
  }
}

// Replies no job may take: nesting past the reader's limit (small, and as
// large as a reply may be), a body over the limit and a reply cut in the
// middle. Every job fails with its message and writes nothing; the process
// goes on.
TEST_F(OnlineClientTest, HostileRepliesFailEveryJobWithItsMessage) {
  // Starts with the members that the jobs look for, so that a job which accepted the damaged reply
  // would take it for a success.
  const std::string head = R"({"code": 0, "access_token": "t", "data": )";
  // Builds an object that is well formed apart from its depth: nested(2) ends in "[[]]}".
  auto nested = [&](size_t depth) { return head + std::string(depth, '[') + std::string(depth, ']') + "}"; };
  const struct {
    const char* name;
    Response reply;
  } replies[] = {
      {"1,001 nested arrays", {Response::Mode::kAnswer, 200, nested(1001)}},
      {"64 MiB of nesting", {Response::Mode::kAnswer, 200, nested((online::kMaxReplyBytes - head.size() - 1) / 2)}},
      {"a body over 64 MiB", {Response::Mode::kAnswer, 200, std::string(online::kMaxReplyBytes + 1, ' ')}},
      {"a reply cut in the middle",
       {Response::Mode::kCut, 200, R"({"code": 0, "access_token": "t", "data": {"clientId": "a", "clientSecret": "b"}})"}},
  };
  for (const auto& c : replies) {
    SCOPED_TRACE(c.name);
    // Guards the table itself: no body may be longer than the limit plus the one byte of the
    // oversized case.
    ASSERT_LE(c.reply.body.size(), online::kMaxReplyBytes + 1);
    // This server gives the bad reply to every request, which tests the token, the SMS code and
    // the registration directly.
    Start([&](const Request&) { return c.reply; });
    ui_.messages.clear();
    EXPECT_EQ(online::GetAccessToken(client_), "");
    EXPECT_EQ(ui_.messages.size(), 1u) << ui_.AllMessages();
    ui_.messages.clear();
    EXPECT_FALSE(online::RequestSmsCode(client_, u"13800000000"));
    EXPECT_EQ(ui_.messages.size(), 1u) << ui_.AllMessages();
    // Set to 1 beforehand, so the 0 checked below must have been written by the failed call.
    int flag = 1;
    EXPECT_FALSE(online::QuickRegister(client_, u"13800000000", u"1234", &flag));
    EXPECT_EQ(flag, 0);
    // The credentials from SetUp must survive a failed registration.
    EXPECT_EQ(app_.Settings().TQOnlineOcrClientId, online::AnsiToWide(kId));
    server_.reset();

    // This second server hands out a good token, so that the bad reply now reaches the recognition
    // step instead of ending the job earlier.
    Start([&](const Request& r) {
      if (r.target == "/api/oauth/token") return Response{Response::Mode::kAnswer, 200, "{\"access_token\": \"t\"}"};
      return c.reply;
    });
    const std::string out = dir_ / "out.docx";
    ui_.outputs = {out};
    ui_.messages.clear();
    EXPECT_FALSE(online::OnlineRecognizeFormula(client_, MakePage()));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(ui_.messages.size(), 1u) << ui_.AllMessages();
    server_.reset();
  }
}

// The server is up and would answer, so an empty request list shows that the client itself held
// back. Each step breaks one precondition and then restores it before the next.
TEST_F(OnlineClientTest, NothingIsSentWithoutHostCredentialsOrImage) {
  Start(Service({{"/api/ocr/ticketReco", "{}"}}));
  online::OnlinePage page = MakePage();

  // The host and the client id remain set; the missing secret alone must stop the job, with a
  // message that speaks of registering.
  app_.Settings().TQOnlineOcrClientSecret.clear();
  ui_.outputs = {dir_ / "a.docx"};
  EXPECT_FALSE(online::OnlineRecognizeTicket(client_, page));
  EXPECT_NE(ui_.AllMessages().find("register"), std::string::npos);
  app_.Settings().TQOnlineOcrClientSecret = online::AnsiToWide(kSecret);

  // A file of zero bytes is reported through a message, unlike a missing file, which has its own
  // box.
  testsupport::WriteFile(page.leftPath, "");
  ui_.outputs = {dir_ / "a.docx"};
  EXPECT_FALSE(online::OnlineRecognizeTicket(client_, page));
  EXPECT_NE(ui_.AllMessages().find("empty"), std::string::npos);

  // The file is now gone altogether, so the count of ImageMissing goes up instead of a message
  // being checked.
  std::filesystem::remove(page.leftPath);
  EXPECT_FALSE(online::OnlineRecognizeTicket(client_, page));
  EXPECT_EQ(ui_.imageMissing, 1);

  // An output that cannot be opened for writing ends the job before any request.
  MakePage();
  // A directory under the output's name makes opening it for writing fail, whatever rights the
  // test runs with.
  std::filesystem::create_directory(dir_ / "held.docx");
  ui_.outputs = {dir_ / "held.docx"};
  EXPECT_FALSE(online::OnlineRecognizeTicket(client_, page));
  EXPECT_EQ(ui_.fileInUse, 1);
  EXPECT_TRUE(server_->Requests().empty());

  // Cleared last, because the steps before need a host to show that they stop for their own
  // reason.
  app_.Settings().TQOnlineOcrHost.clear();
  // Earlier messages are dropped, so the setting's name can only come from this failure.
  ui_.messages.clear();
  EXPECT_FALSE(online::OnlineRecognizeTicket(client_, page));
  EXPECT_NE(ui_.AllMessages().find("TQOnlineOcrHost"), std::string::npos);
  EXPECT_TRUE(server_->Requests().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.docx"));
}

TEST_F(OnlineClientTest, PageChoiceTakesTheFirstCheckedPage) {
  // Still without pages here, so the first check covers an empty book.
  BookNode book(nullptr, kBookNodeBook, u"b", u"t");
  EXPECT_FALSE(online::ChooseOnlinePage(&book, "/books/b"));
  // Pages 1 and 2 are checked and page 0 is not, so the choice must be index 1: neither the first
  // page nor the last checked one. Only page 1 has type 0, which shows that the type is taken from
  // the chosen page.
  for (int i = 0; i < 3; ++i) {
    auto* p = new PageRecord;
    p->baseName = u"page" + online::AnsiToWide(std::to_string(i));
    // The name has two dots, so the test shows where the half's suffix goes: after the base name
    // "page1", giving page1_left.x.jpg and not page1.x_left.jpg.
    p->filePath = u"/books/b/Source/" + p->baseName + u".x.jpg";
    p->isChecked = i >= 1;
    p->ScanPaperType = i == 1 ? 0 : 1;
    book.pages.Add(p);
  }
  const auto page = online::ChooseOnlinePage(&book, "/books/b");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->index, 1);
  EXPECT_EQ(page->leftPath, "/books/b/Processed/page1_left.x.jpg");
  EXPECT_EQ(page->rightPath, "/books/b/Processed/page1_right.x.jpg");
  EXPECT_EQ(page->scanPaperType, 0);
  // With nothing checked, the first page is the fallback.
  for (auto* p : book.pages) p->isChecked = false;
  EXPECT_EQ(online::ChooseOnlinePage(&book, "/books/b")->index, 0);
  // A node of another type gives nothing, as does a null node below.
  BookNode folder(nullptr, kBookNodeBook + 1, u"f", u"t");
  EXPECT_FALSE(online::ChooseOnlinePage(&folder, "/books/f"));
  EXPECT_FALSE(online::ChooseOnlinePage(nullptr, "/books/f"));
}

// Removes the UTF-8 byte order mark and the carriage returns that the converted text may carry, so
// the comparisons depend on the content alone.
std::string Normalised(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::erase(text, '\r');
  return text;
}

// Writes one document per kind, converts them all to text with LibreOffice and compares every
// line. It needs soffice on the search path.
TEST_F(OnlineClientTest, EachKindsDocumentReadsBackInLibreOffice) {
  std::string card = R"({"result": [)";
  // Two blocks of three items. The value number runs on across the blocks as b * 3 + i, so block
  // 1, item 2 is "k12" with "v5", and a lost or swapped block would show.
  for (int b = 0; b < 2; ++b) {
    card += std::string(b ? "," : "") + R"({"items": [)";
    for (int i = 0; i < 3; ++i)
      card += std::string(i ? "," : "") + R"({"key": "k)" + std::to_string(b) + std::to_string(i) +
              R"(", "value": "v)" + std::to_string(b * 3 + i) + "\"}";
    card += "]}";
  }
  card += "]}";
  // The replies mix regular and awkward values: a control character written as a JSON escape, a
  // line without characters, an invoice entry without members, a number for the price and an
  // object where the seat number should be text.
  Start(Service({
      {"/api/ocr/docReco", R"({"result": {"lines": [{"chars": [{"code": "第"}, {"code": "一行"}]},
                               {"chars": [{"code": "x<&>\u0001y"}]}, {"chars": []}]}})"},
      {"/api/ocr/invoiceReco", R"({"invoice": {"contents": [{}]}})"},
      {"/api/ocr/ticketReco", R"({"trainTicket": {"contents": [{"destination": "上海", "money": 553.5,
                                  "train_no": "G7", "seat_no": {"bad": 1}}]}})"},
      {"/api/ocr/postCardReco", card},
      {"/api/ocr/formularReco", R"({"result": [{"text": "E=mc^2"}, {"text": "a+b"}]})"},
  }));
  online::OnlinePage page = MakePage(1);
  const std::vector<std::string> names = {"doc", "invoice", "ticket", "card", "formula"};
  // The jobs take these names from the front, so the list must follow the order of the calls
  // below.
  for (const auto& n : names) ui_.outputs.push_back(dir_ / (n + ".docx"));
  // The page has type 1, so this job takes a single name; a second half would shift the names of
  // all the others.
  online::RunOnlineDocumentJob(client_, page);
  EXPECT_TRUE(online::OnlineRecognizeInvoice(client_, page));
  EXPECT_TRUE(online::OnlineRecognizeTicket(client_, page));
  EXPECT_TRUE(online::OnlineRecognizeCard(client_, page));
  EXPECT_TRUE(online::OnlineRecognizeFormula(client_, page));
  // Stops here when a job complained, since the conversion would then work on missing files.
  ASSERT_EQ(ui_.AllMessages(), "");

  // The profile lies in the test's own folder, which keeps the run apart from the user's
  // LibreOffice settings and from an instance already open.
  std::string cmd = "soffice --headless --norestore -env:UserInstallation=file://" + dir_.path() +
                    "/profile --convert-to 'txt:Text (encoded):UTF8' --outdir " + dir_.path() + "/txt";
  for (const auto& n : names) cmd += " " + dir_ / (n + ".docx");
  ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0);
  auto text = [&](const std::string& n) { return Normalised(testsupport::ReadFile(dir_ / ("txt/" + n + ".txt"))); };

  // The control character is dropped while "<&>" stays as text, and the line without characters
  // remains as an empty paragraph, hence the two line breaks at the end.
  EXPECT_EQ(text("doc"), "第一行\nx<&>y\n\n");
  EXPECT_EQ(text("invoice"),
            "发票头: \n发票号码: \n发票代码: \n开票日期: \n购买方地址、电话: \n购买方开户行及账号: \n"
            "购买方纳税人识别号: \n购买方名称: \n销售方地址、电话: \n销售方开户行及账号: \n"
            "销售方纳税人识别号: \n销售方名称: \n总金额: \n总税额: \n价税合计: \n");
  // The number appears as 553.5, and the object given for the seat number reads as empty text
  // beside its label.
  EXPECT_EQ(text("ticket"),
            "最下面标识号: \n终到站: 上海\n发车时间: \n票价: 553.5\n乘车人身份证号: \n乘车人姓名: \n"
            "座次号: \n座位等级: \n始发站: \n售票站名: \n火车票序列号: \n列车号: G7\n");
  // The blocks follow each other without a gap or heading.
  EXPECT_EQ(text("card"), "k00: v0\nk01: v1\nk02: v2\nk10: v3\nk11: v4\nk12: v5\n");
  EXPECT_EQ(text("formula"), "E=mc^2\na+b\n");
}

TEST_F(OnlineClientTest, SmsRequestEncodesThePhoneAndReadsTheCode) {
  std::string nextBody = R"({"code": 0})";
  // nextBody is captured by reference, so assigning to it changes the next reply without a new
  // server.
  Start([&](const Request&) { return Response{Response::Mode::kAnswer, 200, nextBody}; });
  EXPECT_TRUE(online::RequestSmsCode(client_, u"+86 138&x=1"));
  nextBody = R"({"code": 3})";
  // An empty phone number is still sent; the refusal comes from the "code" 3 in the reply.
  EXPECT_FALSE(online::RequestSmsCode(client_, u""));
  nextBody = "not json";
  EXPECT_FALSE(online::RequestSmsCode(client_, u"1"));
  ASSERT_EQ(ui_.messages.size(), 3u);
  // Success is reported with a message as well, so each of the three calls leaves exactly one.
  EXPECT_EQ(ui_.messages[0], u"发送申请成功！\n");
  EXPECT_EQ(ui_.messages[1], u"获取验证码失败！\n");
  // A reply that is not JSON gives the same text as a refusal by the service.
  EXPECT_EQ(ui_.messages[2], u"获取验证码失败！\n");
  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  // "+" becomes %2B, the space "+", "&" %26 and "=" %3D. Left as they were, the last characters
  // would have formed a second parameter x.
  EXPECT_EQ(requests[0].target, "/web/users/registry/sms?phone=%2B86+138%26x%3D1");
  EXPECT_EQ(requests[1].target, "/web/users/registry/sms?phone=");
  EXPECT_EQ(requests[0].Header("content-type"), "application/json");
}

TEST_F(OnlineClientTest, RegistrationStoresTheCredentialsAtOnceOrNothing) {
  const std::string config = dir_ / "Config.xml";
  // SetUp has stored credentials, so they are cleared first; any value found after a failure must
  // then have come from the reply.
  app_.Settings().TQOnlineOcrClientId.clear();
  app_.Settings().TQOnlineOcrClientSecret.clear();
  // Also used as the body of the status 500 and dropped cases, where complete credentials must
  // still be ignored.
  const std::string good = R"({"code": 0, "data": {"clientId": "new-id", "clientSecret": "new-secret-42"}})";
  const struct {
    const char* name;
    Response reply;
  } failures[] = {
      {"status 500 with a good body", {Response::Mode::kAnswer, 500, good}},
      {"code not 0", {Response::Mode::kAnswer, 200, R"({"code": 7, "data": {"clientId": "a", "clientSecret": "b"}})"}},
      {"code 0 without data", {Response::Mode::kAnswer, 200, R"({"code": 0})"}},
      {"no code", {Response::Mode::kAnswer, 200, R"({"data": {"clientId": "a", "clientSecret": "b"}})"}},
      {"not JSON", {Response::Mode::kAnswer, 200, "<html>"}},
      {"dropped", {Response::Mode::kDrop, 200, good}},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    Start([&](const Request&) { return f.reply; });
    // Starts as 1, so that each failure has to write the 0 itself.
    int flag = 1;
    EXPECT_FALSE(online::QuickRegister(client_, u"13800000000", u"1234", &flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(app_.Settings().TQOnlineOcrRegister, u"0");
    EXPECT_EQ(app_.Settings().TQOnlineOcrClientId, u"");
    EXPECT_EQ(app_.Settings().TQOnlineOcrClientSecret, u"");
    server_.reset();
  }

  Start([&](const Request&) { return Response{Response::Mode::kAnswer, 200, good}; });
  int flag = 0;
  // The quote in the code and the space in the phone show that this body is escaped as JSON and
  // not form-encoded: the quote gets a backslash and the space stays.
  EXPECT_TRUE(online::QuickRegister(client_, u"138 0000", u"98\"76", &flag));
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(server_->Requests().size(), 1u);
  const Request r = server_->Requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/web/users/registry/quick");
  EXPECT_EQ(r.body, "{\"code\":\"98\\\"76\",\"phone\":\"138 0000\"}\n");
  // In the file at once: the id as it is, the secret only protected.
  const std::string text = testsupport::ReadFile(config);
  EXPECT_NE(text.find("<TQOnlineOcrRegister>1</TQOnlineOcrRegister>"), std::string::npos);
  EXPECT_NE(text.find("<TQOnlineOcrClientId>new-id</TQOnlineOcrClientId>"), std::string::npos);
  // Only the start of the stored value is compared; the plain secret must be absent from the whole
  // file, as checked next.
  EXPECT_NE(text.find("<TQOnlineOcrClientSecret>vxp1:"), std::string::npos);
  EXPECT_EQ(text.find("new-secret-42"), std::string::npos);
  EXPECT_EQ(text.find("9876"), std::string::npos);
  EXPECT_EQ(ui_.AllMessages().find("new-secret-42"), std::string::npos);
  // The new credentials now get a token.
  server_.reset();
  // Gives a token only for the newly stored secret, so the old credentials or empty ones would
  // fail here.
  Start([&](const Request& req) {
    auto f = standin::FormFields(req.body);
    return Response{Response::Mode::kAnswer, 200,
                    f["client_secret"] == "new-secret-42" ? "{\"access_token\": \"t\"}" : "{}"};
  });
  EXPECT_EQ(online::GetAccessToken(client_), "t");
  // The token request has read the id from the settings into the client's own string, which later
  // requests use as their key.
  EXPECT_EQ(id_, "new-id");
}

}  // namespace
