/*
 * Builds https URLs and runs one blocking request at a time over a reused libcurl easy handle.
 * Perform resets the handle, sets its options from the request and the transport, and lets the
 * write callback collect the reply while the progress callback watches the cancel flag. It then
 * detaches pointers to memory that ends with the request and turns libcurl's result into an
 * HttpReply. URLs come from ServiceUrl, where an empty string means the host was refused.
 */
#include "jobs/online/OnlineHttp.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace online {

void EnsureCurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

CurlHandle::CurlHandle() {
  EnsureCurlGlobalInit();
  handle_ = curl_easy_init();
}

CurlHandle::~CurlHandle() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

size_t OnlineOcrWriteCallback(char* data, size_t size, size_t count, void* reply) {
  auto* out = static_cast<std::string*>(reply);
  const size_t n = size * count;
  // The string never passes the cap, so this subtraction cannot wrap. With 1 byte left, a chunk of
  // 2 returns 0, which libcurl takes as a write error and ends the transfer.
  if (n > kMaxReplyBytes - out->size()) return 0;
  out->append(data, n);
  return n;
}

namespace {

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
};

int OnProgress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<int>*>(cancel);
  // A non-zero return makes libcurl abort the transfer; with a null flag the request simply runs
  // on.
  return flag != nullptr && flag->load() != 0 ? 1 : 0;
}

bool HostCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == ':' || c == '[' || c == ']';
}

}  // namespace

std::string ServiceUrl(const std::string& host, const std::string& path) {
  if (host.empty() || host.size() > 255) return {};
  for (char c : host)
    if (!HostCharacter(c)) return {};
  return "https://" + host + path;
}

HttpReply Perform(const CurlHandle& curl, const HttpRequest& request,
                  const OnlineTransport& transport) {
  HttpReply reply;
  CURL* h = curl.Get();
  if (h == nullptr) {
    reply.error = "curl_easy_init failed";
    return reply;
  }
  curl_easy_reset(h);
  HeaderList headers;
  for (const auto& line : request.headers) {
    // On failure curl_slist_append returns null and leaves the old list intact; keeping the result
    // apart lets HeaderList still free that list.
    curl_slist* next = curl_slist_append(headers.list, line.c_str());
    if (next == nullptr) {
      reply.error = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
      return reply;
    }
    headers.list = next;
  }
  // A cap of 2 turns 5 seconds into 2, a cap of 10 leaves 5, and a cap of 0 changes nothing.
  auto cap = [&](long seconds) {
    return transport.timeoutCapSeconds > 0 && transport.timeoutCapSeconds < seconds
               ? transport.timeoutCapSeconds
               : seconds;
  };
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!transport.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, transport.caFile.c_str());
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
  if (request.post) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The explicit size lets a body with zero bytes in it go out whole. libcurl does not copy
    // POSTFIELDS, so request.body must outlive the transfer.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(h, CURLOPT_HEADER, request.headersInReply ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnlineOcrWriteCallback);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
  // Refuses a reply by its announced length, before the data arrives; the write callback catches
  // those that announce none.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, cap(request.connectTimeout));
  curl_easy_setopt(h, CURLOPT_TIMEOUT, cap(request.totalTimeout));
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<int>*>(transport.cancel));

  const CURLcode rc = curl_easy_perform(h);
  // Nothing of this request may reach the next one on the same handle: the
  // header list and the post body die here.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
  // errorText is a local array, so the handle must let go of it before this function returns.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  if (rc != CURLE_OK) {
    if (rc == CURLE_WRITE_ERROR || rc == CURLE_FILESIZE_EXCEEDED)
      reply.error = "The reply is larger than 64 MiB.";
    else
      reply.error = errorText[0] != '\0' ? std::string(errorText) : curl_easy_strerror(rc);
    reply.body.clear();
    return reply;
  }
  long status = 0;
  if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) reply.status = status;
  // Any HTTP status, a 404 included, counts as a completed transfer; callers have to check the
  // status themselves.
  reply.ok = true;
  return reply;
}

}  // namespace online
