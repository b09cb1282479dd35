// The recorder's IP channels: a row per channel with the camera bound to it,
// the cameras a search finds on the recorder's network, checked ones added
// to free channels, a bound channel's camera changed (or removed after a
// question), a found camera's network settings changed after a question.
// The device's list is read again after every change. Offered where the
// device answers the list.
var ztIpcChannels = (function () {
  var kPage = 530, kQueryAll = 1000, kSearch = 1100, kSave = 2000;
  var el = {};
  var offered = false, probed = false, pending = false, searched = false;
  var channels = [], found = [], selected = -1, foundSelected = -1, saved = 0;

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
  function chooseChannels(cameras, channels, poe) {
    var taken = {}, out = [];
    channels.forEach(function (ch, c) { if (num(obj(ch).Enable)) taken[c] = true; });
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
    var e = { boundchannel: channel, ip: cam.IPAddr, port: cam.port, protocol: cam.Protocol, username: "",
              password: "", manufacturer: cam.manufacturer, mac: cam.MacAddr, softversion: cam.softversion,
              devtype: cam.devtype, netMode: cam.NetWorekMode };
    ["chnmax", "WebPort", "Version", "switchflag", "portnum", "MulChannel", "Ipv6Addr", "DevTypeULLhi", "DevTypeULLlo"]
      .forEach(function (k) { if (k in cam) e[k] = cam[k]; });
    ["Dns1_", "Dns2_", "Netmask_", "GateWay_"].forEach(function (f) {
      for (var k = 0; k < 4; ++k) if ((f + k) in cam) e[f + k] = cam[f + k];
    });
    for (var k = 0; k < 4; ++k) e["mask_" + k] = cam["Netmask_" + k];
    return e;
  }

  var capUtf8 = ztCapUtf8;
  // An IPv4 address in dotted form as its four numbers, null when it is none.
  function ipv4(t) {
    var m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(String(t).trim());
    if (!m) return null;
    var out = [];
    for (var i = 1; i <= 4; ++i) {
      var n = parseInt(m[i], 10);
      if (n > 255) return null;
      out.push(n);
    }
    return out;
  }
  function dotted(v) {
    var a = Array.isArray(v) ? v : [];
    return [num(a[0]), num(a[1]), num(a[2]), num(a[3])].join(".");
  }
  function maskBytes(t) { return ipv4(t) || [0, 0, 0, 0]; }

  // A dialog of fields over the page; ok(values) runs on OK, nothing on Cancel.
  // Fields: { id, label, value, type ("text", "password", "number", "select"),
  // bytes, min, max, options [[value, text]], placeholder }.
  function dialog(id, title, fields, ok) {
    say(0);
    var shade = make("div", "dialog", document.body);
    shade.id = id;
    var box = make("div", "box", shade);
    make("div", "formTitle", box, title);
    var inputs = {}, bad = {}, checks = [];
    fields.forEach(function (f) {
      var row = make("div", "row", box);
      make("label", "", row, f.label);
      var e;
      if (f.type === "select") {
        e = make("select", "", row);
        f.options.forEach(function (o) { make("option", "", e, o[1]).value = String(o[0]); });
        e.value = String(f.value);
      } else {
        e = make("input", "", row);
        e.type = f.type || "text";
        e.autocomplete = "off";
        if (f.type === "number") {
          e.min = f.min;
          e.max = f.max;
          // A typed number outside the field's range is refused beside it;
          // the device's own value, left as it came, goes back as it came.
          var check = function (e, row, key, min, max, shown) {
            return function () {
              var r = e.value === shown ? {} : ztWholeNumber(e, min, max);
              if (r.error !== undefined) bad[key] = true; else delete bad[key];
              ztFieldMessage(row, e, "ipcError_", key, r.error || "");
            };
          }(e, row, f.id, f.min, f.max, String(f.value));
          checks.push(check);
          e.addEventListener("input", check);
          e.addEventListener("change", check);
        }
        if (f.placeholder) e.placeholder = f.placeholder;
        e.value = f.value === undefined ? "" : String(f.value);
        if (f.bytes) e.addEventListener("input", function () {
          var capped = capUtf8(e.value, f.bytes);
          if (capped !== e.value) e.value = capped;
        });
      }
      e.id = f.id;
      inputs[f.id] = e;
    });
    var b = make("div", "buttons", box);
    var yes = make("button", "", b, ztT(6769)), no = make("button", "", b, ztT(6770));
    yes.id = id + "Ok";
    no.id = id + "Cancel";
    var close = function () { if (shade.parentNode) shade.parentNode.removeChild(shade); };
    no.addEventListener("click", close);
    yes.addEventListener("click", function () {
      checks.forEach(function (c) { c(); });
      if (Object.keys(bad).length) return; // the field says what it takes
      var values = {};
      Object.keys(inputs).forEach(function (k) { values[k] = inputs[k].value; });
      close();
      ok(values);
    });
    return shade;
  }

  // The camera of a bound channel edited: address, port, protocol, user and
  // password (never shown: an empty field keeps the stored one).
  function changeSelected() {
    var c = selected;
    if (!bound(c)) { say(6749); return; }
    var ch = obj(channels[c]), code = num(ch.Protocol);
    var protocols = [[0, protocolName(0)], [4, protocolName(4)]];
    if (code !== 0 && code !== 4) protocols.push([code, protocolName(code)]);
    dialog("ipcChangeDialog", ztT(6760), [
      { id: "ipcAlias", label: ztT(6715), value: str(ch.DevAlias), bytes: 36 },
      { id: "ipcAddress", label: ztT(6711), value: str(ch.sIPAddr), bytes: 64 },
      { id: "ipcPort", label: ztT(6712), value: num(ch.Port), type: "number", min: 0, max: 65535 },
      { id: "ipcProtocol", label: ztT(6713), value: code, type: "select", options: protocols },
      { id: "ipcUser", label: ztT(6761), value: str(ch.UserName), bytes: 36 },
      { id: "ipcPassword", label: ztT(6762), type: "password", placeholder: ztT(6763), bytes: 36 }
    ], function (v) {
      if (!bound(c)) return;
      var mask = maskBytes(str(ch.mask)), gate = Array.isArray(ch.GateWay) ? ch.GateWay : [];
      var d = { boundchannel: c, devalias: v.ipcAlias, aliaspos: ch.AliasPos, poeflag: ch.poeflag, netMode: ch.netMode,
                ip: v.ipcAddress, Ipv6Addr: ch.Ipv6Addr };
      for (var k = 0; k < 4; ++k) {
        d["netmask_" + k] = mask[k];
        d["GateWay_" + k] = gate[k];
      }
      d.port = Number(v.ipcPort);
      d.protocol = parseInt(v.ipcProtocol, 10);
      d.poePhyMode = ch.poePhyMode;
      d.username = v.ipcUser;
      d.password = v.ipcPassword ? v.ipcPassword : ch.UserPW;
      d.mac = ch.macAddr;
      d.ChnNo = ch.ChnNo;
      d.chnmax = ch.ChnMax;
      send({ type: 1, data: d });
    });
  }

  // The network settings of a camera the search found, asked before they go.
  function changeNetwork() {
    var r = foundSelected;
    if (r < 0 || r >= found.length) { say(6750); return; }
    var cam = obj(found[r]);
    dialog("ipcNetworkDialog", ztT(6765), [
      { id: "ipcNewAddress", label: ztT(6766), value: str(cam.IPAddr) },
      { id: "ipcNewMask", label: ztT(6767), value: dotted(cam.Netmask) },
      { id: "ipcNewGateway", label: ztT(6768), value: dotted(cam.GateWay) },
      { id: "ipcNetUser", label: ztT(6761), value: str(cam.UserName), bytes: 32 },
      { id: "ipcNetPassword", label: ztT(6762), type: "password", placeholder: ztT(6763), bytes: 32 }
    ], function (v) {
      var ip = ipv4(v.ipcNewAddress), mask = ipv4(v.ipcNewMask), gate = ipv4(v.ipcNewGateway);
      if (!ip || !mask || !gate) { say(6751); return; }
      ztAsk(ztT(6741), function () {
        var d = { ChannelMask: 999, // a found camera has no channel
                  DevTypeULL_High: cam.DevTypeULLhi, DevTypeULL_Low: cam.DevTypeULLlo, httpPort: cam.WebPort,
                  mediaPort: cam.port, Protocol: cam.Protocol, Version: cam.Version, netMode: 2, DevType: cam.devtype,
                  Manufacturer: cam.manufacturer, DevVersion: cam.softversion, macaddr: cam.MacAddr,
                  UserName: v.ipcNetUser, Password: v.ipcNetPassword ? v.ipcNetPassword : cam.UserPW,
                  oldIPAddr: maskBytes(str(cam.IPAddr)), ipaddr: ip, submask: mask, gateway: gate,
                  dns1: cam.Dns1, dns2: cam.Dns2 };
        send({ type: 3, data: d });
      });
    });
  }

  function say(n) { if (el.message) el.message.textContent = n ? ztT(n) : ""; }
  function buttons() {
    ["refresh", "change", "remove", "search", "add", "network"].forEach(function (b) { if (el[b]) el[b].disabled = pending; });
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
      if (r === foundSelected) tr.className = "selected";
      tr.addEventListener("click", function (ev) {
        if (ev.target === box) return; // the box checks, the row selects
        foundSelected = r;
        drawFound();
      });
    });
  }

  function query(kind) {
    if (pending) return;
    pending = true;
    buttons();
    ztBusy(true);
    ztRequest(kPage, 0, kind === "list" ? kQueryAll : kSearch, "", function (data, code) {
      pending = false;
      ztBusy(false);
      buttons();
      if (!Array.isArray(data)) {
        say(ztRefused(data, code) ? 6080 : kind === "list" ? 6745 : 6746);
        if (kind === "list") {
          // No older list stays to be changed as if the device had just said it.
          channels = [];
          selected = -1;
          drawChannels();
        }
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
        foundSelected = -1;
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
      saved = data && data.result === 1 ? 6742 : ztRefused(data) ? 6743 : 6744;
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
    var chosen = chooseChannels(cameras, channels, ztLoginValue("MaxPOENum"));
    if (chosen.indexOf(-1) >= 0) { say(6747); return; }
    // Each camera's account is asked: the search only knows its maker's
    // default user, and a default password must never be sent unasked.
    var elements = [];
    var next = function (i) {
      if (i === cameras.length) { send({ type: 0, data: elements }); return; }
      var cam = cameras[i];
      dialog("ipcAddDialog", ztT(9956).replace("%1", str(cam.IPAddr)), [
        { id: "ipcAddUser", label: ztT(6761), value: str(cam.UserName), bytes: 36 },
        { id: "ipcAddPassword", label: ztT(6762), type: "password", bytes: 36 }
      ], function (v) {
        var e = addElement(cam, chosen[i]);
        e.username = v.ipcAddUser;
        e.password = v.ipcAddPassword;
        elements.push(e);
        next(i + 1);
      });
    };
    next(0);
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
      el.change = make("button", "", b1, ztT(6723));
      el.change.id = "ipcChange";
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
      el.network = make("button", "", b2, ztT(6725));
      el.network.id = "ipcNetwork";
      el.message = make("div", "message", shell);
      el.message.id = "ipcMessage";
      el.refresh.addEventListener("click", function () { saved = 0; say(0); query("list"); });
      el.search.addEventListener("click", function () { say(0); query("search"); });
      el.add.addEventListener("click", addChecked);
      el.remove.addEventListener("click", removeSelected);
      el.change.addEventListener("click", changeSelected);
      el.network.addEventListener("click", changeNetwork);
      drawChannels();
      drawFound();
      buttons();
      query("list");
    },
    hide: function () { el = {}; },
    login: function (first) {
      if (!first || probed || !formOf()) return;
      probed = true;
      ztRequest(kPage, 0, kQueryAll, "", function (data, code) {
        // Refused for want of a right: offered, and the page says so.
        offered = Array.isArray(data) || ztRefused(data, code);
        ztNav.draw();
      });
    },
    state: function () {
      return { offered: offered, pending: pending, channels: channels, found: found, selected: selected, foundSelected: foundSelected };
    },
    // For tests: the channels cameras go to, and a found camera's add element.
    chooseChannels: chooseChannels,
    addElement: addElement
  };
  if (typeof ztNav !== "undefined") ztNav.add(page);
  return page;
})();
