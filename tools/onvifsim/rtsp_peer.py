#!/usr/bin/env python3
"""A scripted RTSP 1.0 camera for the edge cases GStreamer does not play.

It answers DESCRIBE (after a 401 with Basic, Digest or Digest qop=auth), one
SETUP per subsession (RTP interleaved), PLAY, SET_PARAMETER and TEARDOWN,
sends H.264 (single units, STAP-A, FU-A) and audio (PCMU, AAC per RFC 3640,
G.726-32) with RTCP sender reports, and records every request and every
RTCP packet it receives. The script (a JSON object):

    auth       "digest-qop" | "digest" | "basic" | "none"
    describe   a status to answer DESCRIBE with instead (404, ...)
    refuse_setup  index of the subsession answered 461
    media      ["h264"] plus any of "pcmu", "aac", "g726"
    frames     video frames sent before `after` (0: the whole clip)
    after      "loop" | "stall" | "bye" (then frames go on) | "close"
    body_size  pad the SDP to this many bytes (a peer announcing too much)
    no_framerate  an SDP without a frame rate
    (command {"drop": true}: the camera goes silent, as a pulled cable
    leaves it: no more frames, new connections closed at once; {"drop":
    false}: it is back, and the connections of before are closed)
    late       {"METHOD": seconds}: that request is answered this late;
               a negative number: never (the connection stays open)
    trickle    {"METHOD": seconds}: that answer goes out one byte at a time,
               this long between bytes
"""
import base64
import hashlib
import json
import os
import re
import socket
import struct
import subprocess
import threading
import time

REALM = "peer"
NONCE = "5f3a9c0e21d74b68"
SESSION = "3F8A71C2"


def ffmpeg(args):
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + args, check=True)


def cached(cache, name, make):
    path = os.path.join(cache, name)
    if not os.path.exists(path):
        tmp = path + ".tmp%d" % os.getpid()
        make(tmp)
        os.rename(tmp, path)
    with open(path, "rb") as f:
        return f.read()


def nal_units(es):
    out, i = [], 0
    starts = [m.start() for m in re.finditer(b"\x00\x00\x01", es)]
    for k, s in enumerate(starts):
        end = starts[k + 1] if k + 1 < len(starts) else len(es)
        unit = es[s + 3:end]
        while unit.endswith(b"\x00") and k + 1 < len(starts):
            unit = unit[:-1]
        out.append(unit)
    return out


def access_units(es):
    """Lists of NAL units, each list ending with its one slice."""
    aus, cur = [], []
    for n in nal_units(es):
        cur.append(n)
        if n[0] & 0x1F in (1, 5):
            aus.append(cur)
            cur = []
    return aus


def adts_frames(data):
    out, i = [], 0
    while i + 7 <= len(data):
        length = ((data[i + 3] & 3) << 11) | (data[i + 4] << 3) | (data[i + 5] >> 5)
        head = 7 if data[i + 1] & 1 else 9
        out.append(data[i + head:i + length])
        i += length
    return out


class Media:
    def __init__(self, cache, kinds):
        self.kinds = kinds
        self.size = (320, 240)
        es = cached(cache, "peer_h264_320x240.es", lambda t: ffmpeg(
            ["-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "50", "-c:v", "libx264", "-bf", "0",
             "-g", "25", "-sc_threshold", "0", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-threads", "1",
             "-f", "h264", t]))
        self.video = access_units(es)
        self.audio = {}
        if "pcmu" in kinds:
            raw = cached(cache, "peer_pcmu.raw", lambda t: ffmpeg(
                ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "2", "-c:a", "pcm_mulaw",
                 "-f", "mulaw", t]))
            self.audio["pcmu"] = [raw[i:i + 160] for i in range(0, len(raw) - 159, 160)]
        if "g726" in kinds:
            raw = cached(cache, "peer_g726.raw", lambda t: ffmpeg(
                ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "2", "-c:a", "g726",
                 "-b:a", "32k", "-f", "g726", t]))
            self.audio["g726"] = [raw[i:i + 80] for i in range(0, len(raw) - 79, 80)]
        if "aac" in kinds:
            raw = cached(cache, "peer_aac.adts", lambda t: ffmpeg(
                ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=16000", "-t", "2", "-c:a", "aac", "-ac", "1",
                 "-f", "adts", t]))
            self.audio["aac"] = adts_frames(raw)

    def sdp(self, port, pad, framerate=True):
        lines = ["v=0", "o=- 1 1 IN IP4 127.0.0.1", "s=peer", "c=IN IP4 0.0.0.0", "t=0 0", "a=control:*",
                 "m=video 0 RTP/AVP 96", "a=rtpmap:96 H264/90000"] + (["a=framerate:25"] if framerate else []) + \
                ["a=fmtp:96 packetization-mode=1", "a=control:trackID=0"]
        for i, k in enumerate(self.kinds[1:], 1):
            if k == "pcmu":
                lines += ["m=audio 0 RTP/AVP 0", "a=rtpmap:0 PCMU/8000", "a=control:trackID=%d" % i]
            elif k == "g726":
                lines += ["m=audio 0 RTP/AVP 97", "a=rtpmap:97 G726-32/8000", "a=control:trackID=%d" % i]
            elif k == "aac":
                lines += ["m=audio 0 RTP/AVP 98", "a=rtpmap:98 MPEG4-GENERIC/16000/1",
                          "a=fmtp:98 streamtype=5;profile-level-id=15;mode=AAC-hbr;sizelength=13;indexlength=3;"
                          "indexdeltalength=3;config=1408", "a=control:trackID=%d" % i]
        text = "\r\n".join(lines) + "\r\n"
        if pad and len(text) < pad:
            text += "a=x-pad:" + "x" * (pad - len(text) - 10) + "\r\n"
        return text.encode()


def dropped_away(conn):
    """A camera back from a drop has forgotten its sessions of before."""
    st = conn.peer.state
    if getattr(st, "dropped", False) or conn.drops == getattr(st, "drops", 0):
        return False
    try:
        conn.sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    return True


class Conn:
    def __init__(self, peer, sock):
        self.peer, self.sock = peer, sock
        self.lock = threading.Lock()
        self.channels = {}  # track -> rtp channel
        self.playing = False
        self.stopped = False
        self.seq = [1000 * (i + 1) for i in range(4)]
        self.ssrc = [0x11110000 + i for i in range(4)]
        self.drops = getattr(peer.state, "drops", 0)

    def send(self, data):
        with self.lock:
            try:
                self.sock.sendall(data)
            except OSError:
                self.stopped = True

    def reply(self, cseq, status="200 OK", headers=(), body=b"", then=None):
        h = "RTSP/1.0 %s\r\nCSeq: %s\r\n" % (status, cseq)
        for k, v in headers:
            h += "%s: %s\r\n" % (k, v)
        if body:
            h += "Content-Length: %d\r\n" % len(body)
        data = (h + "\r\n").encode() + body
        script = self.peer.script
        late = script.get("late", {}).get(self.method)
        step = script.get("trickle", {}).get(self.method)
        if late is None and step is None:
            self.send(data)
            if then:
                then()
            return
        # A slow camera: the answer is held back or dribbled out, while
        # the connection keeps reading; what follows the answer waits for it.
        threading.Thread(target=self.slow_send, args=(data, late, step, then), daemon=True).start()

    def slow_send(self, data, late, step, then):
        if late is not None:
            if late < 0:
                return
            time.sleep(late)
        if step is None:
            self.send(data)
        else:
            for i in range(len(data)):
                if self.stopped:
                    return
                self.send(data[i:i + 1])
                time.sleep(step)
        if then:
            then()

    def rtp(self, track, pt, ts, payload, marker):
        ch = self.channels.get(track)
        if ch is None:
            return
        self.seq[track] = (self.seq[track] + 1) & 0xFFFF
        head = struct.pack("!BBHII", 0x80, (0x80 if marker else 0) | pt, self.seq[track], ts & 0xFFFFFFFF,
                           self.ssrc[track])
        pkt = head + payload
        self.send(b"$" + bytes([ch]) + struct.pack("!H", len(pkt)) + pkt)

    def rtcp(self, track, pkt):
        ch = self.channels.get(track)
        if ch is not None:
            self.send(b"$" + bytes([ch + 1]) + struct.pack("!H", len(pkt)) + pkt)

    def sender_report(self, track, ts):
        now = time.time()
        sec = int(now) + 2208988800
        frac = int((now % 1) * (1 << 32))
        pkt = struct.pack("!BBHIIIIII", 0x80, 200, 6, self.ssrc[track], sec, frac, ts & 0xFFFFFFFF, 0, 0)
        self.rtcp(track, pkt)

    def send_video(self, track, au, ts):
        params = [n for n in au if n[0] & 0x1F in (7, 8)]
        rest = [n for n in au if n[0] & 0x1F not in (7, 8)]
        if params:  # parameter sets together in one STAP-A
            body = b"\x18" + b"".join(struct.pack("!H", len(n)) + n for n in params)
            self.rtp(track, 96, ts, body, False)
        for k, n in enumerate(rest):
            last = k == len(rest) - 1
            if len(n) <= 1400:
                self.rtp(track, 96, ts, n, last)
                continue
            ind = (n[0] & 0xE0) | 28
            data = n[1:]
            for off in range(0, len(data), 1400):
                part = data[off:off + 1400]
                s = 0x80 if off == 0 else 0
                e = 0x40 if off + 1400 >= len(data) else 0
                self.rtp(track, 96, ts, bytes([ind, s | e | (n[0] & 0x1F)]) + part, last and e)

    def stream(self):
        p = self.peer
        script = p.script
        media = p.media
        limit = script.get("frames", 0) or len(media.video)
        after = script.get("after", "loop")
        t0 = time.time()
        frame = 0
        sent = 0
        audio_pos = {k: 0 for k in media.audio}
        while not self.stopped and p.running:
            if dropped_away(self):
                return
            if not self.playing or getattr(p.state, "dropped", False):
                time.sleep(0.01)
                continue
            if sent >= limit:
                if after == "stall":
                    time.sleep(0.05)
                    continue
                if after == "bye":
                    # The media keep coming: only the BYE can end the stream.
                    for track in self.channels:
                        self.rtcp(track, struct.pack("!BBHI", 0x81, 203, 1, self.ssrc[track]))
                    after = "loop"
                if after == "close":
                    try:
                        self.sock.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
                    return
            au = media.video[frame % len(media.video)]
            ts = 90000 * sent // 25
            if sent % 25 == 0:
                self.sender_report(0, ts)
            self.send_video(0, au, ts)
            for i, k in enumerate(media.kinds[1:], 1):
                frames = media.audio[k]
                if k == "aac":
                    # 1024 samples at 16 kHz: an access unit every 64 ms.
                    while audio_pos[k] * 64 <= sent * 40:
                        au_ = frames[audio_pos[k] % len(frames)]
                        hdr = struct.pack("!HH", 16, (len(au_) << 3) & 0xFFF8)
                        self.rtp(i, 98, audio_pos[k] * 1024, hdr + au_, True)
                        audio_pos[k] += 1
                else:
                    for _ in range(2):  # 20 ms packets, two per video frame
                        pkt = frames[audio_pos[k] % len(frames)]
                        self.rtp(i, 0 if k == "pcmu" else 97, audio_pos[k] * 160, pkt, False)
                        audio_pos[k] += 1
            frame += 1
            sent += 1
            delay = t0 + sent * 0.04 - time.time()
            if delay > 0:
                time.sleep(delay)

    def check_auth(self, method, uri, value):
        mode = self.peer.script.get("auth", "digest-qop")
        st = self.peer.state
        user, pw = st.cfg["user"], st.cfg["password"]
        if mode == "none":
            return True
        if not value:
            return False
        if mode == "basic":
            return value == "Basic " + base64.b64encode(("%s:%s" % (user, pw)).encode()).decode()
        if not value.startswith("Digest "):
            return False
        p = dict((k, a or b) for k, a, b in re.findall(r'(\w+)=(?:"((?:[^"\\]|\\.)*)"|([^,\s]*))', value[7:]))
        if p.get("username") != user or p.get("nonce") != NONCE or p.get("uri") != uri:
            return False
        ha1 = hashlib.md5(("%s:%s:%s" % (user, REALM, pw)).encode()).hexdigest()
        ha2 = hashlib.md5(("%s:%s" % (method, uri)).encode()).hexdigest()
        if mode == "digest-qop":
            if p.get("qop") != "auth":
                return False
            want = hashlib.md5(("%s:%s:%s:%s:auth:%s" % (ha1, NONCE, p.get("nc"), p.get("cnonce"), ha2)).encode())
        else:
            if "qop" in p:
                return False
            want = hashlib.md5(("%s:%s:%s" % (ha1, NONCE, ha2)).encode())
        return p.get("response") == want.hexdigest()

    def challenge(self):
        mode = self.peer.script.get("auth", "digest-qop")
        if mode == "basic":
            return 'Basic realm="%s"' % REALM
        if mode == "digest":
            return 'Digest realm="%s", nonce="%s"' % (REALM, NONCE)
        return 'Digest realm="%s", nonce="%s", qop="auth,auth-int"' % (REALM, NONCE)

    def handle(self, head):
        lines = head.split("\r\n")
        method, uri, _ = (lines[0].split(" ") + ["", "", ""])[:3]
        self.method = method
        headers = {}
        for l in lines[1:]:
            if ":" in l:
                k, v = l.split(":", 1)
                headers[k.strip().lower()] = v.strip()
        self.peer.state.log({"rtsp": method, "uri": uri, "headers": headers})
        cseq = headers.get("cseq", "0")
        script = self.peer.script
        if method in ("DESCRIBE", "SETUP", "PLAY", "SET_PARAMETER", "TEARDOWN") and \
                not self.check_auth(method, uri, headers.get("authorization", "")):
            return self.reply(cseq, "401 Unauthorized", [("WWW-Authenticate", self.challenge())])
        if method == "DESCRIBE":
            if script.get("describe"):
                return self.reply(cseq, "%d Refused" % script["describe"])
            base = uri.rstrip("/") + "/"
            return self.reply(cseq, "200 OK", [("Content-Type", "application/sdp"), ("Content-Base", base)],
                              self.peer.media.sdp(self.peer.port, script.get("body_size", 0),
                                                  not script.get("no_framerate")))
        if method == "SETUP":
            m = re.search(r"trackID=(\d+)", uri)
            track = int(m.group(1)) if m else 0
            if script.get("refuse_setup") == track:
                return self.reply(cseq, "461 Unsupported Transport")
            tr = headers.get("transport", "")
            m = re.search(r"interleaved=(\d+)", tr)
            if not m:
                return self.reply(cseq, "461 Unsupported Transport")
            self.channels[track] = int(m.group(1))
            return self.reply(cseq, "200 OK", [("Session", SESSION + ";timeout=60"), ("Transport", tr)])
        if method == "PLAY":
            return self.reply(cseq, "200 OK", [("Session", SESSION), ("Range", "npt=0.000-")],
                              then=lambda: setattr(self, "playing", True))
        if method == "TEARDOWN":
            self.reply(cseq, "200 OK", [("Session", SESSION)])
            self.stopped = True
            return
        self.reply(cseq, "200 OK", [("Session", SESSION)])

    def run(self):
        threading.Thread(target=self.stream, daemon=True).start()
        buf = b""
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    break
                buf += data
                while buf:
                    if buf[:1] == b"$":
                        if len(buf) < 4:
                            break
                        n = struct.unpack("!H", buf[2:4])[0]
                        if len(buf) < 4 + n:
                            break
                        pkt = buf[4:4 + n]
                        types = []
                        i = 0
                        while i + 4 <= len(pkt):
                            types.append(pkt[i + 1])
                            i += (struct.unpack("!H", pkt[i + 2:i + 4])[0] + 1) * 4
                        self.peer.state.log({"rtcp": types, "channel": buf[1]})
                        buf = buf[4 + n:]
                        continue
                    end = buf.find(b"\r\n\r\n")
                    if end < 0:
                        break
                    head = buf[:end].decode("latin-1")
                    m = re.search(r"(?i)content-length:\s*(\d+)", head)
                    n = int(m.group(1)) if m else 0
                    if len(buf) < end + 4 + n:
                        break
                    buf = buf[end + 4 + n:]
                    self.handle(head)
        except OSError:
            pass
        self.stopped = True
        self.peer.state.log({"rtsp_closed": True})


class Peer:
    def __init__(self, state, script, cache):
        self.state, self.script = state, script
        self.media = Media(cache, script.get("media", ["h264"]))
        self.running = True
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while self.running:
            try:
                s, _ = self.sock.accept()
            except OSError:
                return
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if getattr(self.state, "dropped", False):
                s.close()
                continue
            self.state.log({"rtsp_connected": True})
            threading.Thread(target=Conn(self, s).run, daemon=True).start()


if __name__ == "__main__":
    print(json.dumps({"doc": __doc__.splitlines()[0]}))
