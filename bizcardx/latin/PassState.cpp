#include "PassState.h"

#include <cstring>

#include "ShapeFamilies.h"

namespace {

thread_local LatinRunContext* t_current = nullptr;

LatinRunContext& ThreadContext() {
  thread_local LatinRunContext context;
  return context;
}

}  // namespace

LatinRunContext::LatinRunContext() { std::memcpy(shapeFamily, Latin_ShapeFamily, sizeof shapeFamily); }

LatinRunContext::~LatinRunContext() = default;

LatinRunContext& Latin_Run() { return t_current != nullptr ? *t_current : ThreadContext(); }

LatinRunScope::LatinRunScope(LatinRunContext& context) : previous_(t_current) { t_current = &context; }

LatinRunScope::~LatinRunScope() { t_current = previous_; }

void Latin_ResetLineMetrics(LatinZoneGuess* guess) {
  guess->upperLine = guess->meanLine = guess->baseLine = guess->descLine = -2;
}
