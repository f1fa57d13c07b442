// Whether the tests and the programs beside them were built with the sanitizers (the test
// command's second tree): sanitized programs are slower, and their runtime needs descriptors
// of its own.
#pragma once

namespace support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
inline constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace support
