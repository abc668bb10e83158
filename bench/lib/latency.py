"""Alert latency: from a visitor's message being stored to the first sound and to the first change
of the tray icon, over many trials at random moments of the poll cycle.

Each trial starts from quiet: no visitor waits, the client has read an empty answer and the icon
shows its normal picture. The message then goes in at a chosen point of the three-second cycle,
counted from the last poll the help desk logged: the trials' points are stratified (each trial
a random point within its own equal slice of the cycle, the slices in random order), so that
over a few dozen trials the wait for the next poll spreads evenly over the cycle instead of
bunching by chance, which would move the median by a few tenths of a second. Then a visitor
writes, and the trial waits for the sound (read live from the sink's monitor) and for the icon
to differ from its normal picture (sampled every few milliseconds).
The agent's own session then answers the visitor, which ends the alert at the client's next poll.
"""

import random
import time

from orvanekf_test.agentdesk import AgentDesk
from orvanekf_test.helpdesk import POLL, Visitor

# The longest random pause: one poll cycle.
CYCLE_SECONDS = 3.0
# The collect step reads an answer up to one second after its request went out.
COLLECT_SECONDS = 1.2
TRIAL_SECONDS = 12
QUIET_SECONDS = 15
MESSAGE = "你好，请问订单什么时候发货？"


class Trials:
    def __init__(self, world, sound, icon, seed):
        self.world = world
        self.sound = sound
        self.icon = icon
        self.random = random.Random(seed)
        self.desk = AgentDesk(world.helpdesk.base, *world.agent)
        self.quiet = None

    def end_alert(self):
        """Answers every waiting visitor and waits until the client has read an empty answer
        and shows its normal picture."""
        self.desk.answer_all()
        answered = time.monotonic()
        self.world.requests.wait_for("an empty poll answer",
                                     lambda entry: entry.path == POLL and entry.size == 0,
                                     answered, QUIET_SECONDS)
        time.sleep(COLLECT_SECONDS)
        if self.quiet is None:
            # The normal picture: what the icon shows once it has held still for longer than
            # a blink.
            deadline = time.monotonic() + QUIET_SECONDS
            while time.monotonic() < deadline:
                picture = self.icon.now()
                time.sleep(0.8)
                if picture is not None and self.icon.now() == picture:
                    self.quiet = picture
                    return
            raise RuntimeError("the tray icon did not hold still after the alert ended")
        deadline = time.monotonic() + QUIET_SECONDS
        while self.icon.now() != self.quiet:
            if time.monotonic() > deadline:
                raise RuntimeError("the tray icon did not go back to its normal picture")
            time.sleep(0.05)

    def phases(self, count):
        """One random point of the cycle in each of `count` equal slices, in random order."""
        slices = list(range(count))
        self.random.shuffle(slices)
        return [(index + self.random.random()) * CYCLE_SECONDS / count for index in slices]

    def wait_for_phase(self, phase):
        """Sleeps until `phase` seconds after the last logged poll, a cycle later if that
        moment has passed."""
        now = time.monotonic()
        last = max((entry.seen for entry in self.world.requests.polls(now - 2 * CYCLE_SECONDS)),
                   default=now)
        moment = last + phase
        while moment < now:
            moment += CYCLE_SECONDS
        time.sleep(moment - now)

    def trial(self, number, phase):
        self.wait_for_phase(phase)
        if Visitor(self.world.helpdesk, f"访客{number}").write(MESSAGE) != 303:
            raise RuntimeError("the chat page did not take the message")
        stored = time.monotonic()
        deadline = stored + TRIAL_SECONDS
        sound = icon = None
        while time.monotonic() < deadline and (sound is None or icon is None):
            sound = self.sound.first_sound_after(stored)
            icon = self.icon.first_change_after(stored, self.quiet)
            time.sleep(0.02)
        poll = next((entry for entry in self.world.requests.polls(stored) if entry.size > 0),
                    None)
        result = {
            "phase": phase,
            "sound": None if sound is None else sound - stored,
            "icon": None if icon is None else icon - stored,
            "poll_answered": None if poll is None else poll.seen - stored,
        }
        self.end_alert()
        return result


def measure(world, sound, icon, trials, seed):
    runner = Trials(world, sound, icon, seed)
    runner.end_alert()
    phases = runner.phases(trials)
    return {"seed": seed, "stratified": True,
            "trials": [runner.trial(number + 1, phase) for number, phase in enumerate(phases)]}
