// One channel's PTZ cruise tours: the channel, tour 1 to 8 and its 32
// points (preset, speed, dwell time). A channel is read before anything of
// it is shown or saved; a save sends the channel's record as the device sent
// it with only the edited points' bytes changed. Offered where the device
// answers the first channel.
var ztPtzTours = (function () {
  var kPage = 510, kTours = 8, kPoints = 32;
  var kColumns = ["preset", "speed", "delay"];
  var el = {};
  var offered = false, probed = false, pending = false;
  var record = null, readChannel = -1, shownTour = 0;
  var bad = {}; // the cells whose typed value is refused, by id

  function make(tag, cls, parent, text) { return ztMake(tag, cls, parent, text); }
  function say(n) { if (el.message) el.message.textContent = n ? ztT(n) : ""; }
  function channels() { var n = ztLoginValue("ChannelNum"); return n > 0 ? Math.min(n, 256) : 0; }
  function channelName(c) {
    var name = ztForms && ztForms.channels ? ztForms.channels[c] : undefined;
    return typeof name === "string" && name ? name : ztT(6841).replace("%1", String(c + 1));
  }
  function points(tour) {
    var t = record && Array.isArray(record.Tour) ? record.Tour[tour] : null;
    return Array.isArray(t) ? t : [];
  }
  function buttons() {
    if (el.save) el.save.disabled = pending || readChannel < 0;
    if (el.channel) el.channel.disabled = pending;
  }
  // A cell checked as it is typed: a whole number of 0 to 255, or its message beside it.
  function checkCell(cell, id) {
    var r = ztWholeNumber(cell, 0, 255);
    if (r.error !== undefined) bad[id] = true; else delete bad[id];
    ztFieldMessage(cell.parentNode, cell, "ptzTourError_", id, r.error || "");
  }
  function showTour() {
    bad = {};
    var p = points(shownTour);
    for (var i = 0; i < kPoints; ++i)
      for (var c = 0; c < 3; ++c) {
        var cell = document.getElementById("ptzTour_" + i + "_" + c);
        var o = p[i] && typeof p[i] === "object" ? p[i] : {};
        if (!cell) continue;
        cell.value = String(typeof o[kColumns[c]] === "number" ? o[kColumns[c]] : 0);
        ztFieldMessage(cell.parentNode, cell, "ptzTourError_", i + "_" + c, "");
      }
  }
  // The shown tour's edits into the record; points the device did not send are never added.
  function takeTour() {
    if (readChannel < 0) return;
    var p = points(shownTour);
    for (var i = 0; i < kPoints && i < p.length; ++i)
      for (var c = 0; c < 3; ++c) {
        var cell = document.getElementById("ptzTour_" + i + "_" + c);
        if (!cell || !p[i] || typeof p[i] !== "object") continue;
        var r = ztWholeNumber(cell, 0, 255);
        if (r.error === undefined && r.value !== p[i][kColumns[c]]) p[i][kColumns[c]] = r.value;
      }
  }
  function reload() {
    if (pending || !el.channel) return;
    var ch = parseInt(el.channel.value, 10);
    if (!(ch >= 0)) return;
    // Nothing of the channel read before stays to be saved under this one.
    readChannel = -1;
    record = null;
    pending = true;
    say(0);
    buttons();
    showTour();
    ztBusy(true);
    ztRequest(kPage, 0, ch, "", function (data, code) {
      pending = false;
      ztBusy(false);
      if (!data || typeof data !== "object" || !Array.isArray(data.Tour)) {
        say(ztRefused(data, code) ? 6080 : 6083);
      } else {
        record = data;
        readChannel = ch;
        showTour();
      }
      buttons();
    });
  }
  function save() {
    if (pending || readChannel < 0) return;
    if (Object.keys(bad).length) { say(9960); return; }
    takeTour();
    pending = true;
    say(0);
    buttons();
    ztBusy(true);
    ztRequest(kPage, 1, readChannel, JSON.stringify(record), function (data) {
      pending = false;
      ztBusy(false);
      say(data && data.result === 1 ? 6090 : ztRefused(data) ? 6081 : 6082);
      buttons();
    });
  }
  function formOf() { return ztFormOfPage(kPage, 4); }

  var page = {
    id: "ptztours",
    title: function () { var f = formOf(); return f ? f.nav : ""; },
    offered: function () { return offered; },
    show: function (container) {
      var shell = make("div", "ownPage", container);
      make("div", "formTitle", shell, page.title());
      var top = make("div", "formTop", shell);
      el.channel = make("select", "", top);
      el.channel.id = "ptzTourChannel";
      for (var c = 0; c < channels(); ++c) make("option", "", el.channel, channelName(c)).value = String(c);
      el.tour = make("select", "", top);
      el.tour.id = "ptzTourNumber";
      for (var t = 0; t < kTours; ++t) make("option", "", el.tour, ztT(7196).replace("%1", String(t + 1))).value = String(t);
      el.save = make("button", "", top, ztT(6007));
      el.save.id = "ptzTourSave";
      var table = make("table", "list", shell);
      table.id = "ptzTourTable";
      var head = make("tr", "", make("thead", "", table));
      [877, 7197, 766].forEach(function (n) { make("th", "", head, ztT(n)); });
      var body = make("tbody", "", table);
      for (var i = 0; i < kPoints; ++i) {
        var tr = make("tr", "", body);
        for (var k = 0; k < 3; ++k) {
          var cell = make("input", "", make("td", "", tr));
          cell.type = "number";
          cell.min = "0";
          cell.max = "255";
          cell.id = "ptzTour_" + i + "_" + k;
          (function (cell, id) {
            var run = function () { checkCell(cell, id); };
            cell.addEventListener("input", run);
            cell.addEventListener("change", run);
          })(cell, i + "_" + k);
        }
      }
      el.message = make("div", "message", shell);
      el.message.id = "ptzTourMessage";
      el.channel.addEventListener("change", reload);
      el.tour.addEventListener("change", function () {
        // A refused cell keeps its tour shown until it is mended.
        if (Object.keys(bad).length) { el.tour.value = String(shownTour); say(9960); return; }
        takeTour();
        shownTour = parseInt(el.tour.value, 10) || 0;
        showTour();
      });
      el.save.addEventListener("click", save);
      if (readChannel >= 0) el.channel.value = String(readChannel);
      el.tour.value = String(shownTour);
      reload();
    },
    hide: function () { takeTour(); el = {}; },
    login: function (first) {
      if (!first || probed || !formOf() || !channels()) return;
      probed = true;
      ztRequest(kPage, 0, 0, "", function (data) {
        offered = !!data && typeof data === "object" && Array.isArray(data.Tour);
        ztNav.draw();
      });
    },
    state: function () { return { offered: offered, pending: pending, channel: readChannel, record: record }; }
  };
  if (typeof ztNav !== "undefined") ztNav.add(page);
  return page;
})();
