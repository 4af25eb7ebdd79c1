/*
 * Maps int handles to shared views under one mutex. Callers get their own shared_ptr, so a view
 * removed while in use lives until its last holder lets go.
 */
#include "pageview/view/ViewRegistry.h"

#include <map>
#include <mutex>

namespace pageview {
namespace {

std::mutex g_mutex;
std::map<int, std::shared_ptr<View>> g_views;
// Starts at 1, so 0 finds no view.
int g_next = 1;

}  // namespace

int AddView(std::shared_ptr<View> view) {
  std::lock_guard lock(g_mutex);
  const int handle = g_next++;
  g_views.emplace(handle, std::move(view));
  return handle;
}

std::shared_ptr<View> FindView(int handle) {
  std::lock_guard lock(g_mutex);
  auto it = g_views.find(handle);
  return it == g_views.end() ? nullptr : it->second;
}

std::shared_ptr<View> RemoveView(int handle) {
  std::lock_guard lock(g_mutex);
  auto it = g_views.find(handle);
  if (it == g_views.end()) return nullptr;
  std::shared_ptr<View> view = std::move(it->second);
  g_views.erase(it);
  return view;
}

}  // namespace pageview
