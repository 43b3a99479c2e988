#pragma once
// An arithmetic fault (SIGFPE: an integer division by zero) becomes the critical
// "Division by zero" of the active run.

namespace rt::platform {

void catch_division_faults();

}  // namespace rt::platform
