#!/usr/bin/env python3
"""Search speed of the interactive program itself, beside the reference search.

Plays the real `uttt` dialogue against seeded random moves at a fixed thinking
time, reads each computer turn's counters (the iterations of its search) and
times the turn, then runs `refmcts` on every position the computer searched
for the same time. Prints iterations per second per game phase, as
game_speed does, with their ratio. Run nothing else meanwhile.

    bench/console_speed.py UTTT REFMCTS [--seconds T] [--games N] [--seed S] [--args "UTTT ARGS"]
"""
import argparse
import random
import subprocess
import sys
import time

LINES = [(0, 1, 2), (3, 4, 5), (6, 7, 8), (0, 3, 6), (1, 4, 7), (2, 5, 8), (0, 4, 8), (2, 4, 6)]


def won(cells, player):
    return any(all(cells[i] == player for i in line) for line in LINES)


class Game:
    """The rules, enough to draw legal random moves and see the game end."""

    def __init__(self):
        self.cells = [[0] * 9 for _ in range(9)]
        self.state = [0] * 9  # 0 open, 1 or 2 won, -1 full
        self.next = -1
        self.player = 1
        self.winner = 0

    def legal(self):
        if self.winner:
            return []
        quads = [self.next] if self.next >= 0 and self.state[self.next] == 0 else [
            q for q in range(9) if self.state[q] == 0]
        return [(q, c) for q in quads for c in range(9) if self.cells[q][c] == 0]

    def play(self, q, c):
        self.cells[q][c] = self.player
        if won(self.cells[q], self.player):
            self.state[q] = self.player
            if won(self.state, self.player):
                self.winner = self.player
        elif all(self.cells[q]):
            self.state[q] = -1
        if not self.winner and all(s != 0 for s in self.state):
            self.winner = -1
        self.next = c
        self.player = 3 - self.player


def read_until(proc, marker):
    """Lines up to and including the first that contains marker."""
    out = []
    buf = b""
    while True:
        ch = proc.stdout.read(1)
        if not ch:
            raise EOFError("the program ended: " + b"".join(out).decode(errors="replace")[-400:])
        buf += ch
        if ch == b"\n" or buf.endswith(marker.encode()):
            out.append(buf)
            if marker.encode() in buf:
                return b"".join(out).decode(errors="replace")
            buf = b""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("uttt")
    ap.add_argument("refmcts")
    ap.add_argument("--seconds", type=float, default=0.25)
    ap.add_argument("--games", type=int, default=2)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--args", default="", help="arguments for uttt, as one string")
    a = ap.parse_args()
    phases = [[0, 0.0, 0, 0.0, 0] for _ in range(3)]
    for g in range(a.games):
        rng = random.Random(a.seed * 7919 + g)
        side = 1 + g % 2  # the person's side
        proc = subprocess.Popen([a.uttt] + a.args.split(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, env={"NO_COLOR": "1", "PATH": "/usr/bin:/bin"})
        game = Game()
        record = ""
        read_until(proc, "Play as Player 1 or 2:")
        proc.stdin.write(f"{side}\n".encode())
        proc.stdin.flush()
        read_until(proc, "(in seconds):")
        start = time.monotonic()
        proc.stdin.write(f"{a.seconds}\n".encode())
        proc.stdin.flush()
        ply = 1
        while not game.winner:
            if game.player == side:
                read_until(proc, "Enter Move:")
                q, c = rng.choice(game.legal())
                game.play(q, c)
                record += f"{q}{c}"
                ply += 1
                if game.winner:
                    break
                start = time.monotonic()
                proc.stdin.write(f"{q} {c}\n".encode())
                proc.stdin.flush()
                continue
            text = read_until(proc, "Search Space Size:")
            elapsed = time.monotonic() - start
            counts = [int(l.split(":")[1]) for l in text.splitlines() if l.strip().startswith("num")]
            move = read_until(proc, "L:")
            rest = read_until(proc, "\n") if not move.endswith("\n") else ""
            parts = (move + rest).split()
            q, c = int(parts[parts.index("G:") + 1]), int(parts[parts.index("L:") + 1])
            if counts:
                iterations = sum(counts)
                ref = subprocess.run([a.refmcts, str(a.seconds), record], capture_output=True, text=True).stdout.split()
                p = phases[0 if ply <= 20 else 1 if ply <= 40 else 2]
                p[0] += iterations
                p[1] += elapsed
                p[2] += int(ref[1])
                p[3] += float(ref[3])
                p[4] += 1
            game.play(q, c)
            record += f"{q}{c}"
            ply += 1
        proc.stdin.close()
        proc.wait()
    print(f"{'phase':12} {'positions':>9} {'engine it/s':>14} {'reference it/s':>14} {'ratio':>7}")
    total = [0, 0.0, 0, 0.0, 0]
    for name, p in zip(["plies 1-20", "plies 21-40", "plies 41+"], phases):
        e = p[0] / p[1] if p[1] else 0
        r = p[2] / p[3] if p[3] else 0
        print(f"{name:12} {p[4]:9d} {e:14.0f} {r:14.0f} {e / r if r else 0:7.2f}")
        total = [x + y for x, y in zip(total, p)]
    e = total[0] / total[1] if total[1] else 0
    r = total[2] / total[3] if total[3] else 0
    print(f"{'whole game':12} {total[4]:9d} {e:14.0f} {r:14.0f} {e / r if r else 0:7.2f}")


if __name__ == "__main__":
    sys.exit(main())
