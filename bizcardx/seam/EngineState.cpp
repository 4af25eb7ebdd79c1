/*
 * Defines the engine's global settings and model pointer. A run copies the settings once through
 * Card_RunSettings, so later changes to the globals do not alter a run under way.
 */
#include "EngineState.h"

int32_t Card_LanguageCode = 0;
int32_t Card_ScriptMode = 0;

OcrProgressProc Card_ProgressProc = nullptr;
OcrCancelProc Card_CancelProc = nullptr;

uint8_t* ModelBlock = nullptr;
size_t ModelBlockSize = 0;

CardRunSettings Card_RunSettings() {
  return {Card_LanguageCode, Card_ScriptMode, Card_ProgressProc, Card_CancelProc};
}

bool CardRun::Cancelled() const { return settings.cancel != nullptr && settings.cancel() != 0; }

int32_t CardRun::Progress(int percent) const {
  if (Cancelled()) return kCardCancelled;
  if (settings.progress != nullptr) settings.progress(percent);
  return 0;
}
