// The device's own log: a time range and a log type searched on the device,
// the entries it found in a read-only table, as the program's own page shows
// them. Offered where the device answers a search.
var ztDevLog = (function () {
  var kPage = 160608, kQueryWith = 900;
  // The device's log types and their names; 255 all.
  var kTypes = [[255, 14], [0, 7000], [1, 818], [2, 1], [3, 718], [4, 207], [5, 478], [6, 8700], [7, 846]];
  var el = {};
  var offered = false, probed = false, searching = false;
  var rows = [];        // the rows shown, as text

  function typeName(type) {
    for (var i = 0; i < kTypes.length; ++i) if (kTypes[i][0] === type) return kTypes[i][1];
    return 0;
  }
  function make(tag, cls, parent, text) { return ztMake(tag, cls, parent, text); }
  function pad(n) { return (n < 10 ? "0" : "") + n; }
  function stamp(d, h, m, s) {
    return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate()) + "T" + pad(h) + ":" + pad(m) + ":" + pad(s);
  }
  // "YYYY-MM-DDThh:mm[:ss]" as its six numbers, null when unreadable.
  function parts(v) {
    var m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?$/.exec(v || "");
    return m ? [1, 2, 3, 4, 5, 6].map(function (i) { return parseInt(m[i] || "0", 10); }) : null;
  }

  // The search condition of the range and type chosen.
  function condition() {
    var ends = [parts(el.from.value), parts(el.to.value)];
    if (!ends[0] || !ends[1]) return null;
    var c = {}, names = ["year", "month", "day", "hour", "minute", "second"];
    for (var k = 0; k < 2; ++k)
      for (var i = 0; i < 6; ++i) c[names[i] + (k + 1)] = ends[k][i];
    var type = parseInt(el.type.value, 10);
    c.MainType = type;
    // Every kind of the type chosen; none when all types are.
    c.SubType = type === 255 ? 0 : 255;
    return JSON.stringify(c);
  }

  // What a log entry's details say, in one line: values only.
  function details(info) {
    function t(k) {
      var v = info[k];
      return typeof v === "string" ? v : v === undefined || v === null ? "" : String(Math.trunc(Number(v)));
    }
    var out = [];
    if ("TimeSrc" in info) out.push(t("TimeSrc") + " \u2192 " + t("TimeDst"));
    if ("StartTime" in info) out.push(t("StartTime") + " \u2013 " + t("EndTime"));
    if ("ChnID" in info) out.push(ztT(490) + " " + t("ChnID"));
    ["DstUser", "HddID", "SeriorNo", "Result", "Record"].forEach(function (k) {
      if (k in info && t(k) !== "") out.push(t(k));
    });
    return out.join(", ");
  }

  function rowOf(o) {
    var info = o.LogInfo && typeof o.LogInfo === "object" ? o.LogInfo : {};
    var type = typeof o.MainType === "number" ? o.MainType : 0, name = typeName(type);
    return [typeof o.time === "string" ? o.time : "", name ? ztT(name) : String(type),
            String(typeof o.Operation === "number" ? o.Operation : 0),
            typeof info.UserName === "string" ? info.UserName : "", typeof info.IPaddr === "string" ? info.IPaddr : "",
            details(info)];
  }

  function drawRows() {
    if (!el.body) return;
    while (el.body.firstChild) el.body.removeChild(el.body.firstChild);
    rows.forEach(function (cells) {
      var tr = make("tr", "", el.body);
      cells.forEach(function (c) { make("td", "", tr, c); });
    });
  }
  function say(n, count) {
    if (el.message) el.message.textContent = n ? ztT(n).replace("%1", String(count)) : "";
  }

  function search() {
    if (searching || !el.from) return;
    var c = condition();
    if (!c) return;
    searching = true;
    el.search.disabled = true;
    say(0);
    ztBusy(true);
    ztRequest(kPage, 0, kQueryWith, c, function (data, code) {
      searching = false;
      ztBusy(false);
      if (el.search) el.search.disabled = false;
      if (data === "suc") {
        // The device found nothing.
        rows = [];
        drawRows();
        say(816);
      } else if (data === "too_long") {
        // More entries than one answer holds: the table stays as it was.
        say(9952);
      } else if (!data || typeof data !== "object" || !Array.isArray(data.logArr)) {
        // The table stays as it was.
        say(ztRefused(data, code) ? 6080 : 6083);
      } else {
        rows = data.logArr.map(function (o) { return rowOf(o && typeof o === "object" ? o : {}); });
        drawRows();
        say(rows.length ? 483 : 816, rows.length);
      }
    });
  }

  function formOf() { return ztFormOfPage(kPage); }

  var page = {
    id: "devlog",
    title: function () { var f = formOf(); return f ? f.nav : ""; },
    offered: function () { return offered; },
    show: function (container) {
      var shell = make("div", "ownPage", container);
      make("div", "formTitle", shell, page.title());
      var bar = make("div", "formTop", shell);
      var today = new Date();
      el.from = make("input", "", bar);
      el.from.id = "devLogFrom";
      el.to = make("input", "", bar);
      el.to.id = "devLogTo";
      [el.from, el.to].forEach(function (e) { e.type = "datetime-local"; e.step = "1"; });
      el.from.value = stamp(today, 0, 0, 0);
      el.to.value = stamp(today, 23, 59, 59);
      el.from.title = ztT(810);
      el.to.title = ztT(812);
      el.type = make("select", "", bar);
      el.type.id = "devLogType";
      kTypes.forEach(function (t) { var o = make("option", "", el.type, ztT(t[1])); o.value = String(t[0]); });
      el.search = make("button", "", bar, ztT(764));
      el.search.id = "devLogSearch";
      el.search.addEventListener("click", search);
      var table = make("table", "list", shell);
      table.id = "devLogTable";
      var head = make("tr", "", make("thead", "", table));
      [11, 12, 475, 303, 776, 494].forEach(function (n) { make("th", "", head, ztT(n)); });
      el.body = make("tbody", "", table);
      el.message = make("div", "message", shell);
      el.message.id = "devLogMessage";
      drawRows();
    },
    hide: function () { el = {}; },
    login: function (first) {
      var f = formOf();
      if (!first || probed || !f) return;
      probed = true;
      // The same check as the program's: a search of one second of 2000.
      ztRequest(kPage, 0, kQueryWith, f.queryData || "", function (data, code) {
        offered = data !== null && (data !== "err" || ztRefused(data, code));
        ztNav.draw();
      });
    },
    // For tests: the rows shown and whether a search runs.
    state: function () { return { offered: offered, searching: searching, rows: rows }; },
    search: search
  };
  if (typeof ztNav !== "undefined") ztNav.add(page);
  return page;
})();
