#!/usr/bin/env python3
"""A slow, lossy hub for kernels without netem.

Runs inside the test's switch namespace on the ports taken off its bridge:
every Ethernet frame that comes in on one port goes out on each of the others
after DELAY_MS, unless it is lost (LOSS_PERCENT, drawn per copy). UDP and
TCP checksums are filled in again, because the players' veths leave them to
offloading that a raw socket does not do.

With --jitter, each copy waits up to JITTER_MS more, drawn per copy, so
frames sent close together can overtake each other (reordering).

usage: lossy_hub.py [--jitter JITTER_MS] DELAY_MS LOSS_PERCENT PORT...
"""
import heapq
import random
import select
import socket
import struct
import sys
import time

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4


def checksum(data: bytes) -> int:
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


# Where each protocol keeps its checksum in its header.
CHECKSUM_AT = {17: 6, 6: 16}


def fix_checksum(frame: bytes) -> bytes:
    if len(frame) < 34 or frame[12:14] != b"\x08\x00":
        return frame
    ihl = (frame[14] & 15) * 4
    protocol = frame[23]
    at = CHECKSUM_AT.get(protocol)
    if at is None or len(frame) < 14 + ihl + at + 2:
        return frame
    total_length = struct.unpack("!H", frame[16:18])[0]
    segment = bytearray(frame[14 + ihl : 14 + total_length])
    if len(segment) < at + 2:
        return frame
    segment[at : at + 2] = b"\0\0"
    pseudo = frame[26:34] + struct.pack("!BBH", 0, protocol, len(segment))
    value = checksum(pseudo + bytes(segment))
    if protocol == 17:
        value = value or 0xFFFF  # 0 means "no checksum" in UDP
    segment[at : at + 2] = struct.pack("!H", value)
    return frame[: 14 + ihl] + bytes(segment) + frame[14 + total_length :]


def main() -> None:
    args = sys.argv[1:]
    jitter = 0.0
    if args[:1] == ["--jitter"]:
        jitter = float(args[1]) / 1000.0
        args = args[2:]
    delay = float(args[0]) / 1000.0
    loss = float(args[1]) / 100.0
    ports = {}
    for name in args[2:]:
        s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
        s.bind((name, 0))
        ports[s] = name
    print("hub up", flush=True)
    queue = []
    order = 0
    while True:
        timeout = max(0.0, queue[0][0] - time.monotonic()) if queue else 1.0
        ready, _, _ = select.select(list(ports), [], [], timeout)
        for s in ready:
            frame, address = s.recvfrom(65535)
            if address[2] == PACKET_OUTGOING:
                continue
            frame = fix_checksum(frame)
            now = time.monotonic()
            for out in ports:
                if out is not s and random.random() >= loss:
                    order += 1
                    due = now + delay + random.uniform(0.0, jitter)
                    heapq.heappush(queue, (due, order, out, frame))
        now = time.monotonic()
        while queue and queue[0][0] <= now:
            _, _, out, frame = heapq.heappop(queue)
            try:
                out.send(frame)
            except OSError:
                pass


if __name__ == "__main__":
    main()
