// The client's pages and the navigation between them. Each page is a file
// of its own in js/ that calls ztNav.add; the list below loads them in
// navigation order (one line a page).
var ztPageFiles = [
  "picture_editors.js", // the settings' editors over the channel's picture (no page of its own)
  "settings.js", // the device's settings, drawn from the parameter forms
  "live.js", // the live picture of a channel and the channels' states
  "status.js", // the channels' recording, motion and video loss
  "maintenance.js", // reboot, format, factory settings, firmware upgrade, cloud certificate
  "devlog.js", // the device's own log, searched by range and type
  "recstatus.js", // the record status of each channel
  "ipcchannel.js", // the recorder's IP channels and its camera search
  "ptztour.js", // a channel's PTZ cruise tours
  "export.js", // the log read as it comes, spreadsheet, configuration and camera parameter files
];

// A page: { id, title() -> text, show(container), hide(), leave(go) (calls
// go() when the page may be left, e.g. after asking about unsaved edits),
// login(first), reply(r) (WebClientReply other than the login states),
// message(m) (WebClientMessage), offered() (false: not in the navigation
// yet, e.g. until the device answers the page), dirty() (unsaved edits) } ;
// all but id, title and show optional.
var ztNav = {
  pages: [],
  current: null,
  started: false,

  add: function (page) {
    this.pages.push(page);
    if (this.started) this.draw();
  },

  start: function () {
    this.started = true;
    this.draw();
  },

  draw: function () {
    var bar = document.getElementById("nav");
    if (!bar) return;
    while (bar.firstChild) bar.removeChild(bar.firstChild);
    var self = this;
    var shown = 0;
    this.pages.forEach(function (p) {
      if (p.offered && !p.offered()) return;
      ++shown;
      var b = document.createElement("button");
      b.id = "nav_" + p.id;
      b.className = "navEntry" + (self.current === p ? " current" : "");
      b.textContent = p.title();
      b.addEventListener("click", function () { self.show(p.id); });
      bar.appendChild(b);
    });
    bar.hidden = shown < 2;
  },

  find: function (id) {
    for (var i = 0; i < this.pages.length; ++i)
      if (this.pages[i].id === id) return this.pages[i];
    return null;
  },

  show: function (id) {
    var next = this.find(id), self = this;
    if (!next || next === this.current) return;
    var go = function () {
      var content = document.getElementById("content");
      if (self.current && self.current.hide) self.current.hide();
      while (content.firstChild) content.removeChild(content.firstChild);
      self.current = next;
      self.draw();
      next.show(content);
    };
    if (this.current && this.current.leave) this.current.leave(go); else go();
  },

  // Whether the page shown holds edits not saved yet (the window asks before it closes).
  dirty: function () { return !!(this.current && this.current.dirty && this.current.dirty()); },

  each: function (fn) { this.pages.forEach(function (p) { try { fn(p); } catch (e) { console.log("web client page error: " + e.name); } }); },

  login: function (first) {
    this.each(function (p) { if (p.login) p.login(first); });
    if (!this.current && this.pages.length) this.show(this.pages[0].id);
  },
  reply: function (r) { this.each(function (p) { if (p.reply) p.reply(r); }); },
  message: function (m) { this.each(function (p) { if (p.message) p.message(m); }); }
};

(function () {
  // Beside this file, in order.
  var here = document.currentScript ? document.currentScript.src.replace(/[^\/]*$/, "") : "../js/";
  ztPageFiles.forEach(function (f) {
    var s = document.createElement("script");
    s.src = here + f;
    s.async = false;
    document.head.appendChild(s);
  });
})();
