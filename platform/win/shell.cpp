/*
 * Launches child processes with posix_spawn and waits for them, so that they do not stay behind as
 * zombies. Both entry points check the path before they spawn. A program goes straight to a
 * detached waiting thread, while the desktop opener is first polled for its exit status and handed
 * to such a thread only if it outlasts the deadline.
 */
#include "win/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace win {
namespace {

LaunchResult Error(std::string what) {
  LaunchResult r;
  r.error = std::move(what);
  return r;
}

// Spawns path with args; pid out. posix_spawn reports exec failures itself.
LaunchResult Spawn(const std::string& path, const std::vector<std::string>& args,
                   const std::string& workingDir, pid_t& pid) {
  std::vector<std::string> argvStore;
  argvStore.push_back(path);
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  // These are raw pointers into argvStore, so the store must be complete before they are taken and
  // must not change until the spawn is done.
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child gets its own session, apart from this one's terminal, and the empty mask keeps it
  // from inheriting signals blocked in the calling thread.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

  const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself and need not set errno, hence strerror(rc).
  if (rc != 0) return Error("cannot start " + path + ": " + std::strerror(rc));
  LaunchResult ok;
  ok.ok = true;
  return ok;
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Folders usually carry execute permission too, so without the S_ISREG test ShellOpen would try to
// run a folder instead of passing it to the opener.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

LaunchResult StartProgram(const std::string& path, const std::vector<std::string>& args,
                          const std::string& workingDir) {
  if (path.empty()) return Error("no program given");
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return Error(path + " does not exist");
  if (!IsExecutableFile(path)) return Error(path + " is not a program");
  pid_t pid = 0;
  LaunchResult r = Spawn(path, args, workingDir, pid);
  if (r.ok) ReapInBackground(pid);
  return r;
}

LaunchResult ShellOpen(const std::string& path) {
  if (path.empty()) return Error("nothing to open");
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return Error(path + " does not exist");
  if (IsExecutableFile(path)) {
    const auto slash = path.find_last_of('/');
    return StartProgram(path, {}, slash == std::string::npos ? std::string() : path.substr(0, slash));
  }
  pid_t pid = 0;
  std::string opener = "/usr/bin/xdg-open";
  if (access(opener.c_str(), X_OK) != 0) return Error("no desktop opener (xdg-open) installed");
  // A relative path that starts with '-' must not read as an option.
  const std::string arg = path[0] == '-' ? "./" + path : path;
  LaunchResult r = Spawn(opener, {arg}, {}, pid);
  if (!r.ok) return r;
  // xdg-open hands the document on and ends; its status tells whether a
  // program took it. One that stays (a terminal opener) is taken as started.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // WNOHANG returns 0 while the child is still running, which lets the loop keep to its
    // deadline.
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return r;
      return Error("no program could open " + path);
    }
    // No status can be had, for instance because SIGCHLD is ignored and the system has already
    // discarded it; the launch then counts as started.
    if (w < 0 && errno != EINTR) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ReapInBackground(pid);
  return r;
}

}  // namespace win
