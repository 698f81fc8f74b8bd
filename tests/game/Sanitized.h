#pragma once
// Whether this build runs under AddressSanitizer: tests whose cost is software GL at large
// windows, or whose figures the sanitizer's own memory would swamp, run in the release build only.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CARCARE_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CARCARE_TEST_UNDER_ASAN 1
#endif

#ifdef CARCARE_TEST_UNDER_ASAN
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
