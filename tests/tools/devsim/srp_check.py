#!/usr/bin/python3
"""SRP-6 of the devices, from the RFC 5054 formulas, with nothing but the
standard library: the independent check of the simulator's server side.

  srp_check.py client I P a_hex B_hex salt_hex  -> A, u, x, S, M1, M2, key, iv
  srp_check.py server I P salt_hex b_hex A_hex  -> v, B, u, S, M1, M2, key, iv
  srp_check.py public a_hex                     -> A
Numbers are given and printed in upper-case hexadecimal without leading
zero bytes (OpenSSL's BN_bn2hex form); the output is one JSON object.
"""
import hashlib
import json
import sys

# RFC 5054 appendix A, 1024-bit group, generator 2.
N = int(
    "EEAF0AB9ADB38DD69C33F80AFA8FC5E86072618775FF3C0B9EA2314C"
    "9C256576D674DF7496EA81D3383B4813D692C6E0E0D5D8E250B98BE4"
    "8E495C1D6089DAD15DC7D7B46154D6B6CE8EF4AD69B15D4982559B29"
    "7BCF1885C529F566660E57EC68EDBC3C05726CC02FD4CBF4976EAA9A"
    "FD5138FE8376435B9FC61D2FC0EB06E3", 16)
g = 2
L = (N.bit_length() + 7) // 8


def H(*parts):
    h = hashlib.sha1()
    for p in parts:
        h.update(p)
    return h.digest()


def raw(n):  # big-endian bytes without leading zeros
    return n.to_bytes((n.bit_length() + 7) // 8 or 1, "big")


def pad(n):
    return n.to_bytes(L, "big")


def num(b):
    return int.from_bytes(b, "big")


def bnhex(n):
    h = "%X" % n
    return "0" + h if len(h) % 2 else h


k = num(H(raw(N), pad(g)))


def common(I, P, s, A, B, S):
    hx = bytes(x ^ y for x, y in zip(H(raw(N)), H(raw(g))))
    M1 = num(H(hx, H(I), pad(s), pad(A), pad(B), pad(S)))
    M2 = num(H(pad(A), pad(M1), pad(S)))
    T = bnhex(S)
    return {"S": bnhex(S), "M1": bnhex(M1), "M2": bnhex(M2),
            "key": T, "iv": T[::-1]}


def x_of(I, P, s):
    return num(H(raw(s), H(I + b":" + P)))


def main():
    mode = sys.argv[1]
    if mode == "public":
        print(json.dumps({"A": bnhex(pow(g, int(sys.argv[2], 16), N))}))
        return
    I, P = sys.argv[2].encode(), sys.argv[3].encode()
    if mode == "client":
        a, B, s = (int(v, 16) for v in sys.argv[4:7])
        A = pow(g, a, N)
        u = num(H(pad(A), pad(B)))
        x = x_of(I, P, s)
        S = pow((B - k * pow(g, x, N)) % N, a + u * x, N)
        out = {"A": bnhex(A), "u": bnhex(u), "x": bnhex(x)}
    else:
        s, b, A = (int(v, 16) for v in sys.argv[4:7])
        x = x_of(I, P, s)
        v = pow(g, x, N)
        B = (k * v + pow(g, b, N)) % N
        u = num(H(pad(A), pad(B)))
        S = pow(A * pow(v, u, N) % N, b, N)
        out = {"v": bnhex(v), "B": bnhex(B), "u": bnhex(u)}
    out.update(common(I, P, s, A, B, S))
    out["N"] = bnhex(N)
    print(json.dumps(out))


main()
