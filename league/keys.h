// A board's Ed25519 key pair (through libsodium) and the signatures of league files, with the
// keys' text form: lower-case hex, 64 digits for a public key and 128 for a secret one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace league {

using PublicKey = std::array<std::uint8_t, 32>;
using SecretKey = std::array<std::uint8_t, 64>;
using Signature = std::array<std::uint8_t, 64>;

struct KeyPair {
  PublicKey public_key{};
  SecretKey secret_key{};
};

// A fresh key pair from the system's random source.
KeyPair NewKeyPair();

Signature Sign(std::string_view bytes, const SecretKey& key);
bool Verify(std::string_view bytes, const Signature& signature, const PublicKey& key);

// Lower-case hex of the bytes, and back: nullopt unless `text` is exactly the right number of
// hex digits (either case).
template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& bytes);
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> FromHex(std::string_view text);

}  // namespace league
