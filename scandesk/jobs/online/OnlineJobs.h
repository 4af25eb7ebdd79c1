// The online recognition jobs (23 to 27) and the account requests (28, 29)
// as the busy dialog runs them on its worker thread. The dialog hands in
// what it holds: its easy handle, the credentials it last read, the
// settings, the chosen page and a sink for what the operator sees.
#pragma once

#include <optional>
#include <string>

#include "jobs/online/OnlineHttp.h"
#include "jobs/online/OnlineResults.h"

class AppSettings;
class BookNode;
class StoreBooks;

namespace online {

// What the operator sees during a job; called on the worker thread, each
// call blocking until answered.
class OnlineJobUi {
 public:
  virtual ~OnlineJobUi();
  // A plain message box with OK.
  virtual void SystemMessage(const std::u16string& text) = 0;
  // The program's box Tooltip / "Image is not exist!".
  virtual void ImageMissing() = 0;
  // The program's box Warning / FileHasOpenYet, warning icon.
  virtual void FileInUse() = 0;
  // The save dialog ("Doc File(*.docx)|*.docx|", default extension "docx",
  // overwrite prompt) with its initial name; nothing when cancelled.
  virtual std::optional<std::string> AskOutputFile(const std::u16string& initialName) = 0;
  // The program's box Tooltip / OKOpenFileElseCancel; false for Cancel.
  virtual bool AskOpenResult() = 0;
  // Opens the written document with the desktop's program (win::ShellOpen);
  // a failure is told through SystemMessage.
  virtual void OpenResult(const std::string& path);
};

// The busy dialog's part: its easy handle and the credentials as the last
// token request read them (`onlineClientId` also keys every recognition).
struct OnlineClient {
  const CurlHandle& curlHandle;
  std::string& onlineClientId;
  std::string& onlineClientSecret;
  AppSettings& settings;
  StoreBooks& store;
  OnlineJobUi& ui;
  OnlineTransport transport;
};

// The page a job recognises: the first checked page of the selected book
// (the first page when none is), its index in the page list and its two
// processed halves.
struct OnlinePage {
  int index = 0;
  std::u16string baseName;
  std::string leftPath, rightPath;
  int scanPaperType = 1;
};
// Nothing when the node is no book (type 2) or has no pages. `nodeFolder`
// is the book's folder; the halves lie in its "Processed" folder.
std::optional<OnlinePage> ChooseOnlinePage(const BookNode* node, const std::string& nodeFolder);

// The token request; empty (after telling the operator) when there is no
// handle, no host, no credentials, a failed request, a status other than
// 200 or no "access_token" in the reply.
std::string GetAccessToken(OnlineClient& client);

// One recognition of one image: output file, token, request, document,
// open prompt. True when the document was written.
bool RecognizeImage(OnlineClient& client, OnlineKind kind, const std::u16string& baseName,
                    const std::string& imagePath);

// Job 23: the left half, and the right half too for a page scanned as two.
void RunOnlineDocumentJob(OnlineClient& client, const OnlinePage& page);
bool OnlineRecognizeDocument(OnlineClient& client, const OnlinePage& page,
                             const std::string& imagePath);
// Jobs 24 to 27: the left half only.
bool OnlineRecognizeInvoice(OnlineClient& client, const OnlinePage& page);
bool OnlineRecognizeTicket(OnlineClient& client, const OnlinePage& page);
bool OnlineRecognizeCard(OnlineClient& client, const OnlinePage& page);
bool OnlineRecognizeFormula(OnlineClient& client, const OnlinePage& page);

// Job 28: asks the service to send a code to the phone. True when the
// service answered 200 with "code" 0.
bool RequestSmsCode(OnlineClient& client, const std::u16string& phone);

// Job 29: registers with phone and code. On a 200 reply with "code" 0 and a
// non-empty "data"/"clientId" and "data"/"clientSecret" the settings get
// TQOnlineOcrRegister "1" and the credentials, written to Config.xml at once
// (the store's SaveAll), and the result flag becomes 1. Otherwise the settings
// stay as they were and the flag becomes 0.
bool QuickRegister(OnlineClient& client, const std::u16string& phone, const std::u16string& code,
                   int* resultFlag);

}  // namespace online
