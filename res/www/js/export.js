// Exports and the device's smaller services: the device log read as it
// comes (asynchronous JSON) and saved as a spreadsheet, the configuration
// export, the channels' camera parameter files, the status command and the
// face library. Folders and files are chosen in the program's own dialogs;
// the page only names what the program gave it.
(function () {
  var el = null;
  var folder = "";     // the folder the program's dialog gave
  var paramFile = "";  // the parameter file the program's dialog gave
  var logRows = [];    // the log shown: [time, kind, details] as text
  var notes = {};      // the last note of each section, kept while hidden
  var faceCount = null;
  var importChannels = [];
  // The device's log types and their names; 255 all (as the log page has them).
  var kTypes = [[255, 14], [0, 7000], [1, 818], [2, 1], [3, 718], [4, 207], [5, 478], [6, 8700], [7, 846]];

  var make = ztMakeWithId, section = ztSection;
  function note(id, text) {
    notes[id] = text;
    if (el && el[id]) el[id].textContent = text;
  }
  function send(msgID, sub, data) {
    data.ID = 1;
    ztSendMessage({ msgID: msgID, MainType: msgID, SubType: sub, Data: data });
  }
  function typeName(type) {
    for (var i = 0; i < kTypes.length; ++i) if (kTypes[i][0] === type) return ztT(kTypes[i][1]);
    return String(type);
  }
  function pad(n) { return (n < 10 ? "0" : "") + n; }
  function timeOf(d) {
    return { year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate(),
             hour: d.getHours(), minute: d.getMinutes(), second: d.getSeconds() };
  }
  function num(v) { return typeof v === "number" ? v : 0; }
  function text(v) { return v === undefined || v === null ? "" : String(v); }

  // One log entry of the device as three texts.
  function rowOf(e) {
    var t = e && e.time && e.time.time ? e.time.time : {};
    var when = num(t.year) + "-" + pad(num(t.month)) + "-" + pad(num(t.day)) + " " +
               pad(num(t.hour)) + ":" + pad(num(t.minute)) + ":" + pad(num(t.second));
    var sub = e && e.SubInfo ? e.SubInfo : {};
    var details = [];
    if ("ChnID" in sub) details.push(ztT(490) + " " + (num(sub.ChnID) + 1));
    if (text(sub.UserName)) details.push(text(sub.UserName));
    if (text(sub.IPaddr)) details.push(text(sub.IPaddr));
    return [when, typeName(num(e.MainType)) + " " + num(e.Operation), details.join(", ")];
  }

  function drawLog() {
    if (!el) return;
    var body = el.logBody;
    while (body.firstChild) body.removeChild(body.firstChild);
    logRows.forEach(function (r, i) {
      var tr = make("tr", "logRow" + i, body);
      r.forEach(function (c) { ztMake("td", "", tr, c); });
    });
  }

  function readLog() {
    var now = new Date(), from = new Date(now.getTime() - 24 * 3600 * 1000);
    var type = parseInt(el.logType.value, 10);
    logRows = [];
    drawLog();
    // A new read replaces the one still coming.
    send(138, 0, { param: { msgType: "LOG_getlogInfo",
                            data: { StartTime: { time: timeOf(from) }, EndTime: { time: timeOf(now) },
                                    MainType: type, SubType: type === 255 ? 0 : 255 } } });
  }

  function chosenChannels() {
    var out = [];
    if (el) el.channels.forEach(function (box, ch) { if (box.checked) out.push(ch); });
    return out;
  }

  function channelName(ch) {
    return (ztForms && ztForms.channels && ztForms.channels[ch]) || ztT(490) + " " + (ch + 1);
  }

  // A channel's camera parameter file is named after the channel; what a
  // file name cannot hold becomes "_".
  function paramFileName(ch) {
    return "ipcParamPage_" + channelName(ch).replace(/[\/\\\x00-\x1f]/g, "_");
  }

  function drawChannels(box) {
    while (box.firstChild) box.removeChild(box.firstChild);
    el.channels = [];
    for (var ch = 0; ch < ztLoginValue("ChannelNum"); ++ch) {
      var label = make("label", "", box);
      var c = make("input", "exportChannel" + ch, label);
      c.type = "checkbox";
      label.appendChild(document.createTextNode(" " + channelName(ch) + " "));
      el.channels.push(c);
    }
  }

  function names(list) { return list.map(function (ch) { return String(ch + 1); }).join(", "); }

  ztNav.add({
    id: "export",
    title: function () { return ztT(7201); },
    show: function (container) {
      el = {};
      // The device log, read as it comes, and its spreadsheet.
      var log = section(container, ztT(7202));
      var line = make("div", "", log);
      make("label", "", line, ztT(7204) + " ");
      el.logType = make("select", "logType", line);
      kTypes.forEach(function (t) { var o = make("option", "", el.logType, ztT(t[1])); o.value = String(t[0]); });
      make("button", "logRead", line, ztT(7203)).addEventListener("click", readLog);
      var table = make("table", "logTable", log);
      var head = make("tr", "", make("thead", "", table));
      [7205, 7204, 7206].forEach(function (n) { ztMake("th", "", head, ztT(n)); });
      el.logBody = make("tbody", "logBody", table);
      drawLog();
      var save = make("div", "", log);
      make("button", "exportFolder", save, ztT(7207)).addEventListener("click", function () { send(54, 55, {}); });
      el.folder = make("span", "exportFolderPath", save, folder);
      var name = make("div", "", log);
      make("label", "", name, ztT(7208) + " ");
      el.fileName = make("input", "exportFileName", name);
      el.fileName.value = "devicelog";
      make("button", "exportExcel", name, ztT(7209)).addEventListener("click", function () {
        send(109, 0, { Path: folder, FileName: el.fileName.value, ExcelType: 1, FileRow: logRows.length,
                       FileData: logRows.map(function (r) { return { time: r[0], oper: r[1], info: r[2] }; }) });
      });
      el.excelNote = make("p", "exportExcelNote", log, notes.excelNote);

      // The device's configuration to a file the program asks for.
      var conf = section(container, ztT(7212));
      make("button", "exportConfig", conf, ztT(7213)).addEventListener("click", function () {
        ztRequest(161121, 0, 900, JSON.stringify({ filePath: folder, fileName: "config.bin" }), function (d) {
          note("configNote", ztT(d === "suc" ? 7214 : 7215));
        });
      });
      // A configuration file back to the device, chosen in the program's own chooser (the
      // relay lets through only a file chosen there).
      make("button", "importConfig", conf, ztT(6122)).addEventListener("click", function () {
        ztChooseFile("*", function (file) {
          if (!file) return;
          note("configNote", "");
          ztBusy(true);
          ztRequest(161121, 1, 2000, JSON.stringify({ filePath: file, fileName: file.split(/[\\/]/).pop() }), function (res) {
            ztBusy(false);
            note("configNote", ztT(res && res.result === 1 ? 6125 : ztRefused(res) ? 6081 : 6126));
          });
        });
      });
      el.configNote = make("p", "exportConfigNote", conf, notes.configNote);

      // The channels' camera parameters, one file a channel.
      var cam = section(container, ztT(7216));
      el.channelBox = make("div", "exportChannels", cam);
      drawChannels(el.channelBox);
      make("button", "exportParams", cam, ztT(7217)).addEventListener("click", function () {
        var chs = chosenChannels();
        send(139, 140, { Channel: chs, filePath: folder,
                         fileName: chs.map(paramFileName) });
      });
      make("button", "importChoose", cam, ztT(7218)).addEventListener("click", function () { send(54, 56, {}); });
      el.paramFile = make("span", "importFile", cam, paramFile);
      make("button", "importParams", cam, ztT(7219)).addEventListener("click", function () {
        importChannels = chosenChannels();
        send(139, 141, { filePath: paramFile, fileName: paramFile.replace(/^.*\//, ""), ChArr: importChannels });
      });
      el.paramNote = make("p", "exportParamNote", cam, notes.paramNote);

      // Commands and the face library.
      var cmd = section(container, ztT(7222));
      make("button", "cmdStatus", cmd, ztT(7223)).addEventListener("click", function () {
        send(125, 0, { CmdMainType: 890, CmdSubType: 610 });
      });
      var face = section(container, ztT(7224));
      make("button", "faceCount", face, ztT(6005)).addEventListener("click", function () {
        ztSendMessage({ msgID: 136, MainType: 136, SubType: 0,
                        Data: { msgType: "AI_getAddedFacesId", data: { MsgId: "WebClient_FaceCount", GrpId: [] } } });
      });
      el.faceNote = make("p", "faceNote", face, faceCount === null ? "" : ztT(7225).replace("%1", String(faceCount)));
    },
    hide: function () { el = null; },
    login: function () { if (el) drawChannels(el.channelBox); },
    reply: function (r) {
      var d = r.Data;
      if (r.MainType === 54 && d) {
        if (d.Code !== 0 || typeof d.Path !== "string") return;
        if (r.SubType === 55) { folder = d.Path; if (el) el.folder.textContent = folder; }
        if (r.SubType === 56) { paramFile = d.Path; if (el) el.paramFile.textContent = paramFile; }
      } else if (r.MainType === 56 && d) {
        note("excelNote", ztT(d.Code === 0 ? 7210 : 7211));
      } else if (r.MainType === 19 && d && d.msgType === "LOG_getlogInfo" && d.data) {
        (Array.isArray(d.data.logInfo) ? d.data.logInfo : []).forEach(function (e) { logRows.push(rowOf(e)); });
        drawLog();
      } else if (r.MainType === 55 && r.SubType === 140 && d && Array.isArray(d.Success)) {
        note("paramNote", ztT(7220).replace("%1", names(d.Success)).replace("%2", names(d.Failed || [])));
      } else if (r.MainType === 55 && r.SubType === 141 && d && Array.isArray(d.Status)) {
        var ok = [], failed = [];
        d.Status.forEach(function (s, i) { (s === 0 ? ok : failed).push(i < importChannels.length ? importChannels[i] : i); });
        note("paramNote", ztT(7221).replace("%1", names(ok)).replace("%2", names(failed)));
      } else if (r.MainType === 18 && d && d.msgType === "AI_getAddedFacesId" && d.data) {
        faceCount = Array.isArray(d.data.FaceIds) ? d.data.FaceIds.length : 0;
        if (el) el.faceNote.textContent = ztT(7225).replace("%1", String(faceCount));
      }
    }
  });
})();
