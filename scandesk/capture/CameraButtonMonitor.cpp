#include "capture/CameraButtonMonitor.h"

CameraButtonMonitor::CameraButtonMonitor() = default;
CameraButtonMonitor::~CameraButtonMonitor() = default;

void CameraButtonMonitor::Start(HWND owner) {}

void CameraButtonMonitor::Stop() { m_bRunning = false; }
