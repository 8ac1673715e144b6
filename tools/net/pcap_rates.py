#!/usr/bin/env python3
"""What each game sent to a room server, counted from a loopback capture.

    tcpdump -i lo -w race.pcap udp          # while the games race
    pcap_rates.py race.pcap [--server-port P] [--min-rate N]

Reads a classic pcap file (Ethernet or Linux cooked link layer), finds the room server as
the UDP port that receives from the most ports (unless given), and prints for every
client port the bytes per second it sent to the server, IPv4 and UDP headers included,
over its racing seconds: the whole seconds in which every game sent at least N bike states
(30 by default), so all of them race, leaving out the first and the last of them. The ENet commands of each datagram are read
to say what the bytes carried. It also prints the datagrams the server's port sent to
itself, and their sizes. Capture with a snap length that keeps the commands (-s 256).
"""
import argparse
import collections
import struct
import sys


def packets(path):
    with open(path, "rb") as f:
        head = f.read(24)
        magic = struct.unpack("<I", head[:4])[0]
        if magic in (0xA1B2C3D4, 0xA1B23C4D):
            endian = "<"
        elif magic in (0xD4C3B2A1, 0x4D3CB2A1):
            endian = ">"
        else:
            sys.exit(f"{path}: not a classic pcap file")
        nano = magic in (0xA1B23C4D, 0x4D3CB2A1)
        link = struct.unpack(endian + "I", head[20:24])[0]
        skip = {1: 14, 113: 16, 0: 4}.get(link)
        if skip is None:
            sys.exit(f"{path}: link type {link} not read here")
        while True:
            rec = f.read(16)
            if len(rec) < 16:
                return
            sec, frac, incl, _ = struct.unpack(endian + "IIII", rec)
            data = f.read(incl)
            ip = data[skip:]
            if len(ip) < 28 or ip[0] >> 4 != 4 or ip[9] != 17:
                continue
            ihl = (ip[0] & 15) * 4
            total = struct.unpack(">H", ip[2:4])[0]
            src, dst = struct.unpack(">HH", ip[ihl:ihl + 4])
            t = sec + frac / (1e9 if nano else 1e6)
            yield t, ip[12:16], src, ip[16:20], dst, total, ip[ihl + 8:]


# ENet command numbers and the size of each command before its data.
COMMAND_SIZES = {1: 8, 2: 48, 3: 44, 4: 8, 5: 4, 6: 6, 7: 8, 8: 24, 9: 8, 10: 12, 11: 16, 12: 24}
NAMES = {1: "acknowledgements", 5: "pings", 6: "reliable", 7: "sequenced", 9: "unsequenced"}
BIKE_STATE = 14


def commands(udp):
    """(kind, bytes on the wire it takes, message type or None) for each ENet command."""
    if len(udp) < 2:
        return
    flags = udp[0] << 8 | udp[1]
    at = 4 if flags & 0x8000 else 2
    if flags & 0x4000:
        return  # compressed: not read
    while at + 4 <= len(udp):
        number = udp[at] & 0x0F
        size = COMMAND_SIZES.get(number)
        if size is None:
            return
        length = 0
        if number in (6, 7, 8, 9, 12):
            length = struct.unpack(">H", udp[at + size - 2:at + size])[0]
        body = udp[at + size:at + size + length]
        yield number, size + length, body[1] if len(body) >= 2 else None
        at += size + length


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("pcap")
    ap.add_argument("--server-port", type=int)
    ap.add_argument("--min-rate", type=int, default=30)
    a = ap.parse_args()
    all_packets = list(packets(a.pcap))
    if not all_packets:
        sys.exit("no UDP packets captured")
    port = a.server_port
    if port is None:
        talkers = collections.defaultdict(set)
        for _, _, src, _, dst, _, _ in all_packets:
            if src != dst:
                talkers[dst].add(src)
        port = max(talkers, key=lambda p: len(talkers[p]))
    t0 = all_packets[0][0]
    sent = collections.defaultdict(lambda: collections.defaultdict(lambda: [0, 0]))
    to_self = collections.Counter()
    self_seconds = set()
    states = collections.defaultdict(collections.Counter)
    kinds = collections.defaultdict(lambda: collections.defaultdict(collections.Counter))
    for t, sip, src, dip, dst, total, udp in all_packets:
        if src == port and dst == port and sip == dip:
            to_self[total - 28] += 1
            self_seconds.add(int(t - t0))
        elif dst == port and src != port:
            s = int(t - t0)
            bucket = sent[src][s]
            bucket[0] += total
            bucket[1] += 1
            kinds[src][s]["headers"] += total - len(udp) + min(len(udp), 4 if udp[0] & 0x80 else 2)
            for number, size, mtype in commands(udp):
                kind = NAMES.get(number, "other")
                if number == 7 and mtype == BIKE_STATE:
                    kind = "bike states"
                    states[src][s] += 1
                kinds[src][s][kind] += size
    print(f"room server on port {port}; capture of {all_packets[-1][0] - t0:.1f} s")
    # The seconds in which every game that streamed a bike streamed it: all of them race.
    streaming = {c: {s for s, n in states[c].items() if n >= a.min_rate} for c in sent}
    streaming = {c: s for c, s in streaming.items() if s}
    together = sorted(set.intersection(*streaming.values())) if streaming else []
    print(f"{len(streaming)} games streamed a bike; all of them over {len(together)} whole seconds")
    rates = []
    for client in sorted(sent):
        racing = together[1:-1]
        if client not in streaming:
            racing = []
        if not racing:
            print(f"  client port {client}: no racing seconds")
            continue
        b = sum(sent[client][s][0] for s in racing) / len(racing)
        d = sum(sent[client][s][1] for s in racing) / len(racing)
        rates.append(b)
        n = sum(states[client][s] for s in racing) / len(racing)
        print(f"  client port {client}: {b:.0f} B/s in {d:.1f} datagrams/s to the server "
              f"(IPv4+UDP headers included), {n:.1f} bike states/s, over {len(racing)} racing seconds")
        parts = collections.Counter()
        for s in racing:
            parts.update(kinds[client][s])
        print("    " + ", ".join(f"{k} {v / len(racing):.0f}" for k, v in parts.most_common()) + " B/s")
    if rates:
        print(f"one racing bike costs {sum(rates) / len(rates):.0f} B/s on the wire from its game "
              f"(mean of {len(rates)} games)")
    n = sum(to_self.values())
    span = max(1, len(self_seconds))
    sizes = ", ".join(f"{k} B x {v}" for k, v in sorted(to_self.items()))
    print(f"server port to itself: {n} datagrams ({n / span:.0f} a second over {span} s){': ' + sizes if n else ''}")


main()
