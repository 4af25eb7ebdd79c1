// State of the card engine shared by the exports and the line recognition:
// language words and callbacks, set by the configuring exports, and the
// loaded model block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bizcardx/Card50.h"

// Recognition language set by Card50_SetLang (initial 0).
extern int32_t Card_LanguageCode;
// 0 for the Chinese languages, 16 for the Latin-script ones (initial 0).
extern int32_t Card_ScriptMode;
extern OcrProgressProc Card_ProgressProc;
extern OcrCancelProc Card_CancelProc;

// The settings a run reads: the engine's as the run began.
struct CardRunSettings {
  int32_t languageCode;
  int32_t scriptMode;
  OcrProgressProc progress;
  OcrCancelProc cancel;
};

// The engine's current settings, which a run takes as it begins.
CardRunSettings Card_RunSettings();

// The whole content of the model file, and its size.
extern uint8_t* ModelBlock;
extern size_t ModelBlockSize;

struct LatinRunContext;

// One recognition run as the preprocessing and line recognition see it: the
// Latin recogniser's context, the settings as the run began and the line
// recognition's language word. The export that starts the run makes it and
// hands it down.
struct CardRun {
  explicit CardRun(LatinRunContext& context) : latin(context) {}

  LatinRunContext& latin;
  CardRunSettings settings = Card_RunSettings();
  // 255 undecided, 0 Chinese, 16 Latin script; line recognition sets it on
  // every call.
  int32_t script = 255;

  // Polls the cancel callback, then reports a progress value. Returns 0 or
  // kCardCancelled (nothing is reported then).
  int32_t Progress(int percent) const;
  // Polls the cancel callback only.
  bool Cancelled() const;
};
