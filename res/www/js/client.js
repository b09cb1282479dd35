// The built-in web client: it reaches the program only through the bridge
// object "ztWebConext" of the web channel (and reads the parameter forms
// and its texts from "ztParamForms" beside it). The kinds of the last
// messages sent and received are kept in ztMessages, never their texts: the
// start data and the login reply carry the device's account. Console lines
// name kinds only too.
var ztMessages = [];
var ztMessagesKept = 200;
var ztBridge = null;
var ztForms = null;
var ztStart = null;
var ztLogin = null;

var ztStates = {
  2: "ZTNetMsgConnectFail", 3: "ZTNetMsgConnectClosed", 104: "ZTNetMsgLoginPasswordError",
  106: "ZTNetMsgLoginNoRight", 107: "ZTNetMsgIpFilter", 108: "ZTNetMsgOverMaxUser",
  110: "ZTNetMsgLoginUserDisable", 111: "ZTNetMsgLoginForceChangePWD",
  112: "ZTNetMsgLoginForceCloseBrowser", 113: "ZTNetMsgLoginForbidIP"
};
// The program's texts of the same login states.
var ztStateTexts = { 2: 67, 3: 63, 104: 305, 106: 316, 107: 64, 108: 290, 110: 304, 111: 95, 112: 126, 113: 64 };

function ztKeep(dir, kind) {
  ztMessages.push({ dir: dir, kind: kind });
  if (ztMessages.length > ztMessagesKept) ztMessages.splice(0, ztMessages.length - ztMessagesKept);
  console.log("web client " + dir + ": " + kind);
}

// The program's picture server with this window's token in the path.
function ztPictureBase() {
  return "http://" + (ztStart.ip || "127.0.0.1") + ":" + ztStart.port + "/" +
         encodeURIComponent(String(ztStart.pictureToken || ""));
}

// The owners of the file choices on their way (null: a page that takes the
// answer from ztNav.reply), in order: the program answers one at a time.
var ztChoosers = [];

function ztSendMessage(obj, chosen) {
  var text = JSON.stringify(obj);
  ztKeep("out", "msgID " + obj.msgID);
  if (obj.MainType === 36 && obj.SubType === 37) ztChoosers.push(chosen || null);
  ztBridge.recvJsonData(text);
}

// The program's own file chooser with a name filter; chosen(path) gets the
// path it gave, "" when the operator cancelled. Paths are never typed here.
function ztChooseFile(filter, chosen) {
  ztSendMessage({ msgID: 36, MainType: 36, SubType: 37, Data: { ID: 1, FilePath: filter } }, chosen);
}

function ztSendRequest(req) {
  var text = JSON.stringify(req);
  ztKeep("out", "request " + req.message + "/" + req.optType);
  ztBridge.recvMsgFromWeb(text);
}

// A text of the program's language table by its number ("" when unknown).
function ztT(n) {
  var t = ztForms && ztForms.texts ? ztForms.texts[String(n)] : undefined;
  return t === undefined ? "" : t;
}

// An element, its class and text (as text, never markup), put under parent.
function ztMake(tag, cls, parent, text) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  if (parent) parent.appendChild(e);
  return e;
}

// The same with an id instead of a class.
function ztMakeWithId(tag, id, parent, text) {
  var e = ztMake(tag, "", parent, text);
  if (id) e.id = id;
  return e;
}

// A titled group of a page.
function ztSection(container, title) {
  var s = ztMake("fieldset", "", container);
  ztMake("legend", "", s, title);
  return s;
}

// Cuts a text to at most `bytes` UTF-8 bytes on a character boundary (the
// device's field); no bound when `bytes` is 0.
function ztCapUtf8(t, bytes) {
  if (!bytes) return t;
  var out = "", used = 0;
  for (var ch of t) {
    var n = unescape(encodeURIComponent(ch)).length;
    if (used + n > bytes) break;
    out += ch;
    used += n;
  }
  return out;
}

// A whole number of [min, max] typed into the input e: {value}, or {error}
// with the text said beside the field. A fraction, an exponent, an empty
// field or a value out of range is refused, never rounded or clamped into
// another value.
function ztWholeNumber(e, min, max) {
  var t = String(e.value).trim();
  var bad = { error: ztT(9957).replace("%1", String(min)).replace("%2", String(max)) };
  if (e.validity && e.validity.badInput) return bad;
  if (!/^[-+]?[0-9]+$/.test(t)) return bad;
  var n = Number(t);
  return n >= min && n <= max ? { value: n === 0 ? 0 : n } : bad;
}

// The message beside a field: an element "<prefix><key>" at the end of
// row, and the field marked (data-invalid); "" removes both.
function ztFieldMessage(row, field, prefix, key, message) {
  var id = prefix + key, at = document.getElementById(id);
  if (!message) {
    if (at && at.parentNode) at.parentNode.removeChild(at);
    if (field) field.removeAttribute("data-invalid");
    return;
  }
  if (!at) {
    at = ztMake("span", "fieldError", row);
    at.id = id;
  }
  at.textContent = message;
  if (field) field.setAttribute("data-invalid", key);
}

// The parameter form of a page id (of the given own-page kind when asked).
function ztFormOfPage(page, own) {
  var pages = ztForms && ztForms.forms ? ztForms.forms.pages || [] : [];
  for (var i = 0; i < pages.length; ++i)
    if (pages[i].page === page && (own === undefined || pages[i].own === own)) return pages[i];
  return null;
}

function ztText(id, text) {
  // Device texts are put in as text, never as markup.
  document.getElementById(id).textContent = text;
}

// A value of the device's login reply, 0 when it has none.
function ztLoginValue(key) {
  var v = ztLogin ? ztLogin[key] : undefined;
  return typeof v === "number" ? v : 0;
}

function ztShowBanner(text, state) {
  var banner = document.getElementById("banner");
  banner.textContent = text;
  if (state) banner.setAttribute("data-state", state); else banner.removeAttribute("data-state");
  banner.hidden = !text;
}

// Parameter requests, one at a time: the relay answers each with its page
// id only, in the order the requests went. done(data, code) gets
// "ParamData", or null when no answer came; with a failed query ("err") the
// device's code (-18: no right), undefined when there is none.
var ztRequests = { queue: [], current: null, timer: null };

function ztRequest(page, optType, type, data, done) {
  ztRequests.queue.push({ page: page, optType: optType, type: type, data: data, done: done });
  ztNextRequest();
}

function ztNextRequest() {
  if (ztRequests.current || !ztRequests.queue.length || !ztBridge)
    return;
  var r = ztRequests.current = ztRequests.queue.shift();
  ztSendRequest({ message: r.page, optType: r.optType, type: r.type, data: r.data });
  // A request the relay drops (the device went offline) gets no answer.
  ztRequests.timer = setTimeout(function () { ztFinishRequest(null); }, 60000);
}

function ztFinishRequest(data, code) {
  var r = ztRequests.current;
  if (!r) return;
  clearTimeout(ztRequests.timer);
  ztRequests.current = null;
  try { if (r.done) r.done(data, code); } finally { ztNextRequest(); }
}

// The device's code of a failed query or save: -18 when it refused for want of a right.
var ztNoRight = -18;
function ztRefused(data, code) {
  if (data && typeof data === "object" && !Array.isArray(data)) return data.result !== 1 && data.code === ztNoRight;
  return data === "err" && code === ztNoRight;
}

// Every request still waiting ends unanswered (the device is gone).
function ztDropRequests() {
  var waiting = ztRequests.queue;
  ztRequests.queue = [];
  ztChoosers = []; // a lost connection answers no choice
  ztFinishRequest(null);
  waiting.forEach(function (r) { if (r.done) r.done(null); });
}

function ztOnMessage(text) {
  var m;
  try { m = JSON.parse(text); } catch (e) { ztKeep("in", "unreadable message"); return; }
  ztKeep("in", "msgID " + m.msgID);
  if (m.msgID === 0) {
    try { ztStart = JSON.parse(m.data); } catch (e) { ztStart = {}; }
    // The client never logs in itself: the device's password is not kept.
    if (ztStart && typeof ztStart === "object") delete ztStart.password;
    else ztStart = {};
    // The start message itself (its data holds the password) is not kept either.
    m = { msgID: 0 };
    ztWaitForLogin();
    ztSendMessage({ msgID: 1 });
  }
  ztNav.message(m);
}

// Until the device's login reply comes the client says it waits, and after
// the program's start time-out that the device did not answer.
var ztLoginTimer = null;
function ztWaitForLogin() {
  if (ztLogin || ztLoginTimer || !ztForms)
    return;
  ztShowBanner(ztT(7253), "waiting");
  ztLoginTimer = setTimeout(function () {
    ztLoginTimer = null;
    if (!ztLogin) ztShowBanner(ztT(987), "timeout");
  }, ztForms.startTimeout || 120000);
}

function ztOnReply(text) {
  var r;
  try { r = JSON.parse(text); } catch (e) { ztKeep("in", "unreadable reply"); return; }
  ztKeep("in", "reply " + r.MainType + "/" + r.SubType);
  if (r.MainType === 5 && r.Data && ztRequests.current && r.Data.Page === ztRequests.current.page &&
      r.SubType === ztRequests.current.optType) {
    ztFinishRequest(r.Data.ParamData, typeof r.Data.Code === "number" ? r.Data.Code : undefined);
    return;
  }
  if (r.MainType === 6 && r.SubType === 37 && ztChoosers.length) {
    var chosen = ztChoosers.shift();
    if (chosen) { chosen(r.Data && typeof r.Data.Data === "string" ? r.Data.Data : ""); return; }
  }
  if (r.MainType !== 0) {
    ztNav.reply(r);
    return;
  }
  if (r.SubType === 101 && r.Data && r.Data.LoginRsp) {
    var first = !ztLogin;
    ztLogin = r.Data.LoginRsp;
    clearTimeout(ztLoginTimer);
    ztLoginTimer = null;
    ztShowBanner("", "");
    ztText("devName", String(ztLogin.DeviceName || ztLogin.devName || (ztForms && ztForms.deviceName) || ""));
    ztText("devInfo", ztLogin.ChannelNum !== undefined ? "(" + ztLogin.ChannelNum + ")" : "");
    ztNav.login(first);
  } else if (ztStates[r.SubType]) {
    ztShowBanner(ztT(ztStateTexts[r.SubType]) || ztStates[r.SubType], ztStates[r.SubType]);
    ztDropRequests();
  }
}

window.addEventListener("load", function () {
  if (typeof qt === "undefined" || !qt.webChannelTransport)
    return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    ztBridge = channel.objects.ztWebConext;
    ztForms = channel.objects.ztParamForms || null;
    ztBridge.sendToWebData.connect(ztOnReply);
    ztBridge.sendJsonToWeb.connect(ztOnMessage);
    ztBridge.sendToWebDataEncode.connect(function () { ztKeep("in", "encoded"); });
    ztNav.start();
    ztSendMessage({ msgID: 0 });
  });
});

// The busy indicator over the client while a request it waits for runs.
function ztBusy(on) {
  document.getElementById("busy").hidden = !on;
}

// A question inside the client: yes() runs only when the operator agrees.
function ztAsk(text, yes) {
  var box = document.getElementById("question");
  ztText("questionText", text);
  var ok = document.getElementById("questionYes"), no = document.getElementById("questionNo");
  ok.textContent = ztT(315);
  no.textContent = ztT(7254);
  box.hidden = false;
  ok.onclick = function () { box.hidden = true; yes(); };
  no.onclick = function () { box.hidden = true; };
}
