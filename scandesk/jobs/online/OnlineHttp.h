// The HTTPS client of the online OCR jobs over libcurl's easy interface.
// Every request goes over HTTPS with peer and host verification, never
// follows a redirect, has no verbose output and sets all of its options
// anew on the busy dialog's one easy handle. Replies are capped.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

typedef void CURL;

namespace online {

// Largest reply body taken; a longer one fails the request.
inline constexpr size_t kMaxReplyBytes = 64u << 20;

// libcurl's global set-up, done once per process (the call is not
// thread-safe, so it is never repeated per dialog). Never undone: other
// dialogs of the process may still hold handles.
void EnsureCurlGlobalInit();

// The easy handle of one busy dialog: made when the dialog opens, cleaned
// up when it closes. Get() is null when libcurl gave no handle.
class CurlHandle {
 public:
  CurlHandle();
  ~CurlHandle();
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;
  CURL* Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  CURL* handle_ = nullptr;
};

// Appends size * count bytes to the reply string; taking fewer (which ends
// the transfer) only when the reply would pass kMaxReplyBytes.
size_t OnlineOcrWriteCallback(char* data, size_t size, size_t count, void* reply);

// How requests reach the service. The program uses the system's trust
// store; tests hand a CA file and a shorter time-out.
struct OnlineTransport {
  std::string caFile;            // PEM bundle to trust instead of the system's
  long timeoutCapSeconds = 0;    // when > 0, no time-out is longer
  const std::atomic<int>* cancel = nullptr;  // non-zero aborts a running request
};

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;
  bool post = false;
  std::string body;
  long connectTimeout = 5;
  long totalTimeout = 30;
  bool headersInReply = false;  // response headers in front of the body
};

struct HttpReply {
  bool ok = false;      // the transfer completed
  std::string error;    // libcurl's error text when it did not
  long status = 0;      // HTTP status (0 when it could not be had)
  std::string body;
};

HttpReply Perform(const CurlHandle& curl, const HttpRequest& request,
                  const OnlineTransport& transport);

// "https://" + host + path, or empty when the host is not a bare host name
// or address with an optional port (nothing that could add a path, user
// or query to the URL).
std::string ServiceUrl(const std::string& host, const std::string& path);

}  // namespace online
