"""A real Dask cluster on this machine: a scheduler and two worker
processes on 127.0.0.1, each on a port the system chooses, started as
separate programs and stopped whatever happens. 1,000 generated runs go
through lenta.dask and through `python3 -m lenta.dask events`, and both
give what lenta-cli events gives for the same files. On a second cluster
one worker cannot import lenta, and each call names it at once."""

import atexit
import contextlib
import ctypes
import json
import os
import signal
import subprocess
import sys
import time

import threading

import pytest

import lenta
from conftest import EXAMPLE, LIMITS, cli, csv_rows, event_texts, generate, summary_texts

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
import lenta.dask  # noqa: E402  (after the skip: it needs dask)

RUNS = 1000
BATCH = 250
START_TIMEOUT = 60
# The longest a step of the cluster may take before the test fails.
WORK_TIMEOUT = 240
# The longest a call may take to name the workers without lenta: they are
# asked first, which takes milliseconds.
REFUSAL_TIMEOUT = 30
# The workers import the module this test imports.
MODULE_PATH = os.path.dirname(os.path.dirname(os.path.abspath(lenta.__file__)))
MODULE_ENV = dict(os.environ, PYTHONPATH=os.pathsep.join([MODULE_PATH, os.environ.get("PYTHONPATH", "")]))
# A worker's environment without the module: the Python path left out.
NO_MODULE_ENV = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}


def _die_with_parent():
    # The cluster goes when the test's process goes, however it ends.
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Cluster:
    """The scheduler and the workers, each in a process group of its own."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []
        atexit.register(self.stop)

    def start(self, name, *args, env=None):
        log = open(self.folder / f"{name}.log", "wb")
        env = env or MODULE_ENV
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


@contextlib.contextmanager
def running_cluster(folder, workers):
    """(scheduler address, client) of a running cluster, a worker process
    for each (name, environment) of `workers`; all stopped on leaving."""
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
        for name, env in workers:
            processes.start(name, "distributed.cli.dask_worker", "--scheduler-file", str(scheduler_file),
                            "--host", "127.0.0.1", "--nthreads", "1", "--no-nanny", "--no-dashboard",
                            "--dashboard-address", "127.0.0.1:0",
                            "--name", name, "--local-directory", str(folder / name),
                            "--memory-limit", "0", env=env)
        client = distributed.Client(address, timeout=START_TIMEOUT)
        client.wait_for_workers(len(workers), timeout=START_TIMEOUT)
        yield address, client
    finally:
        if client is not None:
            client.close()
        processes.stop()


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    """(scheduler address, client) of a running cluster with two workers."""
    with running_cluster(tmp_path_factory.mktemp("cluster"),
                         [("worker-0", MODULE_ENV), ("worker-1", MODULE_ENV)]) as running:
        yield running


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


@pytest.fixture(scope="module")
def cluster_without_lenta(tmp_path_factory):
    """(address, client) of a cluster whose worker-1 cannot import lenta."""
    probe = subprocess.run([sys.executable, "-c", "import lenta"], env=NO_MODULE_ENV, cwd=tmp_path_factory.getbasetemp(),
                           capture_output=True, check=False)
    if probe.returncode == 0:
        pytest.skip("lenta is installed for every Python here: no worker can be without it")
    with running_cluster(tmp_path_factory.mktemp("cluster-without-lenta"),
                         [("worker-0", MODULE_ENV), ("worker-1", NO_MODULE_ENV)]) as running:
        yield running


def within(seconds, call):
    """What `call` returns or raises, failing the test when it takes longer
    than `seconds` (the thread is left to end with the cluster)."""
    outcome = {}

    def run():
        try:
            outcome["value"] = call()
        except BaseException as e:  # noqa: BLE001 (handed to the test)
            outcome["error"] = e

    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    thread.join(seconds)
    assert not thread.is_alive(), f"no answer in {seconds} s"
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]


def default_client_events(client):
    with client.as_current():
        return lenta.dask.events([EXAMPLE])


# Each way into the cluster, with the client given or the current one.
CALLS_ON_THE_CLUSTER = {
    "events": lambda client: dask.compute(*lenta.dask.events([EXAMPLE], client=client)),
    "summary": lambda client: dask.compute(*lenta.dask.summary([EXAMPLE], client=client)),
    "events_table": lambda client: next(lenta.dask.events_table([EXAMPLE], client=client)),
    "summary_table": lambda client: lenta.dask.summary_table([EXAMPLE], client=client),
    "the current client": lambda client: dask.compute(*default_client_events(client)),
}


@pytest.mark.parametrize("call", CALLS_ON_THE_CLUSTER.values(), ids=CALLS_ON_THE_CLUSTER.keys())
def test_workers_that_cannot_import_lenta_are_named_at_once(cluster_without_lenta, call):
    _, client = cluster_without_lenta
    with pytest.raises(lenta.dask.WorkerImportError) as caught:
        within(REFUSAL_TIMEOUT, lambda: call(client))
    message = str(caught.value)
    assert "(worker-1): ModuleNotFoundError: No module named 'lenta'" in message and "worker-0" not in message
    assert "python3-lenta" in message
    # Nothing was sent to it, so it is still there.
    assert "worker-1" in {worker["name"] for worker in client.scheduler_info()["workers"].values()}
    assert list(caught.value.workers.values()) == ["ModuleNotFoundError: No module named 'lenta'"]


def test_the_command_names_them_and_fails(cluster_without_lenta, tmp_path):
    address, _ = cluster_without_lenta
    output = tmp_path / "events.csv"
    done = subprocess.run([sys.executable, "-m", "lenta.dask", "events", "--scheduler", address, EXAMPLE,
                           "-o", str(output)], capture_output=True, env=MODULE_ENV, timeout=REFUSAL_TIMEOUT, check=False)
    stderr = done.stderr.decode()
    assert done.returncode == 1 and stderr.startswith("python3 -m lenta.dask: lenta cannot be imported on 1 of 2 workers")
    assert "(worker-1)" in stderr and "Traceback" not in stderr and not output.exists()


def test_one_path_for_the_paths_is_refused():
    for one in (EXAMPLE, os.fsencode(EXAMPLE)):
        with pytest.raises(TypeError, match="paths needs a list of paths"):
            lenta.dask.events(one)
    with pytest.raises(TypeError, match=r"paths\[1\] needs a path"):
        lenta.dask.summary_table([EXAMPLE, None])
    with pytest.raises(TypeError, match="limits needs a lenta.Limits or the path"):
        lenta.dask.events([EXAMPLE], limits=3)
