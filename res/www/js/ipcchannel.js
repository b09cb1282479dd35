// The recorder's IP channels: a row per channel with the camera bound to it,
// the cameras a search finds on the recorder's network, checked ones added
// to free channels, a bound channel's camera removed after a question. The
// device's list is read again after every change. Offered where the device
// answers the list.
var ztIpcChannels = (function () {
  var kPage = 530, kQueryAll = 1000, kSearch = 1100, kSave = 2000;
  var el = {};
  var offered = false, probed = false, pending = false, searched = false;
  var channels = [], found = [], selected = -1, saved = 0;

  function make(tag, cls, parent, text) { return ztMake(tag, cls, parent, text); }
  function num(v) { return typeof v === "number" ? v : 0; }
  function str(v) { return typeof v === "string" ? v : ""; }
  function obj(v) { return v && typeof v === "object" && !Array.isArray(v) ? v : {}; }
  function channelName(i) {
    var c = ztForms && ztForms.channels ? ztForms.channels[i] : undefined;
    return typeof c === "string" && c ? c : String(i + 1);
  }
  function protocolName(code) {
    if (code === 0) return ztT(6733);
    if (code === 4) return ztT(6734);
    if (code >= 32) return ztT(6735).replace("%1", String(code - 32 + 1));
    return ztT(6736).replace("%1", String(code));
  }
  function address(ch) {
    if (str(ch.sIPAddr)) return ch.sIPAddr;
    return [num(ch.IP0), num(ch.IP1), num(ch.IP2), num(ch.IP3)].join(".");
  }
  function bound(c) { return c >= 0 && c < channels.length && num(obj(channels[c]).Enable) !== 0; }

  // The channel each camera goes to: a PoE camera its port's channel only
  // (never replacing another camera there), the others the first free one
  // past the PoE ports while they are reserved; -1 where none is free.
  function chooseChannels(cameras) {
    var taken = {}, out = [];
    channels.forEach(function (ch, c) { if (num(obj(ch).Enable)) taken[c] = true; });
    var poe = ztLoginValue("MaxPOENum");
    var reserved = channels.length > 0 && poe > 0 && num(obj(channels[0]).switchmode) === 0;
    cameras.forEach(function (cam) {
      var chosen = -1, port = num(cam.portnum);
      if (num(cam.switchflag) === 1) {
        if (port >= 0 && port < channels.length && !taken[port]) chosen = port;
      } else {
        for (var c = reserved ? poe : 0; c < channels.length && chosen < 0; ++c)
          if (!taken[c]) chosen = c;
      }
      if (chosen >= 0) taken[chosen] = true;
      out.push(chosen);
    });
    return out;
  }
  // The add element of a found camera as the device takes it.
  function addElement(cam, channel) {
    var e = { boundchannel: channel, ip: cam.IPAddr, port: cam.port, protocol: cam.Protocol, username: cam.UserName,
              password: cam.UserPW, manufacturer: cam.manufacturer, mac: cam.MacAddr, softversion: cam.softversion,
              devtype: cam.devtype, netMode: cam.NetWorekMode };
    ["chnmax", "WebPort", "Version", "switchflag", "portnum", "MulChannel", "Ipv6Addr", "DevTypeULLhi", "DevTypeULLlo"]
      .forEach(function (k) { if (k in cam) e[k] = cam[k]; });
    ["Dns1_", "Dns2_", "Netmask_", "GateWay_"].forEach(function (f) {
      for (var k = 0; k < 4; ++k) if ((f + k) in cam) e[f + k] = cam[f + k];
    });
    for (var k = 0; k < 4; ++k) e["mask_" + k] = cam["Netmask_" + k];
    return e;
  }

  function say(n) { if (el.message) el.message.textContent = n ? ztT(n) : ""; }
  function buttons() {
    ["refresh", "remove", "search", "add"].forEach(function (b) { if (el[b]) el[b].disabled = pending; });
  }
  function rowsOf(body, list) {
    while (body.firstChild) body.removeChild(body.firstChild);
    return list.map(function () { return make("tr", "", body); });
  }
  function drawChannels() {
    if (!el.channels) return;
    rowsOf(el.channels, channels).forEach(function (tr, r) {
      var ch = obj(channels[r]), b = num(ch.Enable) !== 0;
      [channelName(r), b ? address(ch) : "", b ? String(num(ch.Port)) : "", b ? protocolName(num(ch.Protocol)) : "",
       ztT(!b ? 6732 : num(ch.IPChnStatus) === 2 ? 6730 : 6731), str(ch.DevAlias), b ? str(ch.DevType2) : ""]
        .forEach(function (t) { make("td", "", tr, t); });
      if (r === selected) tr.className = "selected";
      tr.addEventListener("click", function () { selected = r; drawChannels(); });
    });
  }
  function drawFound() {
    if (!el.found) return;
    rowsOf(el.found, found).forEach(function (tr, r) {
      var cam = obj(found[r]);
      var first = make("td", "", tr);
      var box = make("input", "", first);
      box.type = "checkbox";
      box.className = "pick";
      make("span", "", first, " " + str(cam.IPAddr));
      [String(num(cam.port)), protocolName(num(cam.Protocol)), str(cam.devtype), str(cam.MacAddr),
       num(cam.switchflag) === 1 ? String(num(cam.portnum) + 1) : ""].forEach(function (t) { make("td", "", tr, t); });
    });
  }

  function query(kind) {
    if (pending) return;
    pending = true;
    buttons();
    ztBusy(true);
    ztRequest(kPage, 0, kind === "list" ? kQueryAll : kSearch, "", function (data) {
      pending = false;
      ztBusy(false);
      buttons();
      if (!Array.isArray(data)) {
        say(kind === "list" ? 6745 : 6746);
        saved = 0;
        return;
      }
      if (kind === "list") {
        channels = data;
        if (selected >= channels.length) selected = -1;
        drawChannels();
        // The search answer leaves out bound cameras: asked again after a change.
        if (searched) { query("search"); return; }
      } else {
        found = data;
        searched = true;
        drawFound();
        if (!found.length && !saved) say(6752);
      }
      if (saved) say(saved);
      saved = 0;
    });
  }
  function send(save) {
    if (pending) return;
    pending = true;
    say(0);
    buttons();
    ztBusy(true);
    ztRequest(kPage, 1, kSave, JSON.stringify(save), function (data) {
      pending = false;
      ztBusy(false);
      saved = data && data.result === 1 ? 6742 : 6744;
      // Whatever the device said, its list shows the truth.
      query("list");
    });
  }
  function addChecked() {
    var cameras = [];
    if (el.found)
      Array.prototype.forEach.call(el.found.querySelectorAll("input.pick"), function (b, r) {
        if (b.checked && r < found.length) cameras.push(obj(found[r]));
      });
    if (!cameras.length) { say(6748); return; }
    var chosen = chooseChannels(cameras);
    if (chosen.indexOf(-1) >= 0) { say(6747); return; }
    send({ type: 0, data: cameras.map(function (cam, i) { return addElement(cam, chosen[i]); }) });
  }
  function removeSelected() {
    var c = selected;
    if (!bound(c)) { say(6749); return; }
    ztAsk(ztT(6740), function () { send({ type: 2, data: [{ deleteindex: c }] }); });
  }

  function formOf() { return ztFormOfPage(kPage); }
  function head(table, texts) {
    var tr = make("tr", "", make("thead", "", table));
    texts.forEach(function (n) { make("th", "", tr, ztT(n)); });
    return make("tbody", "", table);
  }

  var page = {
    id: "ipcchannels",
    title: function () { var f = formOf(); return f ? f.nav : ""; },
    offered: function () { return offered; },
    show: function (container) {
      var shell = make("div", "ownPage", container);
      make("div", "formTitle", shell, page.title());
      var t = make("table", "list pickable", shell);
      t.id = "ipcChannelTable";
      el.channels = head(t, [6710, 6711, 6712, 6713, 6714, 6715, 6716]);
      var b1 = make("div", "buttons start", shell);
      el.refresh = make("button", "", b1, ztT(6720));
      el.refresh.id = "ipcRefresh";
      el.remove = make("button", "", b1, ztT(6724));
      el.remove.id = "ipcRemove";
      make("div", "formTitle", shell, ztT(6719));
      var f = make("table", "list", shell);
      f.id = "ipcFoundTable";
      el.found = head(f, [6711, 6712, 6713, 6716, 6717, 6718]);
      var b2 = make("div", "buttons start", shell);
      el.search = make("button", "", b2, ztT(6721));
      el.search.id = "ipcSearch";
      el.add = make("button", "", b2, ztT(6722));
      el.add.id = "ipcAdd";
      el.message = make("div", "message", shell);
      el.message.id = "ipcMessage";
      el.refresh.addEventListener("click", function () { saved = 0; say(0); query("list"); });
      el.search.addEventListener("click", function () { say(0); query("search"); });
      el.add.addEventListener("click", addChecked);
      el.remove.addEventListener("click", removeSelected);
      drawChannels();
      drawFound();
      buttons();
      query("list");
    },
    hide: function () { el = {}; },
    login: function (first) {
      if (!first || probed || !formOf()) return;
      probed = true;
      ztRequest(kPage, 0, kQueryAll, "", function (data) {
        offered = Array.isArray(data);
        ztNav.draw();
      });
    },
    state: function () { return { offered: offered, pending: pending, channels: channels, found: found, selected: selected }; }
  };
  if (typeof ztNav !== "undefined") ztNav.add(page);
  return page;
})();
