#!/usr/bin/env python3
"""The simulated camera's streams: GStreamer's RTSP server with Digest.

Mounts (each served from a clip made once by ffmpeg and cached):
    /h264       H.264 (libx264, no B frames)
    /h264slices H.264 with four slices per picture (x264 slices=4)
    /h264crop   H.264 at 640x360, coded 640x368 with a cropping window
    /h265       H.265 (libx265 -bf 0, closed GOP: IDR_N_LP key frames)
    /h265cra    H.265 with open GOPs: CRA key frames with RASL pictures
                (B frames, so RTP times go back and forth)
    /mjpeg      Motion JPEG (standard Huffman tables, as RFC 2435 needs)
    /h264pcmu   H.264 and G.711 mu-law audio

    gst_rtsp.py --cache DIR [--user admin --password 123456] [--seconds 4]
                [--size 320x240] [--port 0]

Prints "READY <port>" once it listens; ends when its stdin closes.
"""
import argparse
import os
import subprocess
import sys
import threading

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

MOUNTS = ("h264", "h264slices", "h264crop", "h265", "h265cra", "mjpeg", "h264pcmu")
# Mounts whose picture size is their own, whatever the server's size.
MOUNT_SIZES = {"h264crop": "640x360"}


def mount_size(kind, size):
    """The picture size ("WxH") a mount streams at."""
    return MOUNT_SIZES.get(kind, size)


def ffmpeg(args):
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + args, check=True)


def make_clip(cache, kind, seconds, size, fps=25):
    """Path of the cached clip of one mount, made on first use."""
    # v2: the H.265 clip keeps the encoder's own IDR kind.
    name = "onvif_%s_%s_%ds_r%d_v2.mkv" % (kind, size, seconds, fps)
    path = os.path.join(cache, name)
    if os.path.exists(path):
        return path
    # Whoever asks first makes the folder: a fresh build has none.
    os.makedirs(cache, exist_ok=True)
    tmp = path + ".tmp%d" % os.getpid()
    frames = str(seconds * fps)
    src = ["-f", "lavfi", "-i", "testsrc2=size=%s:rate=%d" % (size, fps)]
    x264 = ["-c:v", "libx264", "-bf", "0", "-g", str(fps), "-keyint_min", str(fps), "-sc_threshold", "0",
            "-preset", "veryfast", "-pix_fmt", "yuv420p", "-threads", "1"]
    if kind in ("h264", "h264crop"):
        ffmpeg(src + ["-frames:v", frames] + x264 + ["-f", "matroska", tmp])
    elif kind == "h264slices":
        ffmpeg(src + ["-frames:v", frames] + x264 + ["-x264-params", "slices=4", "-f", "matroska", tmp])
    elif kind == "h264pcmu":
        ffmpeg(src + ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-frames:v", frames,
                      "-t", str(seconds)] + x264 + ["-c:a", "pcm_mulaw", "-ar", "8000", "-ac", "1",
                                                    "-f", "matroska", tmp])
    elif kind == "mjpeg":
        ffmpeg(src + ["-frames:v", frames, "-c:v", "mjpeg", "-huffman", "default", "-q:v", "3",
                      "-pix_fmt", "yuvj420p", "-f", "matroska", tmp])
    elif kind in ("h265", "h265cra"):
        gop = ("bframes=0:open-gop=0" if kind == "h265" else "bframes=3:b-adapt=0:open-gop=1")
        ffmpeg(src + ["-frames:v", frames, "-c:v", "libx265", "-g", str(fps), "-keyint_min", str(fps),
                      "-x265-params",
                      "log-level=error:%s:scenecut=0:pools=1:frame-threads=1:repeat-headers=1" % gop,
                      "-preset", "veryfast", "-pix_fmt", "yuv420p", "-f", "matroska", tmp])
    os.rename(tmp, path)
    return path


def launch_line(kind, clip):
    src = "filesrc location=\"%s\" ! matroskademux name=d" % clip
    if kind in ("h264", "h264slices", "h264crop"):
        return "( %s d.video_0 ! queue ! h264parse ! rtph264pay name=pay0 pt=96 config-interval=-1 )" % src
    if kind in ("h265", "h265cra"):
        return "( %s d.video_0 ! queue ! h265parse ! rtph265pay name=pay0 pt=96 config-interval=-1 )" % src
    if kind == "mjpeg":
        return "( %s d.video_0 ! queue ! jpegparse ! rtpjpegpay name=pay0 pt=26 )" % src
    if kind == "h264pcmu":
        return ("( %s d.video_0 ! queue ! h264parse ! rtph264pay name=pay0 pt=96 config-interval=-1 "
                "d.audio_0 ! queue ! rtppcmupay name=pay1 pt=0 )" % src)
    raise ValueError(kind)


class Server:
    def __init__(self, cache, user, password, seconds=4, size="320x240", port=0, mounts=MOUNTS):
        Gst.init(None)
        self.loop = GLib.MainLoop()
        self.server = GstRtspServer.RTSPServer()
        self.server.set_address("127.0.0.1")
        self.server.set_service(str(port))
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        auth.add_digest(user, password, token)
        auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        self.server.set_auth(auth)
        perms = GstRtspServer.RTSPPermissions()
        perms.add_permission_for_role("user", "media.factory.access", True)
        perms.add_permission_for_role("user", "media.factory.construct", True)
        points = self.server.get_mount_points()
        for kind in mounts:
            clip = make_clip(cache, kind, seconds, mount_size(kind, size))
            f = GstRtspServer.RTSPMediaFactory()
            f.set_launch(launch_line(kind, clip))
            f.set_shared(False)
            f.set_permissions(perms)
            f.set_protocols(GstRtsp.RTSPLowerTrans.TCP)
            points.add_factory("/" + kind, f)
        self.server.attach(None)
        self.port = self.server.get_bound_port()

    def run_in_thread(self):
        t = threading.Thread(target=self.loop.run, daemon=True)
        t.start()
        return t


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cache", required=True)
    ap.add_argument("--user", default="admin")
    ap.add_argument("--password", default="123456")
    ap.add_argument("--seconds", type=int, default=4)
    ap.add_argument("--size", default="320x240")
    ap.add_argument("--port", type=int, default=0)
    args = ap.parse_args()
    os.makedirs(args.cache, exist_ok=True)
    srv = Server(args.cache, args.user, args.password, args.seconds, args.size, args.port)
    print("READY %d" % srv.port, flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    srv.loop.run()


if __name__ == "__main__":
    main()
