// The device's settings: a navigation of the parameter pages the device
// answers, the channel selector, a form per page drawn from the program's
// parameter forms (ztForms.forms), Refresh, Default and Save. A save sends
// the records as the device sent them with only the edited members changed.
var ztSettings = (function () {
  var kQueryAll = 1000, kQueryDefaults = 1200, kQueryWith = 900, kSaveAll = 2000;
  var forms = [];       // the forms shown here (no own widgets, no configuration file)
  var el = {};          // the page's elements
  var form = null;      // the form shown
  var records = [];     // its records with the edits so far
  var editedGroups = {}; // the text groups ("curPage") edited since the records came
  var answer = null;    // an object answer (its records under listKey)
  var channel = 0;      // the record shown
  var dirty = false;
  var invalid = {};      // the fields whose typed value is refused, by key
  var adjusting = {};    // choices drawn again because the member they are computed from changed
  var reading = null;   // the read under way ({form}), given up when the operator moves on
  var writing = false;
  var answered = {}, unanswered = {}, fallbackUsed = {};
  var probed = false;
  var asRead = [];      // the records as the device last sent them (not defaults)
  var engineHolder = -1; // the analysis engine's channel as the last record with it said
  var pirRead = false, pirChannels = {}; // channels whose PIR records say they have a sensor
  var kSmartGroup = 6301;

  function text(n) { return ztT(n); }

  // --- records --------------------------------------------------------------

  function path(key) { return key.split("."); }
  function valueOf(rec, key) {
    var at = rec;
    var p = path(key);
    for (var i = 0; i < p.length; ++i) {
      if (at === null || typeof at !== "object" || !(p[i] in at)) return undefined;
      at = at[p[i]];
    }
    return at;
  }
  // Writes only where the path exists in an array: elements are never added.
  function setValue(rec, key, v) {
    var p = path(key), at = rec;
    for (var i = 0; i < p.length - 1; ++i) {
      if (Array.isArray(at)) {
        var n = parseInt(p[i], 10);
        if (!(n >= 0 && n < at.length)) return;
        at = at[n];
      } else {
        if (typeof at[p[i]] !== "object" || at[p[i]] === null) at[p[i]] = {};
        at = at[p[i]];
      }
    }
    var last = p[p.length - 1];
    if (Array.isArray(at)) {
      var k = parseInt(last, 10);
      if (k >= 0 && k < at.length) at[k] = v;
    } else if (at && typeof at === "object") {
      at[last] = v;
    }
  }
  function num(v) { return typeof v === "number" ? v : 0; }
  function copy(v) { return v === undefined ? undefined : JSON.parse(JSON.stringify(v)); }

  function deviceKind() {
    var high = ztLoginValue("HighType");
    return high > 0 ? Math.floor(high / 256) % 16 : 0;
  }
  function offeredHere(f) {
    var kind = deviceKind();
    return (!f.onlyKind || f.onlyKind === kind) && (!f.exceptKind || f.exceptKind !== kind);
  }
  // A form's place in the checks of what the device answers: a tab asks its
  // page with data of its own, so it is answered or not apart from its main form.
  function keyOf(f) { return f.tabOf ? f.page + ":tab" : String(f.page); }
  function pageIdOf(f) { return f.fallback && fallbackUsed[f.page] ? f.fallback : f.page; }

  function shownFor(k, rec) {
    var v = valueOf(rec, k.key);
    if (v === undefined && k.editor !== "file") return false;
    if (!offeredHere(k)) return false;
    if (k.shownIf) {
      var c = num(valueOf(rec, k.shownIf));
      if (k.shownValue !== undefined ? c !== k.shownValue : k.shownMin ? c < k.shownMin : c === 0) return false;
    }
    var need = k.needBits || [];
    for (var i = 0; i < need.length; ++i)
      if (((num(valueOf(rec, need[i][0])) >>> 0) & need[i][1]) >>> 0 !== need[i][1] >>> 0) return false;
    if (k.hideIf) {
      var h = num(valueOf(rec, k.hideIf));
      if ((k.hideMask ? (h & k.hideMask) : h) !== 0) return false;
    }
    if (k.channel !== undefined && ztLoginValue("ChannelNum") > 0 && k.channel >= ztLoginValue("ChannelNum")) return false;
    // A zero channel position past the mosaic pages the device's channels fill in the record's layout.
    if (k.position !== undefined && ztForms && Array.isArray(ztForms.zeroPositions)) {
      var used = ztForms.zeroPositions[num(rec.SplitMode)];
      if (typeof used === "number" && k.position >= used) return false;
    }
    return !(k.hiddenValue !== undefined && num(v) === k.hiddenValue);
  }
  // Shown but not changed: always, in the administrator's account, or where the record says so.
  function lockedFor(k, rec, ch) {
    if (k.readOnly || (k.readOnlyInFirst && ch === 0)) return true;
    return !!k.lockIf && ((num(valueOf(rec, k.lockIf)) & (k.lockMask || -1)) >>> 0) !== 0;
  }
  function maxFor(k, rec) {
    if (!k.rangeBy) return k.max;
    var r = num(rec[k.rangeBy]);
    if (k.maxTimes) return r > 0 ? k.maxTimes * r : k.max;
    return r === 0 ? 63 : r === 2 ? 100 : 255;
  }
  var capUtf8 = ztCapUtf8;

  // --- requests ---------------------------------------------------------------

  function requestData(f, type) {
    if (f.queryData && type !== kQueryDefaults) return { type: kQueryWith, data: f.queryData };
    if (f.askedWithData) return { type: kQueryWith, data: JSON.stringify({ isDefault: type === kQueryDefaults }) };
    return { type: type, data: "" };
  }
  function recordsOf(f, data) {
    if (f.single) return data && typeof data === "object" && !Array.isArray(data) ? [data] : null;
    if (f.listKey) return data && typeof data === "object" && Array.isArray(data[f.listKey]) ? data[f.listKey] : null;
    return Array.isArray(data) ? data : null;
  }

  function message(n) {
    if (el.message) el.message.textContent = n ? text(n) : "";
  }
  function busy(on) { ztBusy(on); updateButtons(); }

  function read(type) {
    if (!form || writing) return;
    var f = form, want = { form: f };
    reading = want;
    message(0);
    busy(true);
    var r = requestData(f, type);
    ztRequest(pageIdOf(f), 0, r.type, r.data, function (data, code) {
      if (reading !== want) return; // given up: the operator moved on
      reading = null;
      busy(false);
      if (data === "err" && f.fallback && !fallbackUsed[f.page] && !ztRefused(data, code)) {
        // A device without the page may have its older one.
        fallbackUsed[f.page] = true;
        read(type);
        return;
      }
      var got = data === null || data === "err" ? null : recordsOf(f, data);
      if (!probed) probe();
      if (!got) {
        // Never zeros as settings, nor the values of an older answer as this
        // one's: a read of the current values that fails leaves nothing to
        // edit or save. Defaults that do not come leave the form as it was.
        if (type !== kQueryDefaults) {
          records = [];
          asRead = [];
          editedGroups = {};
          answer = null;
          dirty = false;
          drawChannels();
          drawRecord();
          updateButtons();
        }
        message(ztRefused(data, code) ? 6080 : 6083);
        return;
      }
      answer = f.listKey ? data : null;
      records = copy(got);
      // A flag that says "changed here" starts unset and always goes with
      // the save: neither the device's echo of an earlier change nor the
      // device's last record stands for this edit.
      f.keys.forEach(function (k) {
        if (!k.changedFlag) return;
        records.forEach(function (r) { if (r) setValue(r, k.changedFlag, 0); });
      });
      editedGroups = {};
      asRead = type === kQueryDefaults ? [] : copy(got);
      records.forEach(function (r) { if (r && typeof r.AIChannel === "number") engineHolder = r.AIChannel; });
      dirty = type === kQueryDefaults;
      drawChannels();
      drawRecord();
      if (type === kQueryDefaults) message(6092);
      if (needsPirSensors()) readPirSensors();
    });
  }

  function save() {
    if (!form || reading || writing || !records.length || form.readOnly) return;
    if (form.groupId === kSmartGroup && analysisHolder() >= 0 && analysisHolder() !== channel) return;
    // Nothing goes while a field holds a value it refuses.
    if (Object.keys(invalid).length) {
      message(9960);
      return;
    }
    var f = form, all = copy(records);
    if (f.channelKey) all.forEach(function (r) { r[f.channelKey] = channel; });
    // A list the device does not answer (its one alarm output) goes built
    // from the switch it stands for: the device reads it from the list.
    f.keys.forEach(function (k) {
      if (!k.builtFrom) return;
      all.forEach(function (r) {
        if (r && !Array.isArray(valueOf(r, k.key))) setValue(r, k.key, [num(valueOf(r, k.builtFrom))]);
      });
    });
    // One save writes the PPPoE texts or the mobile and Wi-Fi ones, never both.
    if (editedGroups[1] && (editedGroups[2] || editedGroups[3])) {
      message(9953);
      return;
    }
    // An entry of a grown list left empty would end the device's list there.
    if (f.grow && f.grow.emptyKey) {
      for (var r = 0; r < all.length; ++r) {
        var list = Array.isArray(all[r][f.grow.key]) ? all[r][f.grow.key] : [];
        for (var i = 0; i < list.length; ++i)
          if (list[i] && num(list[i][f.grow.emptyKey]) === 0) {
            message(0);
            if (el.message) el.message.textContent = text(9971).replace("%1", String(i + 1));
            return;
          }
      }
    }
    // Two enabled linkage rows moving one PTZ channel to different presets.
    var rows = f.keys.some(function (k) { return k.editor === "ptzrows"; });
    if (rows && all.some(ptzRowsClash)) {
      message(9951);
      return;
    }
    // Files that go together: some chosen without the others sends nothing.
    if (f.together) {
      var chosen = f.together.filter(function (key) {
        var v = valueOf(all[0], key);
        return typeof v === "string" && v !== "";
      }).length;
      if (chosen && chosen < f.together.length) {
        if (el.message) el.message.textContent = f.togetherText;
        return;
      }
    }
    var send = function () {
      var data;
      if (f.saveDayArrays) data = dayArrays(f, all);
      else if (f.single) data = all[0];
      else if (f.saveAsObject) { data = copy(answer) || {}; data[f.listKey] = all; }
      else data = all;
      writing = true;
      message(0);
      busy(true);
      ztRequest(pageIdOf(f), 1, kSaveAll, JSON.stringify(data), function (res) {
        writing = false;
        busy(false);
        if (form !== f) return;
        if (res && res.result === 1) {
          dirty = false;
          if (f.saveOnly) showSaveOnly(); else read(kQueryAll);
          message(6090);
        } else {
          message(ztRefused(res) ? 6081 : 6082);
        }
      });
    };
    var checked = function () {
      if (f.groupId !== kSmartGroup) { send(); return; }
      // What the device has switched on is read first: the save may go over its limits.
      busy(true);
      writing = true;
      ztRequest(708, 0, kQueryAll, "", function (overview) {
        writing = false;
        busy(false);
        if (form !== f) return;
        var warning = Array.isArray(overview) ? intellWarning(overview, all) : 0;
        if (warning) ztAsk(text(warning), send); else send();
      });
    };
    if (f.confirmSave) ztAsk(f.confirmSave, checked); else checked();
  }

  // The text of the warning a save of the smart page needs, 0 none.
  function intellWarning(overview, all) {
    var c = channel;
    if (c < 0 || c >= all.length) return 0;
    var now = all[c], before = asRead[c] || {};
    // Cloud uploads: the channels that upload, this one as the save leaves it, against the login's limits.
    var clouds = [["CloudVideoIsUsed", "CloudVideoUpload", "MaxCloudVideoUploadNum"],
                  ["CloudPictureIsUsed", "CloudPicUpload", "MaxCloudPictureUploadNum"]];
    for (var i = 0; i < clouds.length; ++i) {
      var cl = clouds[i];
      if (!(cl[1] in now) || num(now[cl[1]]) === 0 || num(before[cl[1]]) !== 0) continue;
      var users = 1;
      overview.forEach(function (o, j) { if (j !== c && o && num(o[cl[0]]) !== 0) ++users; });
      if (users > ztLoginValue(cl[2])) return 6495;
    }
    // A function switched on here while another one already runs on this channel.
    var functionBit = { 703: 0, 566: 1, 568: 2, 705: 3, 706: 4, 707: 5 };
    if (form.page in functionBit && c < overview.length && num(now.ChnSwitch) !== 0 && num(before.ChnSwitch) === 0) {
      var on = num(overview[c] && overview[c].FunSwitchDisplay) >>> 0;
      if ((on & ~(1 << functionBit[form.page]) & 0x3F) !== 0) return 6499;
    }
    return 0;
  }

  // The channel whose record says it holds the analysis engine, -1 none.
  function analysisHolder() {
    var said = false;
    for (var i = 0; i < records.length; ++i) {
      var v = records[i] ? records[i].AIChannel : undefined;
      if (typeof v === "number") {
        said = true;
        if (v >= 0 && v < 255) return v;
      }
    }
    return said ? -1 : engineHolder;
  }

  function needsPirSensors() {
    if (pirRead || !form || !ztForms || !ztForms.pirSupported) return false;
    return form.keys.some(function (k) { return k.pirValue !== undefined; });
  }

  // Which channels have a PIR sensor, from the PIR records; none when the device does not answer.
  function readPirSensors() {
    var pir = formOf(723);
    pirRead = true;
    if (!pir) return;
    var r = requestData(pir, kQueryAll);
    ztRequest(723, 0, r.type, r.data, function (data) {
      pirChannels = {};
      (Array.isArray(data) ? data : []).forEach(function (p, i) { if (p && num(p.PIRFlag) !== 0) pirChannels[i] = true; });
      if (form && !reading && !writing && records.length) drawRecord();
    });
  }

  // Each week kind as its two keys' arrays of seven day numbers (day 0
  // first), the form some devices take their schedules in.
  function dayArrays(f, all) {
    return all.map(function (rec) {
      var out = copy(rec);
      f.keys.forEach(function (k) {
        (k.kinds || []).forEach(function (wk) {
          var days = Array.isArray(out[wk.key]) ? out[wk.key] : [];
          delete out[wk.key];
          out[wk.lo] = days.map(function (d) { return d ? d[wk.lo] : 0; });
          out[wk.hi] = days.map(function (d) { return d ? d[wk.hi] : 0; });
        });
      });
      return out;
    });
  }

  // --- the background check of the pages the device has --------------------

  function probe() {
    probed = true;
    // Every page is asked once: an entry shows only where the device answers
    // it, or refuses it for want of a right (the page then says so).
    forms.forEach(function (f) {
      if (!offeredHere(f)) { unanswered[keyOf(f)] = true; return; }
      if (f.saveOnly) return; // decided by the page it goes with
      var ask = function () {
        var r = requestData(f, kQueryAll);
        ztRequest(pageIdOf(f), 0, r.type, r.data, function (data, code) {
          var refused = ztRefused(data, code);
          if (data === "err" && !refused && f.fallback && !fallbackUsed[f.page]) { fallbackUsed[f.page] = true; ask(); return; }
          var got = data === null || data === "err" ? null : recordsOf(f, data);
          if (refused || (got && (f.single || got.length))) answered[keyOf(f)] = true; else unanswered[keyOf(f)] = true;
          forms.forEach(function (s) {
            if (s.saveOnly === f.page) { if (answered[keyOf(f)]) answered[keyOf(s)] = true; else unanswered[keyOf(s)] = true; }
          });
          drawNav();
          leaveUnanswered();
        });
      };
      ask();
    });
    drawNav();
  }

  // The page shown is one the device does not answer: the first it answers
  // opens instead, unless edits or a request are under way.
  function leaveUnanswered() {
    if (!form || !unanswered[keyOf(form)] || dirty || writing || !el.nav) return;
    for (var i = 0; i < forms.length; ++i)
      if (!forms[i].tabOf && answered[keyOf(forms[i])] && visible(forms[i])) { open(forms[i].page); return; }
  }

  function visible(f) {
    if (unanswered[keyOf(f)]) return false;
    // Listed once the device answered it; the page shown keeps its entry meanwhile.
    if (!answered[keyOf(f)] && !(form && (form.page === f.page || form.tabOf === f.page))) return false;
    if (f.replaces && !answered[keyOf(f)]) return false;
    // A newer page the device answers takes the older one's place.
    for (var i = 0; i < forms.length; ++i)
      if (forms[i].replaces === f.page && answered[keyOf(forms[i])]) return false;
    if (f.saveOnly && !answered[keyOf(f)]) return false;
    return true;
  }

  // --- drawing ------------------------------------------------------------------

  function make(tag, cls, parent, text) { return ztMake(tag, cls, parent, text); }

  function drawNav() {
    if (!el.nav) return;
    while (el.nav.firstChild) el.nav.removeChild(el.nav.firstChild);
    var group = null;
    forms.forEach(function (f) {
      if (f.tabOf || !visible(f)) return;
      if (f.group && f.group !== group) make("div", "navGroup", el.nav, f.group);
      group = f.group || null;
      var e = make("div", "navPage" + (form && (form === f || form.tabOf === f.page) ? " current" : ""), el.nav, f.nav);
      e.id = "page_" + f.page;
      e.addEventListener("click", function () { open(f.page); });
    });
    drawTabs();
  }

  function drawTabs() {
    if (!el.tabs) return;
    while (el.tabs.firstChild) el.tabs.removeChild(el.tabs.firstChild);
    if (!form) return;
    var main = form.tabOf ? formOf(form.tabOf) : form;
    if (!main) return;
    var tabs = [main];
    forms.forEach(function (f) { if (f.tabOf === main.page && (answered[keyOf(f)] || f === form)) tabs.push(f); });
    el.tabs.hidden = tabs.length < 2;
    tabs.forEach(function (f) {
      var t = make("button", "tab" + (f === form ? " current" : ""), el.tabs, f.tab || f.nav);
      t.id = "tab_" + f.page + (f.tabOf ? "_tab" : "");
      t.addEventListener("click", function () { open(f.page, !!f.tabOf); });
    });
  }

  function formOf(page) {
    for (var i = 0; i < forms.length; ++i) if (forms[i].page === page && !forms[i].tabOf) return forms[i];
    for (var j = 0; j < forms.length; ++j) if (forms[j].page === page) return forms[j];
    return null;
  }

  function channelName(i) {
    var names = ztForms && ztForms.channels ? ztForms.channels : [];
    return names[i] || String(i + 1);
  }

  function drawChannels() {
    var s = el.channel;
    while (s.firstChild) s.removeChild(s.firstChild);
    var f = form, perInput = f.channelInputs ? Math.max(1, Math.floor(records.length / 3)) : 0;
    for (var i = 0; i < records.length; ++i) {
      var name;
      // The recorder's own inputs, then each channel's two camera inputs.
      if (perInput) name = i < perInput ? text(6138).replace("%1", String(i + 1))
                                        : text(i < 2 * perInput ? 6139 : 6140).replace("%1", channelName(i % perInput));
      else if (f.single) name = f.title;
      else if (f.items && i < f.items.length) name = f.items[i];
      else if (f.itemKeys) {
        name = String(i + 1);
        for (var k = 0; k < f.itemKeys.length; ++k)
          if (records[i][f.itemKeys[k]]) { name = String(records[i][f.itemKeys[k]]); break; }
      } else name = channelName(i);
      var o = make("option", "", s, name);
      o.value = String(i);
    }
    channel = Math.max(0, Math.min(channel, records.length - 1));
    s.value = String(channel);
    s.hidden = records.length < 2 && !!f.single;
  }

  function updateButtons() {
    if (!el.save) return;
    var f = form, busyNow = !!reading || writing;
    el.save.hidden = !f || !!f.readOnly;
    el.defaults.hidden = !f || !!f.readOnly || !!f.saveOnly || !!f.noDefaults;
    el.refresh.hidden = !f || !!f.saveOnly;
    el.defaults.disabled = el.refresh.disabled = busyNow;
    el.save.disabled = busyNow || !records.length; // nothing read, nothing to save
  }

  // An edit of the shown record; a device-wide member changes in every record that has it.
  function edited(k, v) {
    var rec = records[channel];
    setValue(rec, k.key, v);
    // The device is told which of its values were changed by hand.
    if (k.changedFlag) setValue(rec, k.changedFlag, 1);
    if (k.setsOnEdit)
      Object.keys(k.setsOnEdit).forEach(function (m) { setValue(rec, m, k.setsOnEdit[m]); });
    if (k.deviceWide)
      records.forEach(function (r) { if (valueOf(r, k.key) !== undefined) setValue(r, k.key, copy(v)); });
    dirty = true;
  }

  // Whether other keys of the form follow this one: shown by it, or
  // choices computed from the record.
  function followed(key) {
    var member = path(key).pop();
    return form.keys.some(function (o) {
      return o.key !== key && (o.shownIf === key || o.hideIf === key || (o.follows || []).indexOf(member) >= 0 ||
                               (o.position !== undefined && member === "SplitMode") ||
                               (o.needBits || []).some(function (n) { return n[0] === key; }));
    });
  }

  // A choice or switch changed: what follows it is drawn again at once,
  // the fields' typed values and the scroll kept.
  function follow(key) {
    if (!form || !followed(key)) return;
    // A choice computed from the changed member keeps its value where still
    // offered, else takes the first it offers now.
    var member = path(key).pop();
    form.keys.forEach(function (o) { if ((o.follows || []).indexOf(member) >= 0) adjusting[o.key] = true; });
    var typed = {};
    Array.prototype.forEach.call(el.form.querySelectorAll("input[data-key]"), function (x) {
      if (x.type !== "checkbox" && x.hasAttribute("data-invalid")) typed[x.id] = x.value;
    });
    var top = el.form.scrollTop;
    drawRecord();
    el.form.scrollTop = top;
    Object.keys(typed).forEach(function (id) {
      var x = document.getElementById(id);
      if (!x) return;
      x.value = typed[id];
      x.dispatchEvent(new Event("input"));
    });
  }

  function choicesInto(sel, k, rec, value) {
    var add = function (v, t) { var o = make("option", "", sel, t); o.value = String(v); };
    var finish = function () {
      var offered = Array.prototype.some.call(sel.options, function (o) { return o.value === String(value); });
      if (!offered && adjusting[k.key] && sel.options.length) {
        value = parseInt(sel.options[0].value, 10);
        edited(k, value);
        offered = true;
      }
      delete adjusting[k.key];
      if (!offered) add(value, String(value)); // a value the list does not offer stays as the device has it
      sel.value = String(value);
    };
    if (k.dynamic === 13 && ztLoginValue("ChannelNum") > 0) { // the device's channels by name; 255 none
      for (var c = 0; c < Math.min(ztLoginValue("ChannelNum"), 255); ++c) add(c, channelName(c));
      add(255, text(6115));
      finish();
      return;
    }
    if (k.dynamic && ztForms) {
      // A key inside a member takes its choices from that member, an array entry from the record.
      var p = path(k.key), scope = rec;
      if (p.length > 1 && isNaN(parseInt(p[1], 10)) && rec[p[0]] && typeof rec[p[0]] === "object") scope = rec[p[0]];
      ztForms.choices(k.dynamic, scope, k.index || 0, function (list) {
        (list || []).forEach(function (c) { add(c.value, c.text); });
        finish();
      });
      return;
    }
    (k.choices || []).forEach(function (c) {
      // Offered only where the channel has the sensor: the device's own value keeps its name.
      if (k.pirValue !== undefined && c.value === k.pirValue && value !== c.value && !pirChannels[channel]) return;
      add(c.value, c.text);
    });
    finish();
  }

  function bitsEditor(k, rec, v, row) {
    var outputs = k.editor === "outputbits", word = typeof v === "number";
    var n = outputs ? Math.min(16, ztLoginValue("AlarmOutNum"))
          : word ? Math.min(32, ztLoginValue("ChannelNum"))
          : form.single ? Math.min(256, ztLoginValue("ChannelNum"))
          : form.channelInputs ? Math.floor(records.length / 3) : records.length;
    if (n <= 0) return false;
    var box = make("div", "bits", row);
    box.id = "param_" + k.key;
    for (var c = 0; c < n && (word || Math.floor(c / 8) < v.length); ++c) {
      (function (c) {
        var l = make("label", "", box);
        var b = make("input", "", l);
        b.type = "checkbox";
        b.checked = word ? ((v >>> c) & 1) === 1 : ((num(v[Math.floor(c / 8)]) >> (c % 8)) & 1) === 1;
        make("span", "", l, outputs ? String(c + 1) : channelName(c));
        b.addEventListener("change", function () {
          var now = valueOf(records[channel], k.key);
          if (word) {
            var bit = Math.pow(2, c);
            var m = now >>> 0;
            m = b.checked ? (m | bit) >>> 0 : (m & ~bit) >>> 0;
            edited(k, m);
          } else {
            var bytes = copy(now), at = Math.floor(c / 8);
            bytes[at] = b.checked ? (num(bytes[at]) | (1 << (c % 8))) : (num(bytes[at]) & ~(1 << (c % 8)));
            edited(k, bytes);
          }
        });
      })(c);
    }
    return true;
  }


  // A week of 7 days (day 0 Sunday) by 48 half hours: a row of cells a
  // day under the hours, the kinds the record carries and offers
  // ("PageBit") in colours, a cell striped with every kind set in it. The
  // chosen kind is painted by a press and a drag over cells (set or cleared
  // as the first cell was), a click on a day's or an hour's heading sets it
  // whole (or clears it when it is all set), and a day is copied to another
  // or to all. Only the kinds edited are written (each day's two numbers).
  var kWeekColours = ["#2f9e5b", "#d8a22f", "#d04a3c", "#4f7fd8", "#9b5fc9", "#3fb7c2"];
  var kDayNames = 1325; // "Sun" .. "Sat"
  var weekPaint = null;   // the drag under way: { key, on }
  var weekPressed = null; // the cell the last press painted, until its click has passed
  document.addEventListener("mouseup", function () {
    weekPaint = null;
    setTimeout(function () { weekPressed = null; }, 0);
  });
  function weekEditor(k, rec, row) {
    var offered = num(rec.PageBit), hinted = "PageBit" in rec;
    var kinds = (k.kinds || []).filter(function (wk) {
      var days = rec[wk.key];
      return Array.isArray(days) && days.length && !(wk.pageBit >= 0 && hinted && !((offered >> wk.pageBit) & 1)) &&
             !(wk.exceptKind && wk.exceptKind === deviceKind());
    });
    if (!kinds.length) return false;
    var box = make("div", "week", row);
    box.id = "param_" + k.key;
    var chosen = 0;
    var picks = make("div", "weekKinds", box);
    kinds.forEach(function (wk, i) {
      var l = make("label", "", picks);
      var r = make("input", "", l);
      r.type = "radio";
      r.name = "weekKind_" + k.key;
      r.id = "weekKind_" + wk.key;
      r.checked = i === 0;
      r.addEventListener("change", function () { if (r.checked) chosen = i; });
      make("span", "swatch", l).style.background = kWeekColours[i % kWeekColours.length];
      make("span", "", l, wk.label);
    });
    var bit = function (wk, d, c) {
      var day = (records[channel][wk.key] || [])[d] || {};
      return c < 32 ? ((num(day[wk.lo]) >>> c) & 1) === 1 : ((num(day[wk.hi]) >>> (c - 32)) & 1) === 1;
    };
    var put = function (wk, d, c, on) {
      var days = copy(records[channel][wk.key]);
      if (!days || d >= days.length) return;
      var day = days[d] || {}, name = c < 32 ? wk.lo : wk.hi, b = c < 32 ? c : c - 32;
      var m = num(day[name]) >>> 0, mask = Math.pow(2, b);
      var next = on ? (m | mask) >>> 0 : (m & ~mask) >>> 0;
      if (next === m) return;
      day[name] = next;
      days[d] = day;
      edited({ key: wk.key, deviceWide: k.deviceWide }, days);
    };
    var cells = [];
    var paint = function (d, c) {
      var td = cells[d][c], colours = [];
      kinds.forEach(function (wk, i) { if (bit(wk, d, c)) colours.push(kWeekColours[i % kWeekColours.length]); });
      var stops = colours.map(function (col, i) {
        return col + " " + (100 * i / colours.length) + "% " + (100 * (i + 1) / colours.length) + "%";
      });
      td.style.background = colours.length > 1 ? "linear-gradient(to bottom, " + stops.join(", ") + ")" : colours[0] || "";
      td.className = colours.length ? "on" : "";
      td.setAttribute("data-kinds", String(colours.length));
    };
    // The chosen kind set or cleared in one half hour; one kind per half hour where the schedule says so.
    var setCell = function (d, c, on) {
      var wk = kinds[chosen];
      put(wk, d, c, on);
      if (on && k.exclusive) kinds.forEach(function (o) { if (o !== wk && bit(o, d, c)) put(o, d, c, false); });
      paint(d, c);
    };
    // Whole cells at once: all set already clears them, otherwise sets them.
    var setAll = function (list) {
      var wk = kinds[chosen];
      var on = !list.every(function (x) { return bit(wk, x[0], x[1]); });
      list.forEach(function (x) { setCell(x[0], x[1], on); });
    };
    var t = make("table", "weekGrid", box);
    var head = make("tr", "", t);
    make("th", "", head);
    for (var h = 0; h < 24; ++h) {
      (function (h) {
        var th = make("th", "weekHour", head, (h < 10 ? "0" : "") + h);
        th.colSpan = 2;
        th.id = "weekHour_" + k.key + "_" + h;
        th.addEventListener("click", function () {
          var list = [];
          for (var d = 0; d < 7; ++d) list.push([d, 2 * h], [d, 2 * h + 1]);
          setAll(list);
        });
      })(h);
    }
    for (var d = 0; d < 7; ++d) {
      var tr = make("tr", "", t);
      cells.push([]);
      (function (d) {
        var th = make("th", "weekDay", tr, text(kDayNames + d));
        th.id = "weekDay_" + k.key + "_" + d;
        th.addEventListener("click", function () {
          var list = [];
          for (var c = 0; c < 48; ++c) list.push([d, c]);
          setAll(list);
        });
      })(d);
      for (var c = 0; c < 48; ++c) {
        (function (d, c) {
          var td = make("td", "", tr);
          td.id = "week_" + k.key + "_" + d + "_" + c;
          cells[d].push(td);
          paint(d, c);
          td.addEventListener("mousedown", function (ev) {
            if (ev.button !== 0) return;
            ev.preventDefault(); // no text selection while painting
            weekPaint = { key: k.key, on: !bit(kinds[chosen], d, c) };
            weekPressed = td;
            setCell(d, c, weekPaint.on);
          });
          td.addEventListener("mouseenter", function (ev) {
            if (!weekPaint || weekPaint.key !== k.key || !(ev.buttons & 1)) return;
            setCell(d, c, weekPaint.on);
          });
          td.addEventListener("click", function () {
            // A press on the cell painted it already; a click without one (keyboard, script) toggles it.
            if (weekPressed === td) { weekPressed = null; return; }
            setCell(d, c, !bit(kinds[chosen], d, c));
          });
        })(d, c);
      }
    }
    // A day copied to another day or to all, every kind offered.
    var copyRow = make("div", "weekCopy", box);
    make("span", "", copyRow, text(8461));
    var from = make("select", "", copyRow), to;
    from.id = "weekCopyFrom_" + k.key;
    make("span", "", copyRow, text(8463));
    to = make("select", "", copyRow);
    to.id = "weekCopyTo_" + k.key;
    make("option", "", to, text(8462)).value = "-1";
    for (var n = 0; n < 7; ++n) {
      make("option", "", from, text(kDayNames + n)).value = String(n);
      make("option", "", to, text(kDayNames + n)).value = String(n);
    }
    var go = make("button", "", copyRow, text(8460));
    go.id = "weekCopy_" + k.key;
    go.addEventListener("click", function () {
      var src = parseInt(from.value, 10), dst = parseInt(to.value, 10);
      for (var d = 0; d < 7; ++d) {
        if (d === src || (dst >= 0 && d !== dst)) continue;
        for (var c = 0; c < 48; ++c) {
          kinds.forEach(function (wk) { put(wk, d, c, bit(wk, src, c)); });
          paint(d, c);
        }
      }
    });
    return true;
  }

  // Four PTZ rows: in use, the channel to move and one of its presets (the
  // answer's "NoChData" says which presets each channel has).
  // Rows 0 to 3 as the editor shows them.
  function ptzRowsClash(rec) {
    var en = rec.AlarmLinkPtzEnable || [], chn = rec.AlarmLinkagePtzChn || [], pre = rec.LinkagePtzPointIndex || [];
    for (var a = 0; a < 4; ++a)
      for (var b = a + 1; b < 4; ++b)
        if (num(en[a]) && num(en[b]) && num(chn[a]) === num(chn[b]) && num(pre[a]) !== num(pre[b])) return true;
    return false;
  }

  function ptzRowsEditor(k, rec, row) {
    var box = make("table", "ptzRows", row);
    box.id = "param_" + k.key;
    var table = answer && Array.isArray(answer.NoChData) ? answer.NoChData : [];
    var keys = ["AlarmLinkPtzEnable", "AlarmLinkagePtzChn", "LinkagePtzPointIndex"];
    var change = function (r, i, v) {
      var a = copy(records[channel][keys[i]]);
      if (!Array.isArray(a) || r >= a.length) return;
      a[r] = v;
      edited({ key: keys[i] }, a);
    };
    for (var r = 0; r < 4; ++r) {
      (function (r) {
        var tr = make("tr", "", box);
        var on = make("input", "", make("td", "", tr));
        on.type = "checkbox";
        on.id = "ptzEnable" + r;
        on.checked = num((rec.AlarmLinkPtzEnable || [])[r]) !== 0;
        on.addEventListener("change", function () { change(r, 0, on.checked ? 1 : 0); });
        var ch = make("select", "", make("td", "", tr));
        ch.id = "ptzChannel" + r;
        for (var c = 0; c < records.length; ++c) make("option", "", ch, channelName(c)).value = String(c);
        ch.value = String(num((rec.AlarmLinkagePtzChn || [])[r]));
        var pre = make("select", "", make("td", "", tr));
        pre.id = "ptzPreset" + r;
        var fill = function (c, keep) {
          while (pre.firstChild) pre.removeChild(pre.firstChild);
          make("option", "", pre, text(6115)).value = "0";
          var presets = Array.isArray(table[c]) ? table[c] : [];
          for (var p = 0; p < 255 && p < presets.length; ++p)
            if (num(presets[p]) !== 0) make("option", "", pre, String(p + 1)).value = String(p + 1);
          pre.value = String(keep);
          if (pre.value !== String(keep)) pre.value = "0";
        };
        fill(parseInt(ch.value, 10) || 0, num((rec.LinkagePtzPointIndex || [])[r]));
        ch.addEventListener("change", function () {
          change(r, 1, parseInt(ch.value, 10));
          fill(parseInt(ch.value, 10), 0);
          change(r, 2, 0);
        });
        pre.addEventListener("change", function () { change(r, 2, parseInt(pre.value, 10)); });
      })(r);
    }
    return true;
  }

  // Per channel the preset, patrol and pattern an alarm calls (0 none), and its enable box.
  function ptzActionsEditor(k, rec, row) {
    var tables = ["LinkagePtzPresetIndex", "LinkagePtzPatrolIndex", "LinkagePtzPatternIndex"];
    var n = Math.min(256, form.channelInputs ? Math.floor(records.length / 3) : records.length);
    var box = make("table", "ptzActions", row);
    box.id = "param_" + k.key;
    var head = make("tr", "", box);
    make("th", "", head);
    [6179, 6180, 6181, 6010].forEach(function (t) { make("th", "", head, text(t)); });
    for (var c = 0; c < n; ++c) {
      (function (c) {
        var tr = make("tr", "", box);
        make("td", "", tr, channelName(c));
        tables.forEach(function (t, i) {
          var cell = make("td", "", tr);
          var sp = make("input", "", cell);
          sp.type = "number";
          sp.min = 0;
          sp.max = 255;
          sp.id = "ptz" + i + "_" + c;
          sp.value = String(num((rec[t] || [])[c]));
          checked(sp, cell, t + "." + c, function () { return wholeNumber(sp, 0, 255); }, function (n) {
            var a = copy(records[channel][t]);
            if (!Array.isArray(a) || c >= a.length) return;
            a[c] = n;
            edited({ key: t }, a);
          });
        });
        var td = make("td", "", tr), on = rec.AlarmLinkPtzEnable;
        if (Array.isArray(on) && c < on.length) {
          var b = make("input", "", td);
          b.type = "checkbox";
          b.id = "ptzOn_" + c;
          b.checked = num(on[c]) !== 0;
          b.addEventListener("change", function () {
            // An enable byte changes only where its box was turned.
            var a = copy(records[channel].AlarmLinkPtzEnable);
            a[c] = b.checked === (num(rec.AlarmLinkPtzEnable[c]) !== 0) ? rec.AlarmLinkPtzEnable[c] : (b.checked ? 1 : 0);
            edited({ key: "AlarmLinkPtzEnable" }, a);
          });
        }
      })(c);
    }
    return true;
  }

  // --- values checked where they are typed -------------------------------------

  function wholeNumber(e, min, max) { return ztWholeNumber(e, min, max); }

  // The message beside a field ("paramError_<key>"); "" clears it and the
  // field's mark. A note (blocks false) holds no save back.
  function fieldError(row, key, message, blocks) {
    if (!message) {
      delete invalid[key];
      Array.prototype.forEach.call(row.querySelectorAll("[data-invalid='" + key + "']"), function (x) {
        x.removeAttribute("data-invalid");
      });
    } else if (blocks !== false) {
      invalid[key] = true;
    }
    ztFieldMessage(row, null, "paramError_", key, message);
  }

  // An input checked as it is typed: a valid value goes to the record
  // (take), an invalid one stays in the field with its message, and no
  // save goes while any field holds one.
  function checked(e, row, key, check, take) {
    var run = function () {
      var r = check();
      if (r.error !== undefined) {
        fieldError(row, key, r.error);
        e.setAttribute("data-invalid", key);
        dirty = true;
        return;
      }
      fieldError(row, key, "");
      take(r.value);
    };
    e.addEventListener("input", run);
    e.addEventListener("change", run);
  }

  function editorFor(k, rec, row) {
    var v = valueOf(rec, k.key), e;
    if (typeof ztPictureEditors !== "undefined" && ztPictureEditors.handles(k.editor))
      return ztPictureEditors.draw(k, { rec: rec, channel: channel, value: function (key) { return valueOf(records[channel], key); },
                                        edit: function (key, x) { edited({ key: key }, x); },
                                        // A number box of the drawing: a whole number of [min, max], refused beside it.
                                        whole: function (e, at, key, min, max, take) {
                                          checked(e, at, key, function () { return wholeNumber(e, min, max); }, take);
                                        } }, row);
    switch (k.editor) {
    case "switch":
      e = make("input", "", row);
      e.type = "checkbox";
      e.checked = k.valueMask ? ((num(v) >>> 0) & k.valueMask) !== 0 : num(v) !== 0;
      e.addEventListener("change", function () {
        var was = num(valueOf(records[channel], k.key)) >>> 0;
        edited(k, k.valueMask ? (e.checked ? (was | k.valueMask) >>> 0 : (was & ~k.valueMask) >>> 0) : (e.checked ? 1 : 0));
        follow(k.key);
      });
      break;
    case "choice":
      e = make("select", "", row);
      choicesInto(e, k, rec, k.valueMask ? (num(v) & k.valueMask) : num(v));
      e.addEventListener("change", function () {
        var n = parseInt(e.value, 10);
        edited(k, k.valueMask ? ((num(valueOf(records[channel], k.key)) & ~k.valueMask) | (n & k.valueMask)) : n);
        follow(k.key);
      });
      break;
    case "number":
      e = make("input", "", row);
      e.type = "number";
      e.min = k.min;
      e.max = maxFor(k, rec);
      e.value = String(num(v));
      checked(e, row, k.key, function () { return wholeNumber(e, k.min, maxFor(k, records[channel])); },
              function (n) { edited(k, n); });
      break;
    case "integer":
      // A whole number of the record's field: its type's range, or the form's own.
      e = make("input", "", row);
      e.type = "number";
      e.step = "1";
      e.min = k.min;
      e.max = k.max;
      e.value = String(num(v));
      checked(e, row, k.key, function () { return wholeNumber(e, k.min, k.max); }, function (n) { edited(k, n); });
      break;
    case "decimal":
      e = make("input", "", row);
      e.type = "number";
      e.step = "any";
      e.value = String(num(v));
      checked(e, row, k.key, function () {
        var t = e.value.trim(), d = Number(t);
        return t !== "" && !(e.validity && e.validity.badInput) && isFinite(d) ? { value: d } : { error: text(9958) };
      }, function (d) { edited(k, d); });
      break;
    case "text":
    case "password":
      e = make("input", "", row);
      e.type = k.editor === "password" ? "password" : "text";
      e.autocomplete = "off";
      e.value = typeof v === "string" ? v : "";
      e.addEventListener("input", function () {
        // Never more than the device's field holds.
        var capped = capUtf8(e.value, k.bytes);
        if (capped !== e.value) e.value = capped;
      });
      e.addEventListener("change", function () {
        var rec = records[channel];
        if (e.value === valueOf(rec, k.key)) return;
        edited(k, e.value);
        if (k.changedFlag) setValue(rec, k.changedFlag, 1);
        // One text group goes per save ("curPage"): the lowest edited.
        if (k.curPage && (!rec.curPage || k.curPage < rec.curPage)) rec.curPage = k.curPage;
        if (k.curPage) editedGroups[k.curPage] = true;
      });
      break;
    case "time":
      e = make("input", "", row);
      e.type = "time";
      var h = Math.max(0, Math.min(23, num(v && v.Hour))), m = Math.max(0, Math.min(59, num(v && v.Minute)));
      e.value = (h < 10 ? "0" : "") + h + ":" + (m < 10 ? "0" : "") + m;
      e.addEventListener("change", function () {
        var parts = e.value.split(":");
        if (parts.length < 2) return;
        var o = copy(valueOf(records[channel], k.key)) || {};
        o.Hour = parseInt(parts[0], 10);
        o.Minute = parseInt(parts[1], 10);
        edited(k, o);
      });
      break;
    case "status":
      e = make("input", "", row);
      e.type = "checkbox";
      e.disabled = true;
      e.checked = num(v) === (k.min || 1);
      break;
    case "colour":
      e = make("input", "", row);
      e.type = "color";
      var hex = function (n) { n = num(n) & 255; return (n < 16 ? "0" : "") + n.toString(16); };
      e.value = "#" + hex(v && v[0]) + hex(v && v[1]) + hex(v && v[2]);
      e.addEventListener("change", function () {
        // The three components; the fourth byte stays as the device sent it.
        var a = copy(valueOf(records[channel], k.key)) || [];
        while (a.length < 4) a.push(255);
        a[0] = parseInt(e.value.substr(1, 2), 16);
        a[1] = parseInt(e.value.substr(3, 2), 16);
        a[2] = parseInt(e.value.substr(5, 2), 16);
        edited(k, a);
      });
      break;
    case "channelbits":
    case "outputbits":
      if (!bitsEditor(k, rec, v, row)) return false;
      if (lockedFor(k, rec, channel))
        Array.prototype.forEach.call(row.querySelectorAll("input"), function (b) { b.disabled = true; });
      return true;
    case "outputs":
      e = make("div", "bits", row);
      (Array.isArray(v) ? v : []).forEach(function (x, i) {
        var l = make("label", "", e), b = make("input", "", l);
        b.type = "checkbox";
        var code = function (a) { return a && typeof a === "object" ? num(a.item) : num(a); };
        b.checked = code(x) !== 0;
        make("span", "", l, String(i + 1));
        b.addEventListener("change", function () {
          // A box turned back keeps the device's own non-zero code.
          var now = copy(valueOf(records[channel], k.key)), was = code(valueOf(rec, k.key)[i]);
          var on = b.checked === (was !== 0) ? was : b.checked ? 1 : 0;
          if (now[i] && typeof now[i] === "object") now[i].item = on; else now[i] = on;
          edited(k, now);
        });
      });
      break;
    case "address":
      e = make("input", "", row);
      e.type = "text";
      e.disabled = !ztForms;
      if (ztForms) {
        ztForms.addressText(v, k.bytes, function (t) { e.value = t; e.setAttribute("data-shown", t); });
        var check = function () {
          var typed = e.value;
          if (typed === e.getAttribute("data-shown")) { fieldError(row, k.key, ""); return; }
          // An address that does not parse is refused beside the field; the device's bytes stay.
          invalid[k.key] = true;
          ztForms.addressValue(typed, k.bytes, valueOf(records[channel], k.key), function (out) {
            if (e.value !== typed) return; // typed on meanwhile
            if (!out || out.ok !== true) {
              fieldError(row, k.key, text(9959));
              e.setAttribute("data-invalid", k.key);
              dirty = true;
              return;
            }
            fieldError(row, k.key, "");
            edited(k, out.value);
          });
        };
        e.addEventListener("input", check);
        e.addEventListener("change", check);
      }
      break;
    case "pem":
      // A PEM text loaded from a file chosen in the program's own chooser;
      // its length is shown, never the text (it may be a private key).
      e = make("span", "file", row);
      var loaded = typeof v === "string" && v !== "";
      make("span", "pemState", e, loaded ? text(9966).replace("%1", String(unescape(encodeURIComponent(v)).length))
                                         : text(9967)).id = "paramPemState_" + k.key;
      var load = make("button", "", e, text(8780));
      load.id = "paramPemPick_" + k.key;
      load.addEventListener("click", function () { loadPem(k, row); });
      break;
    case "heading":
      return true;
    case "week":
      return weekEditor(k, rec, row);
    case "ptzrows":
      return ptzRowsEditor(k, rec, row);
    case "ptzactions":
      return ptzActionsEditor(k, rec, row);
    case "readonly":
      e = make("span", "value", row, v === null || typeof v === "object" ? "" : String(v));
      break;
    case "restore":
      e = make("button", "", row, k.label);
      e.addEventListener("click", restoreColours);
      break;
    case "file":
      // Only a file chosen in the program's own chooser goes into the save.
      e = make("span", "file", row);
      make("span", "fileName", e, typeof v === "string" ? v.split(/[\\/]/).pop() : "");
      var pick = make("button", "", e, text(8780));
      pick.id = "paramFilePick_" + k.key;
      pick.addEventListener("click", function () { chooseFile(k); });
      break;
    default:
      // Edited in tables of their own: shown, not changed here.
      e = make("span", "unsupported", row, text(7255));
      break;
    }
    e.id = "param_" + k.key + (k.valueMask ? "_" + k.valueMask : "");
    e.setAttribute("data-key", k.key);
    if (lockedFor(k, rec, channel)) e.disabled = true;
    return true;
  }

  function drawRecord() {
    var box = el.form;
    while (box.firstChild) box.removeChild(box.firstChild);
    invalid = {}; // the fields are drawn again from the record
    updateButtons();
    if (typeof ztPictureEditors !== "undefined") ztPictureEditors.begin();
    drawForm(box);
    if (typeof ztPictureEditors !== "undefined") ztPictureEditors.end();
  }

  function drawForm(box) {
    if (!form || channel < 0 || channel >= records.length) return;
    var rec = records[channel];
    if (form.presentIf && num(valueOf(rec, form.presentIf)) === 0) {
      // The channel lacks what the page sets up.
      make("p", "absent", box, form.absentText).id = "paramAbsent";
      return;
    }
    form.keys.forEach(function (k) {
      if (!shownFor(k, rec)) return;
      var row = make("div", k.editor === "heading" ? "row heading" : "row", box);
      make("label", "", row, k.label);
      if (!editorFor(k, rec, row)) box.removeChild(row);
    });
    if (form.grow && Array.isArray(rec[form.grow.key]) && !form.readOnly) growButtons(box, rec);
    if (form.page === 706 && !form.readOnly) {
      // The factory limits of the two face modes: only the angle and blur limits are taken.
      var modes = make("div", "row", box);
      make("label", "", modes, text(6493));
      [[873, 6491], [874, 6492]].forEach(function (m) {
        var b = make("button", "", modes, text(m[1]));
        b.id = "paramFaceDefaults_" + m[0];
        b.addEventListener("click", function () { faceDefaults(m[0]); });
      });
    }
    // One channel holding the device's analysis engine locks the others' analysis forms.
    var holder = form.groupId === kSmartGroup ? analysisHolder() : -1;
    var locked = holder >= 0 && holder !== channel;
    if (locked) {
      Array.prototype.forEach.call(box.querySelectorAll("input, select, button, td"), function (e) {
        e.disabled = true;
        e.style.pointerEvents = "none";
      });
      var note = document.createElement("p");
      note.id = "paramEngineLock";
      note.className = "absent";
      note.textContent = text(6494).replace("%1", channelName(holder));
      box.insertBefore(note, box.firstChild);
    }
    if (el.save) el.save.disabled = locked || !!reading || writing;
  }

  // A list the device holds up to a limit: an entry added (as the form
  // gives it) or the last one removed; the save sends the list as it is.
  // The most entries of the grown list: the form's, or fewer where the answer says how many the device holds.
  function growLimit(g, rec) {
    return g.limitKey && typeof rec[g.limitKey] === "number" ? Math.min(g.max, rec[g.limitKey]) : g.max;
  }
  function growButtons(box, rec) {
    var g = form.grow, list = rec[g.key], max = growLimit(g, rec);
    var row = make("div", "row", box);
    make("label", "", row);
    var add = make("button", "", row, text(9964)), drop = make("button", "", row, text(9965));
    add.id = "paramGrowAdd";
    drop.id = "paramGrowRemove";
    add.disabled = list.length >= max;
    drop.disabled = !list.length;
    var change = function (grow) {
      var now = records[channel][g.key];
      if (grow ? now.length >= max : !now.length) return;
      if (grow) now.push(copy(g.entry)); else now.pop();
      dirty = true;
      var top = el.form.scrollTop;
      drawRecord();
      el.form.scrollTop = top;
    };
    add.addEventListener("click", function () { change(true); });
    drop.addEventListener("click", function () { change(false); });
  }

  // The channel's factory colours: asked first; the device's one-channel
  // save works on the record its own query read, so that is read first.
  function restoreColours() {
    if (!form || reading || writing || channel < 0 || channel >= records.length) return;
    var f = form, c = channel;
    ztAsk(text(8060), function () {
      if (form !== f || reading || writing) return;
      writing = true;
      message(0);
      busy(true);
      var done = function (ok, refused) {
        writing = false;
        busy(false);
        if (form !== f) return;
        if (!ok) { message(refused ? 6081 : 6082); return; }
        dirty = false;
        read(kQueryAll);
        message(6090);
      };
      ztRequest(f.page, 0, c, "", function (data, code) {
        if (data === null || data === "err") { done(false, ztRefused(data, code)); return; }
        var rec = records[c] || {};
        var change = { key: 6, SunRiseTime: rec.SunRiseTime, SunSetTime: rec.SunSetTime };
        ztRequest(f.page, 1, c, JSON.stringify(change), function (res) { done(!!res && res.result === 1, ztRefused(res)); });
      });
    });
  }

  // A face mode's factory limits into the shown record; saved with Save.
  function faceDefaults(kind) {
    if (!form || reading || writing || channel < 0 || channel >= records.length) return;
    var f = form, c = channel;
    writing = true;
    message(0);
    busy(true);
    ztRequest(f.page, 0, kQueryWith, JSON.stringify({ defaultKind: kind }), function (data, code) {
      writing = false;
      busy(false);
      if (form !== f) return;
      if (!Array.isArray(data) || !data.length || c >= records.length) { message(ztRefused(data, code) ? 6080 : 6083); return; }
      var def = data[Math.min(c, data.length - 1)] || {};
      ["RollRange", "PitchRange", "YawRange", "BlurStage"].forEach(function (key) {
        if (key in def) records[c][key] = copy(def[key]);
      });
      dirty = true;
      if (channel === c) drawRecord();
    });
  }

  // A file for a key, from the program's own chooser.
  function chooseFile(k) {
    if (!form || reading || writing || channel < 0 || channel >= records.length) return;
    var f = form, c = channel;
    ztChooseFile("*", function (file) {
      if (!file || form !== f || c >= records.length) return;
      setValue(records[c], k.key, file);
      dirty = true;
      if (channel === c) drawRecord();
    });
  }

  // A PEM text for a key from a file of the program's own chooser: a file
  // larger than the field, unreadable or without PEM text says so beside
  // the field and leaves the record as it was.
  function loadPem(k, row) {
    if (!form || reading || writing || channel < 0 || channel >= records.length || !ztForms) return;
    var f = form, c = channel;
    ztChooseFile("*", function (file) {
      if (!file || form !== f || c >= records.length) return;
      ztForms.pemText(file, k.bytes || 0, function (out) {
        if (form !== f || c >= records.length || channel !== c) return;
        if (!out || out.ok !== true) {
          fieldError(row, k.key, text(out && out.error ? out.error : 9969).replace("%1", String(k.bytes || 0)), false);
          return;
        }
        setValue(records[c], k.key, out.text);
        dirty = true;
        var top = el.form.scrollTop;
        drawRecord();
        el.form.scrollTop = top;
      });
    });
  }

  function showSaveOnly() {
    // The record starts zeroed: every key of the form at 0, nothing chosen.
    var rec = {};
    form.keys.forEach(function (k) { setValue(rec, k.key, k.editor === "file" ? "" : 0); });
    answer = null;
    records = [rec];
    editedGroups = {};
    dirty = false;
    drawChannels();
    drawRecord();
  }

  // Asks before unsaved edits are dropped; go() runs when they may be.
  function leave(go) {
    if (!dirty) { go(); return; }
    ztAsk(text(6091), function () { dirty = false; go(); });
  }

  function open(page, asTab) {
    var f = formOf(page);
    if (asTab) forms.forEach(function (x) { if (x.page === page && x.tabOf) f = x; });
    if (!f || f === form || writing) return;
    leave(function () {
      reading = null; // a read under way is given up; its late answer is dropped
      busy(false);
      form = f;
      records = [];
      editedGroups = {};
      answer = null;
      dirty = false;
      el.title.textContent = f.title;
      message(0);
      drawNav();
      drawChannels();
      drawRecord();
      updateButtons();
      if (f.saveOnly) showSaveOnly(); else read(kQueryAll);
    });
  }

  function build(container) {
    var shell = make("div", "settings", container);
    el.nav = make("div", "formNav", shell);
    el.nav.id = "paramNav";
    var right = make("div", "formSide", shell);
    var top = make("div", "formTop", right);
    el.title = make("span", "formTitle", top);
    el.title.id = "paramTitle";
    el.channel = make("select", "", top);
    el.channel.id = "paramChannel";
    el.channel.addEventListener("change", function () { channel = parseInt(el.channel.value, 10) || 0; drawRecord(); });
    el.tabs = make("div", "tabs", right);
    el.tabs.id = "paramTabs";
    el.form = make("div", "form", right);
    el.form.id = "paramForm";
    el.message = make("div", "message", right);
    el.message.id = "paramMessage";
    var buttons = make("div", "buttons", right);
    el.refresh = make("button", "", buttons, text(6005));
    el.refresh.id = "paramRefresh";
    el.defaults = make("button", "", buttons, text(6006));
    el.defaults.id = "paramDefaults";
    el.save = make("button", "", buttons, text(6007));
    el.save.id = "paramSave";
    el.refresh.addEventListener("click", function () { leave(function () { dirty = false; read(kQueryAll); }); });
    el.defaults.addEventListener("click", function () { if (form && !form.noDefaults) read(kQueryDefaults); });
    el.save.addEventListener("click", save);
    drawNav();
    updateButtons();
  }

  var page = {
    id: "settings",
    title: function () { return text(219); },
    show: function (container) {
      build(container);
      if (!form && forms.length) open(forms[0].page);
      else if (form) { var f = form; form = null; open(f.page, !!f.tabOf); }
    },
    hide: function () { el = {}; if (typeof ztPictureEditors !== "undefined") ztPictureEditors.close(); },
    leave: leave,
    dirty: function () { return dirty; },
    login: function (first) {
      if (!ztForms || !ztForms.forms) return;
      if (first)
        forms = (ztForms.forms.pages || []).filter(function (f) { return !f.own && !f.backup; });
    },
    // For tests and other pages: the form shown, its records, and opening a page by id.
    state: function () { return { page: form ? form.page : 0, tab: !!(form && form.tabOf), channel: channel, dirty: dirty, busy: !!reading || writing, records: records }; },
    open: open,
    // The rules a key follows on a record: whether its editor shows, and a number's top.
    shownFor: shownFor,
    maxFor: maxFor
  };
  if (typeof ztNav !== "undefined") ztNav.add(page);
  return page;
})();
