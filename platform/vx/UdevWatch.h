// Video capture nodes through libudev: the ones present now, and a monitor
// of arrivals and removals to poll alongside other descriptors.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct CameraNode {
  std::string node;       // /dev/videoN
  std::string vendorId;   // four hex digits, lower case
  std::string productId;
  std::string product;
};

class UdevWatch {
 public:
  UdevWatch();
  ~UdevWatch();
  UdevWatch(const UdevWatch&) = delete;
  UdevWatch& operator=(const UdevWatch&) = delete;

  bool ok() const;
  std::vector<CameraNode> Present();
  // The monitor's descriptor, readable when an event waits; -1 without one.
  int fd() const;
  struct Event {
    bool added = false;
    CameraNode camera;
  };
  // The waiting event, if it concerns a capture node.
  std::optional<Event> Receive();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx
