#!/usr/bin/env python3
"""korvath_outliers.distributed against one machine's single-process call, on
local clusters of 1, 2 and W = min(4, cores) worker processes (one thread
each, loopback only):

  - AVF on a seeded table of --records x 20 small int16 codes (skewed:
    geometric, capped at 15), generated on the workers block by block and
    held there (never shipped from the driver); 10^8 records make 4 GB;
  - FPOF (or Otey: --itemsets otey) on mushroom repeated --copies times
    (100: 812,400 records) at minimum support 0.2, the copies also made on
    the workers.

Per run: the fit's wall time (counting, mining, scoring and the top-k merge;
the labels stay lazy on the workers), its ratio to the single-process call
on the same table as a numpy array, and the bytes each round moved between
the driver and the workers (fit.transfers_; the scores, which stay on the
workers, are not counted). Each figure is the minimum of --repeat runs: the
machine is shared, so the minimum is the run least disturbed.

The single-process AVF call needs the table as float64 (8 bytes a cell,
16 GB at 10^8 records); --single-limit (default 3*10^7 records) skips it
above that, on a machine shared with others.

Run with Debian's interpreter, the package importable, e.g.
    PYTHONPATH=build/python /usr/bin/python3 python/bench_distributed.py
"""

import argparse
import math
import os
import sys
import time

import numpy as np

_here = os.path.dirname(os.path.abspath(__file__))
sys.path = [p for p in sys.path if os.path.abspath(p or ".") != _here]

import dask  # noqa: E402
import dask.array as da  # noqa: E402
import distributed  # noqa: E402

import korvath_outliers as ko  # noqa: E402
from korvath_outliers import distributed as kd  # noqa: E402

COLUMNS = 20
SUPPORT = 0.2


def avf_block(block_info=None, rows=0, columns=COLUMNS, seed=0):
    """One block of the AVF table, from its own seed: the same table
    whatever the cluster."""
    (start, stop), _ = block_info[None]["array-location"]
    random = np.random.default_rng([seed, start])
    codes = np.minimum(random.geometric(0.35, size=(stop - start, columns)) - 1, 15)
    return codes.astype(np.int16)


def avf_table(records, block_rows, seed):
    chunks = (tuple(min(block_rows, records - s) for s in range(0, records, block_rows)),
              (COLUMNS,))
    return da.map_blocks(avf_block, chunks=chunks, dtype=np.int16, seed=seed,
                         meta=np.array((), np.int16))


def mushroom_rows(path):
    with open(path) as lines:
        rows = [[int(item) for item in line.split()] for line in lines if line.strip()]
    width = max(len(row) for row in rows)
    table = np.zeros((len(rows), width), dtype=np.float64)
    for r, row in enumerate(rows):
        table[r, :len(row)] = row
    return table


def tiled(base, copies):
    return np.tile(base, (copies, 1))


def mushroom_table(base, copies, per_block):
    held = dask.delayed(base, pure=True)
    blocks = [da.from_delayed(dask.delayed(tiled)(held, min(per_block, copies - c)),
                              shape=(base.shape[0] * min(per_block, copies - c), base.shape[1]),
                              dtype=np.float64)
              for c in range(0, copies, per_block)]
    return da.concatenate(blocks)


def timed(fit, repeat):
    best = None
    result = None
    for _ in range(repeat):
        started = time.perf_counter()
        result = fit()
        elapsed = time.perf_counter() - started
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def cluster(workers):
    local = distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                     host="127.0.0.1", dashboard_address=None)
    return local, distributed.Client(local)


def check_same(single, spread):
    labels = np.asarray(spread.labels_)
    scores = np.asarray(spread.scores_)
    assert np.array_equal(labels, single.labels_), "flags differ from one machine's"
    assert np.array_equal(scores.view(np.uint64), single.scores_.view(np.uint64)), \
        "scores differ from one machine's"


def transfer_text(transfers):
    return "; ".join(f"{t['round']}: {t['to_workers']} B out, {t['to_driver']} B back"
                     for t in transfers if not t.get("on_driver"))


def phase_text(transfers):
    """The fit's wall time by phase: the item counts (level 1), the
    recoding with the pair counts (level 2), the candidate rounds, the
    scoring with the top-k merge."""
    phases = {}
    for t in transfers:
        name = t["round"]
        if name.startswith("level ") and int(name.split()[1]) >= 3:
            name = "levels 3+ on the driver" if t.get("on_driver") else "levels 3+"
        phases[name] = phases.get(name, 0.0) + t.get("seconds", math.nan)
    return ", ".join(f"{name} {seconds:.2f} s" for name, seconds in phases.items())


def bytes_back(transfers):
    return sum(t["to_driver"] for t in transfers)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--records", type=int, default=10**8)
    parser.add_argument("--block-rows", type=int, default=500_000)
    parser.add_argument("--copies", type=int, default=100)
    parser.add_argument("--mushroom", default="/work/shared/data/fimi/mushroom.dat")
    parser.add_argument("--partitions-per-worker", type=int, default=2)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--single-limit", type=int, default=3 * 10**7)
    parser.add_argument("--skip", choices=["avf", "fpof"], action="append", default=[])
    parser.add_argument("--itemsets", choices=["fpof", "otey"], default="fpof",
                        help="the itemset method timed on mushroom")
    parser.add_argument("--driver-bytes", type=int, default=None,
                        help="the recoded bytes up to which the driver counts the levels "
                             "from 3 on (0: the workers count every level)")
    args = parser.parse_args()
    cores = os.cpu_count() or 1
    counts = sorted({1, 2, min(4, cores)})
    print(f"cores {cores}, worker counts {counts}, minimum of {args.repeat} runs each")

    if "avf" not in args.skip:
        k = 1000
        single_time = None
        single = None
        if args.records <= args.single_limit:
            local, client = cluster(1)
            table = np.asfortranarray(avf_table(args.records, args.block_rows, 7).compute(),
                                      dtype=np.float64)
            client.close()
            local.close()
            single_time, single = timed(lambda: ko.AVF(n_outliers=k).fit(table), args.repeat)
            del table
            print(f"AVF {args.records} x {COLUMNS}: one machine, single process "
                  f"{single_time:.2f} s")
        else:
            print(f"AVF {args.records} x {COLUMNS}: single-process call skipped (needs "
                  f"{args.records * COLUMNS * 8 / 2**30:.1f} GiB of float64)")
        base = None
        for workers in counts:
            local, client = cluster(workers)
            X = avf_table(args.records, args.block_rows, 7).persist()
            distributed.wait(X)
            elapsed, fit = timed(lambda: kd.AVF(n_outliers=k).fit(X), args.repeat)
            if single is not None:
                check_same(single, fit)
            base = elapsed if workers == 1 else base
            ratio = f", {single_time / elapsed:.2f}x one machine" if single_time else ""
            print(f"AVF {args.records} x {COLUMNS}, {workers} worker(s), {X.numblocks[0]} "
                  f"partitions: {elapsed:.2f} s{ratio}, speed-up {base / elapsed:.2f} over 1 "
                  f"worker; {transfer_text(fit.transfers_)}")
            del fit, X
            client.close()
            local.close()

    if "fpof" not in args.skip:
        name = {"fpof": "FPOF", "otey": "Otey"}[args.itemsets]
        single_kind = {"fpof": ko.FPOF, "otey": ko.Otey}[args.itemsets]
        spread_kind = {"fpof": kd.FPOF, "otey": kd.Otey}[args.itemsets]
        base_rows = mushroom_rows(args.mushroom)
        table = np.asfortranarray(tiled(base_rows, args.copies))
        k = 100
        single_time, single = timed(
            lambda: single_kind(min_support=SUPPORT, n_outliers=k).fit(table), args.repeat)
        print(f"{name} mushroom x {args.copies} ({table.shape[0]} records), support {SUPPORT}: "
              f"one machine {single_time:.2f} s, {single.n_itemsets_} itemsets")
        del table
        base = None
        for workers in counts:
            local, client = cluster(workers)
            partitions = workers * args.partitions_per_worker
            per_block = -(-args.copies // partitions)
            X = mushroom_table(base_rows, args.copies, per_block).persist()
            distributed.wait(X)
            def fit_spread():
                spread = spread_kind(min_support=SUPPORT, n_outliers=k)
                if args.driver_bytes is not None:
                    spread._driver_bytes = args.driver_bytes
                return spread.fit(X)

            elapsed, fit = timed(fit_spread, args.repeat)
            check_same(single, fit)
            base = elapsed if workers == 1 else base
            print(f"{name}, {workers} worker(s), {X.numblocks[0]} partitions: {elapsed:.2f} s, "
                  f"{single_time / elapsed:.2f}x one machine, speed-up {base / elapsed:.2f}; "
                  f"scoring by {getattr(fit, 'scoring_path_', '?')}, levels 3+ counted on "
                  f"the {getattr(fit, 'mined_on_', 'workers')}; the last run by phase: "
                  f"{phase_text(fit.transfers_)}; {bytes_back(fit.transfers_)} B back in all; "
                  f"{transfer_text(fit.transfers_)}")
            del fit, X
            client.close()
            local.close()


if __name__ == "__main__":
    main()
