// The state of one recognition run, its settings and the Latin recogniser's
// context: each recognising export makes one and binds it to the calling
// thread until it returns, so runs on different threads share no state but
// the loaded models.
#pragma once

#include <memory>

#include "EngineState.h"
#include "PassState.h"

class CardRunScope {
 public:
  CardRunScope() : latin_(std::make_unique<LatinRunContext>()), latinScope_(*latin_) {}
  CardRunScope(const CardRunScope&) = delete;
  CardRunScope& operator=(const CardRunScope&) = delete;

 private:
  CardSettingsScope settings_;
  std::unique_ptr<LatinRunContext> latin_;
  LatinRunScope latinScope_;
};
