// One scanner program per user: the named lock "scan desk 201704071028" is
// held for the life of the first instance, which listens on a local socket
// beside the lock file. A later start finds the lock taken, asks the first
// instance over the socket to come forward, and ends.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace win {
class NamedLock;
}

inline constexpr char kInstanceName[] = "scan desk 201704071028";

class InstanceChannel final : public QObject {
 public:
  explicit InstanceChannel(std::string name = kInstanceName);
  ~InstanceChannel() override;
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  // True for the first instance: the lock is now held and later starts are
  // heard. False when another instance holds it; that one has been asked to
  // come forward (as far as it answers within about two seconds).
  bool Claim();
  bool IsFirst() const { return first_; }

  // Runs on this object's thread whenever a later start asks for the window.
  void SetActivateHandler(std::function<void()> handler) { onActivate_ = std::move(handler); }

  // The socket a lock name listens on.
  static std::string SocketPath(const std::string& name);

 private:
  void OnNewConnection();
  bool AskFirstInstance() const;

  std::string name_;
  std::unique_ptr<win::NamedLock> lock_;
  QLocalServer* server_ = nullptr;  // a Qt child
  std::function<void()> onActivate_;
  bool first_ = false;
};
