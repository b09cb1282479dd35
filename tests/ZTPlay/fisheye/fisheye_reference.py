#!/usr/bin/env python3
"""Reference frames of the fisheye dewarping, computed on the CPU.

For each case the test writes: the YUV planes, the parameter set it drew
with (JSON) and our read-back frame. This evaluates the vertex formulas of
each view kind at the mesh vertices, draws the triangles in index order with
the same culling and depth clipping, interpolates texture coordinates
linearly (every projection is orthographic), samples bilinearly and applies
the fragment stage's colour formulas. It compares per pixel, leaving out a
one-pixel band along viewport and mesh outlines, and saves ours, the
reference and the difference as PNG files.

usage: fisheye_reference.py CASE_DIR [CASE_DIR ...]; prints one JSON line
per case and exits 1 when any case differs.
"""
import json
import math
import os
import struct
import sys
import zlib

import numpy as np

PI_F = np.float32(3.1415925)
# Pixel centres on a shared edge belong to one of its triangles on the GPU;
# here to both (the later wins), so seams never open.
EPS = 1e-6


# --- transforms (rows act on column vectors) ------------------------------
def rad(d):
    return d * math.pi / 180.0


def rx(a):
    c, s = math.cos(rad(a)), math.sin(rad(a))
    return np.array([[1, 0, 0, 0], [0, c, -s, 0], [0, s, c, 0], [0, 0, 0, 1]], float)


def ry(b):
    c, s = math.cos(rad(b)), math.sin(rad(b))
    return np.array([[c, 0, -s, 0], [0, 1, 0, 0], [s, 0, c, 0], [0, 0, 0, 1]], float)


def rz(c):
    co, s = math.cos(rad(c)), math.sin(rad(c))
    return np.array([[co, -s, 0, 0], [s, co, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]], float)


def rot(a, b, c):
    return rz(c) @ ry(b) @ rx(a)


def scale(s):
    return np.diag([s, s, s, 1.0])


def trans(x, y, z):
    m = np.eye(4)
    m[:3, 3] = [x, y, z]
    return m


def ortho(box):
    l, r, b, t, n, f = box
    m = np.eye(4)
    m[0, 0] = 2 / (r - l)
    m[0, 3] = -(r + l) / (r - l)
    m[1, 1] = 2 / (t - b)
    m[1, 3] = -(t + b) / (t - b)
    m[2, 2] = 2 / (f - n)
    m[2, 3] = -(f + n) / (f - n)
    return m


VIEW = trans(0, 0, -1)  # camera at (0, 0, 1) looking along +z, up +y


def lerp(a, b, t):
    return (1 - t) * a + t * b


# --- meshes ------------------------------------------------------------------
def circle_mesh():
    i, j = np.meshgrid(np.arange(101, dtype=np.float32), np.arange(101, dtype=np.float32), indexing="ij")
    a = i / np.float32(100) * PI_F * np.float32(0.5) * np.float32(5) / np.float32(6)
    b = (j - 50) * np.float32(2) / np.float32(100) * PI_F
    m = np.stack([np.sin(b) * np.sin(a) / np.float32(0.966), np.cos(b) * np.sin(a) / np.float32(0.966), np.cos(a)], -1)
    p = np.stack([a, b, np.zeros_like(a)], -1)
    return m.reshape(-1, 3).astype(float), p.reshape(-1, 3).astype(float)


def outline_mesh():
    i, j = np.meshgrid(np.arange(101.0), np.arange(101.0), indexing="ij")
    a, b = (i - 50) / 100, (j - 50) / 100
    th = np.arctan2(np.sqrt(a * a + b * b), 1)
    ph = np.arctan2(b, a)
    m = np.stack([b, a, np.zeros_like(a)], -1)
    p = np.stack([np.cos(ph) * np.sin(th), np.sin(ph) * np.sin(th), np.cos(th)], -1)
    return m.reshape(-1, 3), p.reshape(-1, 3)


def quad(v, down, right):
    return [v, v + down, v + down + right, v, v + down + right, v + right]


def grid_index():
    out = []
    for i in range(100):
        for j in range(100):
            out += quad(i * 101 + j, 101, 1)
    return np.array(out).reshape(-1, 3)


def ring_index(band):
    out = []
    for k in range(100):
        out += quad(k, band * 101, 1)
    for k in range(100):
        out += quad((100 - band) * 101 + k, band * 101, 1)
    for k in range(100):
        out += quad(k * 101, 101, band)
    for k in range(100):
        out += quad(k * 101 + 100 - band, 101, band)
    return np.array(out).reshape(-1, 3)


MAP, POS = circle_mesh()
OMAP, OPOS = outline_mesh()
GRID = grid_index()


def mv(m, v3, w=1.0):
    v = np.concatenate([v3, np.full((len(v3), 1), w)], 1)
    return v @ m.T


# --- program 0 -------------------------------------------------------------
def dewarp_vertices(mrotpos, mrottext, vec4, cylind, mountmode):
    alpha = POS[:, 0] * 1.2
    beta = POS[:, 1]
    x, y, z = np.sin(alpha) * np.sin(beta), np.sin(alpha) * np.cos(beta), np.cos(alpha)
    vmod = mv(mrotpos, MAP - np.array([0, 0, 0.259]))
    with np.errstate(invalid="ignore", divide="ignore"):
        a_s = np.arcsin(np.sqrt(vmod[:, 0] ** 2 / 1.1 + vmod[:, 1] ** 2) / 1.1)
        a_t = np.arctan(np.sqrt(vmod[:, 0] ** 2 + vmod[:, 1] ** 2))
        b_sp = np.arctan2(vmod[:, 1], vmod[:, 0])
        k = (vec4[3] - 1) / 3
        a_sp = a_s * k + a_t * (1 - k)
        one = np.ones_like(x)
        zero = np.zeros_like(x)

        def P(kind):
            kind = int(round(kind))
            if kind == 0:
                return mv(mrotpos, np.stack([2 * np.tan(alpha) * np.cos(beta), 2 * np.tan(alpha) * np.sin(beta), zero], 1))
            if kind == 1:
                return mv(mrotpos, np.stack([x / np.sqrt(1 - y * y), y, z], 1))
            if kind == 2:
                return mv(mrotpos, np.stack([cylind * beta / 3.14, -(2 * np.sin(alpha) - 1), zero], 1))
            if kind == 3:
                return mv(mrotpos, np.stack([(1 - k) * np.sin(-beta - 3.14) + k * beta / 3.14, -(2 * np.sin(alpha) - 1),
                                             (1 - k) * np.cos(-beta - 3.14)], 1))
            if kind == 4:
                return np.stack([(k + 1) * np.tan(a_sp) * np.cos(b_sp), (k + 1) * np.tan(a_sp) * np.sin(b_sp), np.cos(a_sp), one], 1)
            return mv(mrotpos, np.stack([x, y, z], 1))

        pos = P(vec4[0]) * (1 - vec4[2]) + P(vec4[1]) * vec4[2]
    vmap = mv(mrottext, MAP)
    s = (vmap[:, 0] + 1) / 2
    t = 1 - (vmap[:, 1] + 1) / 2 if mountmode == 0 else (vmap[:, 1] + 1) / 2
    return pos, np.stack([s, t], 1)


# --- programs 1 to 3 (outlines and markers) ----------------------------------
def outline_vertices(prog, mrotpos, fmount, fk, marker):
    p = OPOS[:, :2] / fk
    s = np.sqrt((p * p).sum(1))
    q = mv(mrotpos, np.stack([p[:, 0], p[:, 1], np.cos(np.arcsin(s))], 1))
    c = (mrotpos @ np.array([0, 0, 1, 1.0]))
    mx, my = OMAP[:, 0], OMAP[:, 1]

    def pano(v):
        b = np.arctan2(v[..., 0], v[..., 1])
        a = np.arccos(np.clip(v[..., 2], -1, 1))
        return b / 3.14, fmount * (1 - 2 * np.sin(a))

    zero = np.zeros_like(mx)
    with np.errstate(invalid="ignore", divide="ignore"):
        if prog == 1:
            out = np.stack([c[0] + mx / 4, c[1] + my / 4, zero], 1) if marker else q[:, :3]
        elif prog == 2:
            if marker:
                bx, by = pano(c[:3])
                out = np.stack([bx + mx / 4, by + fmount * my / 4, zero], 1)
            else:
                bx, by = pano(q[:, :3])
                out = np.stack([bx, by, zero], 1)
        else:
            if marker:
                r = math.hypot(c[0], c[1])
                u = np.array([c[0], c[1], math.cos(math.asin(min(r, 1.0)))])
                out = np.stack([u[0] / math.sqrt(1 - u[1] ** 2) + mx / 4, u[1] + my / 4, zero], 1)
            else:
                out = np.stack([q[:, 0] / np.sqrt(1 - q[:, 1] ** 2), q[:, 1], zero], 1)
    return np.concatenate([out, np.ones((len(out), 1))], 1)


# --- rasteriser --------------------------------------------------------------
class Target:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.rgb = np.zeros((h, w, 3))  # rows from the bottom
        self.band = np.zeros((h, w), bool)


def raster(target, vp, clip, tris, cull, shade, tri_key=None):
    """Draws triangles (index triples into clip) in order; returns nothing.

    shade(tri_ids, bary) gives colours for covered pixels; tri_key(tri) gives
    a grid position used to find mesh outlines."""
    vx, vy, vw, vh = vp
    x0, y0 = max(vx, 0), max(vy, 0)
    x1, y1 = min(vx + vw, target.w), min(vy + vh, target.h)
    if x1 <= x0 or y1 <= y0:
        return
    wx = (clip[:, 0] + 1) / 2 * vw + vx
    wy = (clip[:, 1] + 1) / 2 * vh + vy
    z = clip[:, 2]
    finite = np.isfinite(wx) & np.isfinite(wy) & np.isfinite(z)
    T = np.arange(len(tris))
    ok = finite[tris].all(1)
    ax, ay = wx[tris[:, 0]], wy[tris[:, 0]]
    bx, by = wx[tris[:, 1]], wy[tris[:, 1]]
    cx, cy = wx[tris[:, 2]], wy[tris[:, 2]]
    with np.errstate(invalid="ignore"):
        area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay)
    ok &= np.abs(np.nan_to_num(area)) > 1e-12
    if cull:
        ok &= area > 0
    with np.errstate(invalid="ignore"):
        lo_x = np.floor(np.fmin(np.fmin(ax, bx), cx) - 0.5)
        hi_x = np.ceil(np.fmax(np.fmax(ax, bx), cx) - 0.5)
        lo_y = np.floor(np.fmin(np.fmin(ay, by), cy) - 0.5)
        hi_y = np.ceil(np.fmax(np.fmax(ay, by), cy) - 0.5)
    ok &= (hi_x >= x0) & (lo_x < x1) & (hi_y >= y0) & (lo_y < y1)
    T = T[ok]
    lo_x = np.clip(lo_x[ok], x0, x1 - 1).astype(int)
    hi_x = np.clip(hi_x[ok], x0, x1 - 1).astype(int)
    lo_y = np.clip(lo_y[ok], y0, y1 - 1).astype(int)
    hi_y = np.clip(hi_y[ok], y0, y1 - 1).astype(int)
    size = np.maximum(hi_x - lo_x, hi_y - lo_y) + 1
    winner = np.full(target.w * target.h, -1, np.int64)
    k = 1
    while len(T):
        pick = size <= k
        if pick.any():
            t, lx, ly = T[pick], lo_x[pick], lo_y[pick]
            ox, oy = np.meshgrid(np.arange(k), np.arange(k), indexing="xy")
            px = lx[:, None] + ox.ravel()[None, :]
            py = ly[:, None] + oy.ravel()[None, :]
            cxp, cyp = px + 0.5, py + 0.5
            tr = tris[t]
            Ax, Ay = wx[tr[:, 0]][:, None], wy[tr[:, 0]][:, None]
            Bx, By = wx[tr[:, 1]][:, None], wy[tr[:, 1]][:, None]
            Cx, Cy = wx[tr[:, 2]][:, None], wy[tr[:, 2]][:, None]
            ar = (Bx - Ax) * (Cy - Ay) - (Cx - Ax) * (By - Ay)
            w0 = ((Bx - cxp) * (Cy - cyp) - (Cx - cxp) * (By - cyp)) / ar
            w1 = ((Cx - cxp) * (Ay - cyp) - (Ax - cxp) * (Cy - cyp)) / ar
            w2 = 1 - w0 - w1
            zz = w0 * z[tr[:, 0]][:, None] + w1 * z[tr[:, 1]][:, None] + w2 * z[tr[:, 2]][:, None]
            inside = (w0 >= -EPS) & (w1 >= -EPS) & (w2 >= -EPS) & (px < x1) & (py < y1) & (np.abs(zz) <= 1)
            ids = np.broadcast_to(t[:, None], px.shape)[inside]
            pix = (py * target.w + px)[inside]
            np.maximum.at(winner, pix, ids)
            T, lo_x, lo_y, hi_x, hi_y, size = T[~pick], lo_x[~pick], lo_y[~pick], hi_x[~pick], hi_y[~pick], size[~pick]
        k *= 2
    covered = np.nonzero(winner >= 0)[0]
    if not len(covered):
        return
    tid = winner[covered]
    py, px = np.divmod(covered, target.w)
    cxp, cyp = px + 0.5, py + 0.5
    tr = tris[tid]
    Ax, Ay = wx[tr[:, 0]], wy[tr[:, 0]]
    Bx, By = wx[tr[:, 1]], wy[tr[:, 1]]
    Cx, Cy = wx[tr[:, 2]], wy[tr[:, 2]]
    ar = (Bx - Ax) * (Cy - Ay) - (Cx - Ax) * (By - Ay)
    w0 = ((Bx - cxp) * (Cy - cyp) - (Cx - cxp) * (By - cyp)) / ar
    w1 = ((Cx - cxp) * (Ay - cyp) - (Ax - cxp) * (Cy - cyp)) / ar
    bary = np.stack([w0, w1, 1 - w0 - w1], 1)
    target.rgb[py, px] = shade(tr, bary)
    # Outlines: coverage edges, the viewport's edge, and folds where
    # neighbouring pixels come from triangles far apart in the mesh.
    cov = np.zeros((target.h, target.w), bool)
    cov[py, px] = True
    key = np.full((target.h, target.w, 2), -1000, np.int64)
    if tri_key is not None:
        key[py, px] = tri_key(tid)
    band = np.zeros_like(cov)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            sc = np.roll(np.roll(cov, dy, 0), dx, 1)
            sk = np.roll(np.roll(key, dy, 0), dx, 1)
            band |= cov != sc
            if tri_key is not None:
                dr = np.abs(sk[..., 0] - key[..., 0])
                dc = np.abs(sk[..., 1] - key[..., 1])
                dc = np.minimum(dc, 100 - dc)
                band |= cov & sc & ((dr > 2) | (dc > 2))
    edge = np.zeros_like(cov)
    edge[y0:y1, x0:x1] = True
    inner = np.zeros_like(cov)
    inner[y0 + 1:y1 - 1, x0 + 1:x1 - 1] = True
    band |= edge & ~inner
    target.band |= band & edge


def grid_key(tid):
    q = tid // 2
    return np.stack([q // 100, q % 100], 1)


class Planes:
    def __init__(self, d, w, h):
        self.w, self.h = w, h
        cw, ch = (w + 1) // 2, (h + 1) // 2
        raw = np.fromfile(os.path.join(d, "planes.yuv"), np.uint8)
        self.y = raw[:w * h].reshape(h, w) / 255.0
        self.u = raw[w * h:w * h + cw * ch].reshape(ch, cw) / 255.0
        self.v = raw[w * h + cw * ch:].reshape(ch, cw) / 255.0


def bilinear(img, s, t):
    h, w = img.shape
    x = np.clip(s * w - 0.5, 0, w - 1)
    y = np.clip(t * h - 0.5, 0, h - 1)
    x0, y0 = np.floor(x).astype(int), np.floor(y).astype(int)
    x1, y1 = np.minimum(x0 + 1, w - 1), np.minimum(y0 + 1, h - 1)
    fx, fy = x - x0, y - y0
    return (img[y0, x0] * (1 - fx) * (1 - fy) + img[y0, x1] * fx * (1 - fy) + img[y1, x0] * (1 - fx) * fy +
            img[y1, x1] * fx * fy)


def yuv_shader(planes, tex):
    def shade(tr, bary):
        st = (tex[tr] * bary[:, :, None]).sum(1)
        st = np.nan_to_num(st)
        Y = bilinear(planes.y, st[:, 0], st[:, 1])
        U = bilinear(planes.u, st[:, 0], st[:, 1]) - 0.5
        V = bilinear(planes.v, st[:, 0], st[:, 1]) - 0.5
        return np.stack([Y + 1.13983 * V, Y - 0.39465 * U - 0.58060 * V, Y + 2.03211 * U], 1)
    return shade


# --- one frame of a layout ------------------------------------------------------
def view_setup(view, mount, angle):
    """Non-transition set-up: (World, box, texture matrix, vec4, extra)."""
    kind = view["kind"]
    pan, tilt, zoom = view["pan"], view["tilt"], view["zoom"]
    box = list(view["ortho"])
    r = view["rot"]
    fk = 0.0
    kinds = (kind, kind)
    wall = mount in (2, 3)
    cull = False
    if kind in (0, 1, 5):
        world_rot, sc = (r, 0, 0), zoom
        if not wall:
            tex = rot(0, tilt, pan)
        elif kind == 0:
            world_rot = (0, 0, 0)
            tex = rot(pan, tilt, angle - 90 - (pan / 2 if mount == 3 else 0))
        else:
            world_rot = (180, 0, 0)
            tex = rot(0, tilt, angle)
    elif kind == 2:
        world_rot, sc, tex = (r, 0, 0), 1.0, rot(0, tilt, -pan)
    elif kind == 3:
        w = tilt / -40
        fk = w
        zoom = tilt * -3 / 40 + 1
        to_box = [-1, 1, -1, 1, box[4], box[5]]
        box = [lerp(a, b, w) for a, b in zip(box, to_box)]
        r = lerp(r, r - 30, w)
        world_rot, sc, tex = (r, 0, 0), 1.0, rot(0, 0, pan)
    elif kind == 4:
        sc = 1.0
        if mount == 3:
            world_rot, tex = (r - tilt, pan, 0), rot(0, 0, angle - pan / 2)
        elif mount == 2:
            world_rot, tex = (r - tilt, pan, 0), rot(0, 0, angle)
        else:
            cull = True
            world_rot = (r - tilt, 0, 0)
            tex = rot(0, 0, pan) if mount == 1 else rot(180, 0, -pan)
    world = rot(*world_rot) @ scale(sc)
    return world, box, tex, (kinds[0], kinds[1], fk, zoom), cull


def render(case, planes):
    W, H = case["width"], case["height"]
    tgt = Target(W, H)
    a = case["attr"]
    mount, comb, count = a["mount"], a["comb"], a["count"]
    views = a["views"][:count]
    angle = case.get("initAngle", 0.0)
    sel = next((i for i, v in enumerate(views) if v["full"]), -1)
    twin = comb in (4, 17)
    if comb in (0, 13, 25, 33):  # drawn flat, mirrored left to right
        v = views[0]
        world = trans(v["pan"] / W, -v["tilt"] / H, 0) @ scale(v["zoom"])
        q = np.array([[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], float)
        clip = mv(world, q)
        st = np.stack([1 - (q[:, 0] + 1) / 2, 1 - (q[:, 1] + 1) / 2], 1)
        raster(tgt, (0, 0, W, H), clip, np.array([[0, 1, 2], [2, 3, 0]]), False, yuv_shader(planes, st))
        return tgt
    for i, v in enumerate(views):
        if sel >= 0 and i != sel:
            continue
        world, box, tex, vec4, cull = view_setup(v, mount, angle)
        if v["kind"] == 4 and a["transition"]["noCull"]:
            cull = False
        mrotpos = ortho(box) @ VIEW @ world
        mountmode = 1 if (mount != 0 or v["kind"] == 5) else 0
        cyl = 2.0 if twin else 1.0
        pos, st = dewarp_vertices(mrotpos, tex, vec4, cyl, mountmode)
        if twin:
            half = int(H * 0.5)
            raster(tgt, (0, 0, W, half), pos, GRID, cull, yuv_shader(planes, st), grid_key)
            v2 = dict(v, pan=v["pan"] + 180)
            _, _, tex2, _, _ = view_setup(v2, mount, angle)
            _, st2 = dewarp_vertices(mrotpos, tex2, vec4, cyl, mountmode)
            raster(tgt, (0, int(H * 0.5), W, half), pos, GRID, cull, yuv_shader(planes, st2), grid_key)
        else:
            if sel >= 0:
                vp = (0, 0, W, H)
            else:
                vp = (int(v["x"] * W), int(v["y"] * H), int(v["w"] * W), int(v["h"] * H))
            raster(tgt, vp, pos, GRID[:19800], cull, yuv_shader(planes, st), grid_key)
    if a["overlay"] and a["hasPano"] and a["panoIndex"] < count and (sel < 0 or sel == a["panoIndex"]):
        prog = a["rangeProgram"]
        o = views[a["panoIndex"]]
        vp = (0, 0, W, H) if o["full"] else (int(o["x"] * W), int(o["y"] * H), int(o["w"] * W), int(o["h"] * H))
        fmount, cull = 1.0, False
        if prog == 2:
            if mount == 0:
                cull, fmount = True, -1.0
            elif count != 9:
                cull = True
        nine = count == 9
        for i, v in enumerate(views):
            if v["kind"] != 0:
                continue
            pan, tilt = v["pan"], v["tilt"]
            if prog == 1:
                rr = (pan, -tilt, -90) if mount in (2, 3) else ((0, tilt, pan) if mount == 0 else (0, tilt, -pan))
            elif prog == 2:
                rr = (0, tilt, pan) if mount == 0 else (180, tilt, pan + 180)
            else:
                rr = (pan, -tilt, -90)
            clip = outline_vertices(prog, rot(*rr), fmount, v["zoom"], nine)
            band = (8 if i == a["highlight"] else 6) if nine else (2 if i == a["highlight"] else 1)
            colour = np.array(COLOURS[i][:3])
            raster(tgt, vp, clip, ring_index(band), cull, lambda tr, bary, c=colour: np.tile(c, (len(tr), 1)))
    return tgt


COLOURS = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, 0, 1), (0, 1, 1), (1, 1, 1), (0.5, 1, 0), (0.5, 0, 1)]


# --- PNG without extra packages ------------------------------------------------
def write_png(path, rgb):
    h, w, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].astype(np.uint8).tobytes() for y in range(h))

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def run(d, tolerance, allowed):
    case = json.load(open(os.path.join(d, "case.json")))
    planes = Planes(d, case["pic_width"], case["pic_height"])
    W, H = case["width"], case["height"]
    tgt = render(case, planes)
    ref = np.clip(np.round(np.clip(tgt.rgb, 0, 1) * 255), 0, 255)[::-1]  # top row first
    band = tgt.band[::-1]
    ours = np.fromfile(os.path.join(d, "ours.rgba"), np.uint8).reshape(H, W, 4)[:, :, :3].astype(float)
    diff = np.abs(ours - ref).max(2)
    compare = ~band
    bad = compare & (diff > tolerance)
    write_png(os.path.join(d, "ours.png"), ours)
    write_png(os.path.join(d, "reference.png"), ref)
    vis = np.zeros((H, W, 3))
    vis[..., 0] = np.clip(diff * 4, 0, 255)
    vis[band] = (0, 0, 96)
    vis[bad] = (255, 255, 0)
    write_png(os.path.join(d, "difference.png"), vis)
    n = int(compare.sum())
    nbad = int(bad.sum())
    lit = int((ref.max(2) > 16)[compare].sum())
    ok = n > 0 and nbad <= allowed * n
    print(json.dumps({"case": os.path.basename(d), "compared": n, "lit": lit, "bad": nbad,
                      "max_diff": float(diff[compare].max()) if n else 0.0, "ok": ok}))
    return ok


def main():
    tolerance = float(os.environ.get("FISH_REF_TOLERANCE", "6"))
    allowed = float(os.environ.get("FISH_REF_ALLOWED", "0"))
    ok = True
    for d in sys.argv[1:]:
        ok &= run(d, tolerance, allowed)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
