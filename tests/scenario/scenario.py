"""The black-box scenario, one for every desktop (desktop.py says what it
asks of one): the window shown with its client area and its button at home,
staying there; a click starts the cycle, the button's bounds following the
cycle's table; a second click stops it at home, staying there; Space on the
focused button does the same; what only that desktop shows; then the
desktop's own close ends the program with status 0."""

import re
import time

import facts
from desktop import Failure, holds_within, retry, wait_for
from limits import CLICK_S, CYCLE_S, END_S, WINDOW_S

BOX = re.compile(r"(\d+)x(\d+)\+(\d+)\+(\d+)$")
# How many looks at the moving button are held against the cycle's table.
LOOKS_IN_CYCLE = 5
# Longer than the cycle stands at home as it passes there, two ticks.
HOME_PASS_S = 0.3


def parse_box(box):
    """(left, top, width, height) of a box written WxH+X+Y."""
    match = BOX.match(box)
    if not match:
        raise Failure(f"no button box in {box!r}")
    width, height, left, top = map(int, match.groups())
    return left, top, width, height


class Scenario:
    def __init__(self, desktop):
        self.desktop = desktop
        scale = desktop.scale
        self.home = tuple(v * scale for v in facts.HOME)
        self.cycle = {tuple(v * scale for v in box) for box in facts.cycle_boxes()}

    def near(self, a, b):
        return abs(a - b) <= self.desktop.slack

    def square_at(self, box, left, top, side):
        x, y, width, height = parse_box(box)
        return all(self.near(*pair) for pair in ((x, left), (y, top), (width, side), (height, side)))

    def at_home(self, seen):
        return self.square_at(seen[1], *self.home)

    def moving(self, seen):
        """The button away from home, where some tick of the cycle puts it. A
        look on a busy machine may come after the first phase, the growth."""
        return not self.at_home(seen) and self.in_cycle(seen)

    def corner(self, box):
        """Which corner of the client area the button in BOX stands by: 0 the
        top left, where it starts, 1 the top right, 2 the bottom right, 3 the
        bottom left. A box a few pixels off the home corner's edges still
        counts there, as a widget set may draw its border a pixel off."""
        x, y = parse_box(box)[:2]
        right, down = x > self.home[0] + 3, y > self.home[1] + 3
        return {(False, False): 0, (True, False): 1, (True, True): 2, (False, True): 3}[right, down]

    def in_cycle(self, seen):
        return any(self.square_at(seen[1], *box) for box in self.cycle)

    def look(self):
        return self.desktop.look()

    def stays_home(self, after):
        seen = wait_for(CLICK_S, f"the button at home {self.home} {after}", self.look, self.at_home)
        time.sleep(HOME_PASS_S)
        again = self.look()
        if not self.at_home(again):
            raise Failure(f"the button moved {after}: it is at {again[1]}")
        self.client_is_expected(after)
        return seen

    def client_is_expected(self, when):
        wanted = self.desktop.client_expected()
        if wanted is None:
            return
        seen = self.look()[0]
        if seen != f"{wanted[0]}x{wanted[1]}":
            raise Failure(f"the client area is {seen} device pixels {when}, not {wanted[0]}x{wanted[1]}")

    def follows_cycle(self, how):
        """The moving button, looked at several times, stands each time where
        some tick of the cycle's table puts it."""
        for _ in range(LOOKS_IN_CYCLE):
            seen = self.look()
            if not self.in_cycle(seen):
                raise Failure(f"after {how} the button is at {seen[1]}, where no tick of the cycle puts it")
        return seen

    def click_button(self):
        """A click on the button where a fresh look finds it, just inside the
        corner by which it stands to the client area's: in every phase of
        the cycle the button keeps one corner where it is, the one by the
        client area's corner it grows from or shrinks into, so that a click
        there still lands on it when it comes late, on a busy machine. The
        corners are the form's client area's, where the cycle runs whatever
        size the window has been given (maximised, tiled)."""
        x, y, width, height = parse_box(self.look()[1])
        client_width, client_height = (side * self.desktop.scale for side in facts.CLIENT)
        inset = 8 * self.desktop.scale
        right, down = 2 * x + width > client_width, 2 * y + height > client_height
        self.desktop.click(x + width - inset if right else x + inset, y + height - inset if down else y + inset)

    def start(self, press, how, aimed=False):
        """PRESS starts the cycle. An AIMED press, a click, that a busy
        desktop has lost leaves the button at home: it is pressed again,
        three times at most, while the button is still at home CLICK_S after."""
        left_home = lambda: holds_within(CLICK_S, self.look, lambda seen: not self.at_home(seen))
        if not retry(2 if aimed else 0, press, left_home):
            press()
        print(f"moving after {how}: {wait_for(CLICK_S, f'the button moving in its cycle after {how}', self.look, self.moving)[1]}")
        print(f"in the cycle after {how}: {self.follows_cycle(how)[1]}")

    def stop(self, press, how, aimed):
        """PRESS stops the cycle. An AIMED press, a click, is aimed where a
        look last saw the button, which under load may have moved on from
        there before the click: it is aimed again, three times at most,
        while the button is not home within CLICK_S and then seen moving on."""
        retry(3 if aimed else 1, press, self.stopped)
        print(f"home after {how} again: {self.stays_home(f'after {how} again')[1]}")

    def stopped(self):
        """Whether a press meant to stop the cycle took: the button home
        within CLICK_S and still there a moment later, or else home in the
        look that follows. Under load a program may draw late, for seconds;
        a press given again into a picture that has not caught up would
        undo one that took, so a press is taken for lost only once the
        screen is seen live, showing the button moving on."""
        if holds_within(CLICK_S, self.look, self.at_home):
            # A lost press may leave the running cycle to be seen passing home.
            time.sleep(HOME_PASS_S)
            return self.at_home(self.look())
        stale = self.look()
        seen = wait_for(CYCLE_S, f"the screen to show the button anew after {stale[1]}", self.look,
                        lambda seen: self.at_home(seen) or seen[1] != stale[1])
        return self.at_home(seen)

    def start_and_stop(self, press, how, aimed=False):
        self.start(press, how, aimed)
        self.stop(press, how, aimed)

    def caption_shown(self):
        text = self.desktop.title_text()
        if text is None:
            return
        first = facts.CAPTION.split()[0]
        if not text.split() or text.split()[0] != first:
            raise Failure(f"the title bar reads {text!r}, which does not start with {first!r}")
        print(f"title bar: {text!r}")

    def close(self):
        try:
            self.desktop.close()
        except NotImplementedError as reason:
            print(f"close: not driven on {self.desktop.name}: {reason}")
            return
        self.ends_cleanly(f"{self.desktop.name}'s close")

    def ends_cleanly(self, after):
        """The program ends, with status 0, within END_S of AFTER."""
        status = self.desktop.status(END_S)
        if status is None:
            raise Failure(f"the program did not end within {END_S} of {after}")
        if status != 0:
            raise Failure(f"{after} ended the program with status {status}")
        print(f"{after} ended the program with status 0")

    def idle(self):
        print(f"window: {self.desktop.await_window(WINDOW_S)}")
        print(f"idle: {self.stays_home('before any click')[1]}")
        self.caption_shown()

    def animate(self, _=None):
        """Starts the cycle with a click, to leave it running for a step after."""
        self.start(self.click_button, "a click", aimed=True)

    def run(self, only=None):
        """The whole scenario, or, given ONLY (names of steps: the desktop's
        extra ones, or "animate"), the window at home, those steps alone and
        the close."""
        self.idle()
        steps = {"animate": self.animate, **dict(self.desktop.extra_steps()), **dict(self.desktop.named_steps())}
        if only is None:
            if not self.drive():
                return
            only = [name for name, _ in self.desktop.extra_steps()]
        for name in only:
            if name not in steps:
                raise Failure(f"{self.desktop.name} has no step {name!r}; it has {sorted(steps)}")
            print(f"step {name}:")
            steps[name](self)
        self.close()

    def drive(self):
        try:
            self.start_and_stop(self.click_button, "a click", aimed=True)
        except NotImplementedError as reason:
            print(f"clicks, Space and the close: not driven on {self.desktop.name}: {reason}")
            return False
        self.start_and_stop(lambda: self.desktop.key("space"), "Space")
        return True
