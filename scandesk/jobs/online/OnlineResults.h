// The recognition replies as Word documents: per kind, which members of the
// reply become which lines, and the document typed and saved through the
// Word layer.
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

namespace online {

enum class OnlineKind { kDocument, kInvoice, kTicket, kCard, kFormula };

// The lines of a parsed reply (8-bit text in the system code page). Absent
// or mistyped members read as empty text.
std::vector<std::string> OnlineResultLines(OnlineKind kind, const Json::Value& reply);

// Parses text as one JSON object (comments allowed); false when it is not.
bool ParseJsonObject(const std::string& text, Json::Value* out);

enum class WriteResult { kWritten, kNotJson, kWriteFailed };

// Types the reply's lines, one paragraph each, into a new document and saves
// it as .docx under `outputPath`. A reply that is no JSON object writes
// nothing; a failed write leaves no file and names the reason in `error`.
WriteResult WriteOnlineResult(OnlineKind kind, const std::string& replyAnsi,
                              const std::string& outputPath, std::string* error);

}  // namespace online
