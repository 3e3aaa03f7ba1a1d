// libFuzzer entry for the form-stream reader, on the headless widget set.
#include <cstddef>
#include <cstdint>

#include "ReadForm.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RequireDerivedFormResource = true;
  Application->Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ReadIntoForm1({reinterpret_cast<const char*>(data), size});
  return 0;
}
