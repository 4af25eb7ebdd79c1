/*
 * Turns a recognition reply into lines of text and types them into a Word document. The reply is
 * parsed first, then the members that belong to the job's kind are picked in a fixed order, and
 * the lines are widened to UTF-16 only as they are typed. The lookup helpers answer an absent or
 * mistyped value with a null, an empty list or empty text, so they can be nested without checks
 * between the steps.
 */
#include "jobs/online/OnlineResults.h"

#include <json/reader.h>

#include <array>
#include <memory>
#include <utility>

#include "jobs/online/OnlineText.h"
#include "word/word.h"

namespace online {
namespace {

using Labels = std::pair<const char*, const char*>;

// The row order is the line order in the document. Each label carries its own colon and space,
// because LabelLines appends the value directly.
constexpr std::array<Labels, 15> kInvoiceLines = {{
    {"发票头: ", "receiptHead"},
    {"发票号码: ", "receiptNo"},
    {"发票代码: ", "receiptCode"},
    {"开票日期: ", "receiptDate"},
    {"购买方地址、电话: ", "vendeeAddrTel"},
    {"购买方开户行及账号: ", "vendeeBkAcct"},
    {"购买方纳税人识别号: ", "vendeeId"},
    {"购买方名称: ", "vendeeName"},
    {"销售方地址、电话: ", "vendorAddrTel"},
    {"销售方开户行及账号: ", "vendorBkAcct"},
    {"销售方纳税人识别号: ", "vendorId"},
    {"销售方名称: ", "vendorName"},
    {"总金额: ", "moneyAmount"},
    {"总税额: ", "moneyTaxAmount"},
    {"价税合计: ", "moneyTaxAmountChn"},
}};

constexpr std::array<Labels, 12> kTicketLines = {{
    {"最下面标识号: ", "bottom"},
    {"终到站: ", "destination"},
    {"发车时间: ", "leave_time"},
    {"票价: ", "money"},
    {"乘车人身份证号: ", "passenger_idcard"},
    {"乘车人姓名: ", "passenger_name"},
    {"座次号: ", "seat_no"},
    {"座位等级: ", "seat_type"},
    {"始发站: ", "source"},
    {"售票站名: ", "ticket_station"},
    {"火车票序列号: ", "train_code"},
    {"列车号: ", "train_no"},
}};

// Returns a reference into v or to a static null, so v must outlive the result. The object check
// comes first because JsonCpp's find throws on other types.
const Json::Value& Member(const Json::Value& v, const char* name) {
  static const Json::Value kNull;
  if (!v.isObject()) return kNull;
  const Json::Value* m = v.find(name, name + std::char_traits<char>::length(name));
  return m != nullptr ? *m : kNull;
}

const Json::Value& First(const Json::Value& v) {
  static const Json::Value kNull;
  return v.isArray() && v.size() > 0 ? v[0u] : kNull;
}

// Static, so that List can return a reference to it. An object must not pass through List: a
// range-for would visit its member values as if they were entries.
const Json::Value kEmptyList(Json::arrayValue);

const Json::Value& List(const Json::Value& v) { return v.isArray() ? v : kEmptyList; }

// Strings as they are, numbers and booleans written out, anything else empty.
std::string Text(const Json::Value& v) {
  // asString throws for arrays and objects, hence the type test before it. The number 553.5
  // becomes "553.5".
  if (v.isString() || v.isNumeric() || v.isBool()) return v.asString();
  return {};
}

// Gives one line per row even when the member is absent, so an entry of {} still yields every
// label with nothing after it.
template <size_t N>
std::vector<std::string> LabelLines(const std::array<Labels, N>& table, const Json::Value& entry) {
  std::vector<std::string> lines;
  for (const auto& [label, member] : table) lines.push_back(label + Text(Member(entry, member)));
  return lines;
}

}  // namespace

std::vector<std::string> OnlineResultLines(OnlineKind kind, const Json::Value& reply) {
  std::vector<std::string> lines;
  switch (kind) {
    case OnlineKind::kInvoice:
      return LabelLines(kInvoiceLines, First(Member(Member(reply, "invoice"), "contents")));
    case OnlineKind::kTicket:
      return LabelLines(kTicketLines, First(Member(Member(reply, "trainTicket"), "contents")));
    case OnlineKind::kDocument:
      for (const auto& line : List(Member(Member(reply, "result"), "lines"))) {
        // The pieces of one line are joined without a separator; an empty "chars" list still adds
        // an empty line.
        std::string text;
        for (const auto& c : List(Member(line, "chars"))) text += Text(Member(c, "code"));
        lines.push_back(std::move(text));
      }
      break;
    case OnlineKind::kCard:
      for (const auto& block : List(Member(reply, "result")))
        for (const auto& item : List(Member(block, "items")))
          lines.push_back(Text(Member(item, "key")) + ": " + Text(Member(item, "value")));
      break;
    case OnlineKind::kFormula:
      for (const auto& entry : List(Member(reply, "result")))
        lines.push_back(Text(Member(entry, "text")));
      break;
  }
  return lines;
}

bool ParseJsonObject(const std::string& text, Json::Value* out) try {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  // Rejects text after the closing brace, such as "{} x".
  builder["failIfExtra"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  Json::Value root;
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return false;
  // The reader also accepts an array as the root, so "[]" gets this far and is refused here, with
  // *out untouched.
  if (!root.isObject()) return false;
  *out = std::move(root);
  return true;
} catch (const std::exception&) {
  // The reader throws for what it will not read (nesting past its stack
  // limit) and on exhausted memory: such a reply is no JSON object either.
  return false;
}

WriteResult WriteOnlineResult(OnlineKind kind, const std::string& replyAnsi,
                              const std::string& outputPath, std::string* error) {
  Json::Value reply;
  // Parsing comes before Word is started, so a bad reply leaves no application to close.
  if (!ParseJsonObject(replyAnsi, &reply)) return WriteResult::kNotJson;

  WordApplication app;
  app.CreateDispatch("Word.Application");
  app.SetVisible(false);
  WordDocuments documents = app.GetDocuments();
  WordDocument document = documents.Add();
  // The selection belongs to the application, so it is taken after the new document has been
  // added.
  WordSelection selection = app.GetSelection();
  for (const std::string& line : OnlineResultLines(kind, reply)) {
    selection.TypeText(AnsiToWide(line));
    selection.TypeParagraph();
  }
  // The outcome is kept rather than returned at once, because Close and Quit must also run after a
  // failed save.
  const bool saved = document.SaveAs(outputPath, error);
  document.Close();
  app.Quit();
  return saved ? WriteResult::kWritten : WriteResult::kWriteFailed;
}

}  // namespace online
