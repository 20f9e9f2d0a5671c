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

__all__ = ["events", "events_table", "summary", "summary_table", "event_meta", "summary_meta", "error_meta"]

BATCH = 250


def event_meta():
    """An empty frame with the columns and types of the events."""
    return pandas.DataFrame(lenta.events_many([])[0])


def summary_meta():
    """An empty frame with the columns and types of the summaries."""
    return pandas.DataFrame(lenta.summary_many([])[0])


def error_meta():
    """An empty frame with the columns and types of the failed recordings."""
    return pandas.DataFrame(lenta.events_many([])[1])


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


# What a task calls on its batch, by the table asked for.
_MANY = {"events": lenta.events_many, "summary": lenta.summary_many}
_TABLE = {"events": lenta.events_table, "summary": lenta.summary_table}


def _frames_of_batch(table, paths, options):
    rows, errors = _MANY[table](paths, **options)
    return pandas.DataFrame(rows), pandas.DataFrame(errors)


def _text_of_batch(table, paths, options):
    text, errors = _TABLE[table](paths, header=False, **options)
    return text, list(zip(errors["recording"], errors["line"].tolist(), errors["message"]))


def _frames(table, meta, paths, batch, client, options):
    parts = [dask.delayed(_frames_of_batch)(table, b, options) for b in _batches(paths, batch)]
    rows = dask.dataframe.from_delayed([p[0] for p in parts], meta=meta, verify_meta=False)
    failed = dask.dataframe.from_delayed([p[1] for p in parts], meta=error_meta(), verify_meta=False)
    if client is not None:
        rows, failed = client.persist([rows, failed])
    return rows, failed


def events(paths, batch=BATCH, client=None, jobs=1, **options):
    """The events of the recordings as two Dask DataFrames, (events, errors),
    in the order of the paths; their columns are those of
    ``lenta.events_many``, and ``options`` are its own (limits, stop_speed,
    gap_min, ...). One task per batch of paths reads them with ``jobs``
    threads.

    Both frames come from the same tasks: ``dask.compute(events, errors)``
    reads each recording once. With a ``client`` they are persisted on its
    cluster at once; without one they compute where Dask's default
    scheduler does."""
    return _frames("events", event_meta(), paths, batch, client, _shipped(dict(options, jobs=jobs)))


def summary(paths, batch=BATCH, client=None, jobs=1, **options):
    """A summary row for each recording, as ``events`` gives the events:
    (summary, errors), the columns of ``lenta.summary_many``."""
    return _frames("summary", summary_meta(), paths, batch, client, _shipped(dict(options, jobs=jobs)))


def _texts(table, paths, format, batch, client, jobs, options):
    options = _shipped(dict(options, jobs=jobs, format=format))
    batches = _batches(paths, batch)
    if client is None:
        for b in batches:
            yield _text_of_batch(table, b, options)
        return
    futures = client.map(_text_of_batch, [table] * len(batches), batches, options=options, pure=False)
    try:
        for future in futures:
            yield future.result()
    finally:
        client.cancel(futures)


def events_table(paths, format="csv", batch=BATCH, client=None, jobs=1, **options):
    """Yields, in the order of the paths, each batch's events as the bytes
    ``lenta-cli events`` writes (without the CSV header) and its failed
    recordings as (recording, line, message); line 0 belongs to none.
    On the client's cluster, or in this process without one."""
    return _texts("events", paths, format, batch, client, jobs, options)


def summary_table(paths, format="csv", batch=BATCH, client=None, jobs=1, **options):
    """The same for the rows of ``lenta-cli summary``."""
    return _texts("summary", paths, format, batch, client, jobs, options)
