#!/usr/bin/env python3
"""Fits the win/draw/loss model of src/engine/wdl.cpp to self-play results.

    python3 tools/wdlfit.py [--counts FILE.json] DATA...

DATA are `FEN | score | result` files as `tessaline-tool datagen` writes
them (score in centipawns and result both from White's view). The model:

    win  = 1 / (1 + exp(-(s - a) / b))
    loss = 1 / (1 + exp(-(-s - a) / b))
    draw = 1 - win - loss

with s the score and a, b cubics in x = m / MaterialScale, m the material on
the board (pawn 1, knight and bishop 3, rook 5, queen 9, both sides, at most
MaterialCap). The model is symmetric (s -> -s swaps win and loss), so reading
score and result both from White's view gives the same likelihood as reading
both from the side to move's.

The positions are first counted by (material, score): the likelihood of the
counts is that of the positions, so the fit is exact maximum likelihood.
Newton's method on the eight coefficients, from a start given by a fit of
(a, b) at each material count. It prints the coefficients, the per-material
fits and a check of predicted against observed rates by score bin, as
Markdown for doc/wdl.md. Standard library only.
"""

import argparse
import json
import math
import sys

MaterialScale = 78.0  # the start position's material
MaterialCap = 78
ScoreCap = 4000  # centipawns; scores beyond count as this
Degree = 3  # of the polynomials a(x) and b(x)
PieceValue = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9}


def material_of(placement):
    m = 0
    for c, v in PieceValue.items():
        m += v * (placement.count(c) + placement.count(c.upper()))
    return min(m, MaterialCap)


def count_positions(paths):
    """{(material, score): [wins, draws, losses]} from White's view."""
    counts = {}
    lines = 0
    for path in paths:
        with open(path, encoding="ascii") as f:
            for line in f:
                fen, score, result = line.split(" | ")
                m = material_of(fen[: fen.index(" ")])
                s = max(-ScoreCap, min(ScoreCap, int(score)))
                r = result.strip()
                k = 0 if r == "1.0" else (1 if r == "0.5" else 2)
                cell = counts.get((m, s))
                if cell is None:
                    cell = counts[(m, s)] = [0, 0, 0]
                cell[k] += 1
                lines += 1
                if lines % 1000000 == 0:
                    print(f"{lines} positions", file=sys.stderr)
    return counts


def sigmoid(t):
    if t >= 0:
        return 1.0 / (1.0 + math.exp(-t))
    e = math.exp(t)
    return e / (1.0 + e)


def poly(c, x):
    return sum(ci * x**i for i, ci in enumerate(c))


def log_sigmoid(t):
    return -math.log1p(math.exp(-t)) if t >= 0 else t - math.log1p(math.exp(t))


def cell_terms(s, a, b, n):
    """Log-likelihood of counts n at score s, and its derivatives in a, b."""
    u = (s - a) / b
    v = (-s - a) / b
    w = sigmoid(u)
    l = sigmoid(v)
    d = max(sigmoid(-u) - l, 1e-300)
    ll = n[0] * log_sigmoid(u) + n[1] * math.log(d) + n[2] * log_sigmoid(v)
    # d log(w) / da = -(1 - w) / b, d log(w) / db = -(1 - w) u / b; alike for l.
    dd_da = (w * (1 - w) + l * (1 - l)) / b
    dd_db = (w * (1 - w) * u + l * (1 - l) * v) / b
    ga = -n[0] * (1 - w) / b + n[1] * dd_da / d - n[2] * (1 - l) / b
    gb = -n[0] * (1 - w) * u / b + n[1] * dd_db / d - n[2] * (1 - l) * v / b
    return ll, ga, gb


def log_likelihood(cells, params):
    """cells: [(x, s, n)]; params: a's coefficients then b's, as many each."""
    half = len(params) // 2
    ca, cb = params[:half], params[half:]
    total = 0.0
    grad = [0.0] * len(params)
    for x, s, n in cells:
        a, b = poly(ca, x), poly(cb, x)
        if b <= 0 or a <= 0:
            return -math.inf, grad
        ll, ga, gb = cell_terms(s, a, b, n)
        total += ll
        xk = 1.0
        for k in range(half):
            grad[k] += ga * xk
            grad[half + k] += gb * xk
            xk *= x
    return total, grad


def solve(matrix, rhs):
    """Gaussian elimination with partial pivoting."""
    n = len(rhs)
    m = [row[:] + [rhs[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        p = max(range(col, n), key=lambda r: abs(m[r][col]))
        m[col], m[p] = m[p], m[col]
        for r in range(n):
            if r != col and m[col][col] != 0:
                f = m[r][col] / m[col][col]
                for c in range(col, n + 1):
                    m[r][c] -= f * m[col][c]
    return [m[i][n] / m[i][i] for i in range(n)]


def newton(f, params, iterations=40, tolerance=1e-10):
    """Maximises f (value, gradient) from params: the Hessian by central
    differences of the gradient, each step halved or damped until f grows."""
    value, grad = f(params)
    for _ in range(iterations):
        n = len(params)
        hess = [[0.0] * n for _ in range(n)]
        for j in range(n):
            h = 1e-5 * max(1.0, abs(params[j]))
            up = params[:]
            up[j] += h
            dn = params[:]
            dn[j] -= h
            gu, gd = f(up)[1], f(dn)[1]
            for i in range(n):
                hess[i][j] = (gu[i] - gd[i]) / (2 * h)
        hess = [[(hess[i][j] + hess[j][i]) / 2 for j in range(n)] for i in range(n)]
        # Newton's step, damped towards the gradient's when it fails (the
        # Hessian need not be negative definite far from the optimum).
        scale = max(abs(hess[i][i]) for i in range(n)) or 1.0
        found = False
        for damping in (0.0, 1e-6, 1e-4, 1e-2, 1.0, 100.0):
            step = solve([[-hess[i][j] + (damping * scale if i == j else 0.0) for j in range(n)]
                          for i in range(n)], grad)
            t = 1.0
            while t > 1e-3 and not found:
                trial = [p + t * dp for p, dp in zip(params, step)]
                tv, tg = f(trial)
                found = tv > value
                t /= 2
            if found:
                break
        if not found:
            break
        gain = tv - value
        params, value, grad = trial, tv, tg
        if gain < tolerance * abs(value):
            break
    return params, value


def fit_per_material(counts, start):
    """{material: (a, b, positions)} for each material count with enough data."""
    by_m = {}
    for (m, s), n in counts.items():
        by_m.setdefault(m, []).append((s, n))
    out = {}
    for m, rows in sorted(by_m.items()):
        total = sum(sum(n) for _, n in rows)
        if total < 2000:
            continue

        def f(p, rows=rows):
            a, b = p
            if a <= 0 or b <= 0:
                return -math.inf, [0.0, 0.0]
            ll = ga = gb = 0.0
            for s, n in rows:
                t = cell_terms(s, a, b, n)
                ll, ga, gb = ll + t[0], ga + t[1], gb + t[2]
            return ll, [ga, gb]

        (a, b), _ = newton(f, list(start))
        out[m] = (a, b, total)
    return out


def weighted_polyfit(xs, ys, ws):
    n = Degree + 1
    ata = [[sum(w * x ** (i + j) for x, w in zip(xs, ws)) for j in range(n)] for i in range(n)]
    aty = [sum(w * y * x**i for x, y, w in zip(xs, ys, ws)) for i in range(n)]
    return solve(ata, aty)


def model(s, m, ca, cb):
    x = min(m, MaterialCap) / MaterialScale
    a, b = poly(ca, x), poly(cb, x)
    w, l = sigmoid((s - a) / b), sigmoid((-s - a) / b)
    return w, 1 - w - l, l


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("data", nargs="*")
    ap.add_argument("--counts", help="JSON file of the counts: read if DATA is empty, else written")
    args = ap.parse_args()
    if args.data:
        counts = count_positions(args.data)
        if args.counts:
            with open(args.counts, "w") as f:
                json.dump([[m, s, n] for (m, s), n in counts.items()], f)
    else:
        with open(args.counts) as f:
            counts = {(m, s): n for m, s, n in json.load(f)}
    positions = sum(sum(n) for n in counts.values())
    outcomes = [sum(n[k] for n in counts.values()) for k in range(3)]

    # The flat model (one a, one b whatever the material): the start of the
    # fits by material, and what the material adds.
    by_score = {}
    for (m, s), n in counts.items():
        cell = by_score.setdefault(s, [0, 0, 0])
        for k in range(3):
            cell[k] += n[k]
    flat = [(0.0, s, n) for s, n in by_score.items()]
    flat_params, flat_ll = newton(lambda p: log_likelihood(flat, p), [150.0, 100.0])

    per_m = fit_per_material(counts, flat_params)
    xs = [m / MaterialScale for m in per_m]
    ws = [t for _, _, t in per_m.values()]
    start = weighted_polyfit(xs, [a for a, _, _ in per_m.values()], ws) + weighted_polyfit(
        xs, [b for _, b, _ in per_m.values()], ws
    )
    cells = [(m / MaterialScale, s, n) for (m, s), n in counts.items()]
    params, ll = newton(lambda p: log_likelihood(cells, p), start)
    ca, cb = params[: Degree + 1], params[Degree + 1 :]
    print("fitted", file=sys.stderr)

    print(f"Positions: {positions:,} (White won {outcomes[0]:,}, drawn {outcomes[1]:,}, "
          f"Black won {outcomes[2]:,}); cells (material, score): {len(counts):,}\n")
    print("Coefficients (x = material / 78), lowest power first:\n")
    print("a: " + ", ".join(f"{c:.4f}" for c in ca))
    print("b: " + ", ".join(f"{c:.4f}" for c in cb))
    print(f"\nLog-likelihood per position: {ll / positions:.5f} "
          f"(flat a = {flat_params[0]:.2f}, b = {flat_params[1]:.2f}: {flat_ll / positions:.5f}; "
          f"outcome rates alone: "
          f"{sum(o * math.log(o / positions) for o in outcomes) / positions:.5f})\n")

    print("Per material count (a, b fitted alone, and from the polynomials):\n")
    print("| material | positions | a alone | b alone | a(x) | b(x) |")
    print("|---:|---:|---:|---:|---:|---:|")
    for m, (a, b, t) in per_m.items():
        x = m / MaterialScale
        print(f"| {m} | {t:,} | {a:.1f} | {b:.1f} | {poly(ca, x):.1f} | {poly(cb, x):.1f} |")

    print("\nCheck: predicted and observed rates (per mille, White's view) by score bin and "
          "material band:\n")
    bands = [(0, 20), (21, 40), (41, 60), (61, 78)]
    edges = [-4000, -600, -300, -200, -100, -50, -20, 20, 50, 100, 200, 300, 600, 4001]
    print("| material | score | positions | win pred / obs | draw pred / obs | loss pred / obs |")
    print("|---|---|---:|---:|---:|---:|")
    for lo_m, hi_m in bands:
        for lo, hi in zip(edges, edges[1:]):
            obs = [0, 0, 0]
            pred = [0.0, 0.0, 0.0]
            for (m, s), n in counts.items():
                if lo_m <= m <= hi_m and lo <= s < hi:
                    t = sum(n)
                    p = model(s, m, ca, cb)
                    for k in range(3):
                        obs[k] += n[k]
                        pred[k] += t * p[k]
            t = sum(obs)
            if t < 500:
                continue
            cols = " | ".join(f"{1000 * pred[k] / t:.0f} / {1000 * obs[k] / t:.0f}" for k in range(3))
            print(f"| {lo_m}-{hi_m} | [{lo}, {hi if hi != 4001 else 4000}) | {t:,} | {cols} |")


if __name__ == "__main__":
    main()
