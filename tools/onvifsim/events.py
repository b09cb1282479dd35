"""The simulated camera's event service: pull points (CreatePullPointSubscription,
PullMessages, Renew, Unsubscribe) and notification subscriptions (Subscribe,
SetSynchronizationPoint, then Notify posted to the consumer address).

Events are raised through the control endpoint (POST /control, JSON):
    {"motion": true|false, "utc": "2024-03-01T10:20:30Z"}
    {"disk": "full"|"error", "serial": "..."}
    {"messages": [{"topic", "name", "value", "utc"}]}      any topic or item
    {"renew_fail": n}                                         the next n Renew calls fail
    {"pull_delay": s}                                         every PullMessages reply waits s seconds
An empty pull is held until an event comes or the Timeout the client asked
for passes ("pull_hold": s answers earlier).
A Notify is shaped by "notify": {"segments": n, "header": "Content-Length"
(any spelling), "no_xml_decl": true, "source": "127.0.0.3", "extra": k
(k more messages of other topics before the motion one), "keep_open": true}.
"""
import datetime
import socket
import threading
import time

WSNT = "http://docs.oasis-open.org/wsn/b-2"
WSA = "http://www.w3.org/2005/08/addressing"
TEV = "http://www.onvif.org/ver10/events/wsdl"
TNS1 = "http://www.onvif.org/ver10/topics"
TNSHIK = "urn:example:vendor-topics"
DIALECT = "http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet"
envelope_with = None  # set by onvifsim: the SOAP envelope with a header

MOTION = "tns1:RuleEngine/CellMotionDetector/Motion"
DISK_FULL = "tns1:Device/HardwareFailure/tnshik:HardDiskFull"
DISK_ERROR = "tns1:Device/HardwareFailure/tnshik:HardDiskError"

NS_DECL = ('xmlns:wsnt="%s" xmlns:wsa="%s" xmlns:tev="%s" xmlns:tns1="%s" xmlns:tnshik="%s"'
           % (WSNT, WSA, TEV, TNS1, TNSHIK))


def utc_now():
    return datetime.datetime.utcnow().strftime("%Y-%m-%dT%H:%M:%SZ")


def duration_seconds(text):
    """Seconds of an xs:duration such as PT60S, PT1M, PT0.5S."""
    import re
    m = re.fullmatch(r"P(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:([\d.]+)S)?)?", text)
    if not m:
        return 60.0
    d, h, mi, sec = m.groups()
    return int(d or 0) * 86400 + int(h or 0) * 3600 + int(mi or 0) * 60 + float(sec or 0)


def duration_text(t):
    return t.strftime("%Y-%m-%dT%H:%M:%SZ")


class Events:
    def __init__(self, st):
        self.st = st
        self.cond = threading.Condition()
        self.pull = {}      # id -> list of queued messages
        self.push = {}      # id -> consumer address
        self.synced = set()
        self.next_id = 1
        self.renew_fail = int(st.cfg.get("renew_fail", 0))
        self.pull_delay = float(st.cfg.get("pull_delay", 0))
        hold = st.cfg.get("pull_hold")
        self.pull_hold = None if hold is None else float(hold)  # None: hold for the Timeout asked for
        self.held = []      # (Timeout asked, seconds held) of each empty pull

    # ------------------------------------------------------------ messages
    @staticmethod
    def message(topic, name, value, utc):
        return ('<wsnt:NotificationMessage><wsnt:Topic Dialect="%s">%s</wsnt:Topic><wsnt:Message>'
                '<tt:Message UtcTime="%s" PropertyOperation="Changed"><tt:Source>'
                '<tt:SimpleItem Name="VideoSourceConfigurationToken" Value="vsc0"/>'
                '<tt:SimpleItem Name="Rule" Value="MyMotionDetectorRule"/></tt:Source>'
                '<tt:Data><tt:SimpleItem Name="%s" Value="%s"/></tt:Data></tt:Message></wsnt:Message>'
                '</wsnt:NotificationMessage>' % (DIALECT, topic, utc, name, value))

    def control(self, cmd):
        msgs = []
        utc = cmd.get("utc") or utc_now()
        if "motion" in cmd:
            msgs.append((MOTION, "IsMotion", "true" if cmd["motion"] else "false", utc))
        if "disk" in cmd:
            msgs.append((DISK_FULL if cmd["disk"] == "full" else DISK_ERROR, "HardDiskNo", cmd.get("serial", "D1"), utc))
        for m in cmd.get("messages", []):
            msgs.append((m["topic"], m["name"], m["value"], m.get("utc", utc)))
        with self.cond:
            if "renew_fail" in cmd:
                self.renew_fail = int(cmd["renew_fail"])
            if "pull_delay" in cmd:
                self.pull_delay = float(cmd["pull_delay"])
            for q in self.pull.values():
                q.extend(self.message(*m) for m in msgs)
            consumers = [self.push[i] for i in self.push if i in self.synced]
            self.cond.notify_all()
        opts = cmd.get("notify", {})
        sent = 0
        if msgs and not cmd.get("pull_only"):
            for c in consumers:
                body = "".join(self.message(*m) for m in msgs)
                extra = "".join(self.message("tns1:VideoSource/GlobalSceneChange/ImagingService", "State", "true", utc)
                                for _ in range(int(opts.get("extra", 0))))
                if self.post_notify(c, extra + body, opts):
                    sent += 1
        return {"consumers": len(consumers), "sent": sent, "pull_points": len(self.pull)}

    def post_notify(self, consumer, messages, opts):
        body = envelope_with('<wsnt:Notify %s>%s</wsnt:Notify>' % (NS_DECL, messages),
                             header='<wsa:Action xmlns:wsa="%s">http://docs.oasis-open.org/wsn/bw-2/'
                                    'NotificationConsumer/Notify</wsa:Action>' % WSA)
        self.st.log({"op": "Notify", "consumer": consumer, "options": opts}, body, suffix=".answer")
        if opts.get("no_xml_decl"):
            body = body[body.index(b"?>") + 2:]
        rest = consumer[len("http://"):]
        hostport, _, path = rest.partition("/")
        host, _, port = hostport.partition(":")
        head = ("POST /%s HTTP/1.1\r\nHost: %s\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                "%s: %d\r\n\r\n" % (path, hostport, opts.get("header", "Content-Length"), len(body))).encode()
        data = head + body
        try:
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind((opts.get("source", self.st.cfg.get("notify_source", "127.0.0.1")), 0))
            s.settimeout(5)
            s.connect((host, int(port or 80)))
            n = max(1, int(opts.get("segments", 1)))
            step = (len(data) + n - 1) // n
            for i in range(0, len(data), step):
                s.sendall(data[i:i + step])
                if n > 1:
                    time.sleep(0.05)
            if opts.get("keep_open"):
                # The receiver answers nothing and closes once it took the request.
                s.settimeout(3)
                got = s.recv(100)
                self.st.log({"op": "NotifyClosed", "reply": got.decode("latin-1")})
            s.close()
            return True
        except OSError as e:
            self.st.log({"op": "NotifyFailed", "error": str(e)})
            return False

    # ------------------------------------------------------------ SOAP
    def answer(self, op, req, path, ns):
        st = self.st
        now = datetime.datetime.utcnow()
        times = ('<wsnt:CurrentTime>%s</wsnt:CurrentTime><wsnt:TerminationTime>%s</wsnt:TerminationTime>'
                 % (duration_text(now), duration_text(now + datetime.timedelta(seconds=60))))
        sub = None
        if "?sub=" in path:
            try:
                sub = int(path.split("?sub=")[1])
            except ValueError:
                sub = None
        if op == "CreatePullPointSubscription":
            with self.cond:
                i = self.next_id
                self.next_id += 1
                self.pull[i] = []
            return ('<tev:CreatePullPointSubscriptionResponse %s><tev:SubscriptionReference><wsa:Address>'
                    'http://%s/onvif/%s?sub=%d</wsa:Address></tev:SubscriptionReference>%s'
                    '</tev:CreatePullPointSubscriptionResponse>' % (NS_DECL, st.host(), st.path("events"), i, times))
        if op == "GetEventProperties":
            topic = ('<tns1:RuleEngine><CellMotionDetector><Motion wstop:topic="true"><tt:MessageDescription '
                     'IsProperty="true"><tt:Source><tt:SimpleItemDescription Name="VideoSourceConfigurationToken" '
                     'Type="tt:ReferenceToken"/></tt:Source><tt:Data><tt:SimpleItemDescription Name="IsMotion" '
                     'Type="xs:boolean"/></tt:Data></tt:MessageDescription></Motion></CellMotionDetector>'
                     '</tns1:RuleEngine>')
            return ('<tev:GetEventPropertiesResponse %s xmlns:wstop="http://docs.oasis-open.org/wsn/t-1" '
                    'xmlns:xs="http://www.w3.org/2001/XMLSchema">'
                    '<tev:TopicNamespaceLocation>http://www.onvif.org/onvif/ver10/topics/topicns.xml'
                    '</tev:TopicNamespaceLocation><wsnt:FixedTopicSet>true</wsnt:FixedTopicSet>'
                    '<wstop:TopicSet>%s</wstop:TopicSet>'
                    '<wsnt:TopicExpressionDialect>http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet'
                    '</wsnt:TopicExpressionDialect><wsnt:TopicExpressionDialect>'
                    'http://docs.oasis-open.org/wsn/t-1/TopicExpression/ConcreteSet</wsnt:TopicExpressionDialect>'
                    '<tev:MessageContentFilterDialect>http://www.onvif.org/ver10/tev/messageContentFilter/ItemFilter'
                    '</tev:MessageContentFilterDialect><tev:MessageContentSchemaLocation>'
                    'http://www.onvif.org/onvif/ver10/schema/onvif.xsd</tev:MessageContentSchemaLocation>'
                    '</tev:GetEventPropertiesResponse>' % (NS_DECL, topic))
        if op == "PullMessages":
            limit = int((req.findtext("tev:MessageLimit", "20", ns) or "20").strip())
            asked = duration_seconds((req.findtext("tev:Timeout", "PT60S", ns) or "PT60S").strip())
            with self.cond:
                if sub not in self.pull:
                    return None
                delay = self.pull_delay
            if delay:
                time.sleep(delay)
            with self.cond:
                if sub not in self.pull:
                    return None
                if not self.pull[sub]:
                    # As ONVIF allows: held until an event comes or the Timeout passes.
                    hold = asked if self.pull_hold is None else self.pull_hold
                    t0 = time.time()
                    self.cond.wait_for(lambda: sub not in self.pull or self.pull[sub], timeout=hold)
                    if not self.pull.get(sub):
                        self.held.append((asked, time.time() - t0))
                q = self.pull.get(sub, [])
                taken, self.pull[sub] = q[:limit], q[limit:]
            tev_times = times.replace("wsnt:CurrentTime", "tev:CurrentTime").replace("wsnt:TerminationTime",
                                                                                      "tev:TerminationTime")
            return ('<tev:PullMessagesResponse %s>%s%s</tev:PullMessagesResponse>'
                    % (NS_DECL, tev_times, "".join(taken)))
        if op == "Subscribe":
            consumer = req.findtext("wsnt:ConsumerReference/{%s}Address" % WSA, "", {"wsnt": WSNT}).strip()
            with self.cond:
                i = self.next_id
                self.next_id += 1
                self.push[i] = consumer
            return ('<wsnt:SubscribeResponse %s><wsnt:SubscriptionReference><wsa:Address>'
                    'http://%s/onvif/%s?sub=%d</wsa:Address></wsnt:SubscriptionReference>%s'
                    '</wsnt:SubscribeResponse>' % (NS_DECL, st.host(), st.path("events"), i, times))
        if op == "SetSynchronizationPoint":
            with self.cond:
                if sub not in self.pull and sub not in self.push:
                    return None
                self.synced.add(sub)
            return '<tev:SetSynchronizationPointResponse %s/>' % NS_DECL
        if op == "Renew":
            with self.cond:
                if sub not in self.pull and sub not in self.push:
                    return None
                if self.renew_fail > 0:
                    self.renew_fail -= 1
                    # A failed renewal ends the subscription on the device too.
                    self.pull.pop(sub, None)
                    self.push.pop(sub, None)
                    self.synced.discard(sub)
                    return None
            return ('<wsnt:RenewResponse %s><wsnt:TerminationTime>%s</wsnt:TerminationTime><wsnt:CurrentTime>%s'
                    '</wsnt:CurrentTime></wsnt:RenewResponse>'
                    % (NS_DECL, duration_text(now + datetime.timedelta(seconds=60)), duration_text(now)))
        if op == "Unsubscribe":
            with self.cond:
                if sub not in self.pull and sub not in self.push:
                    return None
                self.pull.pop(sub, None)
                self.push.pop(sub, None)
                self.synced.discard(sub)
                self.cond.notify_all()
            return '<wsnt:UnsubscribeResponse %s/>' % NS_DECL
        return None

    def state(self):
        with self.cond:
            return {"pull": {str(k): len(v) for k, v in self.pull.items()}, "held": self.held,
                    "push": {str(k): v for k, v in self.push.items()}, "synced": sorted(self.synced)}
