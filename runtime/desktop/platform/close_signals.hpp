#pragma once
// SIGTERM, SIGINT and SIGHUP (a desktop session that ends, Ctrl+C in the terminal that
// started the program) act as the window's close button: the run ends after the current
// statement, its files closed, with exit code 0.

#include <atomic>

namespace rt::platform {

// From then on the three signals set `close_request`, which must outlive the process.
void close_on_signals(std::atomic<bool>& close_request);

}  // namespace rt::platform
