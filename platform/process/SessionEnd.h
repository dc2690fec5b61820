#pragma once
// The end of the desktop session. A session that ends sends its programs SIGTERM (a closed
// terminal SIGHUP); every listener added here then hears of it on a thread of the watcher's
// own, where it may post messages but should not block. The signal handler only writes to a
// pipe, which is all a handler may safely do.
#include <cstdint>
#include <functional>

namespace plat::process {

// Adds a listener (any thread). The first call installs the handlers of SIGTERM and SIGHUP
// and starts the watcher. Returns its id for removeSessionEndListener, 0 when the watcher
// could not start (no pipe): the session's end is then not heard at all.
[[nodiscard]] uint64_t addSessionEndListener(std::function<void()> listener);
// Removes a listener (any thread). Once it returns the listener is not running and is never
// called again, unless the caller is that listener itself.
void removeSessionEndListener(uint64_t id);

} // namespace plat::process
