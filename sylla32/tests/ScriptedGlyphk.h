// A scripted stand-in for glyphk's entries: each call is recorded and
// answered by the test's function (default: class 0, distance 50).
#pragma once

#include <functional>
#include <vector>

#include "recog/GlyphkEntries.h"

namespace sylla32_test {

struct GlyphkCall {
  int ordinal;
  int w, h, mode;
};

// Answers a call: fills out, returns the count.
using GlyphkAnswer = std::function<int(int ordinal, int w, int h, int mode, GlyphCandidates* out)>;

class ScriptedGlyphk {
 public:
  explicit ScriptedGlyphk(GlyphkAnswer answer = {}) : answer_(std::move(answer)) {
    current_ = this;
    static const sylla32::GlyphkEntries entries{&Entry<3>, &Entry<4>, &Entry<7>, &Entry<8>, &Entry<9>};
    sylla32::SetGlyphkEntries(&entries);
  }
  ~ScriptedGlyphk() {
    sylla32::SetGlyphkEntries(nullptr);
    current_ = nullptr;
  }
  ScriptedGlyphk(const ScriptedGlyphk&) = delete;
  ScriptedGlyphk& operator=(const ScriptedGlyphk&) = delete;

  std::vector<GlyphkCall> calls;

  // One candidate.
  static int One(GlyphCandidates* out, int code, int dist) {
    out->code[0] = static_cast<uint16_t>(code);
    out->dist[0] = static_cast<uint16_t>(dist);
    return 1;
  }

 private:
  template <int N>
  static int Entry(GlyphkHandle*, const uint8_t*, int w, int h, GlyphCandidates* out, int mode) {
    current_->calls.push_back({N, w, h, mode});
    if (current_->answer_) return current_->answer_(N, w, h, mode, out);
    return One(out, 0, 50);
  }
  GlyphkAnswer answer_;
  static inline ScriptedGlyphk* current_ = nullptr;
};

}  // namespace sylla32_test
