// The channels' states as the device reports them: connection and video
// loss from the channel information (611, 190), recording and motion from
// the all-status record (610), and the disks.
(function () {
  var el = null;
  var chans = {};  // channel -> { state, vloss }
  var all = null;  // the last 610

  function bit(words, ch) {
    if (typeof words === "number") return ch < 32 && ((words >>> ch) & 1) === 1;
    return false;
  }

  function count() {
    var n = ztLoginValue("ChannelNum");
    return n || Object.keys(chans).length;
  }

  function cell(row, text, cls) {
    var td = document.createElement("td");
    td.textContent = text;
    if (cls) td.className = cls;
    row.appendChild(td);
  }

  function draw() {
    if (!el) return;
    while (el.rows.firstChild) el.rows.removeChild(el.rows.firstChild);
    for (var ch = 0; ch < count(); ++ch) {
      var c = chans[ch] || {};
      var tr = document.createElement("tr");
      tr.id = "statusRow" + ch;
      // The program's name: the report's is the camera's own, alike on cameras of one kind.
      cell(tr, (ztForms && ztForms.channels && ztForms.channels[ch]) || ztT(490) + " " + (ch + 1));
      cell(tr, c.state === undefined ? "-" : ztT(c.state === 2 ? 68 : 67), c.state === 2 ? "online" : "offline");
      var rec = all && Array.isArray(all.RecordAllStatus) ? Number(all.RecordAllStatus[ch]) : 0;
      cell(tr, rec ? ztT(6) : "", rec ? "recording" : "");
      cell(tr, all && bit(all.MotionStatus, ch) ? ztT(146) : "");
      cell(tr, c.vloss ? ztT(307) : "");
      el.rows.appendChild(tr);
    }
  }

  ztNav.add({
    id: "status",
    title: function () { return ztT(268); },
    show: function (container) {
      el = {};
      var table = document.createElement("table");
      table.id = "statusTable";
      var head = document.createElement("tr");
      [490, 268, 6, 146, 307].forEach(function (n) {
        var th = document.createElement("th");
        th.textContent = ztT(n);
        head.appendChild(th);
      });
      table.appendChild(head);
      el.rows = document.createElement("tbody");
      table.appendChild(el.rows);
      container.appendChild(table);
      draw();
    },
    hide: function () { el = null; },
    login: function () { draw(); },
    reply: function (r) {
      if (r.MainType !== 3) return;
      if (r.SubType === 611 && Array.isArray(r.Data)) {
        r.Data.forEach(function (c, ch) {
          chans[ch] = { state: Number(c.CurChnState), vloss: Number(c.VLossState) === 1 };
        });
      } else if (r.SubType === 610 && r.Data) {
        all = r.Data;
      } else if (r.SubType === 190 && r.Data) {
        var d = r.Data.Data || r.Data;
        var ch = Number(d.Channel);
        if (isNaN(ch)) return;
        chans[ch] = chans[ch] || {};
        chans[ch].state = Number(d.Status);
      } else {
        return;
      }
      draw();
    }
  });
})();
