// Sanitizer settings for every test program (linked into each by
// corvo_add_test). They describe the libraries the tests load, not the
// product, so they live here and not in the product's code. Programs that
// tests start from outside (tests/app/entry_under_x.sh) get the same through
// ASAN_OPTIONS and LSAN_OPTIONS.

#if defined(__SANITIZE_ADDRESS__)
// Leaks that are not ours to free:
// - the embedded Firebird engine that the client library loads keeps ICU's
//   tables until the process ends;
// - the C library's newlocale keeps the list it builds from LOCPATH for good
//   (glibc 2.36).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libicuuc.so\n"
         "leak:libicui18n.so\n"
         "leak:argz_add_sep\n"
         "leak:argz_create_sep\n";
}

// The embedded engine loads and unloads plugins with thread-local storage of
// their own; AddressSanitizer's bookkeeping of such storage then holds stale
// entries, and LeakSanitizer's final scan dies on them ("Tracer caught signal
// 11"). Dynamic thread-local storage is therefore left out of that bookkeeping.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
