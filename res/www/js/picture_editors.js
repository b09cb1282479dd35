// The settings' editors drawn over the channel's live picture: motion and
// mask cell grids, mask, mosaic and region rectangles, the rectangle form of
// the motion area, the PIR polygon, a stream's area and the smart analysis
// rules' lines, zones and areas. Coordinates are the device's own frame,
// scaled to the drawing; nothing leaves the frame. Only what was drawn is
// written back (a rectangle's four members, a grid's bytes, a rule's
// segments), so an untouched area goes back as the device sent it. One
// picture stream serves every drawing of the form shown.
var ztPictureEditors = (function () {
  var kWidth = 480;
  var drawings = [];     // { canvas, paint } of the form shown
  var picture = null;    // the shared live picture
  var pictureChannel = -1;
  var timer = null;
  var kColours = ["#e63c3c", "#3cb44b", "#ffc819", "#0082c8", "#f58230", "#911eb4", "#46f0f0", "#f032e6"];

  function num(v) { return typeof v === "number" ? v : 0; }
  function clamp(v, lo, hi) { return Math.max(lo, Math.min(hi, v)); }
  function make(tag, cls, parent, text) { return ztMake(tag, cls, parent, text); }

  // --- the picture --------------------------------------------------------------

  function openPicture(channel) {
    if (picture && pictureChannel === channel) return;
    closePicture();
    if (!ztStart || !ztStart.port) return;
    picture = document.createElement("img");
    picture.id = "editorPicture";
    // Kept in the page (a detached picture may stop decoding), out of sight.
    picture.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;pointer-events:none";
    document.body.appendChild(picture);
    pictureChannel = channel;
    picture.src = ztPictureBase() + "/action?ch=" + channel +
                  ",streamType=1,w=" + kWidth + ",h=" + kWidth + ",t=" + Date.now() + ",end";
    if (!timer) timer = setInterval(paintAll, 200);
  }

  function closePicture() {
    if (timer) { clearInterval(timer); timer = null; }
    if (!picture) return;
    var had = !!picture.getAttribute("src");
    picture.removeAttribute("src");
    if (picture.parentNode) picture.parentNode.removeChild(picture);
    picture = null;
    pictureChannel = -1;
    if (had) ztSendMessage({ msgID: 2 });
  }

  function paintAll() {
    drawings = drawings.filter(function (d) { return d.canvas.isConnected; });
    drawings.forEach(function (d) { d.paint(); });
  }

  document.addEventListener("visibilitychange", function () {
    if (document.hidden) closePicture();
    else if (drawings.length && ztPictureEditors.channel >= 0) openPicture(ztPictureEditors.channel);
  });

  // --- a drawing over the picture -------------------------------------------

  // A canvas of the frame's shape; draw(g, sx, sy) paints the editor's
  // shapes over the picture; press/move/release get frame points.
  function canvasFor(row, id, fw, fh, handlers) {
    var box = make("div", "pictureEditor", row);
    var c = make("canvas", "", box);
    c.id = id;
    c.width = kWidth;
    c.height = Math.max(1, Math.round(kWidth * fh / fw));
    c.style.width = c.width + "px";
    c.style.height = c.height + "px";
    c.setAttribute("data-frame", fw + "x" + fh);
    var g = c.getContext("2d");
    var sx = c.width / fw, sy = c.height / fh;
    var paint = function () {
      g.fillStyle = "#282c34";
      g.fillRect(0, 0, c.width, c.height);
      if (picture && picture.complete && picture.naturalWidth > 0) {
        try { g.drawImage(picture, 0, 0, c.width, c.height); } catch (e) { /* a broken picture: the plain ground */ }
      }
      handlers.draw(g, sx, sy);
    };
    var frameAt = function (ev) {
      var r = c.getBoundingClientRect();
      return { x: clamp(Math.round((ev.clientX - r.left) / sx), 0, fw), y: clamp(Math.round((ev.clientY - r.top) / sy), 0, fh) };
    };
    c.addEventListener("mousedown", function (ev) {
      // A form locked by the analysis engine's channel is only shown.
      if (ev.button !== 0 || document.getElementById("paramEngineLock")) return;
      ev.preventDefault();
      handlers.press(frameAt(ev), { x: ev.clientX, y: ev.clientY });
      // Followed outside the drawing too: the shape stops at the frame's edge.
      var move = function (e) { handlers.move(frameAt(e)); paint(); };
      var up = function (e) {
        document.removeEventListener("mousemove", move);
        document.removeEventListener("mouseup", up);
        handlers.release(frameAt(e));
        paint();
      };
      document.addEventListener("mousemove", move);
      document.addEventListener("mouseup", up);
      paint();
    });
    drawings.push({ canvas: c, paint: paint });
    paint();
    return { box: box, canvas: c, paint: paint, sx: sx, sy: sy };
  }

  function button(parent, id, label, fn) {
    var b = make("button", "", parent, label);
    b.id = id;
    b.type = "button";
    b.addEventListener("click", fn);
    return b;
  }

  // --- cell grids (motion area, mask cells) ---------------------------------------

  function gridEditor(k, ctx, row, rows, cols) {
    var bytes = function () { return ctx.value(k.key) || []; };
    var bit = function (a, n) { return Math.floor(n / 8) < a.length && ((num(a[Math.floor(n / 8)]) >> (n % 8)) & 1) === 1; };
    var start = null, startBytes = null, paintOn = true, now = null;
    // A drag sets (or clears, when it starts on a set cell) the cells of the
    // rectangle it spans; a click alone turns one cell.
    var apply = function (to) {
      var a = startBytes.slice();
      var r0 = Math.min(start.r, to.r), r1 = Math.max(start.r, to.r);
      var c0 = Math.min(start.c, to.c), c1 = Math.max(start.c, to.c);
      for (var r = r0; r <= r1; ++r)
        for (var c = c0; c <= c1; ++c) {
          var n = r * cols + c, at = Math.floor(n / 8);
          if (at >= a.length) continue;
          a[at] = paintOn ? (num(a[at]) | (1 << (n % 8))) : (num(a[at]) & ~(1 << (n % 8)));
        }
      return a;
    };
    var cellAt = function (p, fw, fh) {
      return { r: clamp(Math.floor(p.y * rows / fh), 0, rows - 1), c: clamp(Math.floor(p.x * cols / fw), 0, cols - 1) };
    };
    var fw = 704, fh = 576; // the cells cover the whole picture
    var d = canvasFor(row, "picture_" + k.key, fw, fh, {
      draw: function (g, sx, sy) {
        var a = now || bytes(), w = fw * sx / cols, h = fh * sy / rows;
        g.strokeStyle = "rgba(0,0,0,0.35)";
        g.lineWidth = 1;
        for (var r = 0; r < rows; ++r)
          for (var c = 0; c < cols; ++c) {
            if (bit(a, r * cols + c)) {
              g.fillStyle = "rgba(220,60,60,0.45)";
              g.fillRect(c * w, r * h, w, h);
            }
            g.strokeRect(c * w + 0.5, r * h + 0.5, w, h);
          }
      },
      press: function (p) {
        start = cellAt(p, fw, fh);
        startBytes = bytes().slice();
        paintOn = !bit(startBytes, start.r * cols + start.c);
        now = apply(start);
      },
      move: function (p) { if (start) now = apply(cellAt(p, fw, fh)); },
      release: function (p) {
        if (!start) return;
        var a = apply(cellAt(p, fw, fh));
        start = null;
        now = null;
        if (JSON.stringify(a) !== JSON.stringify(startBytes)) ctx.edit(k.key, a);
      }
    });
    d.canvas.setAttribute("data-grid", rows + "x" + cols);
    var bar = make("div", "pictureButtons", d.box);
    button(bar, "pictureClear_" + k.key, ztT(8383), function () {
      var a = bytes().slice(), changed = false;
      for (var n = 0; n < rows * cols && Math.floor(n / 8) < a.length; ++n)
        if (bit(a, n)) { a[Math.floor(n / 8)] = num(a[Math.floor(n / 8)]) & ~(1 << (n % 8)); changed = true; }
      if (changed) ctx.edit(k.key, a);
      d.paint();
    });
    return true;
  }

  // --- rectangles -------------------------------------------------------------

  // How a rectangle key's entries are read: their count, frame and members.
  function rectSetOf(k, rec, list) {
    var s = { count: 0, fw: 704, fh: 576, x: "x", y: "y", w: "w", h: "h", on: "CoverSwitch" };
    if (k.key === "roi") {
      s = { count: 8, fw: 704, fh: 576, x: "Rect_x", y: "Rect_y", w: "Rect_w", h: "Rect_h", on: "RoiSwitch" };
    } else if (k.key === "VideoCoverArea2") {
      // Mosaic rectangles count blocks of the chosen size on the stated picture.
      s.count = 4;
      var block = 8 << (num(rec.mosaicLevel) & 3);
      var w = num(rec.resWidth), h = num(rec.resHeight);
      s.fw = Math.max(1, Math.floor((w > 0 ? w : 1920) / block));
      s.fh = Math.max(1, Math.floor((h > 0 ? h : 1080) / block));
    } else {
      var n = num(rec.VideoCoverNum);
      s.count = n <= 0 ? 4 : Math.min(n, 8);
    }
    s.count = Math.min(s.count, list.length);
    return s;
  }

  // Rectangles of one frame: a drag on an empty place draws the chosen one
  // anew, one that starts inside a rectangle takes and moves it.
  // opts: { count, fw, fh, get(i) -> {x,y,w,h}, put(i, r), on(i), canMove, id }
  function rectsCanvas(row, opts) {
    var rects = [], chosen = 0, drag = null, picks = [];
    for (var i = 0; i < opts.count; ++i) rects.push(opts.get(i));
    var inFrame = function (r) {
      var w = Math.min(r.w, opts.fw), h = Math.min(r.h, opts.fh);
      return { x: clamp(r.x, 0, opts.fw - w), y: clamp(r.y, 0, opts.fh - h), w: w, h: h };
    };
    var choose = function (i) {
      chosen = i;
      if (picks[i]) picks[i].checked = true;
    };
    var d = canvasFor(row, opts.id, opts.fw, opts.fh, {
      draw: function (g, sx, sy) {
        rects.forEach(function (r, i) {
          if (r.w <= 0 || r.h <= 0) return;
          var on = opts.on(i), col = kColours[i % kColours.length];
          g.globalAlpha = on ? 0.43 : 0.14;
          g.fillStyle = col;
          g.fillRect(r.x * sx, r.y * sy, r.w * sx, r.h * sy);
          g.globalAlpha = 1;
          g.strokeStyle = col;
          g.lineWidth = i === chosen ? 3 : 1;
          g.setLineDash(on ? [] : [4, 3]);
          g.strokeRect(r.x * sx, r.y * sy, r.w * sx, r.h * sy);
          g.setLineDash([]);
          g.fillStyle = "#ffffff";
          g.font = "12px sans-serif";
          g.fillText(String(i + 1), r.x * sx + 4, r.y * sy + 13);
        });
      },
      press: function (p) {
        if (!rects.length) return;
        if (opts.canMove)
          for (var i = rects.length - 1; i >= 0; --i) {
            var r = rects[i];
            if (r.w > 0 && r.h > 0 && p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h) {
              choose(i);
              drag = { move: true, from: p, start: { x: r.x, y: r.y, w: r.w, h: r.h } };
              return;
            }
          }
        drag = { move: false, from: p };
      },
      move: function (p) {
        if (!drag || chosen >= rects.length) return;
        var r;
        if (drag.move) {
          r = inFrame({ x: drag.start.x + p.x - drag.from.x, y: drag.start.y + p.y - drag.from.y, w: drag.start.w, h: drag.start.h });
        } else {
          r = { x: Math.min(drag.from.x, p.x), y: Math.min(drag.from.y, p.y), w: Math.abs(p.x - drag.from.x), h: Math.abs(p.y - drag.from.y) };
          // A click without a drag leaves the rectangle as it is.
          if (r.w <= 0 || r.h <= 0) return;
        }
        var was = rects[chosen];
        if (r.x === was.x && r.y === was.y && r.w === was.w && r.h === was.h) return;
        rects[chosen] = r;
        opts.put(chosen, r);
      },
      release: function (p) { this.move(p); drag = null; }
    });
    return {
      box: d.box, paint: d.paint, canvas: d.canvas,
      addPick: function (b, i) { picks[i] = b; b.checked = i === chosen; b.addEventListener("change", function () { if (b.checked) { chosen = i; d.paint(); } }); },
      clearChosen: function () {
        if (chosen >= rects.length) return;
        rects[chosen] = { x: 0, y: 0, w: 0, h: 0 };
        opts.put(chosen, rects[chosen]);
        d.paint();
      },
      chosen: function () { return chosen; }
    };
  }

  // A number box of a drawing: a whole number of [lo, hi] goes to the
  // record; anything else is refused beside the box, as the form's fields are.
  function numberBox(ctx, parent, id, key, label, value, lo, hi, change) {
    var l = make("label", "", parent, label + " ");
    var e = make("input", "", l);
    e.type = "number";
    e.id = id;
    e.min = lo;
    e.max = hi;
    e.value = value;
    if (ctx.whole) ctx.whole(e, parent, key, lo, hi, change);
    return e;
  }

  function checkBox(parent, id, label, on, change) {
    var l = make("label", "", parent);
    var b = make("input", "", l);
    b.type = "checkbox";
    b.id = id;
    b.checked = on;
    make("span", "", l, label);
    b.addEventListener("change", function () { change(b.checked); });
    return b;
  }

  // Mask, mosaic and region rectangles: each with its switch (regions also
  // with their quality); only rectangles drawn, moved or cleared are written.
  function rectsEditor(k, ctx, row) {
    var list = ctx.value(k.key);
    if (!Array.isArray(list)) return false;
    var s = rectSetOf(k, ctx.rec, list);
    if (!s.count) return false;
    var entry = function (i, m) { return num((ctx.value(k.key)[i] || {})[m]); };
    var on = [];
    var ed = rectsCanvas(row, {
      id: "picture_" + k.key, count: s.count, fw: s.fw, fh: s.fh, canMove: true,
      get: function (i) { return { x: entry(i, s.x), y: entry(i, s.y), w: entry(i, s.w), h: entry(i, s.h) }; },
      put: function (i, r) {
        var at = k.key + "." + i + ".";
        ctx.edit(at + s.x, r.x);
        ctx.edit(at + s.y, r.y);
        ctx.edit(at + s.w, r.w);
        ctx.edit(at + s.h, r.h);
      },
      on: function (i) { return on[i] !== false; }
    });
    var roi = k.key === "roi";
    var maxFps = num(ctx.rec.Maxfps) > 0 ? num(ctx.rec.Maxfps) : 30;
    var rows = make("div", "pictureRows", ed.box);
    for (var i = 0; i < s.count; ++i) (function (i) {
      var line = make("div", "pictureRow", rows);
      var l = make("label", "", line);
      var pick = make("input", "", l);
      pick.type = "radio";
      pick.name = "pick_" + k.key;
      pick.id = "picturePick_" + k.key + "_" + i;
      make("span", "", l, ztT(8382).replace("%1", String(i + 1)));
      ed.addPick(pick, i);
      on[i] = entry(i, s.on) !== 0;
      checkBox(line, "pictureOn_" + k.key + "_" + i, ztT(6010), on[i], function (v) {
        on[i] = v;
        ctx.edit(k.key + "." + i + "." + s.on, v ? 1 : 0);
        ed.paint();
      });
      if (!roi) return;
      numberBox(ctx, line, "pictureLevel_" + i, k.key + "." + i + ".ROILevel", ztT(8379), entry(i, "ROILevel"), 1, 6,
                function (v) { ctx.edit(k.key + "." + i + ".ROILevel", v); });
      numberBox(ctx, line, "pictureFps_" + i, k.key + "." + i + ".ROIBgFrameRate", ztT(8380), entry(i, "ROIBgFrameRate"), 1, maxFps,
                function (v) { ctx.edit(k.key + "." + i + ".ROIBgFrameRate", v); });
      checkBox(line, "pictureAbs_" + i, ztT(8381), entry(i, "IsAbsQp") !== 0,
               function (v) { ctx.edit(k.key + "." + i + ".IsAbsQp", v ? 1 : 0); });
    })(i);
    button(make("div", "pictureButtons", ed.box), "pictureClear_" + k.key, ztT(8383), ed.clearChosen);
    ed.paint();
    return true;
  }

  // The rectangle form of a detection area: four rectangles of the 704 x 576
  // frame, each drawn anew by a drag, with its switch and, on devices of the
  // first rectangle kind, its sensitivity.
  function areaRectsEditor(k, ctx, row) {
    var rowsKind = num(ctx.rec.MbRow);
    if (rowsKind < 200 || rowsKind > 202) return false;
    var region = ctx.value(k.key);
    if (!region || typeof region !== "object") return false;
    var rect = function (i) { return (ctx.value(k.key).Rect || [])[i] || {}; };
    var count = Math.min(4, (region.Rect || []).length);
    if (!count) return false;
    var onBoxes = [];
    var ed = rectsCanvas(row, {
      id: "picture_" + k.key, count: count, fw: 704, fh: 576, canMove: false,
      get: function (i) { var r = rect(i); return { x: num(r.x), y: num(r.y), w: num(r.w), h: num(r.h) }; },
      put: function (i, r) {
        var at = k.key + ".Rect." + i + ".";
        ctx.edit(at + "x", r.x);
        ctx.edit(at + "y", r.y);
        ctx.edit(at + "w", r.w);
        ctx.edit(at + "h", r.h);
        // A drawn rectangle is switched on.
        if (r.w > 0 && r.h > 0 && onBoxes[i] && !onBoxes[i].checked) {
          onBoxes[i].checked = true;
          ctx.edit(k.key + ".MotionNum." + i, 1);
        }
      },
      on: function (i) { return onBoxes[i] ? onBoxes[i].checked : true; }
    });
    var rows = make("div", "pictureRows", ed.box);
    var sens = ctx.value(k.key).Sensitivities || [];
    for (var i = 0; i < count; ++i) (function (i) {
      var line = make("div", "pictureRow", rows);
      var pick = make("input", "", line);
      pick.type = "radio";
      pick.name = "pick_" + k.key;
      pick.id = "picturePick_" + k.key + "_" + i;
      ed.addPick(pick, i);
      onBoxes[i] = checkBox(line, "pictureOn_" + k.key + "_" + i, String(i + 1),
                            num((ctx.value(k.key).MotionNum || [])[i]) !== 0, function (v) {
        ctx.edit(k.key + ".MotionNum." + i, v ? 1 : 0);
        ed.paint();
      });
      if (rowsKind === 200 && i < sens.length)
        numberBox(ctx, line, "pictureSens_" + i, k.key + ".Sensitivities." + i, ztT(6011), num(sens[i]), 0, 255,
                  function (v) { ctx.edit(k.key + ".Sensitivities." + i, v); });
    })(i);
    button(make("div", "pictureButtons", ed.box), "pictureClear_" + k.key, ztT(8383), ed.clearChosen);
    ed.paint();
    return true;
  }

  // One rectangle in the frame of the picture the record names.
  function areaRectEditor(k, ctx, row) {
    var v = ctx.value(k.key);
    if (!v || typeof v !== "object") return false;
    var fw = num(ctx.rec.res_w) > 0 ? num(ctx.rec.res_w) : 1920, fh = num(ctx.rec.res_h) > 0 ? num(ctx.rec.res_h) : 1080;
    var ed = rectsCanvas(row, {
      id: "picture_" + k.key, count: 1, fw: fw, fh: fh, canMove: true,
      get: function () { var o = ctx.value(k.key); return { x: num(o.x), y: num(o.y), w: num(o.w), h: num(o.h) }; },
      put: function (i, r) {
        ctx.edit(k.key + ".x", r.x);
        ctx.edit(k.key + ".y", r.y);
        ctx.edit(k.key + ".w", r.w);
        ctx.edit(k.key + ".h", r.h);
      },
      on: function () { return true; }
    });
    button(make("div", "pictureButtons", ed.box), "pictureClear_" + k.key, ztT(8383), ed.clearChosen);
    return true;
  }

  // --- the PIR polygon ----------------------------------------------------------

  // Six corners of the record's points in the 704 x 576 frame; a drag moves
  // the corner nearest to the press. Written whole once a corner moved.
  function polygonEditor(k, ctx, row) {
    if (ztLoginValue("PirAreaMode") === 0 || ctx.channel >= ztLoginValue("AnalogChNum")) return false;
    var points = ctx.value(k.key);
    if (!Array.isArray(points)) return false;
    var kCorners = 6, fw = 704, fh = 576;
    var corners = [], any = false;
    for (var i = 0; i < kCorners; ++i) {
      var p = points[i] || {};
      var c = { x: clamp(num(p.x), 0, fw), y: clamp(num(p.y), 0, fh) };
      any = any || c.x !== 0 || c.y !== 0;
      corners.push(c);
    }
    if (!any) {
      // No polygon yet: a hexagon over the middle to start from.
      for (var j = 0; j < kCorners; ++j) {
        var a = Math.PI / 3 * j;
        corners[j] = { x: Math.round(fw / 2 + fw / 4 * Math.cos(a)), y: Math.round(fh / 2 + fh / 3 * Math.sin(a)) };
      }
    }
    var dragging = -1, scale = { x: 1, y: 1 };
    var write = function () {
      var out = JSON.parse(JSON.stringify(ctx.value(k.key)));
      for (var i = 0; i < kCorners && i < out.length; ++i) {
        if (!out[i] || typeof out[i] !== "object") out[i] = {};
        out[i].x = corners[i].x;
        out[i].y = corners[i].y;
      }
      ctx.edit(k.key, out);
    };
    var d = canvasFor(row, "picture_" + k.key, fw, fh, {
      draw: function (g, sx, sy) {
        scale = { x: sx, y: sy };
        g.beginPath();
        corners.forEach(function (c, i) { if (i) g.lineTo(c.x * sx, c.y * sy); else g.moveTo(c.x * sx, c.y * sy); });
        g.closePath();
        g.fillStyle = "rgba(230,60,60,0.35)";
        g.fill();
        g.strokeStyle = "#e63c3c";
        g.lineWidth = 2;
        g.stroke();
        g.fillStyle = "#ffffff";
        corners.forEach(function (c, i) {
          g.beginPath();
          g.arc(c.x * sx, c.y * sy, i === dragging ? 6 : 4, 0, 2 * Math.PI);
          g.fill();
        });
      },
      press: function (p) {
        // The corner nearest to the press, if near enough to mean it (15 pixels shown).
        var best = -1, bestD = 15 * 15;
        corners.forEach(function (c, i) {
          var dx = (c.x - p.x) * scale.x, dy = (c.y - p.y) * scale.y, dd = dx * dx + dy * dy;
          if (dd <= bestD) { best = i; bestD = dd; }
        });
        dragging = best;
      },
      move: function (p) {
        if (dragging < 0 || (corners[dragging].x === p.x && corners[dragging].y === p.y)) return;
        corners[dragging] = { x: p.x, y: p.y };
        write();
      },
      release: function (p) { this.move(p); dragging = -1; }
    });
    return true;
  }

  // --- smart analysis rules ------------------------------------------------------

  // Shapes as the forms number them.
  var kLines = 1, kCountLines = 2, kPerimeterLines = 3, kZones = 4, kGoodsZones = 5, kPolygon = 6, kRect = 7, kMeterRect = 8;
  var kRules = 4, kMaxPoints = 16;

  // Lines of up to four segments per rule with their crossing direction,
  // quadrilateral zones (two segments per rule), a polygon or one rectangle.
  // The first line drawn on a rule replaces its segments, the next ones are
  // added; a drag spans a zone or a rectangle; each click adds a polygon
  // corner (the first click starts a new polygon). Only rules drawn here are
  // written; the switches and directions where they were turned.
  function rulesEditor(k, ctx, row) {
    var shape = k.shape || 0, fw = 704, fh = 576;
    var lines = shape === kLines || shape === kCountLines || shape === kPerimeterLines;
    var zones = shape === kZones || shape === kGoodsZones;
    var per = lines ? 4 : 2;
    var seg = function (o) { o = o || {}; return { x1: num(o.x1), y1: num(o.y1), x2: num(o.x2), y2: num(o.y2) }; };
    var isNull = function (l) { return l.x1 === 0 && l.y1 === 0 && l.x2 === 0 && l.y2 === 0; };
    var segments = [], points = [], rect = null, rule = 0, started = [], pointsStarted = false;
    var dirMember = shape === kLines ? "RuleType" : shape === kCountLines ? "RuleTypeAdd" : shape === kPerimeterLines ? "NewRuleType" : "";
    if (lines || zones) {
      if (!Array.isArray(ctx.value(k.key))) return false;
      ctx.value(k.key).forEach(function (o) { segments.push(seg(o)); });
    } else if (shape === kPolygon) {
      (ctx.value("points") || []).forEach(function (o) { points.push({ x: num(o && o.x), y: num(o && o.y) }); });
    } else if (shape === kRect) {
      var o = ctx.value(k.key) || {};
      rect = { x: num(o.x), y: num(o.y), w: num(o.w), h: num(o.h) };
    } else if (shape === kMeterRect) {
      rect = { x: num(ctx.rec.left), y: num(ctx.rec.top), w: num(ctx.rec.width), h: num(ctx.rec.height) };
    } else {
      return false;
    }
    var ruleSwitch = function () { return num(ctx.value("RuleSwitch")) >>> 0; };
    var direction = function () { return dirMember ? num(ctx.value(dirMember)) >>> 0 : 0; };
    var writeRule = function (n) {
      for (var i = per * n; i < per * (n + 1) && i < segments.length; ++i) {
        var was = ctx.value(k.key)[i] || {}, o = JSON.parse(JSON.stringify(was));
        o.x1 = segments[i].x1; o.y1 = segments[i].y1; o.x2 = segments[i].x2; o.y2 = segments[i].y2;
        ctx.edit(k.key + "." + i, o);
      }
    };
    var writeShape = function () {
      if (shape === kPolygon) {
        ctx.edit("totalPoints", points.length);
        ctx.edit("points", points.map(function (p) { return { x: p.x, y: p.y }; }));
      } else if (shape === kRect) {
        var o = JSON.parse(JSON.stringify(ctx.value(k.key) || {}));
        o.x = rect.x; o.y = rect.y; o.w = rect.w; o.h = rect.h;
        ctx.edit(k.key, o);
      } else if (shape === kMeterRect) {
        ctx.edit("left", rect.x); ctx.edit("top", rect.y); ctx.edit("width", rect.w); ctx.edit("height", rect.h);
      }
    };
    var from = null, to = null;
    var span = function (a, b) { return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(a.x - b.x), h: Math.abs(a.y - b.y) }; };
    var d = canvasFor(row, "picture_" + k.key, fw, fh, {
      draw: function (g, sx, sy) {
        var on = ruleSwitch();
        g.lineWidth = 2;
        if (lines || zones) {
          for (var n = 0; n < kRules; ++n) {
            var col = kColours[n % kColours.length];
            g.strokeStyle = col;
            g.lineWidth = n === rule ? 3 : 2;
            g.setLineDash(((on >> n) & 1) ? [] : [2, 3]);
            if (lines) {
              for (var i = per * n; i < per * (n + 1) && i < segments.length; ++i) {
                var l = segments[i];
                if (isNull(l)) continue;
                g.beginPath(); g.moveTo(l.x1 * sx, l.y1 * sy); g.lineTo(l.x2 * sx, l.y2 * sy); g.stroke();
              }
            } else if (2 * n + 1 < segments.length) {
              var a = segments[2 * n], b = segments[2 * n + 1];
              // A rule is not set while either of its segments has two equal ends.
              if ((a.x1 === a.x2 && a.y1 === a.y2) || (b.x1 === b.x2 && b.y1 === b.y2)) continue;
              g.beginPath();
              g.moveTo(a.x1 * sx, a.y1 * sy); g.lineTo(a.x2 * sx, a.y2 * sy);
              g.lineTo(b.x1 * sx, b.y1 * sy); g.lineTo(b.x2 * sx, b.y2 * sy);
              g.closePath();
              g.globalAlpha = ((on >> n) & 1) ? 0.25 : 0.08;
              g.fillStyle = col;
              g.fill();
              g.globalAlpha = 1;
              g.stroke();
            }
          }
          g.setLineDash([]);
        } else if (shape === kPolygon && points.length) {
          g.beginPath();
          points.forEach(function (p, i) { if (i) g.lineTo(p.x * sx, p.y * sy); else g.moveTo(p.x * sx, p.y * sy); });
          g.closePath();
          g.fillStyle = "rgba(255,80,80,0.25)";
          g.fill();
          g.strokeStyle = "#ff5050";
          g.stroke();
        } else if (rect) {
          g.strokeStyle = "#5aa0ff";
          g.strokeRect(rect.x * sx, rect.y * sy, rect.w * sx, rect.h * sy);
        }
        if (from && to) {
          g.strokeStyle = "#ffff00";
          g.setLineDash([4, 3]);
          if (lines) { g.beginPath(); g.moveTo(from.x * sx, from.y * sy); g.lineTo(to.x * sx, to.y * sy); g.stroke(); }
          else if (shape !== kPolygon) { var r = span(from, to); g.strokeRect(r.x * sx, r.y * sy, r.w * sx, r.h * sy); }
          g.setLineDash([]);
        }
      },
      press: function (p) { from = to = p; },
      move: function (p) { if (from) to = p; },
      release: function (p) {
        if (!from) return;
        var a = from, b = p;
        from = to = null;
        var click = Math.abs(b.x - a.x) + Math.abs(b.y - a.y) < 3;
        if (lines) {
          if (click || per * rule + per - 1 >= segments.length) return;
          var first = per * rule;
          if (!started[rule]) {
            for (var i = first; i < first + per; ++i) segments[i] = { x1: 0, y1: 0, x2: 0, y2: 0 };
            started[rule] = true;
          }
          var at = first;
          while (at < first + per && !isNull(segments[at])) ++at;
          if (at === first + per) return; // four segments: Clear starts the rule again
          segments[at] = { x1: a.x, y1: a.y, x2: b.x, y2: b.y };
          writeRule(rule);
        } else if (zones) {
          if (click || 2 * rule + 1 >= segments.length) return;
          var r = span(a, b);
          segments[2 * rule] = { x1: r.x, y1: r.y, x2: r.x + r.w, y2: r.y };
          segments[2 * rule + 1] = { x1: r.x + r.w, y1: r.y + r.h, x2: r.x, y2: r.y + r.h };
          writeRule(rule);
        } else if (shape === kPolygon) {
          if (!pointsStarted) { points = []; pointsStarted = true; }
          if (points.length >= kMaxPoints) return;
          points.push({ x: b.x, y: b.y });
          writeShape();
        } else {
          if (click) return;
          rect = span(a, b);
          writeShape();
        }
      }
    });
    var bar = make("div", "pictureButtons", d.box);
    var enable = null, dirSel = null;
    var showRule = function () {
      if (enable) enable.checked = ((ruleSwitch() >> rule) & 1) === 1;
      if (dirSel) dirSel.value = String(shape === kCountLines ? (direction() >> rule) & 1 : (direction() >> (2 * rule)) & 3);
      d.paint();
    };
    if (lines || zones) {
      var pick = make("select", "", bar);
      pick.id = "pictureRule_" + k.key;
      for (var n = 0; n < kRules; ++n) { var o1 = make("option", "", pick, ztT(6488).replace("%1", String(n + 1))); o1.value = String(n); }
      pick.addEventListener("change", function () { rule = parseInt(pick.value, 10) || 0; showRule(); });
      enable = checkBox(bar, "pictureRuleOn_" + k.key, ztT(6010), false, function (v) {
        var m = ruleSwitch();
        ctx.edit("RuleSwitch", v ? (m | (1 << rule)) >>> 0 : (m & ~(1 << rule)) >>> 0);
        d.paint();
      });
      if (lines) {
        dirSel = make("select", "", bar);
        dirSel.id = "pictureRuleDirection_" + k.key;
        var dirs = [[0, 6496], [1, 6497]];
        if (shape === kPerimeterLines) dirs.push([2, 6498]);
        dirs.forEach(function (x) { var o2 = make("option", "", dirSel, ztT(x[1])); o2.value = String(x[0]); });
        dirSel.addEventListener("change", function () {
          var v = parseInt(dirSel.value, 10) || 0, m = direction();
          m = shape === kCountLines ? (m & ~(1 << rule)) | ((v & 1) << rule) : (m & ~(3 << (2 * rule))) | ((v & 3) << (2 * rule));
          ctx.edit(dirMember, m >>> 0);
        });
      }
    }
    if (lines || zones || shape === kPolygon)
      button(bar, "pictureClear_" + k.key, ztT(6489), function () {
        if (shape === kPolygon) {
          points = [];
          pointsStarted = true;
          writeShape();
        } else {
          for (var i = per * rule; i < per * (rule + 1) && i < segments.length; ++i) segments[i] = { x1: 0, y1: 0, x2: 0, y2: 0 };
          started[rule] = true;
          writeRule(rule);
        }
        d.paint();
      });
    showRule();
    return true;
  }

  var editors = { grid: true, maskgrid: true, rects: true, arearects: true, arearect: true, polygon: true, rules: true };

  return {
    channel: -1,
    handles: function (editor) { return editors[editor] === true; },
    // ctx: { rec, channel, value(key), edit(key, value) }; false: the key is not shown.
    draw: function (k, ctx, row) {
      var shown;
      switch (k.editor) {
      case "grid":
        var rows = num(ctx.rec.MbRow), cols = num(ctx.rec.MbCol);
        if (rows <= 0 || cols <= 0 || rows >= 200 || rows * cols > 1600 || !Array.isArray(ctx.value(k.key))) return false;
        shown = gridEditor(k, ctx, row, rows, cols);
        break;
      case "maskgrid":
        if (!Array.isArray(ctx.value(k.key))) return false;
        var n = num(ctx.rec.VideoCoverNum);
        var shape = n === 6 ? [6, 8] : n === 24 ? [12, 16] : [15, 15];
        shown = gridEditor(k, ctx, row, shape[0], shape[1]);
        break;
      case "rects": shown = rectsEditor(k, ctx, row); break;
      case "arearects": shown = areaRectsEditor(k, ctx, row); break;
      case "arearect": shown = areaRectEditor(k, ctx, row); break;
      case "polygon": shown = polygonEditor(k, ctx, row); break;
      case "rules": shown = rulesEditor(k, ctx, row); break;
      default: return false;
      }
      if (shown) {
        this.channel = ctx.channel;
        openPicture(ctx.channel);
      }
      return shown;
    },
    // Around each drawing of a form: a form without a drawing closes the picture.
    begin: function () { drawings = []; },
    end: function () {
      paintAll();
      if (!drawings.length) { closePicture(); this.channel = -1; }
    },
    close: function () { drawings = []; closePicture(); this.channel = -1; }
  };
})();
