// The C++ runtime as the Windows programs link it: the win32 thread model's
// static initialisation, the program's own terminate handler, and exception
// messages kept in the string members the widget set instantiates itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "Errors.h"

namespace {

// Checks exception handling, thread-guarded local statics and std::terminate by provoking each and
// comparing what comes out. Caught turns a thrown std::exception into its message, or into a fixed
// text when the call returns normally. The counters and the function-local statics last as long as
// the process and are not reset, so the retry test needs its static untouched when it starts.
std::string Caught(void (*raise)()) {
  try {
    raise();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "nothing was thrown";
}

TEST(RuntimeTest, ExceptionsKeepTheirMessagesThroughCopiesAndAssignments) {
  // Covers an empty text, one that fits std::string's internal buffer, one long enough for the
  // heap, and non-ASCII bytes.
  const std::string messages[] = {"", "short", std::string(300, 'x'), "Ресурс TFORM1 не найден"};
  for (const std::string& message : messages) {
    std::runtime_error copy("overwritten");
    try {
      throw Exception(message);
    } catch (const std::runtime_error& error) {
      std::runtime_error first(error);
      // The assigned copy outlives both the thrown object and `first`, so the check below fails if
      // it merely borrowed their text.
      copy = first;
    }
    EXPECT_EQ(copy.what(), message);
    std::logic_error logic(message);
    std::logic_error other(logic);
    EXPECT_EQ(other.what(), message);
  }
  EXPECT_NE(Caught([] { static_cast<void>(std::string("abc").at(7)); }).find("basic_string"), std::string::npos);
}

// The initialiser yields for a while, so that the other threads reach the
// static before it is done.
int initialisations = 0;
int Initialise() {
  ++initialisations;
  for (int i = 0; i < 1000; ++i) SwitchToThread();
  return initialisations;
}

int& InitialisedOnce() {
  static int value = Initialise();
  return value;
}

struct Reach {
  HANDLE start;
  int* seen = nullptr;
};

DWORD WINAPI ReachTheStatic(void* argument) {
  auto* reach = static_cast<Reach*>(argument);
  WaitForSingleObject(reach->start, INFINITE);
  reach->seen = &InitialisedOnce();
  return 0;
}

TEST(RuntimeTest, AStaticIsInitialisedOnceWhenThreadsReachItTogether) {
  // Manual reset: one SetEvent releases all eight threads, including any that starts waiting
  // later.
  HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<Reach> reaches(8, Reach{start});
  std::vector<HANDLE> threads;
  // The vector already has its full size, so the element addresses given to the threads stay
  // valid.
  for (Reach& reach : reaches) threads.push_back(CreateThread(nullptr, 0, ReachTheStatic, &reach, 0, nullptr));
  SetEvent(start);
  WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
  for (HANDLE thread : threads) CloseHandle(thread);
  CloseHandle(start);

  EXPECT_EQ(initialisations, 1);
  for (const Reach& reach : reaches) EXPECT_EQ(reach.seen, &InitialisedOnce());
}

int attempts = 0;
int& InitialisedOnSecondAttempt() {
  // The first call makes attempts 1 and throws, leaving the static uninitialised; the second makes
  // it 2 and stores 2; the third skips the initialiser, so attempts stays 2.
  static int value = ++attempts == 1 ? throw Exception("first attempt") : attempts;
  return value;
}

TEST(RuntimeTest, AStaticWhoseInitialiserThrowsIsInitialisedOnTheNextCall) {
  EXPECT_EQ(Caught([] { InitialisedOnSecondAttempt(); }), "first attempt");
  EXPECT_EQ(InitialisedOnSecondAttempt(), 2);
  EXPECT_EQ(InitialisedOnSecondAttempt(), 2);
  EXPECT_EQ(attempts, 2);
}

// An exception that leaves a noexcept function calls std::terminate; abort is reached only if
// `raise` returns.
[[noreturn]] void Escape(void (*raise)()) noexcept {
  raise();
  std::abort();
}

TEST(RuntimeTest, TheTerminateHandlerSaysWhatEndedTheProgram) {
  struct Case {
    void (*end)();
    const char* says;
  };
  const Case cases[] = {
      {[] { Escape([] { throw Exception("the tick handler failed"); }); },
       "terminate called after throwing an exception: the tick handler failed"},
      {[] { Escape([] { throw 42; }); }, "terminate called after throwing something that is not a std::exception"},
      {[] { std::terminate(); }, "terminate called without an active exception"},
  };
  // Each ending runs in a child process, whose standard error is searched for the text, so the
  // test itself survives.
  for (const Case& c : cases) EXPECT_DEATH(c.end(), c.says);
}

}  // namespace
