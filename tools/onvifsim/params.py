"""The simulated camera's settings: what parameter sets change and queries
return. Settings that a set sends back whole (imaging, encoders, OSDs, rules
and modules, protocols) are kept as the XML elements the camera last
accepted, vendor extensions included, and answered from there.

Configuration keys (all optional):
    "network": {"dhcp": false, "address": "192.168.1.10", "prefix": 20, "mtu": 1400,
                "gateway": "192.168.1.1", "dns": "8.8.8.8", "mac": "00:11:22:aa:bb:cc"}
    "protocols": [["HTTP", 80], ["HTTPS", 443], ["RTSP", 554]]   in the camera's order
    "reboot_needed": false          SetNetworkInterfaces asks for a reboot
    "reboot_down": 0                seconds a SystemReboot closes the services for
    "tz": "CST-8", "local_time": true, "ntp": ["IPv4", "10.0.0.1"], "time_mode": "Manual" | "NTP"
    "users": [["admin", "Administrator"], ["op", "Operator"]]
    "firmware_upgrade": true        false: StartFirmwareUpgrade is refused
    "imaging": {"Brightness": 64, ...}, "imaging_max": {"Brightness": 128, "Sharpness": 0, ...}
    "encoder_options": {"resolutions": [[1920, 1080], ...], "fps": [1, 30], "bitrate": [256, 2048],
                        "profiles": ["Baseline", "Main", "High"]}
    "osds": "both" | "none" | "date" | "name" | "name-false" | "noposition"
    "date_formats": [...]
    "sensitivity": 75, "cells": [22, 18]
    "vec_without": ["H264"]         elements left out of the encoder configurations
"""
import base64
import copy
import datetime
import re
import threading
import time
import xml.etree.ElementTree as ET

TT = "http://www.onvif.org/ver10/schema"
VND = "urn:example:vendor"
NSS = {
    "tt": TT, "tds": "http://www.onvif.org/ver10/device/wsdl", "trt": "http://www.onvif.org/ver10/media/wsdl",
    "tr2": "http://www.onvif.org/ver20/media/wsdl", "timg": "http://www.onvif.org/ver20/imaging/wsdl",
    "tan": "http://www.onvif.org/ver20/analytics/wsdl", "vnd": VND,
}
for _p, _u in NSS.items():
    ET.register_namespace(_p, _u)
VENDOR = '<vnd:Tuning xmlns:vnd="%s" level="3">kept</vnd:Tuning>' % VND


def q(prefix, name):
    return "{%s}%s" % (NSS[prefix], name)


def xml(elem, tag=None):
    """An element as text, under another tag when given."""
    e = copy.deepcopy(elem)
    if tag:
        e.tag = tag
    text = ET.tostring(e, encoding="unicode")
    # Vendor elements carry their own namespace declaration, as cameras
    # write them.
    return re.sub(r'<vnd:(\w+)(?![^>]*xmlns:vnd=)', r'<vnd:\1 xmlns:vnd="%s"' % VND, text)


def packbits(data):
    out, i = bytearray(), 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 128 and data[i + run] == data[i]:
            run += 1
        if run >= 2:
            out += bytes([(257 - run) & 0xFF, data[i]])
            i += run
            continue
        start = i
        while i < len(data) and i - start < 128 and not (i + 1 < len(data) and data[i + 1] == data[i]):
            i += 1
        out += bytes([i - start - 1]) + data[start:i]
    return bytes(out)


def unpackbits(data):
    out, i = bytearray(), 0
    while i < len(data):
        h = data[i] if data[i] < 128 else data[i] - 256
        i += 1
        if h == -128:
            continue
        if h >= 0:
            out += data[i:i + h + 1]
            i += h + 1
        else:
            out += bytes([data[i]]) * (1 - h)
            i += 1
    return bytes(out)


def zone_offset(tz):
    """Seconds east of UTC of a POSIX zone without daylight saving ("CST-8" is +8 h)."""
    m = re.match(r"^[A-Za-z]+([+-]?)(\d+)(?::(\d+))?(?::(\d+))?", tz or "")
    if not m:
        return None
    secs = int(m.group(2)) * 3600 + int(m.group(3) or 0) * 60 + int(m.group(4) or 0)
    return secs if m.group(1) == "-" else -secs


class Params:
    def __init__(self, st):
        self.st = st
        c = st.cfg
        self.lock = threading.Lock()
        self.changes = []
        net = {"dhcp": False, "address": "192.168.1.10", "prefix": 20, "mtu": 1400, "gateway": "192.168.1.1",
               "dns": "8.8.8.8", "mac": "00:11:22:aa:bb:cc"}
        net.update(c.get("network", {}))
        self.net = net
        self.protocols = [self.protocol_elem(n, p) for n, p in c.get("protocols", [["HTTP", 80], ["HTTPS", 443], ["RTSP", 554]])]
        self.tz = c.get("tz", "CST-8")
        self.date_time_type = c.get("time_mode", "Manual")  # "NTP": a camera on NTP
        self.daylight = False
        self.ntp = c.get("ntp", ["IPv4", "10.0.0.1"])
        self.users = [list(u) for u in c.get("users", [["admin", "Administrator"], ["op", "Operator"]])]
        self.reboots = 0
        self.factory = []
        self.imaging = self.imaging_elem(c.get("imaging", {}))
        mx = {"Brightness": 128, "ColorSaturation": 100, "Contrast": 100, "Sharpness": 100}
        mx.update(c.get("imaging_max", {}))
        self.imaging_max = mx
        self.vecs = {}
        self.osds = self.osd_elems(c.get("osds", "both"))
        sens = c.get("sensitivity", 75)
        cols, rows = c.get("cells", [22, 18])
        mask = bytes([0xFF, 0x00, 0x0F] * 20)[: (cols * rows + 7) // 8]
        self.rule = ET.fromstring(
            '<tan:Rule xmlns:tan="%s" xmlns:tt="%s" Name="MyMotionDetectorRule" Type="tt:CellMotionDetector">'
            '<tt:Parameters><tt:SimpleItem Name="MinCount" Value="5"/><tt:SimpleItem Name="AlarmOnDelay" Value="1000"/>'
            '<tt:SimpleItem Name="AlarmOffDelay" Value="1000"/><tt:SimpleItem Name="ActiveCells" Value="%s"/>'
            '<tt:Extension>%s</tt:Extension></tt:Parameters></tan:Rule>'
            % (NSS["tan"], TT, base64.b64encode(packbits(mask)).decode(), VENDOR))
        self.module = ET.fromstring(
            '<tan:AnalyticsModule xmlns:tan="%s" xmlns:tt="%s" Name="MyCellMotionModule" Type="tt:CellMotionEngine">'
            '<tt:Parameters><tt:SimpleItem Name="Sensitivity" Value="%d"/><tt:ElementItem Name="Layout">'
            '<tt:CellLayout Columns="%d" Rows="%d"><tt:Transformation><tt:Translate x="-1.0" y="-1.0"/>'
            '<tt:Scale x="0.09" y="0.11"/></tt:Transformation></tt:CellLayout></tt:ElementItem></tt:Parameters>'
            '</tan:AnalyticsModule>' % (NSS["tan"], TT, sens, cols, rows))

    # ------------------------------------------------------------ builders
    @staticmethod
    def protocol_elem(name, port):
        return ET.fromstring('<tds:NetworkProtocols xmlns:tds="%s" xmlns:tt="%s"><tt:Name>%s</tt:Name>'
                             '<tt:Enabled>true</tt:Enabled><tt:Port>%d</tt:Port><tt:Extension>%s</tt:Extension>'
                             '</tds:NetworkProtocols>' % (NSS["tds"], TT, name, port, VENDOR))

    @staticmethod
    def imaging_elem(over):
        v = {"Backlight": "OFF", "Brightness": 64, "ColorSaturation": 50, "Contrast": 50, "IrCutFilter": "AUTO",
             "Sharpness": 30, "WideDynamicRange": "OFF", "WhiteBalance": "AUTO"}
        v.update(over)
        parts = ['<timg:ImagingSettings xmlns:timg="%s" xmlns:tt="%s">' % (NSS["timg"], TT)]
        if v["Backlight"] is not None:
            parts.append("<tt:BacklightCompensation><tt:Mode>%s</tt:Mode></tt:BacklightCompensation>" % v["Backlight"])
        for k in ("Brightness", "ColorSaturation", "Contrast"):
            if v[k] is not None:
                parts.append("<tt:%s>%s</tt:%s>" % (k, v[k], k))
        parts.append("<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:MinExposureTime>10</tt:MinExposureTime>"
                     "<tt:MaxExposureTime>40000</tt:MaxExposureTime></tt:Exposure>")
        if v["IrCutFilter"] is not None:
            parts.append("<tt:IrCutFilter>%s</tt:IrCutFilter>" % v["IrCutFilter"])
        if v["Sharpness"] is not None:
            parts.append("<tt:Sharpness>%s</tt:Sharpness>" % v["Sharpness"])
        if v["WideDynamicRange"] is not None:
            parts.append("<tt:WideDynamicRange><tt:Mode>%s</tt:Mode><tt:Level>50</tt:Level></tt:WideDynamicRange>"
                         % v["WideDynamicRange"])
        if v["WhiteBalance"] is not None:
            parts.append("<tt:WhiteBalance><tt:Mode>%s</tt:Mode></tt:WhiteBalance>" % v["WhiteBalance"])
        parts.append("<tt:Extension>%s</tt:Extension></timg:ImagingSettings>" % VENDOR)
        return ET.fromstring("".join(parts))

    @staticmethod
    def osd_elems(kind):
        date = ('<trt:OSDs xmlns:trt="%s" xmlns:tt="%s" token="osd_dt"><tt:VideoSourceConfigurationToken>vsc0'
                '</tt:VideoSourceConfigurationToken><tt:Type>Text</tt:Type><tt:Position><tt:Type>Custom</tt:Type>'
                '<tt:Pos x="0" y="0"/></tt:Position><tt:TextString><tt:Type>DateAndTime</tt:Type>'
                '<tt:DateFormat>dd/MM/yyyy</tt:DateFormat><tt:TimeFormat>hh:mm:ss tt</tt:TimeFormat>'
                '<tt:FontSize>24</tt:FontSize></tt:TextString><tt:Extension>%s</tt:Extension></trt:OSDs>'
                % (NSS["trt"], TT, VENDOR))
        name = ('<trt:OSDs xmlns:trt="%s" xmlns:tt="%s" token="osd_name"><tt:VideoSourceConfigurationToken>vsc0'
                '</tt:VideoSourceConfigurationToken><tt:Type>Text</tt:Type>%s<tt:TextString><tt:Type>Plain</tt:Type>'
                '<tt:PlainText>Front door</tt:PlainText>%s</tt:TextString></trt:OSDs>')
        pos = '<tt:Position><tt:Type>Custom</tt:Type><tt:Pos x="-1" y="1"/></tt:Position>'
        out = []
        if kind in ("both", "date"):
            out.append(ET.fromstring(date))
        if kind in ("both", "name"):
            out.append(ET.fromstring(name % (NSS["trt"], TT, pos, "")))
        if kind == "name-false":
            out.append(ET.fromstring(name % (NSS["trt"], TT, pos, "")))
            out.append(ET.fromstring(name.replace("osd_name", "osd_other").replace("Front door", "Not a name")
                                     % (NSS["trt"], TT, '<tt:Position><tt:Type>Custom</tt:Type><tt:Pos x="0.5" y="0.5"/>'
                                        '</tt:Position>', "<tt:Extension><tt:ChannelName>false</tt:ChannelName></tt:Extension>")))
        if kind == "noposition":
            out.append(ET.fromstring(name % (NSS["trt"], TT, '<tt:Position><tt:Type>UpperLeft</tt:Type></tt:Position>', "")))
        return out

    def vec(self, token, w, h):
        """The encoder configuration of a profile (made on first use)."""
        if token not in self.vecs:
            self.vecs[token] = ET.fromstring(
                '<tt:VideoEncoderConfiguration xmlns:tt="%s" xmlns:trt="%s" token="%s"><tt:Name>ve</tt:Name>'
                '<tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>%d</tt:Width>'
                '<tt:Height>%d</tt:Height></tt:Resolution><tt:Quality>5</tt:Quality><tt:RateControl>'
                '<tt:FrameRateLimit>25</tt:FrameRateLimit><tt:EncodingInterval>1</tt:EncodingInterval>'
                '<tt:BitrateLimit>4096</tt:BitrateLimit></tt:RateControl><tt:H264><tt:GovLength>25</tt:GovLength>'
                '<tt:H264Profile>Main</tt:H264Profile></tt:H264><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type>'
                '<tt:IPv4Address>0.0.0.0</tt:IPv4Address></tt:Address><tt:Port>0</tt:Port><tt:TTL>0</tt:TTL>'
                '<tt:AutoStart>false</tt:AutoStart></tt:Multicast><tt:SessionTimeout>PT60S</tt:SessionTimeout>%s'
                '</tt:VideoEncoderConfiguration>' % (TT, NSS["trt"], token, w, h, VENDOR))
            # A camera that leaves elements out of its configuration.
            for name in self.st.cfg.get("vec_without", []):
                e = self.vecs[token].find("tt:" + name, NSS)
                if e is not None:
                    self.vecs[token].remove(e)
        return self.vecs[token]

    def vec_xml(self, token, w, h, tag):
        with self.lock:
            return xml(self.vec(token, w, h), tag)

    # ------------------------------------------------------------ time
    def local_now(self):
        utc = self.st.now()
        off = zone_offset(self.tz)
        return utc, (utc + datetime.timedelta(seconds=off) if off is not None else None)

    @staticmethod
    def date_xml(t):
        return ("<tt:Time><tt:Hour>%d</tt:Hour><tt:Minute>%d</tt:Minute><tt:Second>%d</tt:Second></tt:Time>"
                "<tt:Date><tt:Year>%d</tt:Year><tt:Month>%d</tt:Month><tt:Day>%d</tt:Day></tt:Date>"
                % (t.hour, t.minute, t.second, t.year, t.month, t.day))

    # ------------------------------------------------------------ SOAP
    def answer(self, op, svc, req):
        c = self.st.cfg
        with self.lock:
            if svc == "device":
                return self.device(op, req, c)
            if svc == "imaging":
                return self.imaging_op(op, req)
            if svc == "analytics":
                return self.analytics(op, req)
            if svc in ("media", "media2"):
                return self.media(op, svc, req, c)
        return None

    def note(self, what):
        self.changes.append(what)

    def device(self, op, req, c):
        n = self.net
        f = lambda path, d="": (req.findtext(path, d, NSS) or d).strip()
        if op == "GetSystemDateAndTime":
            utc, local = self.local_now()
            u = "" if c.get("local_time_only") else "<tt:UTCDateTime>%s</tt:UTCDateTime>" % self.date_xml(utc)
            l = "<tt:LocalDateTime>%s</tt:LocalDateTime>" % self.date_xml(local) if local is not None and c.get("local_time", True) else ""
            marker = "<!-- standard-xarina -->" if c.get("xarina") else ""
            return ("<tds:GetSystemDateAndTimeResponse>%s<tds:SystemDateAndTime><tt:DateTimeType>%s</tt:DateTimeType>"
                    "<tt:DaylightSavings>%s</tt:DaylightSavings>%s%s%s</tds:SystemDateAndTime>"
                    "</tds:GetSystemDateAndTimeResponse>"
                    % (marker, self.date_time_type, "true" if self.daylight else "false",
                       "<tt:TimeZone><tt:TZ>%s</tt:TZ></tt:TimeZone>" % self.tz if self.tz is not None else "", u, l))
        if op == "SetSystemDateAndTime":
            self.date_time_type = f("tds:DateTimeType", "Manual")
            self.daylight = f("tds:DaylightSavings") == "true"
            tz = req.find("tds:TimeZone/tt:TZ", NSS)
            # "keep_tz": a camera that keeps its own zone whatever it is sent.
            if tz is not None and not self.st.cfg.get("keep_tz"):
                self.tz = (tz.text or "").strip()
            d = req.find("tds:UTCDateTime", NSS)
            if d is not None:
                g = lambda p: int(d.findtext(p, "0", NSS))
                when = datetime.datetime(g("tt:Date/tt:Year"), g("tt:Date/tt:Month"), g("tt:Date/tt:Day"),
                                         g("tt:Time/tt:Hour"), g("tt:Time/tt:Minute"), g("tt:Time/tt:Second"))
                self.st.cfg["clock_offset"] = round((when - datetime.datetime.utcnow()).total_seconds())
            self.note(("SetSystemDateAndTime", self.date_time_type, self.tz, d is not None))
            return "<tds:SetSystemDateAndTimeResponse/>"
        if op == "GetNTP":
            kind, addr = self.ntp
            field = {"IPv4": "IPv4Address", "IPv6": "IPv6Address", "DNS": "DNSname"}[kind]
            return ("<tds:GetNTPResponse><tds:NTPInformation><tt:FromDHCP>false</tt:FromDHCP><tt:NTPManual>"
                    "<tt:Type>%s</tt:Type><tt:%s>%s</tt:%s></tt:NTPManual></tds:NTPInformation></tds:GetNTPResponse>"
                    % (kind, field, addr, field))
        if op == "SetNTP":
            m = req.find("tds:NTPManual", NSS)
            kind = m.findtext("tt:Type", "", NSS)
            addr = m.findtext("tt:DNSname", None, NSS) or m.findtext("tt:IPv4Address", None, NSS) or m.findtext("tt:IPv6Address", "", NSS)
            self.ntp = [kind, addr]
            return "<tds:SetNTPResponse/>"
        if op == "GetUsers":
            return "<tds:GetUsersResponse>%s</tds:GetUsersResponse>" % "".join(
                "<tds:User><tt:Username>%s</tt:Username><tt:UserLevel>%s</tt:UserLevel></tds:User>" % (u, l)
                for u, l in self.users)
        if op == "SetUser":
            for u in req.findall("tds:User", NSS):
                name, level = u.findtext("tt:Username", "", NSS), u.findtext("tt:UserLevel", "", NSS)
                pw = u.findtext("tt:Password", "", NSS)
                known = [x for x in self.users if x[0] == name]
                if not known:
                    return None
                known[0][1] = level
                self.note(("SetUser", name, level, pw))
            return "<tds:SetUserResponse/>"
        if op == "StartFirmwareUpgrade":
            if not c.get("firmware_upgrade", True):
                return None
            return ("<tds:StartFirmwareUpgradeResponse><tds:UploadUri>http://%s/upload/firmware</tds:UploadUri>"
                    "<tds:UploadDelay>PT5S</tds:UploadDelay><tds:ExpectedDownTime>PT2M30S</tds:ExpectedDownTime>"
                    "</tds:StartFirmwareUpgradeResponse>" % self.st.host())
        if op == "GetDeviceInformation":
            return ("<tds:GetDeviceInformationResponse><tds:Manufacturer>Example Optics</tds:Manufacturer>"
                    "<tds:Model>EO-200</tds:Model><tds:FirmwareVersion>V5.6.1 build 230301</tds:FirmwareVersion>"
                    "<tds:SerialNumber>EO200-0123456789</tds:SerialNumber><tds:HardwareId>HW-88</tds:HardwareId>"
                    "</tds:GetDeviceInformationResponse>")
        if op == "GetNetworkInterfaces":
            addr = ("<tt:FromDHCP><tt:Address>%s</tt:Address><tt:PrefixLength>%d</tt:PrefixLength></tt:FromDHCP>"
                    if n["dhcp"] else
                    "<tt:Manual><tt:Address>%s</tt:Address><tt:PrefixLength>%d</tt:PrefixLength></tt:Manual>") % (n["address"], n["prefix"])
            return ('<tds:GetNetworkInterfacesResponse><tds:NetworkInterfaces token="eth0"><tt:Enabled>true</tt:Enabled>'
                    '<tt:Info><tt:Name>eth0</tt:Name><tt:HwAddress>%s</tt:HwAddress><tt:MTU>%d</tt:MTU></tt:Info>'
                    '<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config>%s<tt:DHCP>%s</tt:DHCP></tt:Config></tt:IPv4>'
                    '</tds:NetworkInterfaces></tds:GetNetworkInterfacesResponse>'
                    % (n["mac"], n["mtu"], addr, "true" if n["dhcp"] else "false"))
        if op == "SetNetworkInterfaces":
            ni = req.find("tds:NetworkInterface", NSS)
            dhcp = ni.findtext("tt:IPv4/tt:DHCP", "false", NSS).strip() == "true"
            n["dhcp"] = dhcp
            m = ni.find("tt:IPv4/tt:Manual", NSS)
            if m is not None and not dhcp:
                n["address"] = m.findtext("tt:Address", "", NSS)
                n["prefix"] = int(m.findtext("tt:PrefixLength", "0", NSS))
            self.note(("SetNetworkInterfaces", f("tds:InterfaceToken"), dhcp, ni.findtext("tt:MTU", "", NSS)))
            return ("<tds:SetNetworkInterfacesResponse><tds:RebootNeeded>%s</tds:RebootNeeded>"
                    "</tds:SetNetworkInterfacesResponse>" % ("true" if c.get("reboot_needed") else "false"))
        if op == "GetDNS":
            return ("<tds:GetDNSResponse><tds:DNSInformation><tt:FromDHCP>false</tt:FromDHCP><tt:DNSManual>"
                    "<tt:Type>IPv4</tt:Type><tt:IPv4Address>%s</tt:IPv4Address></tt:DNSManual></tds:DNSInformation>"
                    "</tds:GetDNSResponse>" % n["dns"])
        if op == "SetDNS":
            n["dns"] = req.findtext("tds:DNSManual/tt:IPv4Address", "", NSS)
            return "<tds:SetDNSResponse/>"
        if op == "GetNetworkDefaultGateway":
            return ("<tds:GetNetworkDefaultGatewayResponse><tds:NetworkGateway><tt:IPv4Address>%s</tt:IPv4Address>"
                    "</tds:NetworkGateway></tds:GetNetworkDefaultGatewayResponse>" % n["gateway"])
        if op == "SetNetworkDefaultGateway":
            n["gateway"] = f("tds:IPv4Address")
            return "<tds:SetNetworkDefaultGatewayResponse/>"
        if op == "GetNetworkProtocols":
            return "<tds:GetNetworkProtocolsResponse>%s</tds:GetNetworkProtocolsResponse>" % "".join(
                xml(p) for p in self.protocols)
        if op == "SetNetworkProtocols":
            self.protocols = [copy.deepcopy(p) for p in req.findall("tds:NetworkProtocols", NSS)]
            self.note(("SetNetworkProtocols",))
            return "<tds:SetNetworkProtocolsResponse/>"
        if op == "SystemReboot":
            self.reboots += 1
            down = float(c.get("reboot_down", 0) or 0)
            if down > 0:
                # A camera that restarts: its services are gone for a while
                # after the answer went out.
                def restart():
                    time.sleep(0.2)
                    self.st.accepting = False
                    self.st.log({"op": "rebooting", "seconds": down})
                    time.sleep(down)
                    self.st.accepting = True
                    self.st.log({"op": "rebooted"})
                threading.Thread(target=restart, daemon=True).start()
            return "<tds:SystemRebootResponse><tds:Message>Rebooting in 30 seconds</tds:Message></tds:SystemRebootResponse>"
        if op == "SetSystemFactoryDefault":
            self.factory.append(f("tds:FactoryDefault"))
            return "<tds:SetSystemFactoryDefaultResponse/>"
        return None

    def imaging_op(self, op, req):
        if op == "GetImagingSettings":
            return "<timg:GetImagingSettingsResponse>%s</timg:GetImagingSettingsResponse>" % xml(self.imaging)
        if op == "SetImagingSettings":
            self.imaging = copy.deepcopy(req.find("timg:ImagingSettings", NSS))
            self.note(("SetImagingSettings", req.findtext("timg:ForcePersistence", "", NSS)))
            return "<timg:SetImagingSettingsResponse/>"
        if op == "GetOptions":
            parts = []
            for k in ("Brightness", "ColorSaturation", "Contrast"):
                parts.append("<tt:%s><tt:Min>0</tt:Min><tt:Max>%s</tt:Max></tt:%s>" % (k, self.imaging_max[k], k))
            parts.append("<tt:IrCutFilterModes>ON</tt:IrCutFilterModes><tt:IrCutFilterModes>OFF</tt:IrCutFilterModes>"
                         "<tt:IrCutFilterModes>AUTO</tt:IrCutFilterModes>")
            parts.append("<tt:Sharpness><tt:Min>0</tt:Min><tt:Max>%s</tt:Max></tt:Sharpness>" % self.imaging_max["Sharpness"])
            return "<timg:GetOptionsResponse><timg:ImagingOptions>%s</timg:ImagingOptions></timg:GetOptionsResponse>" % "".join(parts)
        return None

    def analytics(self, op, req):
        if op == "GetRules":
            return "<tan:GetRulesResponse>%s</tan:GetRulesResponse>" % xml(self.rule)
        if op == "GetAnalyticsModules":
            return "<tan:GetAnalyticsModulesResponse>%s</tan:GetAnalyticsModulesResponse>" % xml(self.module)
        if op == "ModifyRules":
            self.rule = copy.deepcopy(req.find("tan:Rule", NSS))
            return "<tan:ModifyRulesResponse/>"
        if op == "ModifyAnalyticsModules":
            self.module = copy.deepcopy(req.find("tan:AnalyticsModule", NSS))
            return "<tan:ModifyAnalyticsModulesResponse/>"
        return None

    def media(self, op, svc, req, c):
        p = "trt" if svc == "media" else "tr2"
        if op == "GetOSDs":
            return "<%s:GetOSDsResponse>%s</%s:GetOSDsResponse>" % (p, "".join(xml(o, q(p, "OSDs")) for o in self.osds), p)
        if op == "GetOSDOptions":
            formats = c.get("date_formats", ["MM/dd/yyyy", "dd/MM/yyyy", "yyyy/MM/dd", "yyyy-MM-dd"])
            return ('<%s:GetOSDOptionsResponse><%s:OSDOptions><tt:MaximumNumberOfOSDs Total="8" PlainText="4" '
                    'Date="1" Time="1" DateAndTime="1"/><tt:Type>Text</tt:Type><tt:PositionOption>Custom</tt:PositionOption>'
                    '<tt:TextOption><tt:Type>Plain</tt:Type><tt:Type>DateAndTime</tt:Type>%s<tt:TimeFormat>HH:mm:ss'
                    '</tt:TimeFormat><tt:TimeFormat>hh:mm:ss tt</tt:TimeFormat></tt:TextOption></%s:OSDOptions>'
                    '</%s:GetOSDOptionsResponse>'
                    % (p, p, "".join("<tt:DateFormat>%s</tt:DateFormat>" % d for d in formats), p, p))
        if svc != "media":
            return None
        if op == "SetOSD":
            osd = req.find("trt:OSD", NSS)
            tok = osd.get("token")
            for i, o in enumerate(self.osds):
                if o.get("token") == tok:
                    self.osds[i] = copy.deepcopy(osd)
                    self.note(("SetOSD", tok))
                    return "<trt:SetOSDResponse/>"
            return None
        if op == "CreateOSD":
            osd = copy.deepcopy(req.find("trt:OSD", NSS))
            self.osds.append(osd)
            self.note(("CreateOSD", osd.get("token")))
            return "<trt:CreateOSDResponse><trt:OSDToken>%s</trt:OSDToken></trt:CreateOSDResponse>" % osd.get("token")
        if op == "DeleteOSD":
            tok = req.findtext("trt:OSDToken", "", NSS)
            before = len(self.osds)
            self.osds = [o for o in self.osds if o.get("token") != tok]
            self.note(("DeleteOSD", tok))
            return "<trt:DeleteOSDResponse/>" if len(self.osds) < before else None
        if op == "GetVideoEncoderConfigurationOptions":
            eo = {"resolutions": [[1920, 1080], [1280, 720], [704, 576], [640, 360]], "fps": [1, 30],
                  "bitrate": [256, 2048], "profiles": ["Baseline", "Main", "High"]}
            eo.update(c.get("encoder_options", {}))
            res = "".join("<tt:ResolutionsAvailable><tt:Width>%d</tt:Width><tt:Height>%d</tt:Height></tt:ResolutionsAvailable>"
                          % (w, h) for w, h in eo["resolutions"])
            prof = "".join("<tt:H264ProfilesSupported>%s</tt:H264ProfilesSupported>" % x for x in eo["profiles"])
            rng = lambda a, b: "<tt:Min>%d</tt:Min><tt:Max>%d</tt:Max>" % (a, b)
            h264 = ("%s<tt:GovLengthRange>%s</tt:GovLengthRange><tt:FrameRateRange>%s</tt:FrameRateRange>"
                    "<tt:EncodingIntervalRange>%s</tt:EncodingIntervalRange>%s"
                    % (res, rng(1, 400), rng(*eo["fps"]), rng(1, 1), prof))
            return ("<trt:GetVideoEncoderConfigurationOptionsResponse><trt:Options><tt:QualityRange>%s</tt:QualityRange>"
                    "<tt:H264>%s</tt:H264><tt:Extension><tt:H264>%s<tt:BitrateRange>%s</tt:BitrateRange></tt:H264>"
                    "</tt:Extension></trt:Options></trt:GetVideoEncoderConfigurationOptionsResponse>"
                    % (rng(0, 10), h264, h264, rng(*eo["bitrate"])))
        if op == "GetVideoEncoderConfiguration":
            tok = req.findtext("trt:ConfigurationToken", "", NSS).strip()
            if tok not in self.vecs:
                return None
            return ("<trt:GetVideoEncoderConfigurationResponse>%s</trt:GetVideoEncoderConfigurationResponse>"
                    % xml(self.vecs[tok], q("trt", "Configuration")))
        if op == "SetVideoEncoderConfiguration":
            conf = copy.deepcopy(req.find("trt:Configuration", NSS))
            conf.tag = q("tt", "VideoEncoderConfiguration")
            tok = conf.get("token")
            if tok not in self.vecs:
                return None
            self.vecs[tok] = conf
            self.note(("SetVideoEncoderConfiguration", tok, req.findtext("trt:ForcePersistence", "", NSS)))
            return "<trt:SetVideoEncoderConfigurationResponse/>"
        return None

    def snapshot(self):
        with self.lock:
            return {"net": self.net, "protocols": [xml(p) for p in self.protocols], "tz": self.tz,
                    "date_time_type": self.date_time_type, "daylight": self.daylight, "ntp": self.ntp,
                    "users": self.users, "reboots": self.reboots, "factory": self.factory,
                    "imaging": xml(self.imaging), "osds": [xml(o) for o in self.osds],
                    "rule": xml(self.rule), "module": xml(self.module),
                    "vecs": {k: xml(v) for k, v in self.vecs.items()}, "changes": self.changes,
                    "clock_offset": self.st.cfg["clock_offset"]}
