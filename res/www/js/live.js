// The live picture of one channel from the program's picture server, its
// time stamp (msgID 2) and the channels' states from the status reports.
// The picture is closed whenever the page is left.
(function () {
  var el = null;
  var states = {};   // channel -> { state } from the 611 and 190 reports
  var lastStamp = "";

  function channelCount() {
    var n = ztLoginValue("ChannelNum");
    if (!n && ztForms && ztForms.channels) n = ztForms.channels.length;
    return n;
  }

  // The program's name of the channel: the report's name is the camera's
  // own, the same on every channel of cameras of one kind.
  function channelName(ch) {
    if (ztForms && ztForms.channels && ztForms.channels[ch]) return ztForms.channels[ch];
    return ztT(490) + " " + (ch + 1);
  }

  // Wall time of the picture: microseconds, the device's local time read as UTC.
  function stampText(us) {
    var d = new Date(Math.floor(Number(us) / 1000));
    if (isNaN(d.getTime())) return "";
    var two = function (n) { return (n < 10 ? "0" : "") + n; };
    return d.getUTCFullYear() + "-" + two(d.getUTCMonth() + 1) + "-" + two(d.getUTCDate()) + " " +
           two(d.getUTCHours()) + ":" + two(d.getUTCMinutes()) + ":" + two(d.getUTCSeconds());
  }

  function open() {
    if (!el || !ztStart || !ztStart.port) return;
    var url = ztPictureBase() + "/action?ch=" + el.channel.value +
              ",streamType=" + el.kind.value + ",w=300,h=250,t=" + Date.now() + ",end";
    el.picture.src = url;
  }

  function close() {
    if (el && el.picture.getAttribute("src")) {
      el.picture.removeAttribute("src");
      ztSendMessage({ msgID: 2 });
    }
  }

  function drawStates() {
    if (!el) return;
    while (el.states.firstChild) el.states.removeChild(el.states.firstChild);
    var n = channelCount();
    for (var ch = 0; ch < n; ++ch) {
      var row = document.createElement("li");
      row.id = "liveState" + ch;
      var s = states[ch];
      var online = s ? s.state === 2 : undefined;
      row.className = online === undefined ? "unknown" : online ? "online" : "offline";
      row.textContent = channelName(ch) + ": " + (online === undefined ? "-" : ztT(online ? 68 : 67));
      el.states.appendChild(row);
    }
  }

  function drawChannels() {
    if (!el) return;
    var keep = el.channel.value;
    while (el.channel.firstChild) el.channel.removeChild(el.channel.firstChild);
    for (var ch = 0; ch < channelCount(); ++ch) {
      var o = document.createElement("option");
      o.value = String(ch);
      o.textContent = channelName(ch);
      el.channel.appendChild(o);
    }
    if (keep !== "" && Number(keep) < channelCount()) el.channel.value = keep;
  }

  var make = ztMakeWithId;

  // A window out of sight shows no picture.
  document.addEventListener("visibilitychange", function () {
    if (!el) return;
    if (document.hidden) close(); else open();
  });

  ztNav.add({
    id: "live",
    title: function () { return ztT(132); },
    show: function (container) {
      el = {};
      var bar = make("div", "liveBar", container);
      make("label", "", bar, ztT(490) + " ");
      el.channel = make("select", "liveChannel", bar);
      make("label", "", bar, " ");
      el.kind = make("select", "liveKind", bar);
      [[1, 561], [0, 560], [2, 562]].forEach(function (k) {
        var o = make("option", "", el.kind, ztT(k[1]));
        o.value = String(k[0]);
      });
      var view = make("div", "liveView", container);
      el.picture = make("img", "livePicture", view);
      el.stamp = make("div", "liveTime", view, lastStamp);
      el.states = make("ul", "liveStates", container);
      drawChannels();
      drawStates();
      el.channel.addEventListener("change", open);
      el.kind.addEventListener("change", open);
      open();
    },
    hide: function () {
      close();
      el = null;
    },
    login: function () {
      drawChannels();
      drawStates();
    },
    message: function (m) {
      if (m.msgID !== 2) return;
      var d;
      try { d = JSON.parse(m.data); } catch (e) { return; }
      lastStamp = stampText(d.timestamp);
      if (el) el.stamp.textContent = lastStamp;
    },
    reply: function (r) {
      if (r.MainType !== 3) return;
      if (r.SubType === 611 && Array.isArray(r.Data)) {
        r.Data.forEach(function (c, ch) {
          states[ch] = { state: Number(c.CurChnState) };
        });
      } else if (r.SubType === 190 && r.Data) {
        var d = r.Data.Data || r.Data;
        var ch = Number(d.Channel);
        if (!isNaN(ch)) {
          states[ch] = states[ch] || {};
          states[ch].state = Number(d.Status);
        }
      } else {
        return;
      }
      drawChannels();
      drawStates();
    }
  });
})();
