#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Gives the free pages at the top of glibc's arenas back to the system. Does nothing in a sanitizer build: the
// sanitizer's allocator replaces glibc's, and malloc_trim would walk arenas that glibc set up but never used (a
// fault in its trimming, now and then, at start-up). Inline, so that the choice follows each file's own flags (the
// sanitizer test executables build some sources with a sanitizer over libraries built without).
namespace HeapTrim {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
inline constexpr bool underSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
inline constexpr bool underSanitizer = true;
#else
inline constexpr bool underSanitizer = false;
#endif
#else
inline constexpr bool underSanitizer = false;
#endif

inline void releaseFreePages() {
#if defined(__GLIBC__)
    if constexpr (!underSanitizer) malloc_trim(0);
#endif
}

} // namespace HeapTrim
