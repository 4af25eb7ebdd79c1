// Protection of secrets kept in settings files: libsodium secretbox under a
// per-user key file ($XDG_CONFIG_HOME/vellox/secret.key, mode 0600, made at
// first use). A protected value reads "vxp1:" followed by Base64 of nonce and
// cipher text; any other value is a plain legacy value and reads as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

// The protected form, or nothing when no key is available (the caller must
// then not store the secret at all).
VX_EXPORT std::optional<std::u16string> ProtectSecret(std::u16string_view plain);
// The plain secret: decrypted from a protected value, or the value itself
// when it is a plain one. Nothing when a protected value does not decrypt
// (other user's key, damaged text).
VX_EXPORT std::optional<std::u16string> UnprotectSecret(std::u16string_view stored);
VX_EXPORT bool IsProtectedSecret(std::u16string_view stored);
VX_EXPORT std::string SecretKeyPath();

}  // namespace win
