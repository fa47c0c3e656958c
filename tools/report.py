#!/usr/bin/env python3
"""The balancing report: many headless runs of the game for three players on every vehicle of the
garage, one sim process per core, and one HTML page of plots and figures.

Usage: report.py --sim BINARY --out FOLDER [--runs N] [--assets DIR] [--jobs J] [--limit SECONDS]

Each sim process plays one run in the game scene (start to game-over screen) and writes its figures
(`sim --runs`, docs/automation.md). The players: "idle" starts the run and never steers, "weave"
zigzags without looking (turns to one side and the other in turn, with a short stretch straight on
between turns, so its heading swings evenly about the one it started with),
"autopilot" is sim's built-in player.
"""
import argparse
import collections
import concurrent.futures
import html
import io
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.ticker  # noqa: E402

PLAYERS = ["idle", "weave", "autopilot"]
LIMIT_SECONDS = 1200  # by default, a run still going after this much game time counts as lasting this long
WEAVE_TURN, WEAVE_STRAIGHT = 0.4, 1.0  # seconds of each turn of the weaving player, and between turns
ALL_KINDS_SCORE = 1000  # the score from which every pursuer kind is sent (the spawners' last gate)
START = {"at": 0.5, "do": "click", "path": "Canvasmenu/StartPanel/Start"}


def scripts(folder):
    """The scripted players' input files."""
    idle = [START]
    weave = [START]
    # The first turn is half as long, so the heading swings between as far left and as far right of
    # the start's (a zigzag) rather than between the start's and one side (a lane change).
    t, side, turn = 1.0, -1, WEAVE_TURN / 2
    while t < LIMIT_SECONDS:
        weave.append({"at": round(t, 3), "do": "axis", "name": "Horizontal", "value": side})
        weave.append({"at": round(t + turn, 3), "do": "axis", "name": "Horizontal", "value": 0})
        t += turn + WEAVE_STRAIGHT
        side, turn = -side, WEAVE_TURN
    paths = {}
    for name, steps in (("idle", idle), ("weave", weave)):
        paths[name] = os.path.join(folder, name + ".json")
        with open(paths[name], "w") as f:
            json.dump(steps, f)
    return paths


def roster(assets):
    """The garage's vehicles: the template names of the game scene's CharacterManager, in order."""
    with open(os.path.join(assets, "scenes", "RuvoGame.json")) as f:
        scene = json.load(f)
    stack = list(scene["objects"])
    while stack:
        o = stack.pop()
        for c in o.get("components", []):
            if c.get("type") == "CharacterManager":
                return [ch["template"] for ch in c["fields"]["characters"]]
        stack.extend(o.get("children", []))
    sys.exit("report: the game scene has no CharacterManager")


def play(job):
    """Runs one sim process; returns the job with its run's figures (None when no run ended)."""
    player, vehicle, seed, sim, assets, script, folder = job
    out = os.path.join(folder, f"{player}-{vehicle}-{seed}.jsonl")
    args = [sim, "--scene", "RuvoGame", "--seconds", str(LIMIT_SECONDS + 1), "--seed", str(seed),
            "--vehicle", str(vehicle), "--until-runs", "1", "--runs", out]
    if assets:
        args += ["--assets", assets]
    args += ["--autopilot"] if player == "autopilot" else ["--script", script]
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        return player, vehicle, seed, None, done.stderr.strip()
    run = None
    with open(out) as f:
        line = f.readline()
        if line:
            run = json.loads(line)
    if run is None:  # still alive at the limit
        run = {"censored": True}
    return player, vehicle, seed, run, ""


def quantile(values, q):
    if not values:
        return float("nan")
    s = sorted(values)
    k = (len(s) - 1) * q
    lo, hi = math.floor(k), math.ceil(k)
    return s[lo] + (s[hi] - s[lo]) * (k - lo)


def figures(run):
    """Length (s), score, coins a minute, what ended it, rung, score over time."""
    if run.get("censored"):
        return {"length": LIMIT_SECONDS, "score": None, "coinsPerMinute": None, "endedBy": "(alive at limit)",
                "rung": None, "samples": [], "censored": True}
    length = run["endTime"] - run["startTime"]
    return {"length": length, "score": run["score"], "coinsPerMinute": run["coins"] / max(length, 1e-9) * 60,
            "endedBy": run["endedBy"] or "(no pursuer)", "rung": run["rung"], "samples": run["scoreOverTime"],
            "censored": False}


def svg(fig):
    buf = io.StringIO()
    fig.savefig(buf, format="svg", bbox_inches="tight")
    plt.close(fig)
    text = buf.getvalue()
    return text[text.find("<svg"):]


COLOURS = {"idle": "#7f7f7f", "weave": "#1f77b4", "autopilot": "#d62728"}


def box_plot(results, vehicles, key, title, ylabel, log=False):
    fig, ax = plt.subplots(figsize=(11, 4))
    width = 0.25
    for i, player in enumerate(PLAYERS):
        data = [[f[key] for f in results[(player, v)] if f[key] is not None] or [float("nan")]
                for v in range(len(vehicles))]
        pos = [v + (i - 1) * width for v in range(len(vehicles))]
        b = ax.boxplot(data, positions=pos, widths=width * 0.9, patch_artist=True, showfliers=False)
        for patch in b["boxes"]:
            patch.set_facecolor(COLOURS[player])
            patch.set_alpha(0.75)
        ax.plot([], [], color=COLOURS[player], lw=8, label=player)
    ax.set_xticks(range(len(vehicles)))
    ax.set_xticklabels(vehicles)
    if log:
        ax.set_yscale("log")
        ax.yaxis.set_major_formatter(matplotlib.ticker.ScalarFormatter())
        ax.yaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
        ax.set_yticks([10, 20, 50, 100, 200, 500, 1000, 2000])
    ax.set_title(title)
    ax.set_ylabel(ylabel)
    ax.legend(loc="upper left", bbox_to_anchor=(1.0, 1.0))
    ax.grid(axis="y", alpha=0.3)
    return fig


def deaths_plot(results, vehicles):
    kinds = collections.Counter()
    per = {}
    for player in PLAYERS:
        c = collections.Counter(f["endedBy"] for v in range(len(vehicles)) for f in results[(player, v)])
        per[player] = c
        kinds.update(c)
    names = [k for k, _ in kinds.most_common()]
    fig, ax = plt.subplots(figsize=(11, 3.5))
    left = [0] * len(PLAYERS)
    cmap = plt.get_cmap("tab10")
    for j, kind in enumerate(names):
        counts = [per[p][kind] / max(1, sum(per[p].values())) * 100 for p in PLAYERS]
        ax.barh(PLAYERS, counts, left=left, color=cmap(j % 10), label=kind)
        left = [a + b for a, b in zip(left, counts)]
    ax.set_xlabel("% of runs")
    ax.set_title("What ended the run (the pursuer whose hit came last)")
    ax.legend(loc="center left", bbox_to_anchor=(1, 0.5))
    return fig


def score_over_time_plot(results, vehicles):
    fig, ax = plt.subplots(figsize=(11, 4))
    for player in PLAYERS:
        by_time = collections.defaultdict(list)
        for v in range(len(vehicles)):
            for f in results[(player, v)]:
                for at, score in f["samples"]:
                    by_time[round(at)].append(score)
        times = sorted(t for t in by_time if len(by_time[t]) >= 5)
        if not times:
            continue
        ax.plot(times, [statistics.median(by_time[t]) for t in times], color=COLOURS[player], label=player + " (median)")
        ax.fill_between(times, [quantile(by_time[t], 0.1) for t in times], [quantile(by_time[t], 0.9) for t in times],
                        color=COLOURS[player], alpha=0.15)
    ax.axhline(ALL_KINDS_SCORE, color="black", ls=":", lw=1)
    ax.text(0, ALL_KINDS_SCORE, " every pursuer kind", va="bottom", fontsize=8)
    ax.set_xlabel("seconds into the run")
    ax.set_ylabel("score")
    ax.set_title("Score over time, runs still going (band: 10th–90th percentile)")
    ax.legend(loc="upper left")
    ax.grid(alpha=0.3)
    return fig


def rung_plot(results, vehicles):
    fig, ax = plt.subplots(figsize=(11, 3.5))
    top = 0
    counts = {}
    for player in PLAYERS:
        c = collections.Counter(f["rung"] for v in range(len(vehicles)) for f in results[(player, v)] if f["rung"] is not None)
        counts[player] = c
        top = max([top] + list(c))
    width = 0.27
    for i, player in enumerate(PLAYERS):
        total = max(1, sum(counts[player].values()))
        ax.bar([r + (i - 1) * width for r in range(top + 1)], [counts[player][r] / total * 100 for r in range(top + 1)],
               width=width, color=COLOURS[player], label=player)
    ax.set_xlabel("challenge rung at the end of the run")
    ax.set_ylabel("% of runs")
    ax.set_xticks(range(top + 1))
    ax.set_title("Challenge rungs reached")
    ax.legend()
    return fig


def row(label, fs):
    lengths = [f["length"] for f in fs]
    scores = [f["score"] for f in fs if f["score"] is not None]
    cpm = [f["coinsPerMinute"] for f in fs if f["coinsPerMinute"] is not None]
    all_kinds = sum(1 for f in fs if f["censored"] or (f["score"] or 0) >= ALL_KINDS_SCORE)
    return {"label": label, "runs": len(fs), "medianLength": quantile(lengths, 0.5), "p10Length": quantile(lengths, 0.1),
            "p90Length": quantile(lengths, 0.9), "medianScore": quantile(scores, 0.5), "maxScore": max(scores, default=0),
            "coinsPerMinute": quantile(cpm, 0.5), "allKinds": all_kinds / max(1, len(fs)) * 100,
            "alive": sum(1 for f in fs if f["censored"])}


def columns():
    return [("label", "player / vehicle", "{}"), ("runs", "runs", "{}"), ("medianLength", "median length (s)", "{:.1f}"),
            ("p10Length", "10th pct (s)", "{:.1f}"), ("p90Length", "90th pct (s)", "{:.1f}"),
            ("medianScore", "median score", "{:.0f}"), ("maxScore", "best score", "{}"),
            ("coinsPerMinute", "coins / min (median)", "{:.1f}"),
            ("allKinds", f"reached {ALL_KINDS_SCORE} (%)", "{:.0f}"), ("alive", f"alive at {LIMIT_SECONDS:g} s", "{}")]


def table_html(rows):
    head = "".join(f"<th>{html.escape(t)}</th>" for _, t, _ in columns())
    body = ""
    for r in rows:
        cells = ""
        for key, _, fmt in columns():
            v = r[key]
            cells += f"<td>{html.escape(fmt.format(v)) if not (isinstance(v, float) and math.isnan(v)) else '–'}</td>"
        body += f"<tr>{cells}</tr>\n"
    return f"<table><tr>{head}</tr>\n{body}</table>"


def table_markdown(rows):
    lines = ["| " + " | ".join(t for _, t, _ in columns()) + " |", "|" + "---|" * len(columns())]
    for r in rows:
        lines.append("| " + " | ".join(fmt.format(r[k]) for k, _, fmt in columns()) + " |")
    return "\n".join(lines)


def main():
    global LIMIT_SECONDS
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--runs", type=int, default=1000)
    ap.add_argument("--assets", default="")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--limit", type=float, default=None, help=f"seconds of game time a run may last (default {LIMIT_SECONDS})")
    a = ap.parse_args()
    if a.limit is not None:
        LIMIT_SECONDS = a.limit
    if a.runs < 1 or a.jobs < 1 or LIMIT_SECONDS <= 0:
        sys.exit("report: RUNS, --jobs and --limit must be above 0")
    assets = a.assets or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    vehicles = roster(assets)
    per_cell = max(1, math.ceil(a.runs / (len(PLAYERS) * len(vehicles))))
    os.makedirs(a.out, exist_ok=True)
    results = {(p, v): [] for p in PLAYERS for v in range(len(vehicles))}
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as folder:
        paths = scripts(folder)
        jobs = [(p, v, seed, a.sim, a.assets, paths.get(p), folder)
                for seed in range(1, per_cell + 1) for p in PLAYERS for v in range(len(vehicles))]
        failures = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            for player, vehicle, seed, run, err in pool.map(play, jobs):
                if run is None:
                    failures.append(f"{player} on {vehicles[vehicle]}, seed {seed}: {err}")
                else:
                    results[(player, vehicle)].append(figures(run))
    seconds = time.monotonic() - started
    if failures:
        print("report: sim failed for %d runs, the first: %s" % (len(failures), failures[0]), file=sys.stderr)
        sys.exit(1)

    rows = [row(p, [f for v in range(len(vehicles)) for f in results[(p, v)]]) for p in PLAYERS]
    rows_by_vehicle = [row(f"{p} / {vehicles[v]}", results[(p, v)]) for p in PLAYERS for v in range(len(vehicles))]
    plots = [
        ("run-length", box_plot(results, vehicles, "length", "Run length", "seconds")),
        ("score", box_plot(results, vehicles, "score", "Score at the end of the run", "score", log=True)),
        ("coins-per-minute", box_plot(results, vehicles, "coinsPerMinute", "Coins collected per minute", "coins / min")),
        ("deaths", deaths_plot(results, vehicles)),
        ("score-over-time", score_over_time_plot(results, vehicles)),
        ("rungs", rung_plot(results, vehicles)),
    ]
    total = len(jobs)
    summary = (f"{total} runs ({per_cell} per player and vehicle, {len(vehicles)} vehicles) in {seconds:.1f} s "
               f"on {a.jobs} processes at once")
    sections = ""
    for name, fig in plots:
        text = svg(fig)
        with open(os.path.join(a.out, name + ".svg"), "w") as f:
            f.write(text)
        sections += f'<section id="{name}">{text}</section>\n'
    page = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Skerryrun balancing report</title>
<style>body{{font-family:sans-serif;margin:2em;max-width:1200px}} table{{border-collapse:collapse;margin:1em 0}}
td,th{{border:1px solid #bbb;padding:3px 8px;text-align:right}} td:first-child,th:first-child{{text-align:left}}
section{{margin:1.5em 0}}</style></head><body>
<h1>Skerryrun balancing report</h1>
<p>{html.escape(summary)}. A run lasts from the start button to the game-over screen (a continue
included); one that is still going after {LIMIT_SECONDS:g} s of game time counts as lasting that long.
Players: <b>idle</b> never steers, <b>weave</b> zigzags blind: it turns for {WEAVE_TURN:g} s to one side (the first turn {WEAVE_TURN / 2:g} s), goes straight on for {WEAVE_STRAIGHT:g} s, then turns to the other side,
<b>autopilot</b> is sim's built-in player. Every pursuer kind is out from a score of {ALL_KINDS_SCORE}.</p>
<h2>Figures by player</h2>{table_html(rows)}
<h2>Figures by player and vehicle</h2>{table_html(rows_by_vehicle)}
<h2>Plots</h2>{sections}
</body></html>
"""
    with open(os.path.join(a.out, "index.html"), "w") as f:
        f.write(page)
    with open(os.path.join(a.out, "summary.md"), "w") as f:
        f.write(summary + ".\n\n" + table_markdown(rows) + "\n")
    print(summary)
    print(table_markdown(rows))
    print("report: " + os.path.join(a.out, "index.html"))


if __name__ == "__main__":
    main()
