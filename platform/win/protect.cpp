/*
 * Encrypts texts under a key kept in a per-user file and decrypts them again. Both directions
 * share one layout: the prefix, then Base64 of nonce, authentication tag and cipher text.
 * Encrypting tries to create the key file when it cannot read one, while decrypting just reads it.
 */
#include "win/protect.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "win/paths.h"
#include "win/strings.h"

namespace win {
namespace {

constexpr std::u16string_view kPrefix = u"vxp1:";
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool ReadAll(int fd, unsigned char* p, size_t n) {
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    // read may return fewer bytes than asked, hence the loop; an end of file before n bytes counts
    // as failure.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool ReadKey(const std::string& path, Key& key) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  // The checks use the open descriptor, so they apply to the very file that is read, even if the
  // path is replaced meanwhile.
  bool ok = fstat(fd, &st) == 0 && st.st_uid == getuid() &&
            static_cast<size_t>(st.st_size) == key.size();
  if (ok && (st.st_mode & 077) != 0) fchmod(fd, 0600);
  ok = ok && ReadAll(fd, key.data(), key.size());
  close(fd);
  return ok;
}

// Creates the key file once; a racing process's key wins through link().
bool LoadOrCreateKey(Key& key) {
  if (sodium_init() < 0) return false;
  const std::string path = SecretKeyPath();
  if (ReadKey(path, key)) return true;
  const std::string folder = path.substr(0, path.find_last_of('/'));
  if (!MakeDirectories(folder)) return false;
  // The temporary file sits beside the key because link() cannot cross file systems.
  std::string tmp = path + ".XXXXXX";
  const int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  fchmod(fd, 0600);
  Key fresh;
  crypto_secretbox_keygen(fresh.data());
  const bool written = write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
                       fsync(fd) == 0;
  close(fd);
  // link() fails when the name exists, so an existing key is not overwritten, and the name appears
  // after the whole key is written and synced. Its result is not needed: ReadKey below loads
  // whichever key holds the name.
  if (written) link(tmp.c_str(), path.c_str());
  unlink(tmp.c_str());
  sodium_memzero(fresh.data(), fresh.size());
  return ReadKey(path, key);
}

}  // namespace

std::string SecretKeyPath() { return JoinPath(ConfigFolder(), "vellox/secret.key"); }

bool IsProtectedSecret(std::u16string_view stored) {
  return stored.substr(0, kPrefix.size()) == kPrefix;
}

std::optional<std::u16string> ProtectSecret(std::u16string_view plain) {
  Key key;
  if (!LoadOrCreateKey(key)) return std::nullopt;
  const std::string message = Utf16ToUtf8(plain);
  // A 5-byte message needs 24 + 16 + 5 = 45 bytes for nonce, tag and cipher text.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 message.size());
  unsigned char* nonce = box.data();
  // A nonce must not repeat under one key; a fresh random one also makes equal secrets read
  // differently when stored.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                        nonce, key.data());
  sodium_memzero(key.data(), key.size());
  std::string b64(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the terminating zero, which is cut off here: 45 bytes give 60
  // characters in a buffer of 61.
  b64.resize(std::char_traits<char>::length(b64.c_str()));
  return std::u16string(kPrefix) + Utf8ToUtf16(b64);
}

std::optional<std::u16string> UnprotectSecret(std::u16string_view stored) {
  if (!IsProtectedSecret(stored)) return std::u16string(stored);
  const std::string b64 = Utf16ToUtf8(stored.substr(kPrefix.size()));
  std::vector<unsigned char> box(b64.size());
  size_t len = 0;
  if (sodium_init() < 0 ||
      sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  Key key;
  // No key is created here, as a new one could not open an existing value.
  if (!ReadKey(SecretKeyPath(), key)) return std::nullopt;
  // The length check above keeps this subtraction from wrapping; a length of exactly nonce plus
  // tag means an empty secret.
  std::string message(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const int r = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(message.data()), box.data() + crypto_secretbox_NONCEBYTES,
      len - crypto_secretbox_NONCEBYTES, box.data(), key.data());
  sodium_memzero(key.data(), key.size());
  if (r != 0) return std::nullopt;
  return Utf8ToUtf16(message);
}

}  // namespace win
