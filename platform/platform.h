#pragma once
// Everything the logic reaches of the system, one reference per area.

#include "platform/clock.h"
#include "platform/eventlog.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/processes.h"
#include "platform/readiness.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/trace.h"
#include "platform/ui.h"
#include "platform/web.h"

namespace platform {

struct Platform {
    Ui& ui;
    Clock& clock;
    Shell& shell;
    Registry& registry;
    Files& files;
    Web& web;
    Processes& processes;
    Trace& trace;
    Machine& machine;
    EventLog& events;
    // The probes of the launcher's waits; nullptr in a program that has none
    // (its entries then open by their delays alone).
    Readiness* readiness = nullptr;
};

}  // namespace platform
