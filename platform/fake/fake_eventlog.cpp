/*
 * Appends an accepted event, or returns false having stored nothing.
 */
#include "platform/fake/fake_eventlog.h"

namespace fake {

bool FakeEventLog::report(const platform::LoggedEvent& event) {
    if (refuse) return false;
    events.push_back(event);
    return true;
}

}  // namespace fake
