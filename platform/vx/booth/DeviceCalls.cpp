// The booth's device calls: type, index and the property page.
#include <QApplication>
#include <QThread>

#include "ui/message.h"
#include "vx/DeviceTable.h"
#include "vx/Log.h"
#include "vx/V4l2Camera.h"
#include "vx/booth/CameraControls.h"
#include "vx/booth/PropertyDialog.h"
#include "vx/vx.h"

namespace {

// The node ends the display name: "usb#vid_xxxx&pid_yyyy&#/dev/videoN".
std::string NodeOf(const std::string& displayName) {
  const size_t hash = displayName.rfind('#');
  return hash == std::string::npos ? std::string() : displayName.substr(hash + 1);
}

std::unique_ptr<vxbooth::CameraControls> ControlsOf(const std::shared_ptr<vx::Device>& device) {
  if (auto* camera = dynamic_cast<vx::V4l2Camera*>(&device->source()))
    return vxbooth::OpenV4l2Controls(NodeOf(camera->DisplayName()));
  return vxbooth::SourceControls(device);
}

}  // namespace

extern "C" {

int vxGetDevVelloxType(int device) { return vx::DeviceTable::Get().Find(device) ? 1 : 0; }

int vxGetDevIndex(int device) {
  auto d = vx::DeviceTable::Get().Find(device);
  return d ? d->index() : -1;
}

int vxShowProperty(int device, HWND parent) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr || QThread::currentThread() != app->thread()) {
    vx::Log("property page: needs the GUI thread of an application");
    return 0;
  }
  auto d = vx::DeviceTable::Get().Find(device);
  if (!d) return 0;
  QWidget* owner = nullptr;
  if (parent != nullptr) {
    QWidget* widget = ui::WidgetOfHwnd(parent);
    if (widget == nullptr) return 0;
    // A dialog is owned by a top-level window, whichever child is given (a
    // child's translucent or live-painted surface must not be the owner's).
    owner = widget->window();
  }
  std::unique_ptr<vxbooth::CameraControls> controls = ControlsOf(d);
  if (!controls) return 0;
  vxbooth::PropertyDialog dialog(*controls, QString::fromStdString(d->source().FriendlyName()), owner);
  dialog.exec();
  return 1;
}

}  // extern "C"
