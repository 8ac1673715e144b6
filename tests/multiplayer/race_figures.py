#!/usr/bin/env python3
"""What racing games on one machine put on the wire, and how late a bike's state reaches
the other games. Reads, for each game N given, WORK/gameN.log (its first and last
"wire:" lines, written by the drive command log-wire) and WORK/gN/bike.trace (the bike
states it streamed and read, written by write-bike-states).
    race_figures.py WORK N [N ...]
"""
import re
import sys

IP_UDP_HEADERS = 28  # an IPv4 header and a UDP header, per datagram
WIRE = re.compile(r"wire: at room time ([0-9.]+) sent (\d+) bytes in (\d+) datagrams, "
                  r"received (\d+) bytes in (\d+) datagrams")


def wire(log):
    samples = [tuple(float(x) for x in m.groups()) for m in map(WIRE.search, open(log)) if m]
    if len(samples) < 2:
        sys.exit(f"{log}: fewer than two wire lines")
    (t0, s0, sd0, r0, rd0), (t1, s1, sd1, r1, rd1) = samples[0], samples[-1]
    dt = t1 - t0
    return dt, (s1 - s0 + IP_UDP_HEADERS * (sd1 - sd0)) / dt, (sd1 - sd0) / dt, \
        (r1 - r0 + IP_UDP_HEADERS * (rd1 - rd0)) / dt, (rd1 - rd0) / dt


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * len(values)))]


def main():
    work, games = sys.argv[1], sys.argv[2:]
    ups, downs = [], []
    for n in games:
        dt, up, up_d, down, down_d = wire(f"{work}/game{n}.log")
        ups.append(up)
        downs.append(down)
        print(f"game {n}: over {dt:.2f} s sent {up:.0f} B/s in {up_d:.1f} datagrams/s, "
              f"received {down:.0f} B/s in {down_d:.1f} datagrams/s (IP and UDP headers included)")
    print(f"one racing bike costs {sum(ups) / len(ups):.0f} B/s from its game to the server "
          f"(mean of {len(ups)}); each game takes in {sum(downs) / len(downs):.0f} B/s")

    written, reads = {}, []
    for n in games:
        for line in open(f"{work}/g{n}/bike.trace"):
            ns, identity, kind, x, y, z = line.split()
            key = (identity, x, y, z)
            if kind == "w":
                written.setdefault(key, []).append(int(ns))
            else:
                reads.append((key, int(ns)))
    # A bike standing still streams the same state again: a reading belongs to the
    # latest sending of that state before it.
    delays = []
    for key, ns in reads:
        sent = [w for w in written.get(key, []) if w <= ns]
        if sent:
            delays.append((ns - max(sent)) / 1e6)
    if not delays:
        sys.exit("no bike state read was found among the states written")
    print(f"relay delay, owner's send to a peer's use of the same state: p50 {percentile(delays, 0.5):.1f} ms, "
          f"p99 {percentile(delays, 0.99):.1f} ms, max {max(delays):.1f} ms "
          f"({len(delays)} of {len(reads)} states read matched)")


main()
