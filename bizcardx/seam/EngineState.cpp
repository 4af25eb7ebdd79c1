#include "EngineState.h"

int32_t Card_LanguageCode = 0;
int32_t Card_ScriptMode = 0;
thread_local int32_t Card_CardScript = 255;

OcrProgressProc Card_ProgressProc = nullptr;
OcrCancelProc Card_CancelProc = nullptr;

uint8_t* ModelBlock = nullptr;
size_t ModelBlockSize = 0;

bool Card_Cancelled() { return Card_CancelProc != nullptr && Card_CancelProc() != 0; }

int32_t Card_Progress(int percent) {
  if (Card_Cancelled()) return kCardCancelled;
  if (Card_ProgressProc != nullptr) Card_ProgressProc(percent);
  return 0;
}
