// The device's record status, a read-only row per channel, read again with
// "List Again". Offered where the device answers it.
var ztRecStatus = (function () {
  var kPage = 702, kQueryAll = 1000;
  var el = {};
  var offered = false, probed = false, reading = false;
  var rows = [];

  function make(tag, cls, parent, text) { return ztMake(tag, cls, parent, text); }
  function channelName(i) {
    var c = ztForms && ztForms.channels ? ztForms.channels[i] : undefined;
    return typeof c === "string" && c ? c : String(i + 1);
  }
  function num(v) { return typeof v === "number" ? v : 0; }

  function rowOf(o, i) {
    if (!o || typeof o !== "object" || !("ChnNo" in o))
      return [channelName(i), ztT(6806), "", "", "", "", ""];
    var stream = num(o.RecStreamMode);
    return [channelName(i), ztT(num(o.RecStatus) === 1 ? 6807 : 6808), ztT(num(o.RecType) === 1 ? 6809 : 6810),
            String(num(o.Fps)), ztT(6811).replace("%1", String(Math.trunc(num(o.Bitrate)))),
            typeof o.Resolution === "string" ? o.Resolution : "",
            ztT(stream === 1 ? 6783 : stream === 2 ? 6784 : 6782)];
  }

  function drawRows() {
    if (!el.body) return;
    while (el.body.firstChild) el.body.removeChild(el.body.firstChild);
    rows.forEach(function (cells) {
      var tr = make("tr", "", el.body);
      cells.forEach(function (c) { make("td", "", tr, c); });
    });
  }

  function reload() {
    if (reading) return;
    reading = true;
    if (el.refresh) el.refresh.disabled = true;
    if (el.message) el.message.textContent = "";
    ztBusy(true);
    ztRequest(kPage, 0, kQueryAll, "", function (data, code) {
      reading = false;
      ztBusy(false);
      if (el.refresh) el.refresh.disabled = false;
      if (!Array.isArray(data)) {
        // Never zeros as a status, nor an older answer as this one's.
        rows = [];
        drawRows();
        if (el.message) el.message.textContent = ztT(ztRefused(data, code) ? 6080 : 6805);
        return;
      }
      rows = data.map(rowOf);
      drawRows();
    });
  }

  function formOf() { return ztFormOfPage(kPage); }

  var page = {
    id: "recstatus",
    title: function () { var f = formOf(); return f ? f.nav : ""; },
    offered: function () { return offered; },
    show: function (container) {
      var shell = make("div", "ownPage", container);
      make("div", "formTitle", shell, page.title());
      var table = make("table", "list", shell);
      table.id = "recStatusTable";
      var head = make("tr", "", make("thead", "", table));
      [6710, 6800, 6801, 6802, 6803, 6804, 6781].forEach(function (n) { make("th", "", head, ztT(n)); });
      el.body = make("tbody", "", table);
      el.message = make("div", "message", shell);
      el.message.id = "recStatusMessage";
      var buttons = make("div", "buttons", shell);
      el.refresh = make("button", "", buttons, ztT(6720));
      el.refresh.id = "recStatusRefresh";
      el.refresh.addEventListener("click", reload);
      drawRows();
      reload();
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
    state: function () { return { offered: offered, reading: reading, rows: rows }; }
  };
  if (typeof ztNav !== "undefined") ztNav.add(page);
  return page;
})();
