/*
 * One table both defines which messages are key messages and says which of them a recording
 * blocks, so a new message needs only a row there.
 */
#include "dialogbase/PrivateMessages.h"

#include "dialogbase/UiMode.h"

namespace uimode {
namespace {

struct Gate {
  UINT message;
  bool ignoredWhileRecording;
};

constexpr Gate kGates[] = {
    {WM_KEY_SCAN, false},         {WM_GRAB_STILL, true},   {WM_KEY_RECORD_START, false},
    {WM_KEY_RECORD_STOP, false},  {WM_KEY_ZOOM_IN, true},  {WM_KEY_ZOOM_OUT, true},
};

const Gate* Find(UINT message) {
  for (const Gate& g : kGates)
    if (g.message == message) return &g;
  return nullptr;
}

}  // namespace

bool IsKeyMessage(UINT message) { return Find(message) != nullptr; }

bool AcceptsKeyMessage(UINT message, int previewMode, int uiMode) {
  const Gate* g = Find(message);
  if (!g || previewMode != 0) return false;
  // During a recording WM_KEY_ZOOM_IN is refused, but WM_KEY_RECORD_STOP passes, so the recording
  // can still be ended.
  return !(g->ignoredWhileRecording && uiMode == kRecording);
}

}  // namespace uimode
