#!/usr/bin/env python3
"""Simulated ONVIF camera or recorder, written from the device's side.

Answers SOAP 1.2 requests of the device, media, media2, PTZ and imaging
services from its state, checks the WS-Security UsernameToken itself, serves
snapshots over HTTP (Basic or Digest), and records every request.

    onvifsim.py --config '{"kind": "camera", ...}' --record DIR

Prints "READY <soap port> <snapshot port> <rtsp port>" on stdout once it
listens (rtsp port 0 without streams). Streams come from GStreamer's RTSP
server ("gst": mounts, gst_rtsp.py) or the scripted peer ("rtsp_peer",
rtsp_peer.py).
"""
import argparse
import base64
import datetime
import hashlib
import json
import os
import re
import socket
import socketserver
import sys
import threading
import time
import uuid
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

NS = {
    "s": "http://www.w3.org/2003/05/soap-envelope",
    "wsse": "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd",
    "wsu": "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd",
    "tt": "http://www.onvif.org/ver10/schema",
    "tds": "http://www.onvif.org/ver10/device/wsdl",
    "trt": "http://www.onvif.org/ver10/media/wsdl",
    "tr2": "http://www.onvif.org/ver20/media/wsdl",
    "tptz": "http://www.onvif.org/ver20/ptz/wsdl",
    "timg": "http://www.onvif.org/ver20/imaging/wsdl",
    "tev": "http://www.onvif.org/ver10/events/wsdl",
    "wsnt": "http://docs.oasis-open.org/wsn/b-2",
    "tan": "http://www.onvif.org/ver20/analytics/wsdl",
}
SNAP_PATH = "/Snap/Picture.JPG"
# Operations a device answers without an account.
PRE_AUTH = {"GetSystemDateAndTime", "GetCapabilities", "GetServices"}

DEFAULTS = {
    "kind": "camera",          # camera | recorder
    "profiles": 2,             # camera: 1..3
    "channels": [True],        # recorder: present channels
    "user": "admin",
    "password": "123456",
    "clock_offset": 0,         # seconds added to this computer's clock
    "local_time_only": False,  # no UTCDateTime in GetSystemDateAndTime
    "auth_refusal": "fault",   # fault (400 + Sender) | 401
    "media": True,
    "media2": False,
    "analytics": True,
    "ptz": True,
    "caps_extension": True,
    "audio": False,            # profiles with an audio encoder configuration
    "media2_metadata": False,  # media2 profiles with a metadata configuration
    "service_host": None,      # reported host:port of the services
    "path_case": "lower",      # lower | mixed
    "rtsp_base": None,         # rtsp://host:port used in stream addresses
    "stream_paths": None,      # camera: path per profile instead of streamN
    "gst": None,               # GStreamer mounts to serve (gst_rtsp.py), e.g. ["h264"]
    "rtsp_peer": None,         # script of the scripted RTSP peer (rtsp_peer.py)
    "discovery": None,         # WS-Discovery answers: {"matches": [{"xaddrs", "endpoint", "scopes", "delay"}]}
    "cache": "/tmp",           # where the stream clips are kept
    "snapshot": {"auth": "digest-qop"},  # none|basic|digest|digest-qop|401-twice|silence|login-error
    "snapshot_segments": 1,
    "pull_point": True,        # events by pull point; false: Subscribe and Notify
    "events": True,            # an event service at all
    "event_xaddr": None,       # the advertised event address instead of the usual one
    "service_caps": {"firmware_upgrade": True, "osd": True},  # in GetServices' capabilities
    "pull_delay": 0,           # every PullMessages reply waits this long
    "renew_fail": 0,           # the first n Renew calls fail
    "pull_hold": None,         # an empty PullMessages reply waits this long (None: the Timeout asked for)
    "trickle": None,           # {"ops": [...], "bytes": n, "interval": s}: those replies n bytes every s seconds
    "huge": None,              # {"op": name, "bytes": n}: that reply streams a text of n bytes
    "deep": None,              # {"op": name, "levels": n}: that reply nests n elements (in its capabilities)
    "motion_every": 0,         # seconds: motion starts this often and ends 2 s later (0: only on command)
    "lockout": None,           # {"after": n, "seconds": s}: n refused accounts lock every account out for s seconds
    "refuse": [],              # operations answered with ter:ActionNotSupported whatever they ask
    "http_error": {},          # operation -> HTTP status answered with a plain text body, no SOAP fault
    # The maker's HTTP API of its own cameras (no ONVIF calls for these):
    # channel abilities, deterrence lights; None: not offered (404).
    "http_api": {"ability": [["FloodLight", "RedBlueLight", "Speaker"], ["Other"]],
                 "ability_delay": 0,
                 "light": {"channel": "CH1", "white_light": {"mode": "Auto", "brightness": 50},
                           "red_blue_light": {"enable": False}}},
}


# The firmware upload endpoint: "auth" none|basic|digest, "result"
# ok|refuse|error, "delay" seconds before the answer, "redirect" an address
# to send the client to instead.
UPLOAD_DEFAULTS = {"auth": "digest", "result": "ok", "delay": 0, "redirect": None}


class State:
    def __init__(self, cfg, record):
        self.cfg = dict(DEFAULTS)
        self.cfg.update(cfg)
        self.record = record
        self.lock = threading.Lock()
        self.count = 0
        self.soap_port = 0
        self.snap_port = 0
        self.accepting = True
        self.jpeg = b""
        if self.cfg.get("jpeg"):
            with open(self.cfg["jpeg"], "rb") as f:
                self.jpeg = f.read()

    def log(self, entry, body=None, suffix=".xml"):
        entry["t"] = time.time()
        with self.lock:
            self.count += 1
            n = self.count
        if not self.record:
            return
        if body is not None:
            name = "%04d-%s%s" % (n, entry.get("op", "req"), suffix)
            with open(os.path.join(self.record, name), "wb") as f:
                f.write(body)
            entry["file"] = name
        with self.lock:
            with open(os.path.join(self.record, "requests.jsonl"), "a") as f:
                f.write(json.dumps(entry) + "\n")
        return entry.get("file")

    def host(self):
        return self.cfg["service_host"] or "127.0.0.1:%d" % self.soap_port

    def path(self, p):
        if self.cfg["path_case"] == "mixed":
            return {"media": "Media", "media2": "Media2", "ptz": "PTZ", "imaging": "Imaging",
                    "analytics": "Analytics", "events": "Events", "device_service": "Device_Service"}.get(p, p)
        return p

    def xaddr(self, p):
        return "http://%s/onvif/%s" % (self.host(), self.path(p))

    def now(self):
        return datetime.datetime.utcnow() + datetime.timedelta(seconds=self.cfg["clock_offset"])

    def profiles(self):
        """(token, width, height, stream address) per profile."""
        base = self.cfg["rtsp_base"] or "rtsp://127.0.0.1:8554"
        out = []
        if self.cfg["kind"] == "recorder":
            for i, present in enumerate(self.cfg["channels"]):
                if not present:
                    continue
                # The channel number at characters 26 and 27 and right after "ch",
                # whatever the length of the base address.
                prefix = "/" + "0/"[:max(0, 26 - len(base) - 3)] + "ch"
                for s, (w, h) in enumerate([(1920, 1080), (704, 576)]):
                    out.append(("ch%02d_%d" % (i + 1, s), w, h,
                                "%s%s%02d/%s" % (base, prefix, i + 1, ["main", "sub"][s])))
        else:
            sizes = [(1920, 1080), (704, 576), (640, 360)]
            paths = self.cfg["stream_paths"] or []
            for i in range(self.cfg["profiles"]):
                path = paths[i] if i < len(paths) else "stream%d" % (i + 1)
                # A profile says the size its stream has.
                w, h = getattr(self, "stream_sizes", {}).get(path, sizes[i])
                out.append(("profile_%d" % (i + 1), w, h, "%s/%s" % (base, path)))
        return out


def envelope_with(body, header=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<s:Envelope xmlns:s="%s" xmlns:tt="%s" xmlns:tds="%s" xmlns:trt="%s" xmlns:tr2="%s" '
            'xmlns:tptz="%s" xmlns:timg="%s"><s:Header>%s</s:Header><s:Body>%s</s:Body></s:Envelope>'
            % (NS["s"], NS["tt"], NS["tds"], NS["trt"], NS["tr2"], NS["tptz"], NS["timg"], header, body)).encode()


def envelope(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<s:Envelope xmlns:s="%s" xmlns:tt="%s" xmlns:tds="%s" xmlns:trt="%s" xmlns:tr2="%s" '
            'xmlns:tptz="%s" xmlns:timg="%s" xmlns:tan="%s"><s:Body>%s</s:Body></s:Envelope>'
            % (NS["s"], NS["tt"], NS["tds"], NS["trt"], NS["tr2"], NS["tptz"], NS["timg"], NS["tan"], body)).encode()


def fault(code, sub, text):
    return envelope('<s:Fault><s:Code><s:Value>s:%s</s:Value><s:Subcode><s:Value>%s</s:Value></s:Subcode></s:Code>'
                    '<s:Reason><s:Text xml:lang="en">%s</s:Text></s:Reason></s:Fault>' % (code, sub, text))


def check_token(st, header):
    """True when the UsernameToken carries the right digest."""
    if header is None:
        return False
    tok = header.find("wsse:Security/wsse:UsernameToken", NS)
    if tok is None:
        return False
    user = tok.findtext("wsse:Username", "", NS)
    pw = tok.find("wsse:Password", NS)
    nonce = tok.findtext("wsse:Nonce", "", NS)
    created = tok.findtext("wsu:Created", "", NS)
    if pw is None or not pw.get("Type", "").endswith("#PasswordDigest"):
        return False
    try:
        raw = base64.b64decode(nonce)
    except Exception:
        return False
    digest = base64.b64encode(hashlib.sha1(raw + created.encode() + st.cfg["password"].encode()).digest()).decode()
    return user == st.cfg["user"] and digest == (pw.text or "")


def answer(st, op, svc, req):
    c = st.cfg
    if op == "GetSystemDateAndTime":
        t = st.now()
        date = "<tt:Time><tt:Hour>%d</tt:Hour><tt:Minute>%d</tt:Minute><tt:Second>%d</tt:Second></tt:Time>" \
               "<tt:Date><tt:Year>%d</tt:Year><tt:Month>%d</tt:Month><tt:Day>%d</tt:Day></tt:Date>" % (
                   t.hour, t.minute, t.second, t.year, t.month, t.day)
        utc = "" if c["local_time_only"] else "<tt:UTCDateTime>%s</tt:UTCDateTime>" % date
        return ("<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>Manual</tt:DateTimeType>"
                "<tt:DaylightSavings>false</tt:DaylightSavings><tt:TimeZone><tt:TZ>CST-8</tt:TZ></tt:TimeZone>%s"
                "<tt:LocalDateTime>%s</tt:LocalDateTime></tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>"
                % (utc, date))
    if op == "GetCapabilities":
        parts = []
        if c["analytics"]:
            parts.append("<tt:Analytics><tt:XAddr>%s</tt:XAddr><tt:RuleSupport>true</tt:RuleSupport>"
                         "<tt:AnalyticsModuleSupport>true</tt:AnalyticsModuleSupport></tt:Analytics>" % st.xaddr("analytics"))
        parts.append("<tt:Device><tt:XAddr>%s</tt:XAddr><tt:Network><tt:IPFilter>false</tt:IPFilter>"
                     "<tt:ZeroConfiguration>false</tt:ZeroConfiguration><tt:IPVersion6>false</tt:IPVersion6>"
                     "<tt:DynDNS>false</tt:DynDNS></tt:Network><tt:System><tt:DiscoveryResolve>false</tt:DiscoveryResolve>"
                     "<tt:DiscoveryBye>true</tt:DiscoveryBye><tt:RemoteDiscovery>false</tt:RemoteDiscovery>"
                     "<tt:SystemBackup>false</tt:SystemBackup><tt:SystemLogging>false</tt:SystemLogging>"
                     "<tt:FirmwareUpgrade>true</tt:FirmwareUpgrade><tt:SupportedVersions><tt:Major>2</tt:Major>"
                     "<tt:Minor>60</tt:Minor></tt:SupportedVersions></tt:System></tt:Device>" % st.xaddr("device_service"))
        if c["events"]:
            parts.append("<tt:Events><tt:XAddr>%s</tt:XAddr><tt:WSSubscriptionPolicySupport>true</tt:WSSubscriptionPolicySupport>"
                         "<tt:WSPullPointSupport>%s</tt:WSPullPointSupport><tt:WSPausableSubscriptionManagerInterfaceSupport>"
                         "false</tt:WSPausableSubscriptionManagerInterfaceSupport></tt:Events>"
                         % (c["event_xaddr"] if c["event_xaddr"] is not None else st.xaddr("events"),
                            "true" if c["pull_point"] else "false"))
        parts.append("<tt:Imaging><tt:XAddr>%s</tt:XAddr></tt:Imaging>" % st.xaddr("imaging"))
        if c["media"]:
            parts.append("<tt:Media><tt:XAddr>%s</tt:XAddr><tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast>"
                         "<tt:RTP_TCP>true</tt:RTP_TCP><tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP></tt:StreamingCapabilities>"
                         "</tt:Media>" % st.xaddr("media"))
        if c["ptz"]:
            parts.append("<tt:PTZ><tt:XAddr>%s</tt:XAddr></tt:PTZ>" % st.xaddr("ptz"))
        if c["caps_extension"]:
            n = len(c["channels"]) if c["kind"] == "recorder" else 1
            parts.append("<tt:Extension><tt:DeviceIO><tt:XAddr>%s</tt:XAddr><tt:VideoSources>%d</tt:VideoSources>"
                         "<tt:VideoOutputs>0</tt:VideoOutputs><tt:AudioSources>1</tt:AudioSources>"
                         "<tt:AudioOutputs>0</tt:AudioOutputs><tt:RelayOutputs>0</tt:RelayOutputs></tt:DeviceIO>"
                         "</tt:Extension>" % (st.xaddr("device_service"), n))
        return "<tds:GetCapabilitiesResponse><tds:Capabilities>%s</tds:Capabilities></tds:GetCapabilitiesResponse>" % "".join(parts)
    if op == "GetServices":
        inc = (req.findtext("tds:IncludeCapability", "false", NS) or "").strip() == "true"
        services = [(NS["tds"], "device_service")]
        if c["media"]:
            services.append((NS["trt"], "media"))
        if c["media2"]:
            services.append((NS["tr2"], "media2"))
        if c["ptz"]:
            services.append((NS["tptz"], "ptz"))
        services.append((NS["timg"], "imaging"))
        if c["events"]:
            services.append((NS["tev"], "events"))
        if c["analytics"]:
            services.append((NS["tan"], "analytics"))
        out = []
        sc = c["service_caps"]
        for ns, p in services:
            prefix = {NS["tds"]: "tds", NS["trt"]: "trt", NS["tr2"]: "tr2", NS["tptz"]: "tptz", NS["timg"]: "timg",
                      NS["tev"]: "tev", NS["tan"]: "tan"}[ns]
            if prefix == "tds":
                inner = ('<tds:Capabilities><tds:Network/><tds:Security/><tds:System FirmwareUpgrade="%s"/>'
                         '</tds:Capabilities>' % ("true" if sc.get("firmware_upgrade") else "false"))
            elif prefix in ("trt", "tr2"):
                inner = ('<%s:Capabilities SnapshotUri="true" OSD="%s"><%s:ProfileCapabilities/>'
                         '<%s:StreamingCapabilities/></%s:Capabilities>'
                         % (prefix, "true" if sc.get("osd") else "false", prefix, prefix, prefix)) if prefix == "trt" else \
                        ('<tr2:Capabilities SnapshotUri="true" OSD="%s"><tr2:ProfileCapabilities/>'
                         '<tr2:StreamingCapabilities/></tr2:Capabilities>' % ("true" if sc.get("osd") else "false"))
            elif prefix == "tan":
                inner = ('<tan:Capabilities xmlns:tan="%s" RuleSupport="true" AnalyticsModuleSupport="true"/>'
                         % NS["tan"])
            elif prefix == "tev":
                inner = ('<tev:Capabilities xmlns:tev="%s" WSSubscriptionPolicySupport="true" WSPullPointSupport="%s"/>'
                         % (NS["tev"], "true" if c["pull_point"] else "false"))
            else:
                inner = "<%s:Capabilities/>" % prefix
            cap = "<tds:Capabilities>%s</tds:Capabilities>" % inner if inc else ""
            out.append("<tds:Service><tds:Namespace>%s</tds:Namespace><tds:XAddr>%s</tds:XAddr>%s"
                       "<tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version></tds:Service>"
                       % (ns, st.xaddr(p), cap))
        return "<tds:GetServicesResponse>%s</tds:GetServicesResponse>" % "".join(out)
    if op == "GetVideoSources":
        return ('<trt:GetVideoSourcesResponse><trt:VideoSources token="vs0"><tt:Framerate>25</tt:Framerate>'
                '<tt:Resolution><tt:Width>1920</tt:Width><tt:Height>1080</tt:Height></tt:Resolution>'
                '</trt:VideoSources></trt:GetVideoSourcesResponse>')
    if op == "GetProfiles" and svc == "media":
        out = []
        multicast = ('<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>0.0.0.0</tt:IPv4Address>'
                     '</tt:Address><tt:Port>0</tt:Port><tt:TTL>0</tt:TTL><tt:AutoStart>false</tt:AutoStart>'
                     '</tt:Multicast>')
        audio_ec = ('<tt:AudioEncoderConfiguration token="aec0"><tt:Name>ae</tt:Name><tt:UseCount>1</tt:UseCount>'
                    '<tt:Encoding>G711</tt:Encoding><tt:Bitrate>64</tt:Bitrate><tt:SampleRate>8</tt:SampleRate>%s'
                    '<tt:SessionTimeout>PT60S</tt:SessionTimeout></tt:AudioEncoderConfiguration>'
                    % multicast) if c["audio"] else ""
        for tok, w, h, _ in st.profiles():
            ptz = ('<tt:PTZConfiguration token="ptz0"><tt:Name>ptz</tt:Name><tt:UseCount>1</tt:UseCount>'
                   '<tt:NodeToken>node0</tt:NodeToken></tt:PTZConfiguration>') if c["ptz"] else ""
            out.append('<trt:Profiles token="%s" fixed="true"><tt:Name>%s</tt:Name>'
                       '<tt:VideoSourceConfiguration token="vsc0"><tt:Name>vs</tt:Name><tt:UseCount>1</tt:UseCount>'
                       '<tt:SourceToken>vs0</tt:SourceToken><tt:Bounds x="0" y="0" width="1920" height="1080"/>'
                       '</tt:VideoSourceConfiguration>'
                       '%s%s%s</trt:Profiles>' % (tok, tok, st.params.vec_xml("vec_" + tok, w, h, None), audio_ec, ptz))
        return "<trt:GetProfilesResponse>%s</trt:GetProfilesResponse>" % "".join(out)
    if op == "GetProfiles" and svc == "media2":
        out = []
        multicast = ('<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>0.0.0.0</tt:IPv4Address>'
                     '</tt:Address><tt:Port>0</tt:Port><tt:TTL>0</tt:TTL><tt:AutoStart>false</tt:AutoStart>'
                     '</tt:Multicast>')
        audio2 = ('<tr2:AudioEncoder token="aec0"><tt:Name>ae</tt:Name><tt:UseCount>1</tt:UseCount>'
                  '<tt:Encoding>PCMU</tt:Encoding><tt:Bitrate>64</tt:Bitrate><tt:SampleRate>8</tt:SampleRate>'
                  '</tr2:AudioEncoder>') if c["audio"] else ""
        meta = ('<tr2:Metadata token="md0"><tt:Name>md</tt:Name><tt:UseCount>1</tt:UseCount>%s'
                '<tt:SessionTimeout>PT60S</tt:SessionTimeout></tr2:Metadata>' % multicast) if c["media2_metadata"] else ""
        for tok, w, h, _ in st.profiles():
            out.append('<tr2:Profiles token="m2_%s" fixed="true"><tr2:Name>%s</tr2:Name><tr2:Configurations>'
                       '<tr2:VideoSource token="vsc0"><tt:Name>vs</tt:Name><tt:UseCount>1</tt:UseCount>'
                       '<tt:SourceToken>vs0</tt:SourceToken><tt:Bounds x="0" y="0" width="1920" height="1080"/>'
                       '</tr2:VideoSource><tr2:VideoEncoder token="vec_%s"><tt:Name>ve</tt:Name><tt:UseCount>1</tt:UseCount>'
                       '<tt:Encoding>H265</tt:Encoding><tt:Resolution><tt:Width>%d</tt:Width><tt:Height>%d</tt:Height>'
                       '</tt:Resolution><tt:RateControl ConstantBitRate="false"><tt:FrameRateLimit>25</tt:FrameRateLimit>'
                       '<tt:BitrateLimit>4096</tt:BitrateLimit></tt:RateControl><tt:Quality>5</tt:Quality></tr2:VideoEncoder>'
                       '%s%s</tr2:Configurations></tr2:Profiles>' % (tok, tok, tok, w, h, audio2, meta))
        return "<tr2:GetProfilesResponse>%s</tr2:GetProfilesResponse>" % "".join(out)
    if op == "GetStreamUri":
        token = (req.findtext("trt:ProfileToken", None, NS) or req.findtext("tr2:ProfileToken", "", NS)).strip()
        if token.startswith("m2_"):
            token = token[3:]
        for tok, _, _, url in st.profiles():
            if tok == token:
                if svc == "media2":
                    return "<tr2:GetStreamUriResponse><tr2:Uri>%s</tr2:Uri></tr2:GetStreamUriResponse>" % (url + "?m2")
                return ("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>%s</tt:Uri><tt:InvalidAfterConnect>false"
                        "</tt:InvalidAfterConnect><tt:InvalidAfterReboot>false</tt:InvalidAfterReboot>"
                        "<tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:GetStreamUriResponse>" % url)
        return None
    if op == "GetSnapshotUri":
        uri = "http://127.0.0.1:%d%s" % (st.snap_port, SNAP_PATH)
        if svc == "media2":
            return "<tr2:GetSnapshotUriResponse><tr2:Uri>%s</tr2:Uri></tr2:GetSnapshotUriResponse>" % uri
        return ("<trt:GetSnapshotUriResponse><trt:MediaUri><tt:Uri>%s</tt:Uri><tt:InvalidAfterConnect>false"
                "</tt:InvalidAfterConnect><tt:InvalidAfterReboot>false</tt:InvalidAfterReboot><tt:Timeout>PT0S"
                "</tt:Timeout></trt:MediaUri></trt:GetSnapshotUriResponse>" % uri)
    if svc == "ptz" and c["ptz"]:
        simple = {"ContinuousMove", "Stop", "OperatePresetTour", "RelativeMove", "AbsoluteMove"}
        if op in simple:
            return "<tptz:%sResponse/>" % op
        # Presets: the camera assigns its own tokens and knows no other.
        with st.lock:
            presets = st.__dict__.setdefault("presets", {})  # token -> name
            if op == "SetPreset":
                token = (req.findtext("tptz:PresetToken", "", NS) or "").strip()
                name = (req.findtext("tptz:PresetName", "", NS) or "").strip()
                if token and token not in presets:
                    return None
                if not token:
                    st.preset_seq = getattr(st, "preset_seq", 0) + 1
                    token = "PresetToken_%d" % (100 + st.preset_seq)
                presets[token] = name
                return "<tptz:SetPresetResponse><tptz:PresetToken>%s</tptz:PresetToken></tptz:SetPresetResponse>" % token
            if op in ("GotoPreset", "RemovePreset"):
                token = (req.findtext("tptz:PresetToken", "", NS) or "").strip()
                if token not in presets:
                    return None
                if op == "RemovePreset":
                    del presets[token]
                return "<tptz:%sResponse/>" % op
            if op == "GetPresets":
                return "<tptz:GetPresetsResponse>%s</tptz:GetPresetsResponse>" % "".join(
                    '<tptz:Preset token="%s"><tt:Name>%s</tt:Name></tptz:Preset>' % (t, n) for t, n in presets.items())
        if op == "GetPresetTours":
            return ('<tptz:GetPresetToursResponse><tptz:PresetTour token="tour1"><tt:Status><tt:State>Idle</tt:State>'
                    '</tt:Status><tt:AutoStart>false</tt:AutoStart><tt:StartingCondition/></tptz:PresetTour>'
                    '</tptz:GetPresetToursResponse>')
    if svc == "imaging" and op in ("Move", "Stop"):
        return "<timg:%sResponse/>" % op
    return None


def service_of(st, path):
    """The service at a path, matched as a camera does: case-sensitively, the
    well-known device address beside the reported ones."""
    p = path.split("?")[0]
    if p == "/onvif/device_service":
        return "device"
    for name in ("media2", "media", "ptz", "imaging", "analytics", "events", "device_service"):
        if p == "/onvif/" + st.path(name):
            return "device" if name == "device_service" else name
    return None


class SoapHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, code, body, ctype="application/soap+xml; charset=utf-8"):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def http_api(self, method, body):
        """The maker's HTTP API on the ONVIF port: True when it answered."""
        st = self.server.state
        api = st.cfg.get("http_api")
        if not self.path.startswith("/API/"):
            return False
        entry = {"path": self.path, "op": "api", "method": method}
        st.log(entry, body if method == "POST" else None, ".json")
        if api is None or not st.accepting:
            self.send(404, b"", "text/plain")
            return True
        if method == "GET" and self.path == "/API/ChannelConfig/AbilitySetting/Get":
            if api.get("ability_delay"):
                time.sleep(api["ability_delay"])
            out = {"channel_info": [{"ability": a} for a in api.get("ability", [])]}
        elif method == "POST" and self.path == "/API/ChannelConfig/Deterrence/Control/Get":
            out = {"result": "success", "channel_info": [api.get("light", {})]}
        elif method == "POST" and self.path == "/API/ChannelConfig/Deterrence/Control/Set":
            try:
                req = json.loads(body or b"{}")
                api["light"] = req["channel_info"][0]
                out = {"result": "success"}
            except (ValueError, KeyError, IndexError, TypeError):
                out = {"result": "failed", "reason": "bad body"}
        else:
            self.send(404, b"", "text/plain")
            return True
        self.send(200, json.dumps(out).encode(), "application/json")
        return True

    def do_GET(self):
        if not self.http_api("GET", b""):
            self.send(404, b"", "text/plain")

    def do_POST(self):
        st = self.server.state
        body = self.rfile.read(int(self.headers.get("Content-Length", "0") or 0))
        if self.http_api("POST", body):
            return
        if self.path.startswith("/upload/"):
            return self.upload(body)
        if self.path in ("/control", "/state"):
            # The test's side door: raise events, change faults, read the state.
            cmd = json.loads(body or b"{}")
            if "accept" in cmd:
                st.accepting = bool(cmd["accept"])
                st.log({"op": "accept", "accept": st.accepting})
            apply_drop(st, cmd)
            out = st.events.control(cmd) if self.path == "/control" else {"events": st.events.state(),
                                                                          "params": st.params.snapshot()}
            return self.send(200, json.dumps(out).encode(), "application/json")
        if not st.accepting:
            # A camera that went away: the connection ends without an answer.
            self.close_connection = True
            return
        svc = service_of(st, self.path)
        try:
            root = ET.fromstring(body)
            header = root.find("s:Header", NS)
            req = list(root.find("s:Body", NS))[0]
        except Exception:
            st.log({"path": self.path, "op": "bad"}, body)
            return self.send(400, fault("Sender", "ter:WellFormed", "not well-formed"))
        op = req.tag.split("}")[1]
        authed = check_token(st, header)
        lock = st.cfg.get("lockout")
        if lock:
            # A camera that locks its accounts after repeated refusals: while
            # locked even the right account is refused.
            with st.lock:
                now = time.time()
                if now < getattr(st, "locked_until", 0):
                    authed = False
                elif header is not None and header.find("wsse:Security/wsse:UsernameToken", NS) is not None \
                        and not authed:
                    st.refusals = getattr(st, "refusals", 0) + 1
                    if st.refusals >= int(lock.get("after", 3)):
                        st.locked_until = now + float(lock.get("seconds", 60))
                        st.refusals = 0
        recorded = st.log({"path": self.path, "service": svc, "op": op, "auth": authed,
                "created": header.findtext("wsse:Security/wsse:UsernameToken/wsu:Created", "", NS) if header is not None else ""}, body)
        if svc is None:
            return self.send(404, b"", "text/plain")
        has_token = header is not None and header.find("wsse:Security/wsse:UsernameToken", NS) is not None
        # A wrong account is refused on every operation; only the
        # pre-login ones may come without one.
        if not authed and (has_token or op not in PRE_AUTH):
            if st.cfg["auth_refusal"] == "401":
                return self.send(401, b"", "text/plain")
            return self.send(400, fault("Sender", "ter:NotAuthorized", "Sender not Authorized"))
        if op in st.cfg.get("refuse", []):
            return self.send(400, fault("Sender", "ter:ActionNotSupported", "not supported"))
        status = st.cfg.get("http_error", {}).get(op)
        if status:
            # A web server failing before the device's answer is made.
            return self.send(int(status), b"internal error", "text/plain")
        delay = st.cfg.get("op_delay", {}).get(op, 0)
        if delay:
            time.sleep(delay)  # a slow camera: this operation answers late
        huge = st.cfg.get("huge") or {}
        if huge.get("op") == op:
            return self.stream_huge(op, int(huge.get("bytes", 2 * 10 ** 9)))
        if svc == "events" and st.cfg["events"]:
            out = st.events.answer(op, req, self.path, NS)
        else:
            out = st.params.answer(op, svc, req)
            if out is None:
                out = answer(st, op, svc, req)
        if out is None:
            return self.send(400, fault("Sender", "ter:ActionNotSupported", "not supported"))
        deep = st.cfg.get("deep") or {}
        if deep.get("op") == op:
            n = int(deep.get("levels", 5000))
            nest = "<tt:Deep>" * n + "</tt:Deep>" * n
            out = out.replace("</tds:Capabilities>", nest + "</tds:Capabilities>", 1) if "</tds:Capabilities>" in out \
                else out.replace("Response>", "Response>" + nest, 1)
        reply = envelope(out)
        if st.record:
            # Answers are kept beside their requests, for the schema check.
            if recorded:
                with open(os.path.join(st.record, recorded.replace(".xml", ".answer")), "wb") as f:
                    f.write(reply)
        trickle = st.cfg.get("trickle") or {}
        if op in trickle.get("ops", []):
            return self.send_trickled(reply, int(trickle.get("bytes", 8)), float(trickle.get("interval", 0.1)))
        self.send(200, reply)

    def upload(self, body):
        """The firmware upload at the address StartFirmwareUpgrade gave:
        authentication as configured, the body kept and logged by length and
        SHA-256, then the scripted answer (after a delay on request)."""
        st = self.server.state
        up = dict(UPLOAD_DEFAULTS)
        up.update(st.cfg.get("upload") or {})
        auth = self.headers.get("Authorization", "")
        mode = up["auth"]
        nonce = "up" + hashlib.md5(str(id(st)).encode()).hexdigest()[:16]
        entry = {"op": "upload", "path": self.path, "length": len(body),
                 "sha256": hashlib.sha256(body).hexdigest(),
                 "scheme": auth.split(" ", 1)[0] if auth else ""}
        if up["redirect"]:
            entry["result"] = "redirect"
            st.log(entry)
            self.send_response(302)
            self.send_header("Location", up["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        ok = mode == "none" or self.check_upload(auth, mode, nonce)
        if not ok:
            entry["result"] = "challenge"
            st.log(entry)
            self.send_response(401)
            if mode == "basic":
                self.send_header("WWW-Authenticate", 'Basic realm="cam"')
            else:
                self.send_header("WWW-Authenticate", 'Digest realm="cam", qop="auth", nonce="%s", opaque="op42"' % nonce)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if up["delay"]:
            time.sleep(float(up["delay"]))
        if st.record:
            with open(os.path.join(st.record, "firmware.bin"), "wb") as f:
                f.write(body)
        entry["result"] = up["result"]
        st.log(entry)
        sys.stderr.write("onvifsim: firmware upload of %d bytes, SHA-256 %s (%s)\n"
                         % (len(body), entry["sha256"], up["result"]))
        if up["result"] == "error":
            return self.send(500, b"<result>internal error</result>", "text/xml")
        if up["result"] == "refuse":
            return self.send(403, b"<result>refused</result>", "text/xml")
        self.send(200, b"<result>ok</result>", "text/xml")

    def check_upload(self, auth, mode, nonce):
        st = self.server.state
        user, pw = st.cfg["user"], st.cfg["password"]
        if mode == "basic":
            return auth == "Basic " + base64.b64encode(("%s:%s" % (user, pw)).encode()).decode()
        if not auth.startswith("Digest "):
            return False
        p = dict((k, v1 or v2) for k, v1, v2 in re.findall(r'(\w+)=(?:"((?:[^"\\]|\\.)*)"|([^,\s]*))', auth[7:]))
        if p.get("nonce") != nonce or p.get("username") != user or p.get("qop") != "auth":
            return False
        ha1 = hashlib.md5(("%s:cam:%s" % (user, pw)).encode()).hexdigest()
        ha2 = hashlib.md5(("POST:%s" % p.get("uri", "")).encode()).hexdigest()
        want = hashlib.md5(("%s:%s:%s:%s:auth:%s" % (ha1, nonce, p.get("nc"), p.get("cnonce"), ha2)).encode()).hexdigest()
        return p.get("response") == want

    def send_trickled(self, body, step, interval):
        """A camera that trickles its answer: every read gets a little, none
        waits long, the whole takes ages."""
        head = ("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: %d\r\n\r\n"
                % len(body)).encode()
        data = head + body
        t0 = time.time()
        try:
            for i in range(0, len(data), step):
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
                time.sleep(interval)
        except OSError:
            pass
        self.server.state.log({"op": "Trickled", "seconds": time.time() - t0})
        self.close_connection = True

    def stream_huge(self, op, size):
        """One text of `size` bytes in the answer, streamed until the client
        stops reading; records how much it took."""
        st = self.server.state
        start = envelope("<tds:%sResponse><tds:Manufacturer>" % op)
        start = start[:start.index(b"</tds:Manufacturer>")] if b"</tds:Manufacturer>" in start else start
        start = start[:start.index(b"<tds:Manufacturer>") + len(b"<tds:Manufacturer>")]
        tail = ("</tds:Manufacturer></tds:%sResponse></s:Body></s:Envelope>" % op).encode()
        head = ("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: %d\r\n\r\n"
                % (len(start) + size + len(tail))).encode()
        chunk = b"A" * 65536
        sent = 0
        try:
            self.wfile.write(head + start)
            while sent < size:
                n = min(len(chunk), size - sent)
                self.wfile.write(chunk[:n])
                sent += n
            self.wfile.write(tail)
            self.wfile.flush()
        except OSError:
            pass
        st.log({"op": "HugeSent", "bytes": sent})
        self.close_connection = True


class SnapHandler(socketserver.BaseRequestHandler):
    """Snapshots on a plain socket, so answers can be cut, split or withheld."""

    def handle(self):
        st = self.server.state
        mode = st.cfg["snapshot"].get("auth", "none")
        sock = self.request
        sock.settimeout(10)
        # A camera keeps its nonces across connections: the answer comes on a new one.
        with st.lock:
            if not getattr(st, "nonce", None):
                st.nonce = uuid.uuid4().hex
            nonce = st.nonce
        tries = 0
        while True:
            data = b""
            try:
                while b"\r\n\r\n" not in data:
                    chunk = sock.recv(4096)
                    if not chunk:
                        return
                    data += chunk
            except OSError:
                return
            head = data.decode("latin-1")
            line = head.split("\r\n")[0]
            auth = ""
            for h in head.split("\r\n")[1:]:
                if h.lower().startswith("authorization:"):
                    auth = h.split(":", 1)[1].strip()
            st.log({"snapshot": line, "authorization": auth})
            if mode == "silence":
                time.sleep(30)
                return
            if line.split(" ")[1:2] != [SNAP_PATH]:
                # Paths are served as the camera named them.
                sock.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                continue
            if mode == "login-error":
                body = b"Login error"
                sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
                continue
            ok = mode == "none" or (auth and self.check(auth, mode, line.split(" ")[1], nonce))
            if mode == "401-twice":
                ok = False
            if not ok:
                tries += 1
                if mode == "basic":
                    ch = 'Basic realm="cam"'
                elif mode == "digest":
                    ch = 'Digest realm="cam", nonce="%s", opaque="op42"' % nonce
                else:
                    ch = 'Digest realm="cam", nonce="%s", qop="auth,auth-int", opaque="op42"' % nonce
                sock.sendall(("HTTP/1.1 401 Unauthorized\r\nwww-authenticate: %s\r\nContent-Length: 0\r\n\r\n" % ch).encode())
                continue
            body = st.jpeg
            hdr = b"HTTP/1.1 200 OK\r\ncontent-type: image/jpeg\r\ncontent-length: %d\r\n\r\n" % len(body)
            msg = hdr + body
            n = max(1, st.cfg["snapshot_segments"])
            step = (len(msg) + n - 1) // n
            for i in range(0, len(msg), step):
                sock.sendall(msg[i:i + step])
                if n > 1:
                    time.sleep(0.05)
            if st.cfg["snapshot"].get("cut"):
                return

    def check(self, auth, mode, uri, nonce):
        st = self.server.state
        user, pw = st.cfg["user"], st.cfg["password"]
        if mode == "basic":
            return auth == "Basic " + base64.b64encode(("%s:%s" % (user, pw)).encode()).decode()
        if not auth.startswith("Digest "):
            return False
        p = dict((k, v1 or v2) for k, v1, v2 in re.findall(r'(\w+)=(?:"((?:[^"\\]|\\.)*)"|([^,\s]*))', auth[7:]))
        if p.get("nonce") != nonce or p.get("username") != user or p.get("uri") != uri or p.get("opaque") != "op42":
            return False
        ha1 = hashlib.md5(("%s:cam:%s" % (user, pw)).encode()).hexdigest()
        ha2 = hashlib.md5(("GET:%s" % uri).encode()).hexdigest()
        if mode == "digest":
            if "qop" in p:
                return False
            want = hashlib.md5(("%s:%s:%s" % (ha1, nonce, ha2)).encode()).hexdigest()
        else:
            if p.get("qop") != "auth":
                return False
            want = hashlib.md5(("%s:%s:%s:%s:auth:%s" % (ha1, nonce, p.get("nc"), p.get("cnonce"), ha2)).encode()).hexdigest()
        return p.get("response") == want


class QuietPeers:
    """A client that hangs up before its answer is written (a client program
    ending) is none of the camera's errors: no traceback for it."""

    def handle_error(self, request, client_address):
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


class SoapServer(QuietPeers, ThreadingHTTPServer):
    daemon_threads = True


class SnapServer(QuietPeers, socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


WSD = "http://schemas.xmlsoap.org/ws/2005/04/discovery"
WSA = "http://schemas.xmlsoap.org/ws/2004/08/addressing"


class Discovery:
    """WS-Discovery responder on 239.255.255.250:3702: every Probe is
    recorded and answered, to its sender, with the configured matches (one
    ProbeMatches message each, after its delay)."""

    def __init__(self, st, cfg):
        self.st, self.cfg = st, cfg
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("0.0.0.0", cfg.get("port", 3702)))
        group = socket.inet_aton("239.255.255.250") + socket.inet_aton("0.0.0.0")
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, group)
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        while True:
            data, peer = self.sock.recvfrom(65536)
            try:
                root = ET.fromstring(data)
                head = root.find("s:Header", NS)
                probe = root.find("s:Body/{%s}Probe" % WSD, NS)
                mid = head.findtext("{%s}MessageID" % WSA, "")
                entry = {"probe": probe is not None, "from": peer[0], "message_id": mid,
                         "to": head.findtext("{%s}To" % WSA, ""), "action": head.findtext("{%s}Action" % WSA, ""),
                         "types": probe.findtext("{%s}Types" % WSD, "") if probe is not None else ""}
            except Exception:
                self.st.log({"probe": False, "from": peer[0]})
                continue
            entry["op"] = "Probe"
            self.st.log(entry, data)
            for m in self.cfg.get("matches", []):
                threading.Thread(target=self.answer, args=(m, mid, peer), daemon=True).start()

    def answer(self, m, mid, peer):
        time.sleep(m.get("delay", 0) + m.get("delay_from", {}).get(peer[0], 0))
        body = ('<?xml version="1.0" encoding="UTF-8"?><s:Envelope xmlns:s="%s" xmlns:a="%s" xmlns:d="%s" '
                'xmlns:dn="http://www.onvif.org/ver10/network/wsdl"><s:Header><a:MessageID>urn:uuid:%s</a:MessageID>'
                '<a:RelatesTo>%s</a:RelatesTo><a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous'
                '</a:To><a:Action>%s/ProbeMatches</a:Action></s:Header><s:Body><d:ProbeMatches>'
                % (NS["s"], WSA, WSD, uuid.uuid4(), mid, WSD))
        body += ('<d:ProbeMatch><a:EndpointReference><a:Address>%s</a:Address></a:EndpointReference>'
                 '<d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes>%s</d:Scopes>%s'
                 '<d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch>'
                 % (m.get("endpoint", ""), m.get("scopes", ""),
                    "<d:XAddrs>%s</d:XAddrs>" % m["xaddrs"] if m.get("xaddrs") is not None else ""))
        if m.get("second_match"):
            body += ('<d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:ignored-000000000000</a:Address>'
                     '</a:EndpointReference><d:XAddrs>http://10.9.9.9/onvif/device_service</d:XAddrs>'
                     '<d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch>')
        if m.get("deep"):
            # A hostile answer: thousands of levels in one datagram, after
            # "deep_lead" (markup a scan before the parse could misread);
            # "deep_open_only" leaves them unclosed.
            tag = m.get("deep_tag", "X")
            body += m.get("deep_lead", "") + ("<d:%s>" % tag) * int(m["deep"])
            if not m.get("deep_open_only"):
                body += ("</d:%s>" % tag) * int(m["deep"])
        body += "</d:ProbeMatches></s:Body></s:Envelope>"
        sent = self.sock.sendto(body.encode(), peer)
        self.st.log({"op": "ProbeMatchesSent", "to": peer[0], "bytes": sent, "deep": int(m.get("deep", 0))})


def apply_drop(st, cmd):
    """{"drop": true}: the camera is gone (SOAP unanswered, RTSP silent);
    {"drop": false}: it is back, as after a restart."""
    if "drop" not in cmd:
        return
    gone = bool(cmd["drop"])
    if gone and not getattr(st, "dropped", False):
        st.drops = getattr(st, "drops", 0) + 1
    st.dropped = gone
    st.accepting = not gone
    st.log({"op": "drop", "drop": gone})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--config", default="{}")
    ap.add_argument("--record", default="")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--detached", action="store_true", help="no commands on stdin; runs until it is killed")
    args = ap.parse_args()
    st = State(json.loads(args.config), args.record)
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    import events
    import params
    events.envelope_with = envelope_with
    st.events = events.Events(st)
    st.params = params.Params(st)
    soap = SoapServer(("127.0.0.1", args.port), SoapHandler)
    soap.state = st
    st.soap_port = soap.server_address[1]
    snap = SnapServer(("127.0.0.1", 0), SnapHandler)
    snap.state = st
    st.snap_port = snap.server_address[1]
    threading.Thread(target=snap.serve_forever, daemon=True).start()
    if st.cfg["discovery"] is not None:
        Discovery(st, st.cfg["discovery"])
    rtsp_port = 0
    if st.cfg["gst"]:
        import gst_rtsp
        gst = gst_rtsp.Server(st.cfg["cache"], st.cfg["user"], st.cfg["password"],
                              seconds=st.cfg.get("gst_seconds", 4), size=st.cfg.get("gst_size", "320x240"),
                              mounts=st.cfg["gst"])
        gst.run_in_thread()
        rtsp_port = gst.port
        st.stream_sizes = {m: tuple(int(x) for x in gst_rtsp.mount_size(m, st.cfg.get("gst_size", "320x240")).split("x"))
                           for m in st.cfg["gst"]}
    elif st.cfg["rtsp_peer"] is not None:
        import rtsp_peer
        peer = rtsp_peer.Peer(st, st.cfg["rtsp_peer"], st.cfg["cache"])
        rtsp_port = peer.port
        st.stream_sizes = {"stream%d" % (i + 1): peer.media.size for i in range(3)}
    if rtsp_port and not st.cfg["rtsp_base"]:
        st.cfg["rtsp_base"] = "rtsp://127.0.0.1:%d" % rtsp_port
    print("READY %d %d %d" % (st.soap_port, st.snap_port, rtsp_port), flush=True)
    if st.cfg["motion_every"]:
        def motion_timer():
            while True:
                time.sleep(float(st.cfg["motion_every"]))
                st.events.control({"motion": True})
                time.sleep(2)
                st.events.control({"motion": False})
        threading.Thread(target=motion_timer, daemon=True).start()

    # Commands on stdin, one JSON object a line ({"accept": false|true}, or
    # an event as for /control); the end of stdin ends the simulator, so a
    # test that dies leaves no simulator behind.
    def commands():
        for line in sys.stdin:
            try:
                cmd = json.loads(line)
            except ValueError:
                continue
            if "accept" in cmd:
                st.accepting = bool(cmd["accept"])
                st.log({"op": "accept", "accept": st.accepting})
            apply_drop(st, cmd)
            st.events.control(cmd)
        os._exit(0)
    if not args.detached:
        threading.Thread(target=commands, daemon=True).start()
    soap.serve_forever()


if __name__ == "__main__":
    main()
