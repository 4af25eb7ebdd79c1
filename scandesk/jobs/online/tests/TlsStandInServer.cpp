/*
 * Accepts TLS connections on loopback, reads one HTTP request from each, records it and sends back
 * what a handler returns. The constructor binds the socket and starts a thread; Run polls there
 * and passes each accepted socket to Serve, which does the handshake, the parsing and the answer
 * before the next client is taken. That thread and callers of Requests share the request list
 * under a mutex, while stop_ ends the accept loop and cuts slow answers short. The certificate
 * files must exist before a Server is built. The form and Base64 helpers work on strings alone.
 */
#include "jobs/online/tests/TlsStandInServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace standin {
namespace {

void Run(const std::string& command) {
  // The tool's output is discarded, so a non-zero status surfaces only as an exception naming the
  // command.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Turns '+' into a space and %XX into one byte: "%41" gives 4 * 16 + 1 = 65, 'A'. An escape that
// is cut short or not hexadecimal, such as "%4G", is kept as it stands.
std::string FormDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// The order matters: the CA must exist before it can sign the server's request, and the extension
// file must be written before the signing command reads it. The files use fixed names inside the
// folder.
TestCertificates TestCertificates::Make(const std::string& d) {
  TestCertificates c{d + "/ca.pem", d + "/other-ca.pem", d + "/server.pem", d + "/server.key"};
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  Run("openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + c.caFile +
      " -days 2 -subj /CN=StandInTestCA");
  Run("openssl req -x509" + ec + " -keyout " + d + "/other-ca.key -out " + c.otherCaFile +
      " -days 2 -subj /CN=OtherTestCA");
  Run("openssl req" + ec + " -keyout " + c.keyFile + " -out " + d + "/server.csr -subj /CN=127.0.0.1");
  // The address goes in as an IP subjectAltName, which clients match when they connect to a
  // numeric host. The temporary stream closes at the end of this statement, so the text is on disk
  // for the next command.
  std::ofstream(d + "/ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
  Run("openssl x509 -req -in " + d + "/server.csr -CA " + c.caFile + " -CAkey " + d +
      "/ca.key -CAcreateserial -out " + c.certFile + " -days 2 -extfile " + d + "/ext.cnf");
  return c;
}

// A missing header and an empty one both give an empty string. The name must already be in lower
// case, as Serve stores the keys that way.
std::string Request::Header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

Server::Server(const TestCertificates& certs, Handler handler, std::chrono::seconds lifetime,
               int maxConnections)
    : handler_(std::move(handler)) {
  // A client that gave up must not kill the test through a write.
  signal(SIGPIPE, SIG_IGN);
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr || SSL_CTX_use_certificate_file(ctx, certs.certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, certs.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("TLS set-up failed");
  ctx_ = ctx;
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one, for Host to
  // report.
  addr.sin_port = 0;
  if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 16) != 0)
    throw std::runtime_error("listen failed");
  socklen_t len = sizeof addr;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because the thread uses the context, the listening socket and the handler at
  // once. The lifetime counts from here.
  thread_ = std::thread(&Server::Run, this, std::chrono::steady_clock::now() + lifetime, maxConnections);
}

Server::~Server() {
  stop_ = true;
  // The thread must have ended before the socket and the TLS context it uses are released. This
  // waits for a connection in progress.
  if (thread_.joinable()) thread_.join();
  close(listen_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

// Returns a copy taken under the lock, so the caller can inspect it while the server goes on
// recording.
std::vector<Request> Server::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void Server::Run(std::chrono::steady_clock::time_point until, int maxConnections) {
  for (int served = 0; served < maxConnections && !stop_ && std::chrono::steady_clock::now() < until;) {
    pollfd p{listen_, POLLIN, 0};
    // The 100 ms limit lets the loop look at stop_ and the deadline again even when no client
    // comes.
    if (poll(&p, 1, 100) <= 0) continue;
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted before the handshake, so a client that refuses the certificate also uses up one of
    // maxConnections.
    ++served;
    Serve(fd);
    close(fd);
  }
}

void Server::Serve(int fd) {
  // Each receive waits at most 5 seconds, so a silent client cannot hold the single thread, and
  // the destructor's join, forever.
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) != 1) {  // e.g. the client refused the certificate
    SSL_free(ssl);
    return;
  }
  std::string data;
  char buf[16384];
  size_t headerEnd = std::string::npos;
  size_t need = 0;
  // Reads until the blank line has been seen and the announced body is complete, however the data
  // is split over reads. A close, an error or a time-out before that drops the connection with
  // nothing recorded.
  for (;;) {
    if (headerEnd == std::string::npos) {
      headerEnd = data.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        const std::string lower = Lower(data.substr(0, headerEnd));
        const size_t cl = lower.find("\r\ncontent-length:");
        // The 17 skips "\r\ncontent-length:", and strtoul passes over the space after it. With
        // headerEnd at 60 and a length of 20, need is 60 + 4 + 20 = 84; without the header the
        // body counts as empty.
        need = headerEnd + 4 + (cl == std::string::npos ? 0 : std::strtoul(lower.c_str() + cl + 17, nullptr, 10));
      }
    }
    if (headerEnd != std::string::npos && data.size() >= need) break;
    const int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) {
      SSL_free(ssl);
      return;
    }
    data.append(buf, static_cast<size_t>(n));
  }
  Request req;
  const std::string head = data.substr(0, headerEnd);
  size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  const size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
  req.method = first.substr(0, sp1);
  req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  // Each pass takes the line after the previous CRLF; the last header line has none, which sets
  // lineEnd to npos and ends the loop. A line without a colon is skipped, and a repeated name
  // keeps its last value.
  while (lineEnd != std::string::npos && lineEnd < head.size()) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t v = colon + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    req.headers[Lower(line.substr(0, colon))] = line.substr(v);
  }
  req.body = data.substr(headerEnd + 4, need - headerEnd - 4);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the handler runs, so dropped, slow and cut answers show up in Requests too.
    requests_.push_back(req);
  }
  const Response r = handler_(req);
  // The client sees the connection end with no HTTP answer at all.
  if (r.mode == Response::Mode::kDrop) {
    SSL_free(ssl);
    return;
  }
  if (r.mode == Response::Mode::kSlow) {
    // Longer than the client's capped time-out; stops early when the test ends.
    for (int i = 0; i < 40 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string reason = r.status == 200 ? "OK" : "Error";
  // Content-Length gives the full size even for kCut: a body of 9 bytes is announced as 9 but only
  // 4 are sent.
  const std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason +
                          "\r\nContent-Type: " + r.contentType + "\r\nContent-Length: " +
                          std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" +
                          (r.mode == Response::Mode::kCut ? r.body.substr(0, r.body.size() / 2) : r.body);
  SSL_write(ssl, out.data(), static_cast<int>(out.size()));
  SSL_shutdown(ssl);
  SSL_free(ssl);
}

// Splits at '&' and '=' before decoding, so an encoded %26 or %3D stays part of its value. "a=1&b"
// gives a = "1" and b = "". Empty pairs are skipped, and a repeated name keeps its last value.
std::map<std::string, std::string> FormFields(const std::string& body) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  // When no '&' is left, amp is the body's size and start becomes size + 1, which ends the loop.
  while (start <= body.size()) {
    size_t amp = body.find('&', start);
    if (amp == std::string::npos) amp = body.size();
    const std::string pair = body.substr(start, amp - start);
    const size_t eq = pair.find('=');
    if (!pair.empty())
      out[FormDecode(pair.substr(0, eq))] = eq == std::string::npos ? "" : FormDecode(pair.substr(eq + 1));
    start = amp + 1;
  }
  return out;
}

std::string Base64(const std::string& bytes) {
  static constexpr char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Each three bytes form a 24-bit number that is cut into four 6-bit indexes: "Man" gives 19, 22,
  // 5, 46, which is "TWFu".
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += k[(v >> 6) & 63];
    out += k[v & 63];
  }
  // One or two bytes remain; the missing ones count as zero bits and '=' fills the group to four
  // characters. "M" gives "TQ==" and "Ma" gives "TWE=".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace standin
