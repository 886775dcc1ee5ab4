/*
 * Builds the windows around one shared Launcher, loads main, then runs the event loop.
 */
#include "launcher/core/Launcher.h"

namespace startivella {

// Declared ahead of the windows, p is already bound when frmMain's constructor reads it.
Launcher::Launcher(platform::Platform& platform)
    : p(platform), main(*this), lancer(*this), tempo(*this), info(*this), splash(*this) {}

std::string numeroVersion(const platform::Version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

int runLauncher(platform::Platform& platform) {
    Launcher app(platform);
    app.main.load();
    return platform.ui.runEventLoop();
}

}  // namespace startivella
