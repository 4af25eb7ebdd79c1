// The state of one recognition run: the Latin recogniser's context, the
// run's settings and language word, and the image stages' work buffers,
// which the export hands down the stages. Runs on different threads share
// no state but the loaded models.
#pragma once

#include <memory>

#include "EngineState.h"
#include "PassState.h"
#include "Scratch.h"

class CardRunScope {
 public:
  CardRunScope() : latin_(std::make_unique<LatinRunContext>()), run_(*latin_) {}
  CardRunScope(const CardRunScope&) = delete;
  CardRunScope& operator=(const CardRunScope&) = delete;

  CardRun& Run() { return run_; }
  CardScratch& Scratch() { return scratch_; }

 private:
  std::unique_ptr<LatinRunContext> latin_;
  CardRun run_;
  CardScratch scratch_;
};
