#!/usr/bin/python3
"""Benchmarks of the Python module over many runs.

  events     lenta.events_many over RUNS generated two-hour runs on one
             thread and on all processors, per run, against lenta-cli events
             over the same files in one process (and one process a run)
  dask       lenta.dask.events over DASK_RUNS generated two-hour runs on a
             local cluster of 1, 2, 4, ... worker processes: per run end to
             end, and the speed-up over one worker
  zero-copy  what run.speed_kmh of a 10,000,000-sample run adds to the
             process, against a copy of it

    /usr/bin/python3 bench/python/fleet_bench.py [--build BUILD] [--only NAME]

Each time is the best of --repeat calls with the files already read once
(in the page cache). The runs are written into a temporary folder, removed
at the end.
"""

import argparse
import gc
import logging
import os
import shutil
import subprocess
import sys
import tempfile
import time
import tracemalloc
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
LIMITS = os.path.join(SOURCE, "examples", "limits.csv")


def generate(gen, folder, count, seconds=7200, first_seed=0):
    os.makedirs(folder, exist_ok=True)
    paths = [os.path.join(folder, f"run-{i:05d}.txt") for i in range(count)]

    def one(i):
        subprocess.run([gen, "--seed", str(first_seed + i), "--seconds", str(seconds), "-o", paths[i]], check=True)

    with ThreadPoolExecutor(os.cpu_count()) as pool:
        list(pool.map(one, range(count)))
    return paths


def best(call, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def bench_events(args, lenta, folder):
    cli = os.path.join(args.build, "cli", "lenta-cli")
    paths = generate(os.path.join(args.build, "examples", "lenta-gen-run"), folder, args.runs)
    processors = os.cpu_count()
    out = os.path.join(folder, "events.csv")
    for jobs in (1, processors):  # read once, so that every measured call finds them cached
        subprocess.run([cli, "events", *paths, "--limits", LIMITS, "--jobs", str(jobs), "-o", out], check=True)
    limits = lenta.read_limits(LIMITS)
    rows = len(lenta.events_many(paths, limits=limits)[0]["kind"])
    print(f"events: {len(paths)} two-hour runs, {rows} events, {processors} processors")
    print(f"{'':36}{'total s':>9}{'per run ms':>12}{'vs CLI':>8}")
    for jobs in (1, processors):
        cli_time = best(lambda: subprocess.run([cli, "events", *paths, "--limits", LIMITS, "--jobs", str(jobs),
                                                "-o", out], check=True), args.repeat)
        many = best(lambda: lenta.events_many(paths, jobs=jobs if jobs > 1 else 1, limits=limits), args.repeat)
        table = best(lambda: lenta.events_table(paths, jobs=jobs, limits=limits), args.repeat)
        for name, seconds in [(f"lenta-cli events --jobs {jobs}", cli_time),
                              (f"lenta.events_many jobs={jobs}", many),
                              (f"lenta.events_table jobs={jobs}", table)]:
            print(f"{name:36}{seconds:9.3f}{seconds / len(paths) * 1e3:12.3f}{seconds / cli_time:8.2f}")
    sample = paths[:args.processes]
    per_process = best(lambda: [subprocess.run([cli, "events", p, "--limits", LIMITS, "-o", out], check=True)
                                for p in sample], 1) / len(sample)
    print(f"{'lenta-cli events, a process a run':36}{'':9}{per_process * 1e3:12.3f}")


def bench_dask(args, lenta, folder):
    import dask
    import distributed
    import lenta.dask

    paths = generate(os.path.join(args.build, "examples", "lenta-gen-run"), folder, args.dask_runs)
    limits = lenta.read_limits(LIMITS)
    lenta.events_many(paths, limits=limits)  # into the page cache
    workers = [int(n) for n in args.workers.split(",")]
    print(f"dask: {len(paths)} two-hour runs in batches of {args.batch}, one thread a worker process")
    print(f"{'workers':>8}{'start s':>9}{'total s':>9}{'per run ms':>12}{'speed-up':>10}")
    first = None
    for n in workers:
        start = time.perf_counter()
        with distributed.LocalCluster(n_workers=n, threads_per_worker=1, processes=True, host="127.0.0.1",
                                      dashboard_address=None, worker_dashboard_address=None,
                                      silence_logs=logging.CRITICAL) as cluster, \
                distributed.Client(cluster) as client:
            client.wait_for_workers(n)
            started = time.perf_counter() - start

            def run():
                found, failed = lenta.dask.events(paths, batch=args.batch, limits=limits)
                found, failed = dask.compute(found, failed, scheduler=client.get)
                assert len(failed) == 0 and len(found) > 0

            total = best(run, args.repeat)
        first = first or total
        print(f"{n:8}{started:9.2f}{total:9.3f}{total / len(paths) * 1e3:12.4f}{first / total:10.2f}")


def rss_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def bench_zero_copy(args, lenta, folder):
    import numpy

    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "long.txt")
    subprocess.run([os.path.join(args.build, "examples", "lenta-gen-run"), "--seconds", str(args.long_seconds),
                    "-o", path], check=True)
    run = lenta.load(path)
    print(f"zero-copy: a run of {len(run)} samples ({os.path.getsize(path) / 1e6:.0f} MB of text)")
    gc.collect()
    tracemalloc.start()
    before, rss = tracemalloc.get_traced_memory()[0], rss_bytes()
    speed = run.speed_kmh
    view_heap, view_rss = tracemalloc.get_traced_memory()[0] - before, rss_bytes() - rss
    del run  # the column keeps the run alive
    total = float(speed.sum(dtype=numpy.float64))
    before, rss = tracemalloc.get_traced_memory()[0], rss_bytes()
    copy = numpy.array(speed)
    copy_heap, copy_rss = tracemalloc.get_traced_memory()[0] - before, rss_bytes() - rss
    tracemalloc.stop()
    assert float(copy.sum(dtype=numpy.float64)) == total
    print(f"{'':28}{'Python heap':>14}{'resident':>14}")
    print(f"{'run.speed_kmh (a view)':28}{view_heap:>12} B{view_rss:>12} B")
    print(f"{'numpy.array(run.speed_kmh)':28}{copy_heap:>12} B{copy_rss:>12} B")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--only", choices=["events", "dask", "zero-copy"])
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--processes", type=int, default=100, help="runs timed with a process each")
    parser.add_argument("--dask-runs", type=int, default=10000)
    parser.add_argument("--workers", default=None, help="worker counts, 1,2,4 (default: 1 and doubling to the "
                        "processors)")
    parser.add_argument("--batch", type=int, default=250)
    # About 10,000,000 samples, the most a load takes.
    parser.add_argument("--long-seconds", type=int, default=10_024_900)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    if args.workers is None:
        counts, n = [], 1
        while n < os.cpu_count():
            counts.append(n)
            n *= 2
        args.workers = ",".join(map(str, counts + [os.cpu_count()]))
    sys.path.insert(0, os.path.join(args.build, "python"))
    os.environ["PYTHONPATH"] = os.pathsep.join(p for p in [os.path.join(args.build, "python"),
                                                           os.environ.get("PYTHONPATH")] if p)
    import lenta

    folder = tempfile.mkdtemp(prefix="lenta-fleet-bench-")
    try:
        for name, bench in [("events", bench_events), ("dask", bench_dask), ("zero-copy", bench_zero_copy)]:
            if args.only in (None, name):
                bench(args, lenta, os.path.join(folder, name))
                print()
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
