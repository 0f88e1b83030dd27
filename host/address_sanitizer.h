// Whether the including code is built with AddressSanitizer. Hosts keep their display
// connections open until exit under it: closing one unloads Mesa's driver, and the leak check
// at exit can then no longer tell which blocks the driver allocated (tests/sanitizers/lsan.supp
// names it) and reports them as from an unknown module.
#pragma once

namespace qvhost {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace qvhost
