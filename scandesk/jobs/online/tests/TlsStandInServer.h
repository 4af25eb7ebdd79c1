// A stand-in for the online OCR service: HTTPS on 127.0.0.1 (ephemeral
// port) with a certificate from a throwaway CA made for the test. It
// answers each request through a handler, records what it got, serves a
// bounded number of connections and stops by itself after its time limit.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

// The throwaway CA, a server certificate for 127.0.0.1 signed by it, and a
// second CA that signed nothing (for the wrong-CA case), made with the
// openssl tool in `folder`.
struct TestCertificates {
  std::string caFile, otherCaFile, certFile, keyFile;
  static TestCertificates Make(const std::string& folder);
};

struct Request {
  std::string method, target, body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string Header(const std::string& lowerName) const;
};

struct Response {
  // kCut: the headers announce the whole body, half of it is sent.
  enum class Mode { kAnswer, kDrop, kSlow, kCut };
  Mode mode = Mode::kAnswer;
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

class Server {
 public:
  using Handler = std::function<Response(const Request&)>;
  Server(const TestCertificates& certs, Handler handler,
         std::chrono::seconds lifetime = std::chrono::seconds(60), int maxConnections = 64);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<Request> Requests() const;

 private:
  void Run(std::chrono::steady_clock::time_point until, int maxConnections);
  void Serve(int fd);

  void* ctx_ = nullptr;  // SSL_CTX
  int listen_ = -1;
  int port_ = 0;
  Handler handler_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};

// Form fields of an application/x-www-form-urlencoded body, decoded.
std::map<std::string, std::string> FormFields(const std::string& body);
std::string Base64(const std::string& bytes);

}  // namespace standin
