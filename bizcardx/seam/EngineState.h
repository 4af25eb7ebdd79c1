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
// The line-recognition language word (initial 255), one a thread; line
// recognition rewrites it on every call.
extern thread_local int32_t Card_CardScript;

extern OcrProgressProc Card_ProgressProc;
extern OcrCancelProc Card_CancelProc;

// The settings a run reads: the engine's as the run began.
struct CardRunSettings {
  int32_t languageCode;
  int32_t scriptMode;
  OcrProgressProc progress;
  OcrCancelProc cancel;
};

// The calling thread's run settings: those a CardSettingsScope took, else
// the engine's current ones.
CardRunSettings Card_RunSettings();

// Takes the engine's current settings for the calling thread's run, until
// the scope ends.
class CardSettingsScope {
 public:
  CardSettingsScope();
  ~CardSettingsScope();
  CardSettingsScope(const CardSettingsScope&) = delete;
  CardSettingsScope& operator=(const CardSettingsScope&) = delete;

 private:
  CardRunSettings settings_;
  const CardRunSettings* previous_;
};

// The whole content of the model file, and its size.
extern uint8_t* ModelBlock;
extern size_t ModelBlockSize;

// Polls the cancel callback, then reports a progress value. Returns 0 or
// kCardCancelled (nothing is reported then).
int32_t Card_Progress(int percent);
// Polls the cancel callback only.
bool Card_Cancelled();
