// The exceptions the component library raises.
#pragma once

#include <stdexcept>

class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// A resource the program needs is not in it.
class EResNotFound : public Exception {
public:
  using Exception::Exception;
};
// The window system has no window, button or timer to give.
class EOutOfResources : public Exception {
public:
  using Exception::Exception;
};
// A form description cannot be read.
class EReadError : public Exception {
public:
  using Exception::Exception;
};
