#include "EngineState.h"

int32_t Card_LanguageCode = 0;
int32_t Card_ScriptMode = 0;
thread_local int32_t Card_CardScript = 255;

OcrProgressProc Card_ProgressProc = nullptr;
OcrCancelProc Card_CancelProc = nullptr;

uint8_t* ModelBlock = nullptr;
size_t ModelBlockSize = 0;

namespace {

thread_local const CardRunSettings* t_settings = nullptr;

}  // namespace

CardRunSettings Card_RunSettings() {
  if (t_settings != nullptr) return *t_settings;
  return {Card_LanguageCode, Card_ScriptMode, Card_ProgressProc, Card_CancelProc};
}

CardSettingsScope::CardSettingsScope() : settings_(Card_RunSettings()), previous_(t_settings) {
  t_settings = &settings_;
}

CardSettingsScope::~CardSettingsScope() { t_settings = previous_; }

bool Card_Cancelled() {
  const OcrCancelProc cancel = Card_RunSettings().cancel;
  return cancel != nullptr && cancel() != 0;
}

int32_t Card_Progress(int percent) {
  if (Card_Cancelled()) return kCardCancelled;
  if (const OcrProgressProc progress = Card_RunSettings().progress; progress != nullptr) progress(percent);
  return 0;
}
