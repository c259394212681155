#!/usr/bin/env python3
"""modscan where nobody can answer its box: a match stops the installer at once instead of hanging."""
import unittest

from winelab import GO_ON, STOP, Session

CASES = [
    ("modscan.exe holder.exe", STOP),
    ("modscan.exe victim.dll", STOP),
    ("modscan.exe absent.exe", GO_ON),
]


class Unattended(unittest.TestCase):
    def check(self, session, unseen):
        holder = session.start_holder()
        for command_line, code in CASES:
            with self.subTest(command_line=command_line):
                self.assertEqual(session.modscan(command_line, unseen=unseen), code)
        session.end_holder(holder)

    def test_without_a_display(self):
        # Wine's message box fails there (-1).
        with Session(display=False) as session:
            self.check(session, unseen=False)

    def test_on_a_window_station_nobody_sees(self):
        # Like a service: a box there would wait for ever, so none is shown.
        with Session() as session:
            self.check(session, unseen=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
