// The state of one recognition run: its settings, bound to the calling
// thread until the export returns, the image stages' work buffers and the
// Latin recogniser's context, which the export hands down the stages. Runs
// on different threads share no state but the loaded models.
#pragma once

#include <memory>

#include "EngineState.h"
#include "PassState.h"
#include "Scratch.h"

class CardRunScope {
 public:
  CardRunScope() : latin_(std::make_unique<LatinRunContext>()) {}
  CardRunScope(const CardRunScope&) = delete;
  CardRunScope& operator=(const CardRunScope&) = delete;

  LatinRunContext& Latin() { return *latin_; }
  CardScratch& Scratch() { return scratch_; }

 private:
  CardSettingsScope settings_;
  std::unique_ptr<LatinRunContext> latin_;
  CardScratch scratch_;
};
