#pragma once

// BRASK_NONBLOCKING marks a function that runs on the host's audio thread and must never
// allocate, lock or block. In the real-time checking build (clang with
// -fsanitize=realtime, which defines BRASK_REALTIME_SANITIZER) it becomes clang's
// [[clang::nonblocking]], so RealtimeSanitizer aborts on any such call made while the
// function runs; everywhere else it expands to nothing. Place it before `override`.
#if defined (BRASK_REALTIME_SANITIZER) && defined (__clang__)
 #define BRASK_NONBLOCKING [[clang::nonblocking]]
#else
 #define BRASK_NONBLOCKING
#endif
