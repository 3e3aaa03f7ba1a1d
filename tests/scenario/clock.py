"""Where the cycle stands by the clock, for what a look alone cannot tell:
that it went on while the window could not be seen. The program may run
late under load, never early."""

import time

import facts
from desktop import Failure, retry, wait_for
from limits import CLICK_S

TICK_S = facts.INTERVAL_MS / 1000
BOXES = facts.cycle_boxes()


def ticks_since(start):
    return int((time.monotonic() - start) / TICK_S)


class Reading:
    """Two looks in a row at the button, placed on the cycle started at START
    (time.monotonic()) at ticks from FROM on."""

    def __init__(self, scenario, start, since):
        self.begun = time.monotonic()
        first, second = scenario.look()[1], scenario.look()[1]
        self.ended = time.monotonic()
        last = ticks_since(start) + 3
        took = int((self.ended - self.begun) / TICK_S) + 3
        if last - since >= facts.CYCLE_TICKS:
            raise Failure(f"a whole cycle's time passed since tick {since}")
        firsts = [n for n in range(since, last + 1) if scenario.square_at(first, *BOXES[n % facts.CYCLE_TICKS])]
        seconds = [m for m in range(since, last + 1) if scenario.square_at(second, *BOXES[m % facts.CYCLE_TICKS])]
        found = {m for n in firsts for m in seconds if 0 <= m - n <= took}
        if len(found) != 1:
            raise Failure(f"by tick {last} the button was at {first} then {second}, which fits ticks {sorted(found)}")
        self.tick = found.pop()


def reading(scenario, start, since):
    """One look at the cycle from tick SINCE, as soon as one places it.
    One screenshot is not enough: shrinking into a corner and growing out of
    it, the button passes through the same boxes, and it fills the window at
    the end of four phases."""
    return wait_for(CLICK_S, f"the button in its cycle from tick {since}", lambda: Reading(scenario, start, since))


def goes_on_while(scenario, hide, show):
    """The cycle goes on while HIDE has hidden the window, until SHOW. One
    that stood still then would have gone on only while the window was seen:
    from the look before hiding until it was hidden, and from the show until
    the look after it. So the button must have gone on by all those ticks
    and by at least a quarter of the ticks of the time in between, which
    leaves a program late under load room to lose many. When the window was
    seen for more than half the time it was hidden, as on a machine so
    loaded that its screenshots take seconds, a late program could fall
    short without having stood still: that try tells nothing, and the cycle
    is started again for another, three in all."""
    if not retry(3, lambda: None, lambda: went_on(scenario, hide, show)):
        raise Failure("three tries could not tell whether the cycle went on while hidden")


def went_on(scenario, hide, show):
    """One try of goes_on_while: whether it told that the cycle went on;
    fails where it stood still."""
    scenario.click_button()
    start = time.monotonic()
    before = reading(scenario, start, 0)
    hide()
    hidden_at = time.monotonic()
    time.sleep(10)
    showing = time.monotonic()
    show()
    after = reading(scenario, start, before.tick)
    seen_ticks = int((hidden_at - before.begun + after.ended - showing) / TICK_S)
    hidden_ticks = int((showing - hidden_at) / TICK_S)
    said = f"from tick {before.tick} to {after.tick}, seen for {seen_ticks} ticks and hidden for {hidden_ticks}"
    if after.tick - before.tick >= seen_ticks + hidden_ticks // 4:
        print(f"the cycle went on {said}")
        return True
    if seen_ticks <= hidden_ticks // 2:
        raise Failure(f"the cycle went {said}: it stood still while hidden")
    print(f"cannot tell {said}: trying again")
    scenario.stop(scenario.click_button, "a click", aimed=True)
    return False
