# Sourced by the sanitizer and fuzz scripts: how the sanitizer runtimes behave.
# - Any report ends the process with an error (UBSan also prints the stack).
# - Leak checking stays on; Mesa's own leaks at exit are suppressed by the narrow list in
#   tests/sanitizers/lsan.supp (each entry says why).
# - detect_odr_violation=0: gl_tests links the core library and also dlopens the plug-in
#   built from the same sources (hidden symbols), so each global exists twice by design.
# - intercept_tls_get_addr=0: the leak check's tracer reads the dynamic TLS blocks it recorded
#   through __tls_get_addr, and with the plug-in and Mesa dlopened it can record a block that is
#   not one (seen: "DTLS 8 at 0x1780-0x1800002882", then "Tracer caught signal 11" after a test
#   had passed, every run). Without that interception the dynamic TLS of dlopened libraries is not
#   scanned for pointers; static TLS, stacks and the heap still are, and leaks are still found.
_qv_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:detect_odr_violation=0:abort_on_error=0:strict_string_checks=1:check_initialization_order=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=${_qv_root}/tests/sanitizers/lsan.supp:print_suppressions=0"
unset _qv_root
