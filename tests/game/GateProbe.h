#pragma once
// Answers the grown-ups' gate through the driver as a grown-up would: a tap on each key.
#include <string>

#include "ScreenProbe.h"
#include "game/support/SHGrownUpGate.h"

namespace probe {

// Types the right answer (or, with right false, a wrong one) and taps OK. False: no gate showed.
inline bool answerGate(carcare::Driver& driver, bool right = true) {
    SHGrownUpGate* gate = SHGrownUpGate::current();
    if (!gate) return false;
    // A stray tap before this one already typed a digit: the sum would be typed after it.
    EXPECT_EQ(gate->typed(), "") << "the pad was not empty before the answer";
    const int answer = gate->task().answer();
    const std::string digits = std::to_string(right ? answer : (answer == 999 ? 998 : answer + 1));
    for (char d : digits) driver.tap(centre(gate->keyItem(d - '0')));
    driver.tap(centre(gate->keyItem(SHGrownUpGate::kOk)));
    return true;
}

}  // namespace probe
