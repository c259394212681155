#!/usr/bin/env python3
"""modscan against a running holder.exe that keeps victim.dll loaded, answered by mouse clicks."""
import unittest

from winelab import GO_ON, STEP_SECONDS, STOP, Session, to_windows

TAIL = ". Please close this application before proceeding"


class WhileHeld(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        cls.holder = cls.session.start_holder()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def test_match_shows_box_and_cancel_stops(self):
        cases = [
            ("modscan.exe victim.dll", "victim.dll is currently loaded by holder.exe" + TAIL),
            ("modscan.exe VICTIM.Dll", "VICTIM.Dll is currently loaded by holder.exe" + TAIL),
            ("modscan.exe holder.exe", "holder.exe is currently running" + TAIL),
            ("modscan.exe HOLDER.EXE", "HOLDER.EXE is currently running" + TAIL),
            # The installer's own path may be quoted and contain blanks; tabs may follow it.
            ('"C:\\Program Files\\Orvex Installer\\modscan.exe"\t holder.exe',
             "holder.exe is currently running" + TAIL),
        ]
        for command_line, text in cases:
            with self.subTest(command_line=command_line):
                modscan = self.session.start_modscan(command_line)
                box = self.session.box()
                self.assertEqual(box["text"], text)
                self.session.click(box, "cancel")
                self.assertEqual(modscan.wait(STEP_SECONDS), STOP)

    def test_no_match_ends_without_box(self):
        # Each of these would wait on an unanswered box, and time out, if it matched.
        holder_path = self.session.exe("holder.exe")
        cases = [
            "modscan.exe",
            'modscan.exe "holder.exe"',
            "modscan.exe " + to_windows(holder_path),
            "modscan.exe holder.exe ",
            "modscan.exe holder.exe victim.dll",
            'modscan.exe "victim.dll"',
            "modscan.exe victim.dll ",
            "modscan.exe absent.dll",
            "modscan.exe absent.exe",
        ]
        for command_line in cases:
            with self.subTest(command_line=command_line):
                self.assertEqual(self.session.modscan(command_line), GO_ON)


class RetryUntilClosed(unittest.TestCase):
    def test_retry_asks_again_until_the_holder_has_ended(self):
        with Session() as session:
            holder = session.start_holder()
            modscan = session.start_modscan("modscan.exe victim.dll")
            first = session.box()
            session.click(first, "retry")
            # Nothing was closed: the same question comes back in a new box.
            second = session.box(previous=first)
            self.assertEqual(second["text"], first["text"])
            self.assertIsNone(modscan.poll())
            session.end_holder(holder)
            session.click(second, "retry")
            self.assertEqual(modscan.wait(STEP_SECONDS), GO_ON)


if __name__ == "__main__":
    unittest.main(verbosity=2)
