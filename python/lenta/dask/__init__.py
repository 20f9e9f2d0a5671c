"""Events of many recordings on a Dask cluster.

The paths are cut into batches; each batch is one task, which reads its
recordings with one ``lenta.events_many`` call on a worker. The paths must
name the same files on every worker (a shared file system); a limits file
is read here, once, and sent along with the tasks.

    >>> from distributed import Client
    >>> client = Client("tcp://scheduler:8786")
    >>> events, errors = lenta.dask.events(paths, limits="limits.csv")
    >>> events.groupby("kind").duration_s.sum().compute()

``python3 -m lenta.dask events --scheduler tcp://HOST:PORT GLOB... -o FILE``
writes the events of all the runs as one CSV (or JSON lines) file.
"""

import os

import dask
import dask.dataframe
import numpy
import pandas

import lenta

__all__ = ["events", "events_table", "event_meta", "error_meta"]

BATCH = 250


def event_meta():
    """An empty frame with the columns and types of the events."""
    table, _ = lenta.events_many([])
    return pandas.DataFrame(table)


def error_meta():
    """An empty frame with the columns and types of the failed recordings."""
    _, errors = lenta.events_many([])
    return pandas.DataFrame(errors)


def _batches(paths, batch):
    if batch < 1:
        raise ValueError("batch needs at least one path")
    paths = [os.fspath(p) for p in paths]
    return [paths[i:i + batch] for i in range(0, len(paths), batch)]


def _shipped(options):
    """The options as a task takes them: a limits file read here, so that
    the workers need not see it."""
    limits = options.get("limits")
    if limits is not None and not isinstance(limits, lenta.Limits):
        options = dict(options, limits=lenta.read_limits(limits))
    return options


def _events_batch(paths, options):
    table, errors = lenta.events_many(paths, **options)
    return pandas.DataFrame(table), pandas.DataFrame(errors)


def _table_batch(paths, options):
    text, errors = lenta.events_table(paths, header=False, **options)
    return text, list(zip(errors["recording"], errors["line"].tolist(), errors["message"]))


def events(paths, batch=BATCH, client=None, jobs=1, **options):
    """The events of the recordings as two Dask DataFrames, (events, errors),
    in the order of the paths; their columns are those of
    ``lenta.events_many``, and ``options`` are its own (limits, stop_speed,
    ...). One task per batch of paths reads them with ``jobs`` threads.

    Both frames come from the same tasks: ``dask.compute(events, errors)``
    reads each recording once. With a ``client`` they are persisted on its
    cluster at once; without one they compute where Dask's default
    scheduler does."""
    options = _shipped(dict(options, jobs=jobs))
    parts = [dask.delayed(_events_batch)(b, options) for b in _batches(paths, batch)]
    found = dask.dataframe.from_delayed([p[0] for p in parts], meta=event_meta(), verify_meta=False)
    failed = dask.dataframe.from_delayed([p[1] for p in parts], meta=error_meta(), verify_meta=False)
    if client is not None:
        found, failed = client.persist([found, failed])
    return found, failed


def events_table(paths, format="csv", batch=BATCH, client=None, jobs=1, **options):
    """Yields, in the order of the paths, each batch's events as the bytes
    ``lenta-cli events`` writes (without the CSV header) and its failed
    recordings as (recording, line, message); line 0 belongs to none.
    On the client's cluster, or in this process without one."""
    options = _shipped(dict(options, jobs=jobs, format=format))
    batches = _batches(paths, batch)
    if client is None:
        for b in batches:
            yield _table_batch(b, options)
        return
    futures = client.map(_table_batch, batches, options=options, pure=False)
    try:
        for future in futures:
            yield future.result()
    finally:
        client.cancel(futures)
