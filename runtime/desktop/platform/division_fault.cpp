#include "division_fault.hpp"

#include <signal.h>
#include <ucontext.h>

#include "runtime/core/statements/errors.hpp"

namespace rt::platform {

namespace {

[[noreturn]] void report_division_by_zero() { critical_error(error_message(division_by_zero)); }

// The fault stops the faulting thread at its division, and returning as it stands would
// only repeat the division. A signal handler may not show a box (that allocates), so the
// handler makes the thread go on in report_division_by_zero instead, outside the handler,
// as if the division had called it.
void on_arithmetic_fault(int, siginfo_t*, void* context) {
#if defined(__x86_64__)
  greg_t* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
  constexpr greg_t red_zone = 128;  // below the stack pointer, still the interrupted code's
  // A function is entered with the stack 8 bytes below a 16-byte boundary, its return
  // address there: here the division's, so that the call chain stays readable.
  const greg_t stack = ((registers[REG_RSP] - red_zone) & ~greg_t{15}) - 8;
  *reinterpret_cast<greg_t*>(stack) = registers[REG_RIP];
  registers[REG_RSP] = stack;
  registers[REG_RIP] = reinterpret_cast<greg_t>(&report_division_by_zero);
#else
  (void)context;
  report_division_by_zero();
#endif
}

}  // namespace

void catch_division_faults() {
  struct sigaction action {};
  action.sa_sigaction = on_arithmetic_fault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

}  // namespace rt::platform
