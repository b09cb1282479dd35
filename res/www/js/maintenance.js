// The device's maintenance: reboot, disk format and factory settings (each
// asked first), firmware upgrade of the device or of the cameras behind it
// with a file chosen in the program's own chooser, the online upgrade, and
// the cloud certificate. Files are named only by the program.
(function () {
  var el = null;
  var firmware = "";   // the path the program's chooser gave
  var keyFile = "";
  var upgrading = false;
  var progressText = "";

  var make = ztMakeWithId, section = ztSection;

  function note(id, text) {
    if (el && el[id]) el[id].textContent = text;
  }

  function command(sub) {
    ztSendMessage({ msgID: 41, MainType: 41, SubType: sub, Data: { ID: 1, RemoteTestData: {} } });
    note("commandNote", ztT(7231));
  }

  function upgrade(sub, data) {
    data.ID = 1;
    ztSendMessage({ msgID: 36, MainType: 36, SubType: sub, Data: data });
  }

  function cameraMask() {
    var mask = 0, ext = [0, 0, 0, 0, 0, 0, 0, 0];
    if (!el) return { mask: 0, ext: ext };
    el.cameras.forEach(function (box, ch) {
      if (!box.checked) return;
      if (ch < 32) mask = (mask | (1 << ch)) >>> 0;
      else if (ch < 256) ext[Math.floor(ch / 32) - 1] = (ext[Math.floor(ch / 32) - 1] | (1 << (ch % 32))) >>> 0;
    });
    return { mask: mask | 0, ext: ext };
  }

  function start() {
    if (!firmware) { note("upgradeNote", ztT(1816)); return; }
    var camera = el.camera.checked, m = cameraMask();
    upgrading = true;
    progressText = ztT(517);
    note("upgradeNote", progressText);
    el.progress.value = 0;
    upgrade(38, { FilePath: firmware, Filetype: camera ? 5 : 0, Channelmask: camera ? m.mask : 0,
                  Channelmask_EX: camera ? m.ext : [0, 0, 0, 0, 0, 0, 0, 0],
                  time_sleep: ztStart && ztStart.logintype === 1 ? 80 : 0 });
  }

  function drawCameras(box) {
    var n = ztLoginValue("ChannelNum");
    el.cameras = [];
    for (var ch = 0; ch < n; ++ch) {
      var label = make("label", "", box);
      var c = make("input", "upgradeCamera" + ch, label);
      c.type = "checkbox";
      label.appendChild(document.createTextNode(" " + ((ztForms && ztForms.channels && ztForms.channels[ch]) ||
                                                      ztT(490) + " " + (ch + 1)) + " "));
      el.cameras.push(c);
    }
  }

  // The texts of the upgrade's reports; null for those shown as numbers.
  function statusText(d) {
    switch (d.status) {
    case "percent": return ztT(7243).replace("%1", String(d.percent));
    case "upgrade ok": return ztT(520);
    case "invalid file": return ztT(7244);
    case "version same": return ztT(569);
    case "version error": case "language error": return ztT(518);
    case "write flash progress": case "upgrading": return ztT(1025);
    case "ipc upgrade percent":
      return ztT(490) + " " + (Number(d.channel) + 1) + ": " + ztT(7243).replace("%1", String(d.percent));
    case "ipc upgrade success": return ztT(490) + " " + (Number(d.channel) + 1) + ": " + ztT(1817);
    default:
      if (/^ipc upgrade/.test(d.status)) return ztT(490) + " " + (Number(d.channel) + 1) + ": " + ztT(1818);
      return ztT(1818);
    }
  }

  ztNav.add({
    id: "maintenance",
    title: function () { return ztT(7226); },
    show: function (container) {
      el = {};
      var sys = section(container, ztT(7226));
      var reboot = make("button", "maintReboot", sys, ztT(359));
      reboot.addEventListener("click", function () { ztAsk(ztT(7227), function () { command(303); }); });
      var format = make("button", "maintFormat", sys, ztT(7228));
      format.addEventListener("click", function () { ztAsk(ztT(7229), function () { command(309); }); });
      var defaults = make("button", "maintDefaults", sys, ztT(361));
      defaults.addEventListener("click", function () {
        ztAsk(ztT(7230), function () {
          var all = {};
          ["DisplaySet_flag", "RecordSet_flag", "NetworkSet_flag", "AlarmSet_flag", "DeviceSet_flag", "SystemSet_flag",
           "AdvanceSet_flag", "IntelligentSet_flag"].forEach(function (k) { all[k] = 1; });
          ztRequest(521, 1, 2000, JSON.stringify(all), function (d) {
            note("commandNote", ztT(d && d.result === 1 ? 1800 : 1801));
          });
        });
      });
      el.commandNote = make("p", "maintCommandNote", sys);

      var fw = section(container, ztT(360));
      var choose = make("button", "upgradeChoose", fw, ztT(7232));
      choose.addEventListener("click", function () { upgrade(37, { FilePath: "" }); });
      el.file = make("span", "upgradeFile", fw, firmware);
      var row = make("div", "", fw);
      var label = make("label", "", row);
      el.camera = make("input", "upgradeForCameras", label);
      el.camera.type = "checkbox";
      label.appendChild(document.createTextNode(" " + ztT(7234)));
      el.cameraBox = make("div", "upgradeCameras", fw);
      drawCameras(el.cameraBox);
      var startButton = make("button", "upgradeStart", fw, ztT(1070));
      startButton.addEventListener("click", start);
      var stop = make("button", "upgradeStop", fw, ztT(269));
      stop.addEventListener("click", function () { upgrade(39, {}); });
      el.progress = make("progress", "upgradeProgress", fw);
      el.progress.max = 100;
      el.progress.value = 0;
      el.upgradeNote = make("p", "upgradeNote", fw, progressText);
      var online = make("button", "upgradeOnline", fw, ztT(7236));
      online.addEventListener("click", function () { ztSendMessage({ msgID: 105, MainType: 105, SubType: 0 }); });

      var cloud = section(container, ztT(7238));
      var key = make("button", "cloudKeyFile", cloud, ztT(7239));
      key.addEventListener("click", function () { upgrade(120, { Filetype: "csv" }); });
      el.keyId = make("span", "cloudKeyId", cloud);
      el.fields = {};
      [["EndPoint", 7245], ["ThingName", 7246], ["CertPem", 7247], ["PrivateKey", 7248]].forEach(function (f) {
        var line = make("div", "", cloud);
        make("label", "", line, ztT(f[1]) + " ");
        var input = make(f[0] === "CertPem" || f[0] === "PrivateKey" ? "textarea" : "input", "cloud" + f[0], line);
        el.fields[f[0]] = input;
      });
      var send = make("button", "cloudSend", cloud, ztT(7240));
      send.addEventListener("click", function () {
        var data = {};
        Object.keys(el.fields).forEach(function (k) { data[k] = el.fields[k].value; });
        upgrade(122, { Data: data });
      });
      el.cloudNote = make("p", "cloudNote", cloud);
    },
    hide: function () { el = null; },
    login: function () { if (el) { while (el.cameraBox.firstChild) el.cameraBox.removeChild(el.cameraBox.firstChild); drawCameras(el.cameraBox); } },
    reply: function (r) {
      var d = r.Data;
      if (r.MainType === 6 && r.SubType === 37 && d && typeof d.Data === "string") {
        firmware = d.Data;
        if (el) el.file.textContent = firmware;
      } else if (r.MainType === 6 && r.SubType === 38 && d) {
        if (d.Code === 0 && d.status) {
          progressText = statusText(d);
          if (el && d.status === "percent") el.progress.value = Number(d.percent);
          if (el && d.status === "upgrade ok") el.progress.value = 100;
          note("upgradeNote", progressText);
        } else if (d.Code !== 0 && d.status !== "do in callback") {
          upgrading = false;
          progressText = ztT(7233);
          note("upgradeNote", progressText);
        }
      } else if (r.MainType === 6 && r.SubType === 39 && d && d.Code === 0) {
        upgrading = false;
        progressText = "";
        note("upgradeNote", "");
      } else if (r.MainType === 6 && r.SubType === 120 && d && typeof d.Data === "string") {
        keyFile = d.Data;
        upgrade(121, { FilePath: keyFile, Data: {} });
      } else if (r.MainType === 6 && r.SubType === 121 && d) {
        // The secret goes on to the certificate's issuer only; never shown.
        if (el) el.keyId.textContent = d.Code === 0 && d.Data ? String(d.Data.AWSAccessKeyId || "") : ztT(7249);
      } else if (r.MainType === 7 && r.SubType === 122 && d) {
        note("cloudNote", ztT(d.Code === 0 ? 7241 : 7242));
      } else if (r.MainType === 7 && (r.SubType === 303 || r.SubType === 309) && d) {
        note("commandNote", ztT(7231));
      }
    }
  });
})();
