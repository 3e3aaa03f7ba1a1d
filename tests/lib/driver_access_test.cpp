// The program reaches the window system only through the library: the
// application's driver is out of its reach, while what the program is meant
// to call stays in it, so that the check below tells access from absence.
#include <gtest/gtest.h>

#include "Application.h"

namespace {

template <class A>
concept ReachesTheDriver = requires(A& application) { application.ConnectedDriver(); };
template <class A>
concept ReachesItsResources = requires(A& application) { application.Resource("TFORM1"); };

static_assert(!ReachesTheDriver<TApplication>, "the program could call the driver around the library");
static_assert(ReachesItsResources<TApplication>);

}  // namespace
