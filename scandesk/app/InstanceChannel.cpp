#include "app/InstanceChannel.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include "win/namedlock.h"

namespace {

// The one request a later start may make; anything else is ignored.
constexpr char kActivate[] = "activate\n";
constexpr int kWaitMs = 2000;

}  // namespace

InstanceChannel::InstanceChannel(std::string name)
    : name_(std::move(name)), lock_(std::make_unique<win::NamedLock>(name_)) {}

InstanceChannel::~InstanceChannel() {
  if (server_) server_->close();
  if (first_) lock_->Release();
}

std::string InstanceChannel::SocketPath(const std::string& name) {
  return win::NamedLockPath(name) + ".sock";
}

bool InstanceChannel::Claim() {
  if (first_) return true;
  // Without a lock file nothing can tell instances apart: run.
  if (lock_->IsOpen() && !lock_->TryAcquire()) {
    AskFirstInstance();
    return false;
  }
  first_ = lock_->IsOpen();
  if (!first_) return true;

  const QString path = QString::fromStdString(SocketPath(name_));
  // Only the lock holder gets here, so a socket file left over is stale.
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::OnNewConnection);
  server_->listen(path);
  return true;
}

void InstanceChannel::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 64) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(64);
      socket->disconnectFromServer();
      if (line == kActivate && onActivate_) onActivate_();
    });
  }
}

bool InstanceChannel::AskFirstInstance() const {
  const QString path = QString::fromStdString(SocketPath(name_));
  QElapsedTimer clock;
  clock.start();
  // The first instance listens right after taking the lock; give it a moment.
  while (clock.elapsed() < kWaitMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(kWaitMs - static_cast<int>(clock.elapsed()))) {
      socket.write(kActivate);
      const bool sent = socket.waitForBytesWritten(kWaitMs);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(500);
      return sent;
    }
    QThread::msleep(50);
  }
  return false;
}
