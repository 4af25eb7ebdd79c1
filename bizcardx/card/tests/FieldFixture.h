// Scripted recognition results and field contexts for the field-stage tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "card/fields/FieldContext.h"
#include "card/fields/Fields.h"

namespace cardtest {

// A recognition result that frees itself.
struct ScriptedResult {
  CharBuffer buffer{};
  explicit ScriptedResult(const std::vector<ScriptedLine>& lines) { FillCharBuffer(&buffer, lines); }
  ~ScriptedResult() { Card_FreeCharBuffer(&buffer); }
  ScriptedResult(const ScriptedResult&) = delete;
  ScriptedResult& operator=(const ScriptedResult&) = delete;
  CharRecord& operator[](int i) { return buffer.chars[i]; }
  // Moves every character from index on by dx pixels.
  void ShiftFrom(int index, int dx) {
    for (int i = index; i < buffer.count; ++i) buffer.chars[i].left = static_cast<int16_t>(buffer.chars[i].left + dx);
  }
  // The text of each line as the line bookkeeping stands.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < buffer.count;) {
      const int n = buffer.chars[i].rowLength;
      if (n == 0) break;
      std::string s;
      for (int k = i; k < i + n && k < buffer.count; ++k) {
        s += static_cast<char>(buffer.codes[2 * k]);
        if (buffer.codes[2 * k] >= 0x80) s += static_cast<char>(buffer.codes[2 * k + 1]);
      }
      out.push_back(s);
      i += n;
    }
    return out;
  }
};

// A built context over the scripted lines.
struct BuiltContext {
  ScriptedResult result;
  std::unique_ptr<FieldContext> ctx = std::make_unique<FieldContext>();
  int32_t code = 0;
  int32_t language = 0;
  explicit BuiltContext(const std::vector<ScriptedLine>& lines) : result(lines) {}
  void Build() { code = Card_BuildFieldContext(&result.buffer, ctx.get(), nullptr, 2000, 1200, language); }
  FieldLine& Line(int k) { return ctx->lines[static_cast<size_t>(k)]; }
  // The line's current characters as a byte string (GBK pairs kept).
  std::string Text(int k) {
    const FieldLine& l = Line(k);
    std::string s;
    for (int i = l.firstChar; i < l.firstChar + l.charCount; ++i) {
      s += static_cast<char>(ctx->codes[2 * i]);
      if (ctx->codes[2 * i] >= 0x80 && ctx->codes[2 * i + 1] != 0) s += static_cast<char>(ctx->codes[2 * i + 1]);
    }
    return s;
  }
};

// n copies of a GBK character.
inline std::string Repeat(const std::string& c, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += c;
  return s;
}

}  // namespace cardtest
