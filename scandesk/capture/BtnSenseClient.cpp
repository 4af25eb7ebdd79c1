/*
 * Carries button codes from a library callback without context to one window, through a
 * process-wide owner that Open sets before registering and Close clears after unregistering.
 */
#include "capture/BtnSenseClient.h"

#include <atomic>

#include "capture/keys/HardwareKeyMessage.h"
#include "hid/BtnSense.h"

namespace {

std::atomic<HWND> g_owner{nullptr};
hwkeys::OwnerLink g_link = hwkeys::WindowOwnerLink();

}  // namespace

BtnSenseClient::BtnSenseClient() = default;
BtnSenseClient::~BtnSenseClient() { Close(); }

int BtnSenseClient::Open(HWND owner) {
  if (!owner) return 0;
  m_hOwner = owner;
  g_owner = owner;
  OpenCmdControl(&BtnSenseClient::OnBtnSenseCommand);
  m_bOpen = true;
  return 0;
}

void BtnSenseClient::Close() {
  if (!m_bOpen) return;
  CloseCmdControl();
  m_bOpen = false;
  // Another client may have opened since; its owner must survive this one's closing.
  if (g_owner == m_hOwner) g_owner = nullptr;
}

int BtnSenseClient::OnBtnSenseCommand(int code) {
  if (code >= 81 && code <= 87)
    if (HWND owner = g_owner) g_link.post(owner, hwkeys::WM_HARDWARE_KEY, static_cast<WPARAM>(hwkeys::KeySource::kBtnSense), code);
  return 0;
}

void BtnSenseClient::SetOwnerLink(hwkeys::OwnerLink link) { g_link = link; }
