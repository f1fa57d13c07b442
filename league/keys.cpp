// Key pairs, signatures and their hex text, all through libsodium.
#include "league/keys.h"

#include <sodium.h>

#include <stdexcept>

namespace league {
namespace {

// Wraps libsodium so that keys, signatures and hex text travel as arrays of fixed size. Making a
// key pair, signing and verifying each run InitSodium first, so callers need no set-up of their
// own; sodium_init may be repeated and returns 1 when already done, so just a negative result is a
// failure.
void InitSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

}  // namespace

KeyPair NewKeyPair() {
  InitSodium();
  KeyPair pair;
  crypto_sign_keypair(pair.public_key.data(), pair.secret_key.data());
  return pair;
}

Signature Sign(std::string_view bytes, const SecretKey& key) {
  InitSodium();
  Signature signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       key.data());
  return signature;
}

bool Verify(std::string_view bytes, const Signature& signature, const PublicKey& key) {
  InitSodium();
  return crypto_sign_verify_detached(signature.data(),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     bytes.size(), key.data()) == 0;
}

template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& bytes) {
  // sodium_bin2hex also writes a closing NUL: 32 bytes need room for 65 characters, and popping
  // the NUL leaves 64.
  std::string text(2 * N + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes.data(), N);
  text.pop_back();
  return text;
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> FromHex(std::string_view text) {
  if (text.size() != 2 * N) return std::nullopt;
  std::array<std::uint8_t, N> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, sodium_hex2bin stops at a character that is no hex digit and still
  // returns 0, so the length and the end are tested too.
  if (sodium_hex2bin(bytes.data(), N, text.data(), text.size(), nullptr, &length, &end) != 0 ||
      length != N || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return bytes;
}

template std::string Hex(const std::array<std::uint8_t, 32>&);
template std::string Hex(const std::array<std::uint8_t, 64>&);
template std::optional<std::array<std::uint8_t, 32>> FromHex(std::string_view);
template std::optional<std::array<std::uint8_t, 64>> FromHex(std::string_view);

}  // namespace league
