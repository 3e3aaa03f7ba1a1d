// What a GoogleTest test does when the machine lacks what it needs (an X
// display, Wine's): run alone it is skipped; in CI, or when scripts/test.sh
// runs the suite (ZHMI_STRICT), it fails, since nothing there may be skipped
// silently. The scripts' counterpart is `lacking` in tests/support/window.sh.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

inline bool MaySkip() {
  for (const char* name : {"CI", "ZHMI_STRICT"}) {
    const char* value = std::getenv(name);
    if (value && *value) return false;
  }
  return true;
}

#define ZHMI_NEEDS(available, what)                                          \
  do {                                                                       \
    if (available) break;                                                    \
    if (MaySkip()) GTEST_SKIP() << "no " << what;                            \
    FAIL() << "no " << what << ", and this run may skip nothing";            \
  } while (false)

// A test that cannot pass here for a reason of the platform itself, which no
// set-up mends, is skipped in every run and says so; docs/testing.md lists these.
#define ZHMI_SKIP_FOR_PLATFORM() GTEST_SKIP() << "skipped for the platform: "
