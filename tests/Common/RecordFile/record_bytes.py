#!/usr/bin/env python3
"""Walks the bytes of a record file and prints what it finds as JSON, so
the tests check the layout independently of the code that wrote it.

    record_bytes.py mp4 FILE       box tree, 'mdat' form, the private 'free' box
    record_bytes.py fragments FILE samples of a fragmented file that are all in it
    record_bytes.py avi FILE       header block, chunks, idx1, frame-time table
    record_bytes.py private FILE   file head, info block, frames, index
    record_bytes.py avi-frames FILE
                                   the frames a reader of our chunk layout reads,
                                   knowing nothing else: tag, u32 size of the
                                   payload, payload, the frame head (48 bytes for
                                   audio) outside the size, one zero byte when
                                   payload and head together are odd
    record_bytes.py avi-junk-layout IN OUT
                                   a finished AVI of ours rewritten with each frame
                                   head in a "JUNK" chunk of its own after the
                                   padded payload, as an earlier version wrote them
"""
import json
import struct
import sys

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl", b"dinf", b"mvex", b"moof", b"traf"}


def frame_head(b, at):
    """The 40-byte frame head at `at`, or None."""
    if at + 40 > len(b) or b[at:at + 4] != b"ZTFm":
        return None
    kind, codec, channel, flags, number, size, time, pts = struct.unpack_from("<ccBBiIQQ", b, at + 4)
    return {"kind": kind.decode("latin-1"), "codec": codec[0], "number": number, "size": size, "time": time,
            "flags": flags}


# --- MP4 ---------------------------------------------------------------------

def mp4_boxes(b, start, end, depth):
    boxes = []
    pos = start
    while pos + 8 <= end:
        size, typ = struct.unpack_from(">I4s", b, pos)
        header = 8
        if size == 1:
            size = struct.unpack_from(">Q", b, pos + 8)[0]
            header = 16
        elif size == 0:
            size = end - pos
        box = {"type": typ.decode("latin-1"), "offset": pos, "size": size, "header": header}
        if size < header or pos + size > end:
            box["truncated"] = True
            boxes.append(box)
            break
        if typ in CONTAINERS and depth < 8:
            box["children"] = mp4_boxes(b, pos + header, pos + size, depth + 1)
        elif typ == b"stsd":
            box["entries"] = [b[pos + header + 12:pos + header + 16].decode("latin-1")]
            entry_size = struct.unpack_from(">I", b, pos + header + 8)[0]
            inner = pos + header + 8
            first = 86 if box["entries"][0] in ("avc1", "hvc1", "hev1", "mp4v") else 36
            box["entry_children"] = [c["type"] for c in mp4_boxes(b, inner + first, inner + entry_size, depth + 1)]
        elif typ in (b"stco", b"co64", b"stsz", b"stss", b"stts", b"stsc"):
            box["count"] = struct.unpack_from(">I", b, pos + header + 4)[0] if typ != b"stsz" else \
                struct.unpack_from(">I", b, pos + header + 8)[0]
            if typ == b"stsz":
                box["constant"] = struct.unpack_from(">I", b, pos + header + 4)[0]
        elif typ in (b"mvhd", b"tkhd", b"mdhd"):
            box["version"] = b[pos + header]
        boxes.append(box)
        pos += size
    return boxes


def mp4_private(b, box):
    """The entries of our 'free' box of frame records."""
    pos = box["offset"] + 8
    n = struct.unpack_from(">I", b, pos)[0]
    pos += 8
    entries = []
    for _ in range(n):
        track, samples, length, _zero, own = struct.unpack_from(">IIIIQ", b, pos)
        records = [frame_head(b, pos + 24 + 48 * i) for i in range(length // 48)]
        entries.append({"track": track, "samples": samples, "length": length, "own_offset_ok": own == pos,
                        "records_ok": all(r is not None for r in records),
                        "kinds": "".join(r["kind"] for r in records if r)})
        pos += 24 + length
    return {"entries": entries, "ends_at_file_end": pos == len(b)}


def walk_mp4(b):
    top = mp4_boxes(b, 0, len(b), 0)
    out = {"top": [x["type"] for x in top], "boxes": top}
    mdat = next((x for x in top if x["type"] == "mdat"), None)
    if mdat:
        out["mdat_header"] = mdat["header"]
        out["mdat_size"] = mdat["size"]
    if top and top[-1]["type"] == "free" and top[-1]["size"] > 8:
        out["private"] = mp4_private(b, top[-1])
    out["magic_in_last_64"] = b"ZTFm" in b[-64:]
    return out


def walk_fragments(b):
    """Samples of a fragmented file whose bytes are all in the file, per track."""
    top = mp4_boxes(b, 0, len(b), 0)
    defaults = {}
    for box in top:
        if box["type"] == "moov":
            for mvex in [c for c in box["children"] if c["type"] == "mvex"]:
                for trex in mvex["children"]:
                    at = trex["offset"] + 12
                    track, _sdi, _dur, size, _flags = struct.unpack_from(">IIIII", b, at)
                    defaults[track] = size
    complete, listed = {}, {}
    for moof in [x for x in top if x["type"] == "moof" and not x.get("truncated")]:
        data_end = moof["offset"]
        for traf in [c for c in moof["children"] if c["type"] == "traf"]:
            base = None
            default_size = 0
            track = 0
            for c in traf["children"]:
                at = c["offset"] + 8
                flags = struct.unpack_from(">I", b, at)[0] & 0xFFFFFF
                if c["type"] == "tfhd":
                    track = struct.unpack_from(">I", b, at + 4)[0]
                    pos = at + 8
                    default_size = defaults.get(track, 0)
                    if flags & 0x1:
                        base = struct.unpack_from(">Q", b, pos)[0]
                        pos += 8
                    elif flags & 0x20000:
                        base = moof["offset"]
                    else:
                        base = data_end
                    pos += 4 if flags & 0x2 else 0
                    pos += 4 if flags & 0x8 else 0
                    if flags & 0x10:
                        default_size = struct.unpack_from(">I", b, pos)[0]
                elif c["type"] == "trun":
                    count = struct.unpack_from(">I", b, at + 4)[0]
                    pos = at + 8
                    offset = base
                    if flags & 0x1:
                        offset += struct.unpack_from(">i", b, pos)[0]
                        pos += 4
                    pos += 4 if flags & 0x4 else 0
                    for _ in range(count):
                        pos += 4 if flags & 0x100 else 0
                        size = default_size
                        if flags & 0x200:
                            size = struct.unpack_from(">I", b, pos)[0]
                            pos += 4
                        pos += 4 if flags & 0x400 else 0
                        pos += 4 if flags & 0x800 else 0
                        listed[track] = listed.get(track, 0) + 1
                        if offset + size <= len(b):
                            complete[track] = complete.get(track, 0) + 1
                        offset += size
                    data_end = offset
    return {"complete": {str(k): v for k, v in complete.items()}, "listed": {str(k): v for k, v in listed.items()}}


# --- AVI ---------------------------------------------------------------------

def walk_avi(b):
    u32 = lambda at: struct.unpack_from("<I", b, at)[0]
    u16 = lambda at: struct.unpack_from("<H", b, at)[0]
    out = {"riff": b[0:4].decode("latin-1"), "riff_size_ok": u32(4) == len(b) - 8,
           "form": b[8:12].decode("latin-1"), "hdrl_size": u32(16),
           "avih": {"us_per_frame": u32(32), "flags": u32(44), "frames": u32(48), "streams": u32(56),
                    "width": u32(64), "height": u32(68)},
           "vids": {"type": b[108:112].decode("latin-1"), "handler": b[112:116].decode("latin-1"),
                    "scale": u32(128), "rate": u32(132), "length": u32(140),
                    "compression": b[188:192].decode("latin-1"), "bit_count": u16(186)}}
    junk = 212
    if b[212:216] == b"LIST" and b[232:236] == b"auds":
        a = 212
        out["auds"] = {"scale": u32(a + 40), "rate": u32(a + 44), "length": u32(a + 52), "sample_size": u32(a + 64),
                       "format": u16(a + 92), "channels": u16(a + 94), "sample_rate": u32(a + 96),
                       "block_align": u16(a + 104), "bits": u16(a + 106)}
        junk = 320
    out["junk_at"] = junk if b[junk:junk + 4] == b"JUNK" else None
    out["seconds"] = u32(junk + 12)
    out["movi_at"] = 2044 if b[2036:2040] == b"LIST" and b[2044:2048] == b"movi" else None
    movi_end = 2044 + u32(2040)
    chunks = []
    pos = 2048
    while pos + 8 <= len(b):
        tag = b[pos:pos + 4]
        size = u32(pos + 4)
        if tag in (b"idx1", b"JUNK"):
            break
        trailer = 48 if tag.endswith(b"wb") else 40
        # The frame head right behind the payload outside the chunk's size,
        # or (an earlier version's files) in a "JUNK" chunk of its own after
        # the padded payload.
        junk = pos + 8 + size + (size & 1)
        own_chunk = b[junk:junk + 4] == b"JUNK" and u32(junk + 4) == trailer
        at = junk + 8 if own_chunk else pos + 8 + size
        h = frame_head(b, at)
        stored = size + (0 if own_chunk else trailer)
        chunks.append({"tag": tag.decode("latin-1"), "offset": pos, "size": size, "pad": stored & 1,
                       "trailer_ok": h is not None, "trailer_chunk": own_chunk, "trailer_at": at,
                       "kind": h["kind"] if h else None, "time": h["time"] if h else None})
        pos += 8 + stored + (stored & 1)
        if own_chunk:
            pos += 8 + trailer
    out["chunks"] = chunks
    out["movi_size_ok"] = movi_end == pos
    if b[pos:pos + 4] == b"idx1":
        n = u32(pos + 4) // 16
        idx = [struct.unpack_from("<4sIII", b, pos + 8 + 16 * i) for i in range(n)]
        out["idx1"] = [{"tag": t.decode("latin-1"), "flags": f, "offset": o, "size": s} for t, f, o, s in idx]
        by_offset = {c["offset"]: c for c in chunks}
        out["idx1_matches_chunks"] = len(idx) == len(chunks) and all(
            o in by_offset and by_offset[o]["tag"] == t.decode("latin-1") and by_offset[o]["size"] == s
            for t, f, o, s in idx)
        pos += 8 + 16 * n
        if b[pos:pos + 4] == b"JUNK":
            m = u32(pos + 4) // 8
            out["frame_times"] = list(struct.unpack_from("<%dQ" % m, b, pos + 8))
            pos += 8 + 8 * m
    out["ends_at"] = pos
    out["file_size"] = len(b)
    return out


# --- private format --------------------------------------------------------------

def walk_private(b):
    magic, info_len, state, index_pos = struct.unpack_from("<8sI4sQ", b, 0)
    out = {"magic": magic.decode("latin-1"), "info_len": info_len, "state": state.decode("latin-1"),
           "index_pos": index_pos}
    begin, end = struct.unpack_from("<QQ", b, 40)
    out["begin"], out["end"] = begin, end
    pos = 40 + info_len
    frames = []
    limit = index_pos if index_pos else len(b)
    while pos + 40 <= limit:
        h = frame_head(b, pos)
        if not h:
            break
        stored = (h["size"] + 47) & ~7
        pad_ok = all(x == 0 for x in b[pos + 40 + h["size"]:pos + stored])
        frames.append({"offset": pos, "kind": h["kind"], "time": h["time"], "stored": stored, "pad_ok": pad_ok})
        pos += stored
    out["frames"] = frames
    out["frames_end"] = pos
    if index_pos:
        tag, skip, entry_size, length = struct.unpack_from("<8sHHI", b, index_pos)
        out["index_tag"] = tag.decode("latin-1")
        out["entry_size"] = entry_size
        n = (length - skip) // entry_size if entry_size else 0
        entries = [struct.unpack_from("<QQ", b, index_pos + 16 + skip + entry_size * i) for i in range(n)]
        by_offset = {f["offset"]: f for f in frames}
        out["index"] = [{"time": t, "offset": o} for t, o in entries]
        out["index_matches_frames"] = [f["offset"] for f in frames if f["kind"] in "IV"] == [o for _, o in entries] \
            and all(by_offset[o]["time"] == t for t, o in entries)
        after = index_pos + 16 + length
        out["backup"] = b[after:after + 8] == b"BackInfo"
        if out["backup"]:
            out["backup_times"] = list(struct.unpack_from("<QQ", b, after + 112))
            out["backup_channel"] = struct.unpack_from("<I", b, after + 12)[0]
            after += 512
        out["ends_at_file_end"] = after == len(b)
    return out


def avi_frames(b):
    """Reads the movi chunks strictly by the chunk layout, from the movi
    list on, and stops at the first chunk that does not follow it."""
    u32 = lambda at: struct.unpack_from("<I", b, at)[0]
    frames = []
    stopped = "end of file"
    pos = 2048 if b[2036:2040] == b"LIST" and b[2044:2048] == b"movi" else None
    if pos is None:
        return {"frames": [], "video": 0, "audio": 0, "stopped": "no movi list"}
    while pos + 8 <= len(b):
        tag = b[pos:pos + 4]
        size = u32(pos + 4)
        media = tag[:2].isdigit() and tag[2:] in (b"db", b"dc", b"wb")
        if not media:
            stopped = tag.decode("latin-1")
            break
        trailer = 48 if tag.endswith(b"wb") else 40
        if pos + 8 + size + trailer > len(b):
            stopped = "cut chunk"
            break
        h = frame_head(b, pos + 8 + size)
        if h is None or (trailer == 40 and h["size"] != size):
            stopped = "no frame head behind the payload at %d" % pos
            break
        frames.append({"tag": tag.decode("latin-1"), "offset": pos, "size": size, "kind": h["kind"],
                       "number": h["number"], "time": h["time"]})
        pos += 8 + size + trailer + ((size + trailer) & 1)
    return {"frames": frames, "video": sum(1 for f in frames if f["kind"] != "A"),
            "audio": sum(1 for f in frames if f["kind"] == "A"), "stopped": stopped}


def avi_in_junk_layout(b):
    """A finished AVI of ours rewritten as an earlier version wrote them:
    the payload padded to even length, then the frame head in a "JUNK"
    chunk of its own."""
    w = walk_avi(b)
    out = bytearray(b[:2048])
    moved = {}
    for c in w["chunks"]:
        trailer = 48 if c["tag"].endswith("wb") else 40
        moved[c["offset"]] = len(out)
        size = c["size"]
        out += b[c["offset"]:c["offset"] + 8 + size]
        out += b"\0" * (size & 1)
        out += b"JUNK" + struct.pack("<I", trailer)
        out += b[c["trailer_at"]:c["trailer_at"] + trailer]
    movi_end = len(out)
    idx = bytearray(b"idx1" + struct.pack("<I", 16 * len(w["idx1"])))
    for e in w["idx1"]:
        idx += struct.pack("<4sIII", e["tag"].encode("latin-1"), e["flags"], moved[e["offset"]], e["size"])
    out += idx
    times = w.get("frame_times", [])
    out += b"JUNK" + struct.pack("<I", 8 * len(times)) + struct.pack("<%dQ" % len(times), *times)
    struct.pack_into("<I", out, 4, len(out) - 8)
    struct.pack_into("<I", out, 2040, movi_end - 2044)
    return bytes(out)


def main():
    if sys.argv[1] == "avi-junk-layout":
        with open(sys.argv[2], "rb") as f:
            b = f.read()
        with open(sys.argv[3], "wb") as f:
            f.write(avi_in_junk_layout(b))
        return
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        b = f.read()
    walk = {"mp4": walk_mp4, "fragments": walk_fragments, "avi": walk_avi, "private": walk_private,
            "avi-frames": avi_frames}[kind]
    print(json.dumps(walk(b)))


if __name__ == "__main__":
    main()
