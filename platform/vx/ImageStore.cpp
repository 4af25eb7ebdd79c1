/*
 * Keeps a process-wide table from integer handles to shared images, with one mutex guarding the
 * map and the handle counter.
 */
#include "vx/ImageStore.h"

#include <mutex>
#include <unordered_map>

namespace vx {
namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<int, std::shared_ptr<Image>> images;
  int next = 1;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

int AddImage(cv::Mat pixels) {
  if (pixels.empty()) return 0;
  auto image = std::make_shared<Image>();
  image->pixels = std::move(pixels);
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const int handle = t.next++;
  if (t.next <= 0) t.next = 1;
  t.images.emplace(handle, std::move(image));
  return handle;
}

std::shared_ptr<Image> FindImage(int handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.images.find(handle);
  return it == t.images.end() ? nullptr : it->second;
}

void RemoveImage(int handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.images.erase(handle);
}

cv::Mat TakeImage(int handle) {
  std::shared_ptr<Image> image;
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.images.find(handle);
    if (it == t.images.end()) return {};
    image = std::move(it->second);
    t.images.erase(it);
  }
  // The pixels are given up only when this is the last shared_ptr and the matrix alone holds its
  // buffer; `u` is null for a matrix wrapped around outside memory. Otherwise the result is empty,
  // and the handle is gone all the same.
  if (image.use_count() != 1 || image->pixels.u == nullptr || image->pixels.u->refcount != 1) return {};
  return std::move(image->pixels);
}

size_t ImageCount() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.images.size();
}

}  // namespace vx
