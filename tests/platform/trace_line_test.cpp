// The trace file's time stamp is written by hand; it must read as the
// "%04d-%02d-%02d %02d:%02d:%02d " it has always been, whatever the fields hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/trace.h"

namespace platform {
namespace {

TEST(TraceFileLine, StampReadsAsPrintfWroteIt) {
    const LocalDateTime cas[] = {
        {2026, 12, 18, 20, 5, 9},      {1, 2, 3, 4, 5, 6},        {0, 0, 0, 0, 0, 0},
        {12345, 123, 99, 100, 10, 59}, {-7, -1, -12, 0, -100, 7}, {-2147483647 - 1, 2147483647, 0, 0, 0, 0},
    };
    for (const auto& t : cas) {
        char attendu[160];
        std::snprintf(attendu, sizeof attendu, "%04d-%02d-%02d %02d:%02d:%02d ligne\r\n", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
        EXPECT_EQ(traceFileLine(t, "ligne"), attendu) << attendu;
    }
}

}  // namespace
}  // namespace platform
