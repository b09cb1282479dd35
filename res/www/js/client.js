// The built-in web client: it reaches the program only through the bridge
// object "ztWebConext" of the web channel. Every text sent and received is
// kept in ztMessages; console lines name message kinds only (the start data
// and the login reply carry the device's account).
var ztMessages = [];
var ztBridge = null;
var ztStart = null;
var ztLogin = null;

var ztStates = {
  2: "ZTNetMsgConnectFail", 3: "ZTNetMsgConnectClosed", 104: "ZTNetMsgLoginPasswordError",
  106: "ZTNetMsgLoginNoRight", 107: "ZTNetMsgIpFilter", 108: "ZTNetMsgOverMaxUser",
  110: "ZTNetMsgLoginUserDisable", 111: "ZTNetMsgLoginForceChangePWD",
  112: "ZTNetMsgLoginForceCloseBrowser", 113: "ZTNetMsgLoginForbidIP"
};

function ztKeep(dir, kind, text) {
  ztMessages.push({ dir: dir, kind: kind, text: text });
  console.log("web client " + dir + ": " + kind);
}

function ztSendMessage(obj) {
  var text = JSON.stringify(obj);
  ztKeep("out", "msgID " + obj.msgID, text);
  ztBridge.recvJsonData(text);
}

function ztSendRequest(req) {
  var text = JSON.stringify(req);
  ztKeep("out", "request " + req.message + "/" + req.optType, text);
  ztBridge.recvMsgFromWeb(text);
}

function ztText(id, text) {
  // Device texts are put in as text, never as markup.
  document.getElementById(id).textContent = text;
}

function ztOnMessage(text) {
  var m;
  try { m = JSON.parse(text); } catch (e) { ztKeep("in", "unreadable message", text); return; }
  ztKeep("in", "msgID " + m.msgID, text);
  if (m.msgID === 0) {
    try { ztStart = JSON.parse(m.data); } catch (e) { ztStart = {}; }
    ztSendMessage({ msgID: 1 });
  }
}

function ztOnReply(text) {
  var r;
  try { r = JSON.parse(text); } catch (e) { ztKeep("in", "unreadable reply", text); return; }
  ztKeep("in", "reply " + r.MainType + "/" + r.SubType, text);
  if (r.MainType !== 0)
    return;
  var banner = document.getElementById("banner");
  if (r.SubType === 101 && r.Data && r.Data.LoginRsp) {
    ztLogin = r.Data.LoginRsp;
    banner.hidden = true;
    ztText("devName", String(ztLogin.DeviceName || ztLogin.devName || ""));
    ztText("devInfo", ztLogin.ChannelNum !== undefined ? "(" + ztLogin.ChannelNum + ")" : "");
  } else if (ztStates[r.SubType]) {
    banner.hidden = false;
    banner.textContent = ztStates[r.SubType];
  }
}

window.addEventListener("load", function () {
  if (typeof qt === "undefined" || !qt.webChannelTransport)
    return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    ztBridge = channel.objects.ztWebConext;
    ztBridge.sendToWebData.connect(ztOnReply);
    ztBridge.sendJsonToWeb.connect(ztOnMessage);
    ztBridge.sendToWebDataEncode.connect(function (t) { ztKeep("in", "encoded", t); });
    ztSendMessage({ msgID: 0 });
  });
});
