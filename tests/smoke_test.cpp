#include <gtest/gtest.h>

#include "launcher/launchlist/ListeLancement.h"

// The test program builds and links the whole logic against the fake platform.
TEST(Build, LinksTheLogic) { SUCCEED(); }
