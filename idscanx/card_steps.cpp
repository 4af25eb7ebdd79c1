/*
 * Each entry point refuses with kErrNotInitialised until the shared engine state reports a loaded
 * model.
 */
#include "card_steps.h"

#include "engine_state.h"

namespace idscanx {

int PrepareCardImage(const uint8_t* bgr, int w, int h, int left, int top, int right, int bottom,
                     PreparedCard& out) {
  // Cleared ahead of the model check, so even a refused call leaves no earlier card in `out`.
  out = {};
  if (!Engine().ModelLoaded()) return kErrNotInitialised;
  Engine().side = 0;
  return 0;
}

int ReadFrontFields(const uint8_t* grey, int w, int h, int left, int top, int right, int bottom,
                    IdCardResult* result) {
  if (!Engine().ModelLoaded()) return kErrNotInitialised;
  return 0;
}

int ReadBackFields(const uint8_t* grey, int w, int h, int left, int top, int right, int bottom,
                   IdCardResult* result) {
  if (!Engine().ModelLoaded()) return kErrNotInitialised;
  return 0;
}

}  // namespace idscanx
