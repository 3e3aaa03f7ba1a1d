// The C++ runtime's default terminate handler demangles the type of the
// exception that ends the program, which links the whole demangler (about
// 46 KB) into a static exe. This definition takes the place of the runtime's
// own, so that its object and the demangler stay out of the link; the message
// still says what went wrong. It writes with fputs alone, as printf would
// link MinGW's own formatter.
#include <cstdio>
#include <cstdlib>
#include <exception>

void __gnu_cxx::__verbose_terminate_handler() {
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      std::fputs("terminate called after throwing an exception: ", stderr);
      std::fputs(error.what(), stderr);
      std::fputs("\n", stderr);
    } catch (...) {
      std::fputs("terminate called after throwing something that is not a std::exception\n", stderr);
    }
  } else {
    std::fputs("terminate called without an active exception\n", stderr);
  }
  std::abort();
}
