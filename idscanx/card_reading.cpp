// The front and back readers behind the exports: the caller's grey image
// and rectangle checked, then the side read.
#include <algorithm>

#include "card_image.h"
#include "card_steps.h"
#include "engine_state.h"
#include "field_location.h"

namespace idscanx {

namespace {

// The caller's grey image with the rectangle inside it, or -1005.
int CheckedImage(const uint8_t* grey, int w, int h, int left, int top, int right, int bottom,
                 GreyImage& g, CardRect& card) {
  if (!grey || w < 1 || h < 1 || left < 0 || top < 0 || right >= w || bottom >= h || right < left ||
      bottom < top)
    return kErrBadArgument;
  g = GreyImage(w, h);
  std::copy_n(grey, size_t(w) * size_t(h), g.px.begin());
  card = {left, top, right, bottom};
  return 0;
}

}  // namespace

int ReadFrontFields(const uint8_t* grey, int w, int h, int left, int top, int right, int bottom,
                    IdCardResult* result) {
  if (!Engine().ModelLoaded()) return kErrNotInitialised;
  GreyImage g;
  CardRect card;
  const int rc = CheckedImage(grey, w, h, left, top, right, bottom, g, card);
  return rc != 0 ? rc : ReadFrontSide(g, card, *result);
}

int ReadBackFields(const uint8_t* grey, int w, int h, int left, int top, int right, int bottom,
                   IdCardResult* result) {
  if (!Engine().ModelLoaded()) return kErrNotInitialised;
  GreyImage g;
  CardRect card;
  const int rc = CheckedImage(grey, w, h, left, top, right, bottom, g, card);
  return rc != 0 ? rc : ReadBackSide(g, card, Engine().variant, *result);
}

}  // namespace idscanx
