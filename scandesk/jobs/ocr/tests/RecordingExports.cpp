/*
 * Supplies a table of fake OCR functions that do no recognition but log their calls. Each one
 * packs its arguments into a Call and hands it to Record, which stamps the calling thread and
 * appends it to the one Recorder returned by The(). Tests set results there beforehand and read
 * the log afterwards; Reset clears what an earlier test left.
 */
#include "RecordingExports.h"

namespace recording {
namespace {

// With recognitionResult 5, File returns 5 while Term still returns 0; Init drops this value and
// answers with initResult.
int Record(Call call, bool recognition) {
  Recorder& r = The();
  std::lock_guard<std::mutex> lock(r.mutex);
  call.thread = std::this_thread::get_id();
  r.calls.push_back(std::move(call));
  return recognition ? r.recognitionResult : 0;
}

std::vector<std::string> Files(int count, char** files) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(files[i]);
  return out;
}

int Init(char* folder, unsigned output, int recognition, unsigned textCode) {
  Record({"init", {folder}, "", {static_cast<int>(output), recognition, static_cast<int>(textCode)}, {}}, false);
  return The().initResult;
}
int Term() { return Record({"term", {}, "", {}, {}}, false); }
int File(char* image, char* output, int deskew, int mode) {
  return Record({"file", {image}, output, {deskew, mode}, {}}, true);
}
int Multi(int count, char** files, char* output, int deskew, int mode) {
  return Record({"multi", Files(count, files), output, {deskew, mode}, {}}, true);
}
int IdCard(int count, char** files, char* output) { return Record({"idcard", Files(count, files), output, {}, {}}, true); }
int NameCard(int count, char** files, char* output) {
  return Record({"namecard", Files(count, files), output, {}, {}}, true);
}
int CallBack(OcrCancelProc cancel, OcrProgressProc progress) {
  The().progress = progress;
  return Record({"callback", {}, "", {cancel != nullptr ? 1 : 0}, {}}, false);
}

}  // namespace

Recorder& The() {
  static Recorder r;
  return r;
}

// The order here must match the order of the members of OcrExports.
OcrExports Exports() { return {Init, Term, File, Multi, IdCard, NameCard, CallBack}; }

}  // namespace recording
