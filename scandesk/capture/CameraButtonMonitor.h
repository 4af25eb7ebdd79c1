// The camera's own button, read through its UVC extension unit: the poll
// thread reads the button code (property 12) about once every 1.2 s and
// posts it to the owner window as WM_HARDWARE_KEY, and writes the capture
// busy state (property 11) so that the camera knows when the program is
// still storing the last capture. The owner window turns the code into its
// message on its own thread (MessageForCode), where the gates are checked.
//
// The bound camera belongs to the poll thread while it runs; Start binds
// before the thread starts and Stop releases it after the thread ended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/keys/HardwareKeySettings.h"
#include "capture/keys/OwnerLink.h"
#include "hid/uvcxu.h"
#include "win/types.h"

class CameraButtonMonitor;

// The vendor and product id in a camera display name
// ("usb#vid_2e1a&pid_0101&#/dev/video0"), lower-cased; false when either
// is missing.
bool ParseVidPid(const std::string& displayName, std::string* vendorId, std::string* productId);
// Binds the first listed scanner camera into the monitor; 1 when one is
// bound, else 0.
int FindScannerCamera(CameraButtonMonitor& monitor);
// The extension unit's property `id` (4 bytes, little-endian); 0 on success.
int GetXuProperty(hid::XuCamera* camera, int id, void* data, int length);
int SetXuProperty(hid::XuCamera* camera, int id, const void* data, int length);

class CameraButtonMonitor {
 public:
  static constexpr int kButtonProperty = 12;
  static constexpr int kBusyProperty = 11;

  // A video capture device as the camera search sees it: its display name,
  // and how its extension unit is opened (null when it cannot be).
  struct CameraCandidate {
    std::string displayName;
    std::function<std::unique_ptr<hid::XuCamera>()> bind;
  };
  using CameraLister = std::function<std::vector<CameraCandidate>()>;

  CameraButtonMonitor();
  ~CameraButtonMonitor();
  CameraButtonMonitor(const CameraButtonMonitor&) = delete;
  CameraButtonMonitor& operator=(const CameraButtonMonitor&) = delete;

  // Binds the scanner camera; with one bound and an owner, starts polling.
  void Start(HWND owner);
  // Wakes and joins the poll thread and releases the camera.
  void Stop();
  bool IsRunning() const { return m_poll.joinable(); }
  bool HasCamera() const { return m_camera != nullptr; }

  // Set while a capture is on its way into the book.
  void SetBusy(bool busy) { m_bBusy = busy; }
  bool IsBusy() const { return m_bBusy; }
  // 1 while a recording runs (kept in step by the capture tool bar).
  void SetRecordToggle(int toggle) { m_nToggle = toggle ? 1 : 0; }
  int RecordToggle() const { return m_nToggle; }

  // The owner's message for a button code (0 for none); code 2 alternates
  // between record start and stop and flips the toggle. GUI thread.
  UINT MessageForCode(int code);

  // Set before Start.
  void SetCameraLister(CameraLister lister) { m_lister = std::move(lister); }
  void SetCameraList(std::vector<hwkeys::UsbIds> cameras) { m_cameras = std::move(cameras); }
  // The GUID of the button's extension unit, as the settings write it.
  void SetUnitGuid(std::string guid) { m_unitGuid = std::move(guid); }
  void SetOwnerLink(hwkeys::OwnerLink link) { m_link = link; }

 private:
  friend int FindScannerCamera(CameraButtonMonitor& monitor);
  void PollThread();
  // Waits up to `ms`; true when Stop asked the thread to end.
  bool SleepOrStop(int ms);

  std::unique_ptr<hid::XuCamera> m_camera;
  std::atomic<bool> m_bBusy{false};
  HWND m_hOwner = nullptr;
  std::atomic<int> m_nToggle{0};
  bool m_bRunning = false;  // poll thread only
  CameraLister m_lister;
  std::vector<hwkeys::UsbIds> m_cameras;
  std::string m_unitGuid;
  hwkeys::OwnerLink m_link;

  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_bStop = false;  // under m_mutex
  std::thread m_poll;
};
