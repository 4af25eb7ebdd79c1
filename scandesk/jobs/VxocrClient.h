// The main window's handle on the OCR add-on runtime: it can ask a running
// add-on recognition to stop, and it shuts the add-on down when it goes.
#pragma once

class LogWriter;

class VxocrClient {
 public:
  // `log` receives the shut-down line; it outlives the client.
  explicit VxocrClient(LogWriter* log);
  ~VxocrClient();
  VxocrClient(const VxocrClient&) = delete;
  VxocrClient& operator=(const VxocrClient&) = delete;

  void Stop();

 private:
  LogWriter* log_;
};
