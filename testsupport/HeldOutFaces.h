// The faces no model is trained on, as the build hands them to a test or a
// benchmark (vellox_held_out_faces(<target>) in cmake/HeldOutFaces.cmake).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The font files of a "|"-joined list.
inline std::vector<std::string> FaceList(std::string_view joined) {
  std::vector<std::string> out;
  while (!joined.empty()) {
    const size_t bar = joined.find('|');
    out.emplace_back(joined.substr(0, bar));
    if (bar == std::string_view::npos) break;
    joined.remove_prefix(bar + 1);
  }
  return out;
}

// A face's file name without folder and extension ("LXGWWenKai-Regular").
inline std::string FaceName(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return name.substr(0, name.rfind('.'));
}

#ifdef VELLOX_HELD_OUT_CJK_FACES
inline std::vector<std::string> HeldOutCjkFaces() { return FaceList(VELLOX_HELD_OUT_CJK_FACES); }
inline std::vector<std::string> HeldOutLatinFaces() { return FaceList(VELLOX_HELD_OUT_LATIN_FACES); }
#endif

}  // namespace testsupport
