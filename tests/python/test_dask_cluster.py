"""A real Dask cluster on this machine: a scheduler and two worker
processes on 127.0.0.1, each on a port the system chooses, started as
separate programs and stopped whatever happens. 1,000 generated runs go
through lenta.dask and through `python3 -m lenta.dask events`, and both
give what lenta-cli events gives for the same files."""

import atexit
import ctypes
import json
import os
import signal
import subprocess
import sys
import time

import pytest

import lenta
from conftest import LIMITS, cli, csv_rows, event_texts, generate, summary_texts

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
import lenta.dask  # noqa: E402  (after the skip: it needs dask)

RUNS = 1000
BATCH = 250
START_TIMEOUT = 60
# The longest a step of the cluster may take before the test fails.
WORK_TIMEOUT = 240
# The workers import the module this test imports.
MODULE_PATH = os.path.dirname(os.path.dirname(os.path.abspath(lenta.__file__)))


def _die_with_parent():
    # The cluster goes when the test's process goes, however it ends.
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Cluster:
    """The scheduler and the workers, each in a process group of its own."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []
        atexit.register(self.stop)

    def start(self, name, *args):
        log = open(self.folder / f"{name}.log", "wb")
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([MODULE_PATH, os.environ.get("PYTHONPATH", "")]))
        process = subprocess.Popen([sys.executable, "-m", *args], stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, cwd=self.folder, env=env, start_new_session=True,
                                   preexec_fn=_die_with_parent)
        log.close()
        self.processes.append((name, process))
        return process

    def logs(self):
        return "\n".join(f"--- {name}\n{(self.folder / f'{name}.log').read_text(errors='replace')[-3000:]}"
                         for name, _ in self.processes)

    def stop(self):
        for _, process in self.processes:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
        deadline = time.monotonic() + 10
        for _, process in self.processes:
            try:
                process.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        self.processes.clear()


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    """(scheduler address, client) of a running cluster with two workers."""
    folder = tmp_path_factory.mktemp("cluster")
    scheduler_file = folder / "scheduler.json"
    processes = Cluster(folder)
    client = None
    try:
        scheduler = processes.start("scheduler", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                    "--port", "0", "--dashboard-address", "127.0.0.1:0", "--scheduler-file", str(scheduler_file))
        deadline = time.monotonic() + START_TIMEOUT
        while not scheduler_file.exists() or not scheduler_file.read_text().strip():
            assert scheduler.poll() is None, processes.logs()
            assert time.monotonic() < deadline, "the scheduler did not start\n" + processes.logs()
            time.sleep(0.1)
        time.sleep(0.2)  # the file is written whole once it has text; let it finish
        address = json.loads(scheduler_file.read_text())["address"]
        assert address.startswith("tcp://127.0.0.1:"), address
        for i in range(2):
            processes.start(f"worker-{i}", "distributed.cli.dask_worker", "--scheduler-file", str(scheduler_file),
                            "--host", "127.0.0.1", "--nthreads", "1", "--no-nanny", "--no-dashboard",
                            "--dashboard-address", "127.0.0.1:0",
                            "--name", f"worker-{i}", "--local-directory", str(folder / f"worker-{i}"),
                            "--memory-limit", "0")
        client = distributed.Client(address, timeout=START_TIMEOUT)
        client.wait_for_workers(2, timeout=START_TIMEOUT)
        yield address, client
    finally:
        if client is not None:
            client.close()
        processes.stop()


@pytest.fixture(scope="module")
def runs(tmp_path_factory):
    """1,000 short generated runs, and among them a missing file and a
    malformed one."""
    folder = tmp_path_factory.mktemp("runs")
    paths = generate(folder, RUNS, 120)
    bad = folder / "run-bad.txt"
    bad.write_bytes(b"0.0#9#47#12#5#0#41.0\n1.0#9#47#1z#0#0#41.0\n")
    return folder, paths[:400] + [str(folder / "run-missing.txt")] + paths[400:] + [str(bad)]


def test_events_on_the_cluster_are_those_of_lenta_cli(cluster, runs):
    _, client = cluster
    _, paths = runs
    found, failed = lenta.dask.events(paths, batch=BATCH, client=client, limits=LIMITS)
    assert found.npartitions == -(-len(paths) // BATCH)
    distributed.wait([found, failed], timeout=WORK_TIMEOUT)
    # The batches were read on both workers.
    holders = {worker for workers in client.who_has(found).values() for worker in workers}
    assert len(holders) == 2, holders
    found, failed = dask.compute(found, failed)

    stdout, stderr, status = cli("events", *paths, "--limits", LIMITS, check=False)
    rows = csv_rows(stdout)
    assert status == 1 and len(rows) > RUNS
    columns = {name: found[name].to_numpy() for name in found.columns}
    assert columns["recording"].tolist() == [r["file"] for r in rows]
    assert [event_texts(columns, i) for i in range(len(rows))] == [
        {k: v for k, v in r.items() if k != "file"} for r in rows]
    expected = [line.split(": ", 1) for line in stderr.splitlines()]
    assert len(expected) == 2
    assert [[f"{r}:{n}" if n else r, m] for r, n, m in failed.itertuples(index=False)] == expected


def test_summaries_on_the_cluster_are_those_of_lenta_cli(cluster, runs):
    _, client = cluster
    _, paths = runs
    found, failed = lenta.dask.summary(paths, batch=BATCH, client=client, limits=LIMITS, gap_min=1)
    found, failed = dask.compute(found, failed)
    stdout, stderr, _ = cli("summary", *paths, "--limits", LIMITS, "--gap-min", "1", check=False)
    rows = csv_rows(stdout)
    assert len(rows) == RUNS and sum(found.gap_events) > 0
    columns = {name: found[name].to_numpy() for name in found.columns}
    assert [summary_texts(columns, i) for i in range(len(rows))] == rows
    assert len(failed) == len(stderr.splitlines()) == 2


@pytest.mark.parametrize("command,fmt,arguments", [
    ("events", "csv", ["--limits", LIMITS]),
    ("events", "jsonl", ["--start-km", "30", "--down", "--stop-min", "5", "--gap-min", "1"]),
    ("summary", "csv", ["--limits", LIMITS, "--gap-min", "1"]),
])
def test_the_command_writes_what_lenta_cli_writes(cluster, runs, tmp_path, command, fmt, arguments):
    address, _ = cluster
    folder, paths = runs
    output = tmp_path / f"events.{fmt}"
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([MODULE_PATH, os.environ.get("PYTHONPATH", "")]))
    done = subprocess.run([sys.executable, "-m", "lenta.dask", command, "--scheduler", address,
                           str(folder / "run-0*.txt"), str(folder / "run-bad.txt"), str(folder / "run-missing.txt"),
                           "-o", str(output), "--batch", "100", *arguments],
                          capture_output=True, env=env, timeout=WORK_TIMEOUT, check=False)
    stdout, stderr, status = cli(command, *sorted(p for p in paths if "/run-0" in p),
                                 str(folder / "run-bad.txt"), str(folder / "run-missing.txt"),
                                 "--format", fmt, *arguments, check=False)
    assert done.stderr.decode() == stderr
    assert (done.returncode, status) == (1, 1)
    assert output.read_bytes() == stdout
