/*
 * Looks up engines by model name and shape banks by their exact family list, creating missing
 * ones; growing either list leaves returned pointers and references valid until Clear.
 */
#include "ReaderSet.h"

#include "GlyphShapes.h"

namespace tesslines {

ReaderSet::ReaderSet() = default;
ReaderSet::~ReaderSet() = default;
void ReaderSet::Clear() {
  readers_.clear();
  shapes_.clear();
}

ShapeBank& ReaderSet::Shapes(const std::vector<std::string>& families) {
  for (auto& [kept, bank] : shapes_)
    if (kept == families) return *bank;
  shapes_.emplace_back(families, std::make_unique<ShapeBank>(families));
  return *shapes_.back().second;
}

Reader* ReaderSet::Get(const std::string& model) {
  for (auto& r : readers_)
    if (r->Model() == model) return r->Start() ? r.get() : nullptr;
  // A reader that fails to start stays listed, so later calls return null without another load.
  readers_.push_back(std::make_unique<Reader>(model));
  return readers_.back()->Start() ? readers_.back().get() : nullptr;
}

}  // namespace tesslines
