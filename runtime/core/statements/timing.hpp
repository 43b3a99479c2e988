#pragma once
// The timing statements: waits on the active run's clock (pacing.hpp) that run the
// per-statement check between their steps of 9 ms, so Pause and the close button act
// while a program waits. Both do nothing while an error is pending.

namespace rt {

// Makes successive calls at least 1000 / n ms apart, keeping the cadence unless a call is
// more than 16 ms late, when it starts again from the present. n <= 0, or a period over
// 60,000 ms, is error 5.
void limit_rate(double calls_per_second);
// Waits 0 to 2,147,483.647 seconds; anything else is error 5.
void delay_seconds(double seconds);

}  // namespace rt
